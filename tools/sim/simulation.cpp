#include "sim/simulation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/game_record.h"
#include "app/game_session.h"
#include "app/saved_games.h"
#include "data/random.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "levels/level_stream.h"
#include "platform/frame_timer.h"
#include "platform/sys/paths.h"

[[noreturn]] void Fail(const std::string& line) {
  std::fprintf(stderr, "tezbrolin-sim: %s\n", line.c_str());
  std::exit(2);
}

namespace {

constexpr uint16_t kVkReturn = 13;
// How long a message stays up before the runner confirms it, as a player would: about half a
// second, and again as long as it stays.
constexpr int64_t kAnswerDelayTicks = 30;
// Where the stepped clock starts; any value serves, a large one keeps "0" out of every timer.
constexpr uint64_t kClockStartMs = 1000000;
// Ticks the main menu may take to come up or go; they belong to the program, not to the run.
constexpr int kSettleTicks = 100;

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

namespace {

// The program plays on its headless backend, off the machine's screen, speakers and desktop;
// set before the form makes anything.
const TSimOptions& OffTheDesktop(const TSimOptions& options) {
  ::setenv("TEZBROLIN_BACKEND", "headless", 1);
  ::setenv("TEZBROLIN_DOCUMENTS", "off", 1);
  return options;
}

}  // namespace

TSimulation::TSimulation(const TSimOptions& options)
    : options_(OffTheDesktop(options)),
      display_(new platform::HeadlessDisplay("tezbrolin-sim", 800, 600, "")),
      form_(std::unique_ptr<platform::Display>(display_)),
      subjectFile_(options.Subject) {
  platform::UseSteppedClock(kClockStartMs);
  form_.FormCreate();
  if (form_.HandedOverToAnotherCopy())
    Fail("another copy runs on the user data folder " + platform::UserDataFolder() +
         " (TEZBROLIN_DATA names another)");
  if (form_.Terminated()) Fail("the program ended while starting: its data is damaged (see above)");
  // The start-up seeds the generator from the clock; a run is repeatable from its own seed.
  SetRandomSeed(options.Seed);
  form_.FormShow();
  if (form_.Terminated() || !form_.Kernel) Fail("the program ended while starting (see above)");
  // The main menu comes up as the player sees it, before any game is begun from it.
  SettleMenu(true);
  // Without frames to write, the picture is not painted: every frame is still drawn (what the
  // drawing decides, such as the element under the pointer or a sprite's animation step, stays
  // the same) but nothing reaches the pixels.
  if (options.FramesFolder.empty()) display_->GetSurface().SetClip(TRect{});
}

TSimulation::~TSimulation() = default;

void TSimulation::SettleMenu(bool shown) {
  const TGPStructure* menu = form_.Kernel->FindInterface("MainPanel");
  const auto settled = [&] {
    return menu == nullptr ||
           (shown ? menu->Visible && form_.Kernel->Condition == ck_MainInterface : !menu->Visible);
  };
  for (int i = 0; i < kSettleTicks && !settled(); ++i) {
    platform::AdvanceClock(form_.Kernel->Timer.Interval());
    form_.Step();
  }
}

void TSimulation::StartGame(int32_t level) {
  // A game that has ended goes back to the main menu first, as the player sees it, its last
  // messages read: the menu coming up throws away whatever game is there, and must not find the
  // new one.
  if (form_.Session->GameOver) {
    AnswerMessages(kSettleTicks * 10);
    SettleMenu(true);
  }
  if (!form_.BeginGame({subjectFile_, options_.Difficulty, options_.Player, level}))
    Fail("cannot open the subject " + subjectFile_);
  SettleMenu(false);
  ++games_;
  livesLost_ = 0;
  lastLives_ = IntegerOf(GameFields().LivesField);
}

void TSimulation::StartGame(int32_t level, const std::string& subjectFile) {
  subjectFile_ = subjectFile;
  StartGame(level);
}

void TSimulation::LoadGame(int32_t slot) {
  if (!form_.BeginGame(TGameStart::Saved(slot)))
    Fail("slot " + std::to_string(slot) + " holds no saved game whose subject is there");
  ++games_;
  livesLost_ = 0;
  lastLives_ = IntegerOf(GameFields().LivesField);
}

bool TSimulation::SaveGame(int32_t slot) { return form_.Session && ::SaveGame(*form_.Session, slot); }

int32_t TSimulation::LevelCount() const {
  return form_.Kernel->LevelStream ? form_.Kernel->LevelStream->LevelCount() : 0;
}

bool TSimulation::GameEnded() const {
  return form_.Session->GameOver && form_.Kernel->Condition == ck_MainInterface;
}

int32_t TSimulation::LevelsCleared() const { return form_.Session->LevelsCleared; }

bool TSimulation::MessageShown() const {
  const TGPStructure* screen = form_.Kernel->FindInterface("MessageBox");
  return screen != nullptr && screen->Visible;
}

void TSimulation::Answer(TInputLine& line) {
  if (!MessageShown()) {
    messageShownAt_ = -1;
    return;
  }
  if (messageShownAt_ < 0) messageShownAt_ = ticks_;
  const int64_t waited = ticks_ - messageShownAt_;
  if (waited > 0 && waited % kAnswerDelayTicks == 0) line.Keys.push_back(kVkReturn);
}

void TSimulation::AnswerMessages(int64_t limit) {
  for (int64_t t = 0; t < limit && form_.MessageWaiting() && !Closed(); ++t) Tick(nullptr);
}

void TSimulation::Tick(const TInputLine* line) {
  if (line != nullptr && line->Answer != TInputLine::None) {
    answering_ = line->Answer == TInputLine::AnswerOn;
    return;
  }
  TInputLine input;
  if (line != nullptr) {
    input = *line;
  } else if (options_.Autopilot || options_.CheckLevels) {
    input = Autopilot();
  } else {
    // After the script nothing is held, and the pointer stays where it was.
    input = TInputLine{{}, last_.X, last_.Y, 0};
  }
  if (answering_) Answer(input);
  Apply(input);
  platform::AdvanceClock(form_.Kernel->Timer.Interval());
  form_.Step();
  ++ticks_;
  const int32_t lives = IntegerOf(GameFields().LivesField);
  if (lives < lastLives_) livesLost_ += lastLives_ - lives;
  lastLives_ = lives;
  if (!options_.FramesFolder.empty() && ticks_ % options_.Every == 0) WriteFrame();
}

std::string TSimulation::Summary() {
  // The last picture in full and afresh: what earlier frames left where nothing draws now (the
  // margin a shaking field uncovers) is not part of it.
  display_->GetSurface().ResetClip();
  display_->GetSurface().Fill(0);
  form_.Kernel->Draw();
  // A game that has ended and gone from the field is told by its record.
  const TGameFields& f = GameFields();
  const TGameRecord& record = form_.Session->Record;
  const bool inPlay = !GameEnded();
  const int32_t level = inPlay ? IntegerOf(f.LevelField) : record.LevelNumber - 1;
  const int32_t lives = inPlay ? IntegerOf(f.LivesField) : record.Lives;
  const int32_t score = inPlay ? IntegerOf(f.ScoreField) : record.Score;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(FrameHash(display_->GetSurface())));
  std::ostringstream out;
  out << "{\"ticks\": " << ticks_ << ", \"levels_cleared\": " << form_.Session->LevelsCleared
      << ", \"level\": " << level << ", \"lives\": " << lives << ", \"score\": " << score
      << ", \"condition\": \"" << ConditionName(form_.Kernel->Condition) << "\", \"frame_hash\": \"" << hash
      << "\"}";
  return out.str();
}

