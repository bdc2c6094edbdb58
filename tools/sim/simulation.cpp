#include "sim/simulation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "anim/formats/picture_set.h"
#include "app/game_record.h"
#include "app/saved_games.h"
#include "data/random.h"
#include "engine/game_values.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "levels/level_stream.h"
#include "platform/sys/build_info.h"
#include "platform/sys/paths.h"
#include "ui/data_fields.h"

[[noreturn]] void Fail(const std::string& line) {
  std::fprintf(stderr, "tezbrolin-sim: %s\n", line.c_str());
  std::exit(2);
}

namespace {

const char* ConditionName(TConditionKernel c) {
  switch (c) {
    case ck_Play:
      return "ck_Play";
    case ck_EndLife:
      return "ck_EndLife";
    case ck_Designer:
      return "ck_Designer";
    case ck_Interface:
      return "ck_Interface";
    case ck_MainInterface:
      return "ck_MainInterface";
    case ck_EndGames:
      return "ck_EndGames";
  }
  return "?";
}

int32_t IntegerOf(TGPField* field) {
  const TFieldValue value = GetFieldValue(field);
  if (const int32_t* i = std::get_if<int32_t>(&value)) return *i;
  return 0;
}

// FNV-1a over the pixels of the frame.
uint64_t FrameHash(platform::Surface& surface) {
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = 0; y < surface.Height(); ++y) {
    const platform::Color565* row = surface.Row(y);
    for (int32_t x = 0; x < surface.Width(); ++x) {
      h ^= row[x] & 0xFF;
      h *= 1099511628211ull;
      h ^= row[x] >> 8;
      h *= 1099511628211ull;
    }
  }
  return h;
}

}  // namespace

TSimulation::TSimulation(const TSimOptions& options, const std::string& resourceFolder,
                         const std::string& subjectFile)
    : options_(options),
      display_("tezbrolin-sim", 800, 600, ""),
      input_(&display_),
      subjectFile_(subjectFile) {
  SetRandomSeed(options.Seed);
  archive_ = std::make_unique<TGPResource>(platform::JoinPath(resourceFolder, platform::build::MainArchive),
                                           fmOpenRead);
  if (archive_->Status != TGPResource::kStatusOpen) {
    archive_.reset();
  } else if (archive_->Locate("Strings", "PixSetGP")) {
    try {
      LoadPictureSet("", archive_.get());
    } catch (const std::exception& e) {
      Fail(archive_->FileName + ": section \"Strings\", entry \"PixSetGP\": " + e.what());
    }
  }
  kernel_ = std::make_unique<TGPKernel>(&display_, nullptr, &input_);
  InstallOrders();  // into the kernel's new world
  kernel_->Resource = archive_.get();
  kernel_->SetCondition(ck_MainInterface);
  kernel_->Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
  SetFieldValue(GameFields().DifficultyField, 1);
  kernel_->Start();
  // The simulation draws only the frames it is asked for; the world runs without a timer.
  kernel_->Timer.SetEnabled(false);
  kernel_->Timer.SetActive(false);
  kernel_->RunInBackground = true;
  display_.Show();

  TSessionHost host;
  host.ShowSystemMessage = [subjectFile](int32_t, int32_t, const std::string& argument) {
    Fail("cannot open the subject " + subjectFile + (argument == subjectFile ? "" : ": " + argument));
  };
  host.ShowGameMessage = [](int32_t, int32_t, const std::vector<std::string>&, std::function<void()> onOk,
                            std::function<void()> onHide) {
    if (onOk) onOk();
    if (onHide) onHide();
  };
  host.CloseProgram = [this] { closed_ = true; };
  host.Clock = [this] { return ticks_ * kTickMs; };
  host.AwardCheck = [this](int32_t level, bool final) { return awards_->AwardCheck(level, final); };
  session_ = std::make_unique<TGameSession>(*kernel_, resourceFolder, std::move(host));
  // Medals and ranks as in the game; their messages count as read at once.
  TAwardHost awardHost;
  awardHost.Text = [this](const std::string& key) {
    return archive_ ? archive_->ReadString("Strings", key) : "";
  };
  awards_ = std::make_unique<TAwards>(*session_, std::move(awardHost), "409");
}

TSimulation::~TSimulation() {
  // The game's objects go while the classes they use and the session's handlers still exist.
  kernel_->DestroyWorld();
  awards_.reset();
  session_.reset();
  kernel_.reset();
}

void TSimulation::StartGame(int32_t level) {
  session_->StartLevelNumber = level;
  session_->PlaySubject(subjectFile_, options_.Difficulty, options_.Player);
  ++games_;
}

void TSimulation::LoadGame(int32_t slot) {
  const TLoadResult result = ::LoadGame(*session_, slot);
  if (result.Result == TLoadResult::SubjectMissing)
    Fail("the subject " + result.SubjectFile + " of slot " + std::to_string(slot) + " is missing");
  if (result.Result != TLoadResult::Loaded) Fail("slot " + std::to_string(slot) + " holds no saved game");
  // Points of the saved game were not gained in the level now played.
  awards_->ScoreAtLevelStart = GameRecord().Score;
}

void TSimulation::StartGame(int32_t level, const std::string& subjectFile) {
  subjectFile_ = subjectFile;
  StartGame(level);
}

bool TSimulation::SaveGame(int32_t slot) { return ::SaveGame(*session_, slot); }

