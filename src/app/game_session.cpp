/*
 * Runs a game from the choice of a subject to the return to the menu, driven mostly by events of
 * the kernel. StartNewGame opens the subject through CreateGames, then StartLevel empties the
 * field and PlayLevel fills it from a level record. During play the kernel's events lead to
 * LoseLife, OnGPNewLife and OnGPNextLevel, and the end of a game passes through EndGameToMenu.
 * Score, lives and level number live in the shared GameFields, the rules of play in the shared
 * GameValues and PrizeRules. Pooled objects keep pointers to level records, so those records must
 * outlive the pools.
 */
#include "app/game_session.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "anim/formats/class_descriptions.h"
#include "anim/formats/picture_set.h"
#include "app/game_record.h"
#include "app/local_texts.h"
#include "app/subject_check.h"
#include "audio/sound_numbers.h"
#include "data/random.h"
#include "data/resource_archive.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/orders.h"
#include "engine/prizes.h"
#include "engine/structure_pool.h"
#include "levels/level_stream.h"
#include "platform/sys/paths.h"
#include "platform/sys/text.h"
#include "ui/interface.h"

namespace {

constexpr int32_t kCellSize = 64;
constexpr int32_t kBallClass = 62;
constexpr int32_t kBatClass = 1;
constexpr int32_t kBatExplosionClass = 12;
constexpr int32_t kEndLifeDelay = 80;
constexpr double kMinSpeedFactor = 1.0 / 16;
constexpr double kMaxSpeedFactor = 16;

// The level's speed factor for a difficulty: the pair's 8 bytes read as a floating-point
// number. Levels that keep two small integers there instead (the caps) read as a factor of 1,
// as a factor outside [1/16, 16] would stop or fling every ball.
double SpeedFactorOf(const TStructureOfLevel_1& level, int32_t difficulty) {
  if (difficulty < 1 || difficulty > 6) return 1.0;
  const auto& pair = level.DifficultyPairs[static_cast<size_t>(difficulty - 1)];
  // The first integer is the low half of the number, the second the high half. Going through
  // uint32_t first keeps a negative low half from spreading its sign over the high one. The pair
  // {0, 1073217536} reads as 1.5, while {5, 20} reads as a number close to zero and so falls back
  // to 1.
  uint64_t bits =
      static_cast<uint32_t>(pair[0]) | (static_cast<uint64_t>(static_cast<uint32_t>(pair[1])) << 32);
  double factor;
  std::memcpy(&factor, &bits, sizeof factor);
  return std::isfinite(factor) && factor >= kMinSpeedFactor && factor <= kMaxSpeedFactor ? factor : 1.0;
}

const TStructurNation_1* FindNation(const TStructureOfLevel_1& level, int32_t number) {
  // The first nation with the number wins. The pointer leads into `level` and is good only as long
  // as that record is.
  for (const TStructurNation_1& nation : level.Nations.Nations)
    if (nation.Id == number) return &nation;
  return nullptr;
}

// An object taken back from the pool takes the values of the record that placed it.
void ApplyLinkedRecord(TGPObject& object) {
  // The object already holds the link to its record, so the record is applied without linking it
  // again.
  if (object.LevelRecord != nullptr) ApplyLevelRecord(object, *object.LevelRecord, false);
  object.ApplyDefaultOrder();
}

// Puts a ball on the bat to wait for its launch.
void RestOnBat(TGPObject& ball, TGPObject& bat) {
  ball.Parent = &bat;
  ball.SetKind(kdRandomPlace);
  // The carrying kind places the ball on its carrier; where it did not, carry it here.
  if ((ball.Kinds & kdCarried) == 0) {
    // Sets the ball on top of the bat's box, centred across the bat. A 16 pixel wide ball on a 128
    // pixel wide bat at x 300 gets 300 + 64 - 8 = 356. The bat must therefore have its final
    // position before this runs.
    ball.SetY(bat.GetY() + ball.Box.Top - ball.PatternHeight);
    ball.SetX(bat.GetX() + bat.PatternWidth / 2 - ball.PatternWidth / 2);
    if (bat.Kernel != nullptr && bat.Kernel->Map) bat.Kernel->Map->LeaveCells(&ball);
    bat.Carry(&ball);
  }
}

// Every gauge beside the field that shows `field` takes `maximum` as its own.
void SetGaugeMaximum(TGPKernel& kernel, const TGPField* field, int32_t maximum) {
  if (!kernel.GameInterfaces || field == nullptr) return;
  // Walks the whole tree of panels with a list of its own instead of recursion, since a gauge may
  // sit at any depth. Gauges are matched by the address of their field, not by its value, and
  // elements that are not a TGPInterface are only searched for children.
  std::vector<TGPStructure*> pending(kernel.GameInterfaces->begin(), kernel.GameInterfaces->end());
  while (!pending.empty()) {
    TGPStructure* element = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), element->Interfaces.begin(), element->Interfaces.end());
    if (auto* gauge = dynamic_cast<TGPInterface*>(element); gauge && gauge->Field == field)
      gauge->SetMaxValue(maximum);
  }
}

}  // namespace