void TSimulation::Apply(const TInputLine& line) {
  using K = platform::Event::Kind;
  for (uint16_t vk = 1; vk < 256; ++vk) {
    const bool down = std::find(line.Keys.begin(), line.Keys.end(), vk) != line.Keys.end();
    if (down != display_->KeyHeld(vk)) Push(down ? K::KeyDown : K::KeyUp, vk, 0, line.X, line.Y);
  }
  if (line.X != last_.X || line.Y != last_.Y) Push(K::MouseMove, 0, 0, line.X, line.Y);
  for (uint8_t b = 0; b < 3; ++b) {
    const bool down = (line.Buttons >> b) & 1;
    if (down != (((last_.Buttons >> b) & 1) != 0))
      Push(down ? K::MouseDown : K::MouseUp, 0, b, line.X, line.Y);
  }
  last_ = line;
}

void TSimulation::Push(platform::Event::Kind kind, uint16_t key, uint8_t button, int32_t x, int32_t y) {
  platform::Event event;
  event.Type = kind;
  event.Key = key;
  event.Button = button;
  event.X = x;
  event.Y = y;
  display_->PushEvent(event);
}

// Pointer under the lowest falling ball (or the lowest ball), fire while a ball rests on the
// bat, second fire while no ball comes down, so that the special weapon charges and fires.
TInputLine TSimulation::Autopilot() {
  TInputLine line;
  line.X = last_.X;
  line.Y = last_.Y;
  TGPKernel& kernel = *form_.Kernel;
  TGPObject* bat = kernel.Player;
  if (bat == nullptr || !kernel.Map || kernel.Condition != ck_Play) return line;
  TGPObject* lowest = nullptr;
  bool falling = false;
  for (TGPStructure* item : kernel.GetNation(nnBalls)->Objects) {
    auto* ball = static_cast<TGPObject*>(item);
    if ((ball->Kinds & kdCarried) != 0) continue;
    const bool down = ball->VY > 0;
    if (lowest == nullptr || (down && !falling) || (down == falling && ball->GetY() > lowest->GetY())) {
      lowest = ball;
      falling = down;
    }
  }
  const TGPMap& map = *kernel.Map;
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
  char name[32];
  std::snprintf(name, sizeof name, "frame_%08lld.bmp", static_cast<long long>(ticks_));
  display_->GetSurface().SaveBmp(platform::JoinPath(options_.FramesFolder, name));
}
