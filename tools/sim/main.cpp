// tezbrolin-sim: the whole game on the headless backend, without a window and as fast as the
// machine allows, driven by an input script or the autopilot.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "anim/formats/picture_set.h"
#include "app/awards.h"
#include "app/game_record.h"
#include "app/game_session.h"
#include "app/play_options.h"
#include "app/saved_games.h"
#include "data/random.h"
#include "data/resource_archive.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/orders.h"
#include "engine/phantom.h"
#include "engine/weapon.h"
#include "levels/level_stream.h"
#include "platform/headless/headless_display.h"
#include "platform/input.h"
#include "platform/sys/build_info.h"
#include "platform/sys/paths.h"
#include "ui/data_fields.h"

namespace {

constexpr const char* kHelp =
    "Usage: tezbrolin-sim --subject FILE [options]\n"
    "       tezbrolin-sim --load N [options]\n"
    "Plays a game of a subject of the resource folder on the headless backend and prints one\n"
    "JSON line at the end: ticks, levels_cleared, level, lives, score, condition, frame_hash.\n"
    "  --subject FILE     the subject in the resource folder (Testfield or Testfield.ig)\n"
    "  --difficulty N     1, 2 or 3 (default 1)\n"
    "  --level N          the level the game starts at (default 0)\n"
    "  --player NAME      the player's name (default Sim)\n"
    "  --seed N           the random seed (default 1); the same seed and input give the same line\n"
    "  --ticks N          stop after N ticks (default 10000)\n"
    "  --until-end        run until the game is over and back at the menu (--ticks then caps it)\n"
    "  --input FILE       one line per tick: KEYS X Y BUTTONS\n"
    "                       KEYS     virtual key codes held, comma-separated (37 left, 39 right,\n"
    "                                32 fire, 16 second fire, 27 end game), or - for none\n"
    "                       X Y      the pointer in window pixels (800 x 600)\n"
    "                       BUTTONS  mouse buttons held: 1 left, 2 right, 4 middle, added\n"
    "                     lines starting with # are comments; after the last line nothing is held\n"
    "  --autopilot        keep the bat under the lowest falling ball, launch held balls from the\n"
    "                     middle of the field, and hold second fire to charge and fire the\n"
    "                     special weapon while no ball falls\n"
    "  --frames DIR       write drawn frames as BMP files into DIR ...\n"
    "  --every N          ... every N ticks (default 1)\n"
    "  --save N           after the run, save the game into slot N (1 to 6), as the save screen does\n"
    "  --load N           continue the game saved in slot N instead of starting a new one\n"
    "                     (saved games live in TEZBROLIN_DATA, else $XDG_DATA_HOME/tezbrolin)\n"
    "  --check-levels     play every level with the autopilot, each started fresh, up to three\n"
    "                     games of at most 60000 ticks each; one JSON line per level: level,\n"
    "                     cleared, ticks (of the last game), attempts\n"
    "  --again            when a game ends, start a new one of the next subject of the resource\n"
    "                     folder (in name order, the first after the last) until --ticks\n"
    "  --pools N          every N ticks one JSON line: ticks, games, the objects, phantoms and\n"
    "                     weapons kept in the pools, and the resident memory in KiB\n"
    "  --help             this text\n"
    "Bad options or a missing subject: one line on standard error, exit status 2.\n";

// The game's tick length: scripted time is counted in ticks of it.
constexpr int64_t kTickMs = 17;

// Ticks an attempt at a level gets in --check-levels before it counts as not cleared, and the
// fresh games a level gets: the autopilot is no perfect player, and a level it loses once to an
// unlucky prize is still a level that can be cleared.
constexpr int64_t kLevelTickLimit = 60000;
constexpr int32_t kLevelAttempts = 3;

struct TSimOptions {
  std::string Subject;
  int32_t Difficulty = 1;
  int32_t Level = 0;
  std::string Player = "Sim";
  uint32_t Seed = 1;
  int64_t Ticks = 10000;
  bool TicksGiven = false;
  bool UntilEnd = false;
  std::string InputFile;
  bool Autopilot = false;
  int32_t SaveSlot = 0;
  int32_t LoadSlot = 0;
  std::string FramesFolder;
  int64_t Every = 1;
  bool CheckLevels = false;
  bool Again = false;
  int64_t PoolsEvery = 0;
};

[[noreturn]] void Fail(const std::string& line) {
  std::fprintf(stderr, "tezbrolin-sim: %s\n", line.c_str());
  std::exit(2);
}

int64_t Number(const std::string& option, const std::string& text, int64_t lo, int64_t hi) {
  try {
    size_t used = 0;
    const long long v = std::stoll(text, &used);
    if (used == text.size() && v >= lo && v <= hi) return v;
  } catch (const std::exception&) {
  }
  Fail(option + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
       ", not \"" + text + "\"");
}

TSimOptions ParseOptions(int argc, char** argv) {
  TSimOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--help") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (a == "--subject") {
      o.Subject = value();
    } else if (a == "--difficulty") {
      o.Difficulty = static_cast<int32_t>(Number(a, value(), 1, 3));
    } else if (a == "--level") {
      o.Level = static_cast<int32_t>(Number(a, value(), 0, 1 << 20));
    } else if (a == "--player") {
      o.Player = value();
      if (o.Player.empty() || o.Player.size() > 20) Fail("--player takes a name of 1 to 20 characters");
    } else if (a == "--seed") {
      o.Seed = static_cast<uint32_t>(Number(a, value(), 0, 0xFFFFFFFFll));
    } else if (a == "--ticks") {
      o.Ticks = Number(a, value(), 0, int64_t{1} << 40);
      o.TicksGiven = true;
    } else if (a == "--until-end") {
      o.UntilEnd = true;
    } else if (a == "--input") {
      o.InputFile = value();
    } else if (a == "--autopilot") {
      o.Autopilot = true;
    } else if (a == "--frames") {
      o.FramesFolder = value();
    } else if (a == "--every") {
      o.Every = Number(a, value(), 1, int64_t{1} << 40);
    } else if (a == "--save") {
      o.SaveSlot = static_cast<int32_t>(Number(a, value(), 1, 6));
    } else if (a == "--load") {
      o.LoadSlot = static_cast<int32_t>(Number(a, value(), 1, 6));
    } else if (a == "--check-levels") {
      o.CheckLevels = true;
    } else if (a == "--again") {
      o.Again = true;
    } else if (a == "--pools") {
      o.PoolsEvery = Number(a, value(), 1, int64_t{1} << 40);
    } else {
      Fail("unknown option " + a + " (see --help)");
    }
  }
  if (o.Subject.empty() && o.LoadSlot == 0) Fail("--subject FILE or --load N is required (see --help)");
  if (o.LoadSlot != 0 && o.CheckLevels) Fail("--load and --check-levels exclude each other");
  if (!o.InputFile.empty() && o.Autopilot) Fail("--input and --autopilot exclude each other");
  if (o.UntilEnd && !o.TicksGiven) o.Ticks = int64_t{1} << 40;
  return o;
}