// Gives an object the values of its level record. Speeds and strength go to the object itself, the
// rest to its ClassInfo, where anything else using the same ClassInfo sees them too. Strength is
// overwritten, so any bonus must be added after this call. With `link` the object also keeps a
// pointer to `r`, which must then stay alive and in place as long as the object can be used, in
// the pool as well.
void ApplyLevelRecord(TGPObject& object, const TGPGObj_1& r, bool link) {
  object.SetDGCMaxSpeed(r.MaxSpeed);
  object.SetAcceleration(r.MaxSpeedUp);
  object.SetDGCMinSpeed(r.MinSpeed);
  object.SetDGCSpeed(r.MinSpeed);
  object.Strength = r.Toughness;
  if (TGPGeneralObject* c = object.ClassInfo) {
    c->Media = r.Media;
    c->CPBMoving = r.CPBMoving;
    c->TicksPerRotate = r.TicksPerRotate;
    c->MaxSpeed = r.MaxSpeed;
    c->MaxSpeedUp = r.MaxSpeedUp;
    c->ConnectWeapon = r.ConnectWeapon != 0;
    c->CurrentWeapon = r.CurrentWeapon;
    if (!r.IDWeapon.empty()) {
      c->IDWeapon = r.IDWeapon;
      c->ApplyWeaponText();
    }
    // Slides count from 1: a record without one keeps the class's.
    if (r.DefaultSlide != 0) c->DefaultSlide = r.DefaultSlide;
    c->Toughness = r.Toughness;
    c->Rotate = r.Rotate;
    c->PriceForDeath = r.PriceForDeath;
    c->MinDamage = r.MinDamage;
    c->MaxDamage = r.MaxDamage;
    c->AddParamInt1 = r.AddParamInt1;
    c->AddParamInt2 = r.AddParamInt2;
    c->AddParamInt3 = r.AddParamInt3;
    c->MinSpeed = r.MinSpeed;
  }
  // Start phases count from 1 and 0 means none: a phase of 3 selects row 2. The state is set
  // before the row so that the row chosen here is the one that stays.
  if (r.StartPhase != 0) {
    object.SetState(r.DefaultSlide);
    object.Row = r.StartPhase - 1;
  }
  // A size step outside the slide's columns leaves the column as it is.
  if (object.Slide != nullptr && r.SizeStep >= 0 && r.SizeStep < object.Slide->LinesWidth)
    object.SetColumn(r.SizeStep);
  // An inactive record hides its object until a hit uncovers it.
  object.SetKind(r.Active == 0 ? kdHidden : -kdHidden);
  // The link is what ApplyLinkedRecord and ApplyClassRecord read later.
  if (link) object.LevelRecord = const_cast<TGPGObj_1*>(&r);
}

TGameSession::TGameSession(TGPKernel& kernel, std::string resourceFolder, TSessionHost host)
    : Kernel(kernel), Host(std::move(host)), ResourceFolder(std::move(resourceFolder)) {
  ScreenshotFolder = platform::JoinPath(ResourceFolder, "PRNSCR");
  InstallKernelEvents();
  // The applier is one shared function pointer for the program, not one per session; the
  // destructor takes it back only if it is still this one.
  LevelRecordApplier() = &ApplyLinkedRecord;
}

TGameSession::~TGameSession() {
  // The objects of a game in progress carry handlers of this session: that world goes first.
  DestroyGames();
  if (LevelRecordApplier() == &ApplyLinkedRecord) LevelRecordApplier() = nullptr;
  // The kernel may outlive the session: none of its events may lead here any more.
  const auto drop = [this](auto& event) {
    if (event.Owner() == this) event.Clear();
  };
  drop(Kernel.OnGPNewLife);
  drop(Kernel.OnGPEndLife);
  drop(Kernel.OnGPNextLevel);
  drop(Kernel.OnGPLastLevel);
  drop(Kernel.OnGPSortNation);
  drop(Kernel.OnGPMove);
  drop(Kernel.OnCheckVelocity);
  drop(Kernel.OnPUSH);
  // The key event goes back to the menu's handler instead of being emptied.
  if (Kernel.OnDXKeyDown.Owner() == this) Kernel.OnDXKeyDown = menuInput_;
  if (Kernel.Map) drop(Kernel.Map->OnGPSetKind);
}

// Each event set here is bound to this session and needs its line in the destructor, or the kernel
// could call into a session that is gone.
void TGameSession::InstallKernelEvents() {
  Kernel.OnGPNewLife = TNotifyEvent(this, &TGameSession::OnGPNewLife);
  Kernel.OnGPEndLife = TNotifyEvent(this, &TGameSession::OnGPEndLife);
  Kernel.OnGPNextLevel = TNotifyEvent(this, &TGameSession::OnGPNextLevel);
  Kernel.OnGPLastLevel = TNotifyEvent(this, &TGameSession::OnGPLastLevel);
  Kernel.OnGPSortNation = TNotifyEvent(this, &TGameSession::OnGPSortNation);
  Kernel.OnGPMove = TNotifyEvent(this, &TGameSession::WorldStep);
  Kernel.OnCheckVelocity = TCheckVelocityEvent(this, &TGameSession::CheckVelocity);
  Kernel.OnPUSH = TNotifyEvent(this, &TGameSession::ObjectReleased);
}

void TGameSession::GameSound(uint16_t number) {
  // Sounds of the whole game come from the middle of the field.
  const TRecordInterfaceGame* game = Kernel.LevelStream ? &Kernel.LevelStream->Game : nullptr;
  // Without a loaded level stream the sound is placed at 0, 0. The height is passed before the
  // width.
  Kernel.CommandLine.QueueSound(number, nullptr, 1, 0, 0,
                                static_cast<int16_t>(game ? game->FieldHeight / 2 : 0),
                                static_cast<int16_t>(game ? game->FieldWidth / 2 : 0));
}

void TGameSession::ShowMessage(int32_t number, int32_t image, const std::vector<std::string>& args,
                               std::function<void()> onOk, std::function<void()> onHide) {
  // `onOk` and `onHide` may run before this method returns, when no host shows messages. Callers
  // must have finished changing their state by then, which is why GameOver is set before the
  // closing message is shown.
  if (Host.ShowGameMessage) {
    Host.ShowGameMessage(number, image, args, std::move(onOk), std::move(onHide));
  } else {
    // Nobody to show it to: it counts as read at once.
    if (onOk) onOk();
    if (onHide) onHide();
  }
}