int32_t TSimulation::LevelCount() const {
  return kernel_->LevelStream ? kernel_->LevelStream->LevelCount() : 0;
}

bool TSimulation::GameEnded() const { return session_->GameOver && kernel_->Condition == ck_MainInterface; }

int32_t TSimulation::LevelsCleared() const { return session_->LevelsCleared; }

void TSimulation::Tick(const TInputLine* line) {
  if (line != nullptr) {
    Apply(*line);
  } else if (options_.Autopilot || options_.CheckLevels) {
    Apply(Autopilot());
  } else if (scripted_) {
    Apply(TInputLine{{}, last_.X, last_.Y, 0});
    scripted_ = false;
  }
  platform::Event event;
  while (display_.WaitEvent(event, 0)) {
  }
  kernel_->Tick();
  ++ticks_;
  if (!options_.FramesFolder.empty() && ticks_ % options_.Every == 0) WriteFrame();
}

std::string TSimulation::Summary() {
  kernel_->Draw();
  const TGameFields& f = GameFields();
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(FrameHash(display_.GetSurface())));
  std::ostringstream out;
  out << "{\"ticks\": " << ticks_ << ", \"levels_cleared\": " << session_->LevelsCleared
      << ", \"level\": " << IntegerOf(f.LevelField) << ", \"lives\": " << IntegerOf(f.LivesField)
      << ", \"score\": " << IntegerOf(f.ScoreField) << ", \"condition\": \""
      << ConditionName(kernel_->Condition) << "\", \"frame_hash\": \"" << hash << "\"}";
  return out.str();
}

void TSimulation::Apply(const TInputLine& line) {
  using K = platform::Event::Kind;
  for (uint16_t vk = 1; vk < 256; ++vk) {
    const bool down = std::find(line.Keys.begin(), line.Keys.end(), vk) != line.Keys.end();
    if (down != display_.KeyHeld(vk)) Push(down ? K::KeyDown : K::KeyUp, vk, 0, line.X, line.Y);
  }
  if (line.X != last_.X || line.Y != last_.Y) Push(K::MouseMove, 0, 0, line.X, line.Y);
  for (uint8_t b = 0; b < 3; ++b) {
    const bool down = (line.Buttons >> b) & 1;
    if (down != (((last_.Buttons >> b) & 1) != 0))
      Push(down ? K::MouseDown : K::MouseUp, 0, b, line.X, line.Y);
  }
  last_ = line;
  scripted_ = true;
}

void TSimulation::Push(platform::Event::Kind kind, uint16_t key, uint8_t button, int32_t x, int32_t y) {
  platform::Event event;
  event.Type = kind;
  event.Key = key;
  event.Button = button;
  event.X = x;
  event.Y = y;
  display_.PushEvent(event);
}

// Pointer under the lowest falling ball (or the lowest ball), fire while a ball rests on the
// bat, second fire while no ball comes down, so that the special weapon charges and fires.
TInputLine TSimulation::Autopilot() {
  TInputLine line;
  line.X = last_.X;
  line.Y = last_.Y;
  TGPObject* bat = kernel_->Player;
  if (bat == nullptr || !kernel_->Map || kernel_->Condition != ck_Play) return line;
  TGPObject* lowest = nullptr;
  bool falling = false;
  for (TGPStructure* item : kernel_->GetNation(nnBalls)->Objects) {
    auto* ball = static_cast<TGPObject*>(item);
    if ((ball->Kinds & kdCarried) != 0) continue;
    const bool down = ball->VY > 0;
    if (lowest == nullptr || (down && !falling) || (down == falling && ball->GetY() > lowest->GetY())) {
      lowest = ball;
      falling = down;
    }
  }
  const TGPMap& map = *kernel_->Map;
  const int32_t batCentre = bat->GetX() + bat->PatternWidth / 2;
  int32_t aim = batCentre;
  const bool carrying = (bat->Kinds & kdCarrier) != 0;
  if (carrying) {
    // A held ball is carried to the middle before it is launched: from a corner a glued ball
    // can hop along the wall and land on the bat again for ever.
    aim = map.Cols * map.CellSize / 2;
  } else if (lowest != nullptr) {
    // Off the bat's middle by a little, changing every few seconds in a scrambled order, so
    // the bounces fan out and a ball does not keep one path past the last bricks.
    const int64_t step = (ticks_ / 300) * 7919 % 7 - 3;
    aim = lowest->GetX() + lowest->PatternWidth / 2 + static_cast<int32_t>(step) * bat->PatternWidth / 10;
  }
  // The pointer jitters by a pixel so that it always counts as moved.
  line.X = aim - map.ViewX + (ticks_ % 2 == 0 ? 1 : -1);
  line.Y = bat->GetY() + bat->PatternHeight / 2 - map.ViewY;
  if (carrying && std::abs(aim - batCentre) < 48 && ticks_ % 2 == 0) line.Buttons |= 1;
  if (!falling && lowest != nullptr && lowest->GetY() < GameValues().BatLine / 2) line.Buttons |= 2;
  return line;
}

void TSimulation::WriteFrame() {
  kernel_->Draw();
  char name[32];
  std::snprintf(name, sizeof name, "frame_%08lld.bmp", static_cast<long long>(ticks_));
  display_.GetSurface().SaveBmp(platform::JoinPath(options_.FramesFolder, name));
}