// One tick of scripted input.
struct TInputLine {
  std::vector<uint16_t> Keys;
  int32_t X = 400;
  int32_t Y = 300;
  uint8_t Buttons = 0;
};

std::vector<TInputLine> ReadInput(const std::string& file) {
  std::ifstream in(file);
  if (!in) Fail("cannot read the input file " + file);
  std::vector<TInputLine> lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    std::string keys;
    TInputLine line;
    int buttons = 0;
    if (!(fields >> keys >> line.X >> line.Y >> buttons) || buttons < 0 || buttons > 7)
      Fail(file + ":" + std::to_string(number) + ": expected KEYS X Y BUTTONS");
    line.Buttons = static_cast<uint8_t>(buttons);
    if (keys != "-") {
      std::istringstream codes(keys);
      std::string code;
      while (std::getline(codes, code, ',')) {
        const int64_t vk = Number(file + ":" + std::to_string(number) + " key", code, 1, 255);
        line.Keys.push_back(static_cast<uint16_t>(vk));
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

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

// The game as a player would have it, minus the window: the same kernel, session and rules.
class TSimulation {
 public:
  TSimulation(const TSimOptions& options, const std::string& resourceFolder, const std::string& subjectFile)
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
      LoadPictureSet("", archive_.get());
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
    host.ShowSystemMessage = [subjectFile](int32_t, int32_t, const std::string&) {
      Fail("cannot open the subject " + subjectFile);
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

  ~TSimulation() {
    // The game's objects go while the classes they use and the session's handlers still exist.
    kernel_->DestroyWorld();
    awards_.reset();
    session_.reset();
    kernel_.reset();
  }

  void StartGame(int32_t level) {
    session_->StartLevelNumber = level;
    session_->PlaySubject(subjectFile_, options_.Difficulty, options_.Player);
    ++games_;
  }

  // Continues a saved game; an empty line on standard error and exit status 2 when it cannot.
  void LoadGame(int32_t slot) {
    const TLoadResult result = ::LoadGame(*session_, slot);
    if (result.Result == TLoadResult::SubjectMissing)
      Fail("the subject " + result.SubjectFile + " of slot " + std::to_string(slot) + " is missing");
    if (result.Result != TLoadResult::Loaded) Fail("slot " + std::to_string(slot) + " holds no saved game");
    // Points of the saved game were not gained in the level now played.
    awards_->ScoreAtLevelStart = GameRecord().Score;
  }

  bool SaveGame(int32_t slot) { return ::SaveGame(*session_, slot); }

  // The next game, of another subject when `subjectFile` names one.
  void StartGame(int32_t level, const std::string& subjectFile) {
    subjectFile_ = subjectFile;
    StartGame(level);
  }

  int64_t Games() const { return games_; }

  int32_t LevelCount() const { return kernel_->LevelStream ? kernel_->LevelStream->LevelCount() : 0; }

  bool GameEnded() const { return session_->GameOver && kernel_->Condition == ck_MainInterface; }
  bool Closed() const { return closed_; }
  int32_t LevelsCleared() const { return session_->LevelsCleared; }

  void Tick(const TInputLine* line) {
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

  int64_t Ticks() const { return ticks_; }

  // The line printed at the end.
  std::string Summary() {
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

 private:
  void Apply(const TInputLine& line) {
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

  void Push(platform::Event::Kind kind, uint16_t key, uint8_t button, int32_t x, int32_t y) {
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
  TInputLine Autopilot() {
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

  void WriteFrame() {
    kernel_->Draw();
    char name[32];
    std::snprintf(name, sizeof name, "frame_%08lld.bmp", static_cast<long long>(ticks_));
    display_.GetSurface().SaveBmp(platform::JoinPath(options_.FramesFolder, name));
  }

  const TSimOptions& options_;
  platform::HeadlessDisplay display_;
  platform::Input input_;
  std::string subjectFile_;
  std::unique_ptr<TGPResource> archive_;
  std::unique_ptr<TGPKernel> kernel_;
  std::unique_ptr<TGameSession> session_;
  std::unique_ptr<TAwards> awards_;
  TInputLine last_;
  bool scripted_ = false;
  bool closed_ = false;
  int64_t ticks_ = 0;
  int64_t games_ = 0;
};

// Resident memory of this process in KiB; 0 when the system does not say.
int64_t ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0;
  int64_t resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The subject files of the resource folder in name order.
std::vector<std::string> SubjectFiles(const std::string& resourceFolder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(resourceFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 3 && (name.ends_with(".ig") || name.ends_with(".IG"))) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  const TSimOptions options = ParseOptions(argc, argv);
  const std::string resourceFolder = platform::JoinPath(platform::ProgramFolder(), "Resource");
  const std::string subjectFile =
      options.Subject.empty() ? "" : SubjectFileName(resourceFolder, options.Subject);
  if (!options.Subject.empty() && subjectFile.empty())
    Fail("no subject " + options.Subject + " in " + resourceFolder);
  std::vector<TInputLine> script;
  if (!options.InputFile.empty()) script = ReadInput(options.InputFile);
  if (!options.FramesFolder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.FramesFolder, ec);
    if (ec) Fail("cannot make the frames folder " + options.FramesFolder);
  }

  if (options.CheckLevels) {
    TSimulation sim(options, resourceFolder, subjectFile);
    int32_t count = 1;
    for (int32_t level = 0; level < count; ++level) {
      int64_t ticks = 0;
      int32_t attempt = 0;
      while (attempt < kLevelAttempts && (attempt == 0 || sim.LevelsCleared() == 0)) {
        // Each attempt is a new game that starts at the level.
        sim.StartGame(level);
        count = sim.LevelCount();
        ++attempt;
        const int64_t start = sim.Ticks();
        while (sim.LevelsCleared() == 0 && !sim.GameEnded() && sim.Ticks() - start < kLevelTickLimit)
          sim.Tick(nullptr);
        ticks = sim.Ticks() - start;
      }
      std::printf("{\"level\": %d, \"cleared\": %s, \"ticks\": %lld, \"attempts\": %d}\n", level,
                  sim.LevelsCleared() > 0 ? "true" : "false", static_cast<long long>(ticks), attempt);
    }
    return 0;
  }

  // With --again the subjects take turns, starting from the one asked for.
  std::vector<std::string> subjects = SubjectFiles(resourceFolder);
  size_t next = std::find(subjects.begin(), subjects.end(), subjectFile) - subjects.begin();
  TSimulation sim(options, resourceFolder, subjectFile);
  if (options.LoadSlot != 0)
    sim.LoadGame(options.LoadSlot);
  else
    sim.StartGame(options.Level);
  while (sim.Ticks() < options.Ticks && !sim.Closed()) {
    if (options.UntilEnd && sim.GameEnded()) break;
    if (options.Again && sim.GameEnded()) {
      next = subjects.empty() ? 0 : (next + 1) % subjects.size();
      sim.StartGame(0, subjects.empty() ? subjectFile : subjects[next]);
    }
    const size_t at = static_cast<size_t>(sim.Ticks());
    sim.Tick(at < script.size() ? &script[at] : nullptr);
    if (options.PoolsEvery > 0 && sim.Ticks() % options.PoolsEvery == 0)
      std::printf(
          "{\"ticks\": %lld, \"games\": %lld, \"objects\": %d, \"phantoms\": %d, \"weapons\": %d, "
          "\"rss_kib\": %lld}\n",
          static_cast<long long>(sim.Ticks()), static_cast<long long>(sim.Games()), ObjectPool().Count(),
          PhantomPool().Count(), WeaponPool().Count(), static_cast<long long>(ResidentKiB()));
  }
  if (options.SaveSlot != 0 && !sim.SaveGame(options.SaveSlot)) {
    std::fprintf(stderr, "tezbrolin-sim: the game could not be saved into slot %d\n", options.SaveSlot);
    return 1;
  }
  std::printf("%s\n", sim.Summary().c_str());
  return 0;
}