// ---- a new game

void TGameSession::PlaySubject(const std::string& subjectFile, int32_t difficulty,
                               const std::string& player) {
  // Fills the record and starts the game without the new-game screen. StartNewGame tests
  // SelectedSubject and SubjectList only for null, so the record's own address is enough for both.
  // A SubjectList set here is taken back after the start, and one that was already there is left
  // alone.
  TGameRecord& record = Record;
  record.SubjectFile = subjectFile;
  record.SubjectTitle = std::filesystem::path(subjectFile).stem().string();
  record.PlayerName = player;
  record.Difficulty = static_cast<uint32_t>(difficulty);
  record.SelectedSubject = &record;
  if (SubjectList == nullptr) SubjectList = &record;
  StartNewGame();
  if (SubjectList == &record) SubjectList = nullptr;
}

void TGameSession::StartNewGame() {
  if (SubjectList == nullptr) return;
  TGameRecord& record = Record;
  // What the last game loaded (its subject, classes, fields and pools) goes before the next.
  if (Kernel.LevelResource) DestroyGames();
  // The difficulty has to be in its field before CreateGames, which keeps an existing value and
  // replaces only -1 by 1. The field may have gone with the last game, hence the check after
  // DestroyGames.
  if (GameFields().DifficultyField == nullptr)
    Kernel.Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
  SetFieldValue(GameFields().DifficultyField, static_cast<int32_t>(record.Difficulty));
  if (record.SubjectFile.empty() || record.SelectedSubject == nullptr) return;
  // The subject is checked while the menu is still shown and still has the keys, so a refusal
  // leaves the player where they were.
  if (RefuseDamagedSubject(platform::JoinPath(ResourceFolder, record.SubjectFile), Host)) return;
  Kernel.HideInterface("NewGames");
  BeginPlay();
  CreateGames(platform::JoinPath(ResourceFolder, record.SubjectFile));
  // CreateGames returns nothing and reports its own failures; a missing level stream is the sign
  // that no subject was opened.
  if (!Kernel.LevelStream) return;
  TGameValues& values = GameValues();
  values.ExtraLivesEarned = 0;
  PrizeRules().BonusLives = 0;
  // Must follow CreateGames, as the archive may replace the SpeedDifficulty table the caps are
  // taken from.
  ApplyDifficultySpeedCaps(static_cast<int32_t>(record.Difficulty));
  StartLevel(StartLevelNumber, false);
}

void TGameSession::BeginPlay() {
  // The menus' own key handler comes back when the game ends.
  if (Kernel.OnDXKeyDown.Owner() != this) menuInput_ = Kernel.OnDXKeyDown;
  Kernel.OnDXKeyDown = TDXKeyDown(this, &TGameSession::PlayInput);
  GameOver = false;
  LevelsCleared = 0;
  MenuDuringPlay = false;
  PendingKeys.reset();
}

// Difficulties 1 to 3 take their pair from SpeedDifficulty, which is indexed by the difficulty
// itself, so entry 0 is not used. Other values get the fixed caps 5 and 20.
void ApplyDifficultySpeedCaps(int32_t difficulty) {
  TGameValues& values = GameValues();
  values.Difficulty = difficulty;
  if (difficulty >= 1 && difficulty <= 3) {
    values.TargetSpeedCap = values.SpeedDifficulty[static_cast<size_t>(difficulty)][0];
    values.BatSpeedCap = values.SpeedDifficulty[static_cast<size_t>(difficulty)][1];
  } else {
    values.TargetSpeedCap = 5;
    values.BatSpeedCap = 20;
  }
}

// Opens a subject and prepares everything that lasts for the whole game: stream, pictures, map,
// fields, panels and the subject's own rules. An .ig file is an archive that stays open as
// Kernel.LevelResource; a file of another type is read directly as a level stream. Later code
// tells the two apart by whether LevelResource is set.
void TGameSession::CreateGames(const std::string& name) {
  SubjectPath = name;
  const std::string fileName = std::filesystem::path(name).filename().string();
  TStreamHeader header = MakeStreamHeader();
  std::unique_ptr<TLevelStream> stream;
  TGPResource* archive = nullptr;
  try {
    // The extension is compared in upper case, so ".ig" and ".IG" both count as archives.
    if (platform::UpperAscii(std::filesystem::path(name).extension().string()) != ".IG") {
      stream = std::make_unique<TLevelStream>(name, header, fmOpenReadShared);
    } else {
      Kernel.LevelResource = std::make_unique<TGPResource>(
          platform::FindFileIgnoringCase(std::filesystem::path(name).parent_path().string(), fileName),
          fmOpenReadShared);
      archive = Kernel.LevelResource.get();
      // An archive that opens but has no subject entry is refused with its own message number,
      // before a stream is tried.
      if (archive->Status != TGPResource::kStatusOpen || !archive->Locate("Subjects", "Subject")) {
        Kernel.LevelResource.reset();
        if (Host.ShowSystemMessage) Host.ShowSystemMessage(-1, 0, fileName);
        return;
      }
      stream = std::make_unique<TLevelStream>(fileName, *archive, header);
    }
  } catch (const std::exception&) {
    Kernel.LevelResource.reset();
    if (Host.ShowSystemMessage) Host.ShowSystemMessage(-1, 3, fileName);
    return;
  }
  if (stream->Status != TLevelStream::kStatusOpen) {
    if (Host.ShowSystemMessage) Host.ShowSystemMessage(-1, 3, fileName);
    Kernel.LevelResource.reset();
    return;
  }
  // Copied before the stream is moved to the kernel, because the local pointer is empty after
  // that.
  const TRecordInterfaceGame game = stream->Game;
  GameValues().FieldWidth = game.FieldWidth;
  GameValues().FieldHeight = game.FieldHeight;
  Kernel.SetLevelStream(std::move(stream));

  try {
    if (archive == nullptr) {
      LoadPictureSet(platform::JoinPath(ResourceFolder, game.PictureSetName), nullptr);
    } else if (archive->Locate("Strings", "PixSetGP")) {
      LoadPictureSet("PixSetGP", archive);
    }
  } catch (const std::exception&) {
    if (Host.ShowSystemMessage) Host.ShowSystemMessage(-1, 3, fileName);
    return;
  }

  // Whole cells only: a field 700 pixels wide has 10 columns of 64, and the last 60 pixels belong
  // to none.
  const int32_t cols = game.FieldWidth / kCellSize;
  const int32_t rows = game.FieldHeight / kCellSize;
  if (Kernel.Map) {
    // An existing map is given the new geometry. A new one hands itself to the kernel, so the bare
    // `new` has no owner here.
    Kernel.Map->SetGeometry(false, game.ViewLeft, kCellSize, rows, cols, rows, cols, game.ViewTop);
  } else {
    new TGPMap(&Kernel, kCellSize, rows, cols, rows, cols, game.ViewTop, game.ViewLeft, false);
  }
  TGPMap& map = *Kernel.Map;
  map.Vibration = TVibration{};
  map.Vibration.AmplitudeX = 30;
  map.Vibration.AmplitudeY = 35;
  map.Vibration.DampX = 0.3;
  map.Vibration.DampY = 0.3;
  map.Vibration.Style = vsDecay;
  map.OnGPSetKind = TSetIDEvent(this, &TGameSession::NetSetKind);
  // A plain level file is let go after each use, here and after a level is loaded. An archive is
  // read again during play for names and defaults.
  if (Kernel.LevelStream && archive == nullptr) Kernel.LevelStream->ReleaseStream();

  TGameFields& f = GameFields();
  TGPData& data = *Kernel.Data;
  // Creates a field only where there is none, which lets the difficulty set by StartNewGame
  // survive.
  const auto ensure = [&data](TGPField*& slot, TGPFieldType type) {
    if (slot == nullptr) data.AddField(nullptr, type, slot);
  };
  ensure(f.ScoreField, ftInteger);
  ensure(f.LevelField, ftInteger);
  ensure(f.LivesField, ftInteger);
  ensure(f.PrizesField, ftArray);
  ensure(f.ChargeField, ftInteger);
  ensure(f.DifficultyField, ftInteger);
  data.AddField(nullptr, ftArray, f.MedalsField);
  data.AddField(nullptr, ftInteger, f.RankField);
  TGameValues& values = GameValues();
  SetFieldValue(f.ScoreField, 0);
  SetFieldValue(f.LevelField, 0);
  SetFieldValue(f.LivesField, values.InitialLives);
  SetFieldValue(f.ChargeField, 0);
  ClearField(f.PrizesField);
  if (IntegerOf(f.DifficultyField) == -1) SetFieldValue(f.DifficultyField, 1);
  SetFieldValue(f.RankField, 1);
  // Gauges refer to the fields by address, so the panels are built once the fields exist.
  if (Host.BuildPanels) Host.BuildPanels(game, archive);

  if (archive != nullptr) {
    // A key the archive lacks leaves the value already in place.
    const auto readInteger = [archive](const char* key, int32_t& into) {
      if (archive->Locate("Default", key)) into = archive->ReadInteger("Default", key);
    };
    readInteger("AverageFactor", values.AverageFactor);
    readInteger("SizeLevel", values.SizeLevel);
    readInteger("MinCountForTopList", values.MinCountForTopList);
    readInteger("IntervalTimer", values.TimerInterval);
    readInteger("SKB", values.SKB);
    readInteger("SS", values.SS);
    readInteger("SGCB", values.SGCB);
    readInteger("CCP", values.CCP);
    readInteger("SA", values.SA);
    readInteger("FH", values.FH);
    readInteger("UF", values.UF);
    readInteger("TL", values.TL);
    // Two integers for each of the difficulties 1 to 3, in that order: {4, 15, 5, 20, 6, 25} gives
    // difficulty 2 the pair {5, 20}. The table is replaced only when the whole record can be read.
    int32_t pairs[6];
    if (archive->ReadRecord("Default", "SpeedDifficulty", sizeof pairs, pairs)) {
      for (size_t d = 0; d < 3; ++d) values.SpeedDifficulty[d + 1] = {pairs[2 * d], pairs[2 * d + 1]};
    }
    double speedups[3];
    if (archive->ReadRecord("Default", "SuperSpeedup", sizeof speedups, speedups)) {
      for (size_t d = 0; d < 3; ++d) values.SuperSpeedup[d + 1] = speedups[d];
    }
  }
}

// ---- a level

void TGameSession::ReleaseTables() {
  PrizeRules().PrizeTable.clear();
  PrizeRules().TargetTable.clear();
}

// Empties the field and loads level `number`, counted from 0; a number outside the subject's
// levels starts level 0. The field is cleared before the load, so a level that fails to load
// leaves it empty after the message. `quiet` suppresses the level's opening message.
void TGameSession::StartLevel(int32_t number, bool quiet) {
  if (!Kernel.LevelStream) return;
  Kernel.Children->ReleaseAll();
  if (Kernel.Map) Kernel.Map->ReleaseChildren();
  TGameValues& values = GameValues();
  values.MirrorMode = false;
  if (TGPObject* bat = Player()) {
    // The bat stops carrying and loses its kinds before the balls are released, so that it does
    // not hold on to balls that have gone back.
    bat->SetKind(-kdCarrier);
    bat->SetKind(kdResetAll);
    Kernel.GetNation(nnBalls)->ReleaseChildren();
  }
  // Whatever the last level left on the field goes back to the pools, without counting as
  // released by play.
  Kernel.EndGames();
  // The bat has gone back to the pool with the rest, so the pointer to it must not be kept.
  Kernel.Player = nullptr;
  TLevelStream& stream = *Kernel.LevelStream;
  if (number < 0 || number >= stream.LevelCount()) number = 0;
  std::unique_ptr<TStructureOfLevel_1> record;
  try {
    record = stream.LoadLevel(number);
  } catch (const std::exception&) {
    if (Host.ShowSystemMessage)
      Host.ShowSystemMessage(-1, 3, std::filesystem::path(SubjectPath).filename().string());
    return;
  }
  PlayLevel(std::move(record), number, quiet);
}

void TGameSession::PlayLevel(std::unique_ptr<TStructureOfLevel_1> record, int32_t number, bool quiet) {
  TGameValues& values = GameValues();
  // Objects in the pool still point at the records of the levels that placed them; those
  // records stay until the pool is emptied with the game.
  if (CurrentLevel) retiredLevels_.push_back(std::move(CurrentLevel));
  CurrentLevel = std::move(record);
  // The reference must be to the stored record, not to the moved-from parameter, because objects
  // will point into it.
  const TStructureOfLevel_1& level = *CurrentLevel;
  values.BatLine = level.BatY;
  values.NetDuration = level.LevelValueB;
  values.LevelValueA = level.LevelValueA;
  PrizeRules().NetCounter = 0;
  SetFieldValue(GameFields().ChargeField, 0);
  SetFieldValue(GameFields().LevelField, number);
  // The pair is chosen by the record's difficulty, and the result is kept both in the record,
  // where Pack stores it, and in the shared values used in play.
  Record.SpeedFactor = SpeedFactorOf(level, static_cast<int32_t>(Record.Difficulty));
  values.SpeedFactor = Record.SpeedFactor;
  BrickCheckCounter = 0;
  AutoLaunchCounter = 0;
  // Lets LevelCleared act again; until this point it ignores repeated calls for the level that
  // ended.
  levelEndQueued_ = false;
  FrameCounter = 0;
  CleanSheet = false;
  BatState().SpecialWeaponReady = true;

  CreateLevelObjects(level);

  if (Kernel.Map && Kernel.Map->Elements.Count() > 0 && !level.Elements.empty())
    Kernel.Map->Elements[0]->SetIDClass(level.Elements.front().A);
  if (Kernel.PlayMusic(level.MusicName, true, 0)) Kernel.PollMusic();
  if (!Kernel.LevelResource) Kernel.LevelStream->ReleaseStream();
  Kernel.SetCondition(ck_Play);
  Kernel.OnPUSH = TNotifyEvent(this, &TGameSession::ObjectReleased);
  if (Host.ClipCursor) Host.ClipCursor();
  if (!quiet) {
    // A subject may name its levels in the player's language: "LevelName_<number>" from 1.
    const std::string name = LocalText(Kernel.LevelResource.get(), "LevelName_" + std::to_string(number + 1),
                                       Language, level.LevelName);
    // Level 0 greets the player with the welcome text, or with their name when there is none.
    // Later levels show just the level's name.
    if (number != 0) {
      ShowMessage(4, 3, {name}, nullptr, nullptr);
    } else {
      ShowMessage(3, 3, {WelcomeText.empty() ? Record.PlayerName : WelcomeText, name}, nullptr, nullptr);
    }
  }
}

// Fills the field from the level's records, nation by nation. Bat, balls and bricks stay on the
// field, while prizes, targets and other objects are placed and released at once. That leaves them
// in the pool, linked to their records, ready to be taken out during play. The bat comes first
// because balls may be put to rest on it.
void TGameSession::CreateLevelObjects(const TStructureOfLevel_1& level) {
  TGameValues& values = GameValues();
  const int32_t difficulty = static_cast<int32_t>(Record.Difficulty);
  // The lambda below returns a reference, so the empty nation for a missing number has to outlive
  // the call.
  static const TStructurNation_1 kEmpty;
  const auto records = [&level](int32_t number) -> const TStructurNation_1& {
    const TStructurNation_1* nation = FindNation(level, number);
    return nation != nullptr ? *nation : kEmpty;
  };
  const auto create = [this](int32_t number, const TGPGObj_1& r) {
    return Kernel.GetNation(number)->PlaceObject(r.X, r.Y, false, r.ClassID);
  };
  const auto afterwards = [this](int32_t number) {
    Kernel.GetNation(number)->OnObjectCreated =
        TGPNation::TObjectCreatedEvent(this, &TGameSession::ApplyClassRecord);
  };
  // While the level's own objects are placed, no creation handler runs, as each gets exactly its
  // own record. Every nation gets ApplyClassRecord once its records are done, for objects created
  // later in play.
  for (int32_t number : {nnBat, nnBalls, nnBricks, nnPrizes, nnTargets, nnOther})
    Kernel.GetNation(number)->OnObjectCreated.Clear();

  // The bat.
  for (const TGPGObj_1& r : records(nnBat).Objects) {
    TGPObject* object = create(nnBat, r);
    if (object == nullptr) continue;
    ApplyLevelRecord(*object, r, true);
    // The bat starts without a standing order; the first input gives it one.
    if (object->Action != nullptr && (object->Action->Handler == OrderTypes()[okOrbit].Handler ||
                                      object->Action->Handler == OrderTypes()[okBat].Handler))
      object->ClearOrders();
    // An inactive bat goes straight back to the pool. Only an active one of class 1 becomes the
    // player, and if there are several the last one does.
    if (r.Active == 0) {
      Kernel.ReleaseObject(pkObject, object);
    } else if (r.ClassID == kBatClass) {
      Kernel.Player = object;
      object->RunHook(hkOnBirth);
      object->SetState(1);
      object->Children->OnAdd = TListStructure::TAddNotify(this, &TGameSession::OnSort_Effect_Rocet);
    }
  }
  afterwards(nnBat);

  // The balls.
  TGPNation* balls = Kernel.GetNation(nnBalls);
  bool first = true;
  for (const TGPGObj_1& r : records(nnBalls).Objects) {
    TGPObject* ball = create(nnBalls, r);
    if (ball == nullptr) continue;
    ball->OnGPSplinterEvent = TSplinterEvent(this, &TGameSession::BallSplit);
    ball->OnGPMove = TNotifyEvent(this, &TGameSession::BallFollow);
    // The bindings are added once per level, with the class of the first ball that could be
    // created; a failed creation leaves `first` set for the next record.
    if (first) {
      balls->AddBinding(bkObjects, ball->IDClass, TSplinterEvent(this, &TGameSession::BallSplit),
                        bsEveryClass, beSplinter);
      balls->AddBinding(bkObjects, ball->IDClass, TNotifyEvent(this, &TGameSession::BallFollow), bsEveryClass,
                        beMove);
      first = false;
    }
    ApplyLevelRecord(*ball, r, true);
    if (ball->IDClass != kBallClass) {
      // A ball that starts within 100 pixels of the bottom waits on the bat. With 9 rows the field
      // is 576 high, so a ball at y 500 rests and one at y 400 is in flight from the start.
      Kernel.ReleaseObject(pkObject, ball);
    } else if (ball->GetY() > Kernel.Map->Rows * kCellSize - 100 && Player() != nullptr) {
      if (ball->LevelRecord != nullptr) ApplyLevelRecord(*ball, *ball->LevelRecord, false);
      // The state first: taking a state gives the ball its standing order, which a ball
      // resting on the bat must not have.
      ball->SetState(1);
      RestOnBat(*ball, *Player());
    } else {
      // Directions count 256 to the turn with 192 straight up, so 209 leaves about 24 degrees off
      // the vertical.
      ball->SetDGCDirection(209);
      ball->SetState(1);
      Kernel.Map->EnterCells(ball, nullptr);
    }
  }
  // The limit falls by two with each step of difficulty, but never below 2: a BaseCount of 6
  // allows 6 balls at difficulty 1, 4 at 2 and 2 at 3.
  balls->SetMaxObjects(std::max(2, level.BaseCount + 2 - 2 * difficulty));
  afterwards(nnBalls);

  // The bricks.
  for (const TGPGObj_1& r : records(nnBricks).Objects) {
    TGPObject* brick = create(nnBricks, r);
    if (brick == nullptr) continue;
    brick->OnGPEndVibration = TNotifyEvent(this, &TGameSession::BrickHit);
    brick->OnGPVibrationSwitch = TVibrationSwitchEvent(this, &TGameSession::BrickRehit);
    ApplyLevelRecord(*brick, r, true);
  }
  afterwards(nnBricks);

  // The rows below are appended with ranges counted from 0, so rows of the last level would
  // overlap them.
  ReleaseTables();

  // Prizes: the records are only templates for the prize table.
  {
    // The weights are added up first because each share depends on the total.
    int64_t total = 0;
    for (const TGPGObj_1& r : records(nnPrizes).Objects) total += r.Weight;
    int32_t sum = 0;
    for (const TGPGObj_1& r : records(nnPrizes).Objects) {
      if (TGPObject* prize = create(nnPrizes, r)) {
        ApplyLevelRecord(*prize, r, true);
        Kernel.ReleaseObject(pkObject, prize);
      }
      // The shares become adjoining ranges: shares of 30 and 20 give 0 to 30 and 30 to 50. A row
      // is added even when the object could not be placed, so the ranges do not shift.
      const int32_t upper = sum + PrizeShare(r.Weight, static_cast<int32_t>(total));
      PrizeRules().PrizeTable.push_back({1, sum, upper, r.AddParamInt1, r.ClassID});
      sum = upper;
    }
  }
  afterwards(nnPrizes);

  // Moving targets: templates for the target table; they appear during play.
  {
    TGPNation* targets = Kernel.GetNation(nnTargets);
    targets->SetMaxObjects(-1);
    // The level gives percentages, the game uses parts of ChanceScale: 25 percent of a scale of
    // 1000 is 250.
    values.PrizeChance = static_cast<int32_t>(std::nearbyint(values.ChanceScale * level.PercentA / 100.0));
    values.TargetChance = static_cast<int32_t>(std::nearbyint(values.ChanceScale * level.PercentB / 100.0));
    int32_t sum = 0;
    for (const TGPGObj_1& r : records(nnTargets).Objects) {
      if (TGPObject* target = create(nnTargets, r)) {
        target->OnGPEndVibration = TNotifyEvent(this, &TGameSession::BrickHit);
        // Applying the record resets the toughness, so the difficulty's share comes after it.
        ApplyLevelRecord(*target, r, true);
        target->Strength += TargetToughnessBonus();
        Kernel.ReleaseObject(pkObject, target);
      }
      const int32_t upper = sum + TargetShare(r.Weight);
      PrizeRules().TargetTable.push_back({2, sum, upper, r.AddParamInt1, r.ClassID});
      sum = upper;
    }
    TargetNation = targets;
    // The level's real limit is set only after the templates are placed. It grows with the
    // difficulty: 2 per step allows 6 targets at difficulty 3.
    targets->SetMaxObjects(level.PerDifficulty * difficulty);
  }
  afterwards(nnTargets);

  // Other objects: templates too.
  TGPNation* other = Kernel.GetNation(nnOther);
  other->SetMaxObjects(level.Nation5Value);
  for (const TGPGObj_1& r : records(nnOther).Objects) {
    if (TGPObject* object = create(nnOther, r)) {
      ApplyLevelRecord(*object, r, true);
      Kernel.ReleaseObject(pkObject, object);
    }
  }
  afterwards(nnOther);

  values.ChargeMaximum = level.GaugeMaximum;
  // Reaches the gauges through the panels, so each level can have its own maximum without
  // rebuilding them.
  SetGaugeMaximum(Kernel, GameFields().ChargeField, level.GaugeMaximum);
}

// Gives an object created during play the values of the level's first record for its class. The
// object's own link is left unchanged, and is used only when no record matches.
void TGameSession::ApplyClassRecord(TGPNation* nation, TGPObject* object) {
  if (nation == nullptr || object == nullptr || !CurrentLevel) return;
  // Bricks laid during play (a builder's row) take hits like the level's own bricks; without
  // the handlers they could never break and the level could never be cleared.
  if (nation->Number == nnBricks) {
    object->OnGPEndVibration = TNotifyEvent(this, &TGameSession::BrickHit);
    object->OnGPVibrationSwitch = TVibrationSwitchEvent(this, &TGameSession::BrickRehit);
  }
  // Classes 124 to 130 count as one group: an object of class 127 takes a record of class 124 if
  // that comes first in the list.
  const auto isLetter = [](int32_t c) { return c >= 124 && c <= 130; };
  const TStructurNation_1& records = CurrentLevel->Nations.GetNation(nation->Number);
  for (const TGPGObj_1& r : records.Objects) {
    if (r.ClassID == object->IDClass || (isLetter(r.ClassID) && isLetter(object->IDClass))) {
      ApplyLevelRecord(*object, r, false);
      return;
    }
  }
  if (object->LevelRecord != nullptr) ApplyLevelRecord(*object, *object->LevelRecord, false);
}

// Adds 0, 2 and 4 at difficulties 1, 2 and 3.
int32_t TGameSession::TargetToughnessBonus() const { return 2 * static_cast<int32_t>(Record.Difficulty) - 2; }

// ---- lives

void TGameSession::OnGPEndLife(TObject*) {
  // The lost ball stays on the field until the life is taken, and may report itself again on the
  // ticks before: one life is taken per loss.
  if (Kernel.Condition == ck_EndLife || GameOver) return;
  // LoseLife switches to ck_EndLife or sets GameOver, and the check above relies on that to ignore
  // further reports.
  LoseLife(true);
}

// Takes the bat and the balls off the field and either waits for a new life or ends the game. With
// `countIt` false all of this happens without a life being taken.
void TGameSession::LoseLife(bool countIt) {
  LevelsWithoutLoss = 0;
  GameValues().MirrorMode = false;
  TGameFields& f = GameFields();
  if (countIt) SetFieldValue(f.LivesField, IntegerOf(f.LivesField) - 1);
  // Read after the subtraction: losing the last life leaves 0 and plays the game-over sound.
  GameSound(IntegerOf(f.LivesField) <= 0 ? sound::gsGameOver : sound::gsLifeLost);
  if (TGPObject* bat = Player()) {
    bat->RunHook(hkOnEnlargeVelocity);
    bat->SetKind(-kdCarrier);
    bat->SetKind(kdResetAll);
    if (auto* blast = static_cast<TGPStructure*>(
            Kernel.AcquireObject(pkPhantom, Kernel.Map.get(), true, kBatExplosionClass))) {
      // The explosion takes the bat's x and is centred on it in height. For a bat 32 high at y 500
      // and a blast 96 high that is 500 + 16 - 48 = 468. The position must be read before the bat
      // is killed.
      blast->SetParameter(2, bat->GetX());
      blast->SetParameter(3, bat->GetY() + bat->PatternHeight / 2 - blast->PatternHeight / 2);
    }
    if (bat->ClassInfo != nullptr) bat->SetColumn(bat->ClassInfo->AddParamInt3);
    // Fetched before Kill, after which the bat should no longer be asked for its nation.
    TGPNation* batNation = bat->Nation;
    bat->Kill(true);
    if (batNation != nullptr) batNation->ReleaseChildren();
    Kernel.GetNation(nnBalls)->ReleaseChildren();
    // OnGPNewLife brings a new bat only in this condition.
    Kernel.SetCondition(ck_EndLife);
    Kernel.EndLifeDelay = kEndLifeDelay;
    Kernel.Player = nullptr;
  }
  BatState().SpecialWeaponReady = true;
  SetFieldValue(f.ChargeField, 0);
  if (IntegerOf(f.LivesField) <= 0) {
    if (Host.AwardCheck) Host.AwardCheck(IntegerOf(f.LevelField), true);
    // Set before the message, which may end the game at once, and it also keeps OnGPNewLife from
    // bringing another bat.
    GameOver = true;
    // Whichever button closes it, the game is over: the message leads on to the menu.
    ShowMessage(2, 2, {}, nullptr, [this] { EndGameToMenu(); });
  }
}

void TGameSession::OnGPNewLife(TObject*) {
  // After the last life no bat may appear behind the closing message, even though the condition is
  // still ck_EndLife.
  if (Kernel.Condition != ck_EndLife || GameOver) return;
  Kernel.SetCondition(ck_Play);
  auto* bat =
      static_cast<TGPObject*>(Kernel.AcquireObject(pkObject, Kernel.GetNation(nnBat), false, kBatClass));
  Kernel.Player = bat;
  if (bat == nullptr) return;
  // The height has to be set before RestOnBat, which works out the ball's place from the bat.
  bat->SetY(GameValues().BatLine);
  bat->Children->OnAdd = TListStructure::TAddNotify(this, &TGameSession::OnSort_Effect_Rocet);
  bat->RunHook(hkOnBirth);
  auto* ball =
      static_cast<TGPObject*>(Kernel.AcquireObject(pkObject, Kernel.GetNation(nnBalls), false, kBallClass));
  if (ball != nullptr) ball->RunHook(hkOnBirth);
  bat->SetDGCDirection(64);
  // Kinds are reset before the ball is put on the bat; done later, the reset would take away the
  // carried kind.
  for (TGPStructure* item : Kernel.GetNation(nnBalls)->Objects) item->SetKind(kdResetAll);
  bat->SetState(1);
  Kernel.CenterPointerOn(bat);
  if (ball != nullptr) {
    ball->SetColumn(0);
    // The state comes before RestOnBat here too, since it would give a resting ball a standing
    // order.
    ball->SetState(1);
    RestOnBat(*ball, *bat);
    ball->RunHook(hkOnReduceVelocity);
  }
}

// ---- levels and the end of a game

void TGameSession::LevelCleared() {
  // A second call in the same level would queue a second move to the next level and so skip one.
  if (levelEndQueued_) return;
  levelEndQueued_ = true;
  // Worked out now, while the bricks are still on the field; the commands queued below clear it.
  CleanSheet = OnlyFixedBricksLeft();
  GameSound(sound::gsLevelCleared);
  // Queued in this order so that the old level ends before the next one starts.
  Kernel.CommandLine.QueueEndGame();
  Kernel.CommandLine.QueueNextLevel();
}

void TGameSession::OnGPNextLevel(TObject*) {
  if (TGPObject* bat = Player()) bat->SetKind(kdResetAll);
  // "TLC" is compared with level numbers counted from 0: with 9, finishing level 8 leads on to
  // level 9, and finishing level 9 ends the game.
  int32_t lastNumber = 0;
  if (Kernel.LevelResource && Kernel.LevelResource->Locate("Default", "TLC"))
    lastNumber = Kernel.LevelResource->ReadInteger("Default", "TLC");
  const int32_t level = IntegerOf(GameFields().LevelField);
  // Counted before the award check, which reads the session's counters.
  ++LevelsCleared;
  if (level >= lastNumber || level == -1) {
    if (Host.AwardCheck) Host.AwardCheck(level, true);
    GameOver = true;
    ShowMessage(41, 1, {}, nullptr, [this] { EndGameToMenu(); });
    return;
  }
  // A check that gave something has shown its own message, so the next level starts without its
  // opening one.
  const bool award = Host.AwardCheck ? Host.AwardCheck(level, false) : false;
  StartLevel(level + 1, award);
}

void TGameSession::OnGPLastLevel(TObject*) {
  if (TGPObject* bat = Player()) bat->SetKind(kdResetAll);
  if (!Kernel.LevelStream) return;
  const int32_t count = Kernel.LevelStream->LevelCount();
  const int32_t level = IntegerOf(GameFields().LevelField);
  // Does nothing when the last level is already being played: with 10 levels that is level 9.
  if (count != level + 1 && level != -1) {
    SetFieldValue(GameFields().LevelField, count - 1);
    StartLevel(count - 1, false);
  }
  if (!Kernel.LevelResource) Kernel.LevelStream->ReleaseStream();
}

// Takes down the loaded world and then the level records. OnPUSH is off meanwhile, so objects
// released by the teardown are not handled as released in play.
void TGameSession::DestroyGames() {
  Kernel.OnPUSH.Clear();
  if (Kernel.LevelResource) {
    Kernel.DestroyWorld();
    // The pools are empty now: no object refers to a level record any more.
    retiredLevels_.clear();
    CurrentLevel.reset();
    // The nation belonged to the world that has just been destroyed.
    TargetNation = nullptr;
  }
  Kernel.OnPUSH = TNotifyEvent(this, &TGameSession::ObjectReleased);
  MenuDuringPlay = false;
}

void TGameSession::OnGPSortNation(TObject* sender) {
  auto* list = dynamic_cast<TListNation*>(sender);
  // Senders that are not a TListNation are ignored.
  if (list == nullptr) return;
  list->NumberByClassAndSort();
}

// Closes a finished game. The fields are captured first, because the result is handed over from
// the record and must hold the final score, lives and medals. Only then is the field cleared, the
// cursor released and the key event given back to the menu.
void TGameSession::EndGameToMenu() {
  CaptureGameState(Record);
  if (Host.SubmitResult) Host.SubmitResult();
  Kernel.EndGames();
  Kernel.Player = nullptr;
  if (Host.ReleaseCursor) Host.ReleaseCursor();
  Kernel.OnDXKeyDown = menuInput_;
  // Without a main menu screen the kernel still leaves play for the menu condition.
  if (Kernel.ShowInterface("MainPanel", nullptr) == nullptr) Kernel.SetCondition(ck_MainInterface);
}
