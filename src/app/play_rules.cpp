// The rules that run while a level is on: input, the world step, velocity caps, bricks taking
// damage, balls splitting and following the bat, the net and the bat's effects.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "anim/formats/class_descriptions.h"
#include "app/game_record.h"
#include "app/game_session.h"
#include "audio/sound_numbers.h"
#include "data/numbers.h"
#include "data/random.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "engine/phantom.h"
#include "engine/prizes.h"
#include "engine/structure_pool.h"
#include "engine/weapon.h"
#include "platform/display.h"
#include "platform/frame_timer.h"
#include "platform/input.h"
#include "platform/sys/paths.h"

namespace {

constexpr int32_t kConditionMove = 4;
constexpr int32_t kSpecialWeaponClass = 8;
constexpr int32_t kHitEffectClass = 10;
constexpr int32_t kNetPieceClass = 16;
constexpr int32_t kNoPrizeHitter = 57;
constexpr int32_t kNetTop = 450;
constexpr int32_t kSourceKeys = 1 << 16;
constexpr int32_t kSourceMouse = 2 << 16;
constexpr int64_t kToggleGapMs = 500;
// The joystick's stick counts as pushed beyond this much of its travel.
constexpr int32_t kStickDeadZone = 8000;
// Kind bits read by the rules.
constexpr int32_t kdFollows = kdCarried | kdRandomPlace;

bool IsFixedBrick(int32_t c) { return c >= 112 && c <= 117; }
bool IsStrongBall(int32_t c) { return c == clBallExplosive || c == clBallPiercing; }
bool InRange(int32_t c, int32_t lo, int32_t hi) { return c >= lo && c <= hi; }

// A step with its source in the high 16 bits, as the bat's order reads it.
int32_t Step(int32_t value, int32_t source) { return source | (value & 0xFFFF); }

TDXInputStates Only(std::initializer_list<int> states) {
  TDXInputStates set;
  for (int s : states) set.set(static_cast<size_t>(s));
  return set;
}

}  // namespace

// Keeps the key until the next ReadDevices, so one pressed and let go between two reads still
// counts. Keys past the end of the set are dropped.
void TGameSession::KeyPressed(uint16_t key) {
  if (key < tapped_.size()) tapped_.set(key);
}

TDXInputStates TGameSession::ReadDevices() {
  TDXInputStates keys;
  if (Kernel.Input == nullptr) return keys;
  const platform::Input& input = *Kernel.Input;
  for (size_t state = 0; state < KeyAssignList.size(); ++state) {
    for (uint16_t key : KeyAssignList[state])
      if (key != 0 && (input.KeyHeld(key) || tapped_.test(key))) keys.set(state);
  }
  // Cleared only after all states were checked, because one key may be assigned to several of
  // them.
  tapped_.reset();
  if (JoystickEnabled) {
    const platform::JoystickState stick = input.Joystick();
    if (stick.Present) {
      if (stick.Axes[0] < -kStickDeadZone) keys.set(psLeft);
      if (stick.Axes[0] > kStickDeadZone) keys.set(psRight);
      if (stick.Axes[1] < -kStickDeadZone) keys.set(psUp);
      if (stick.Axes[1] > kStickDeadZone) keys.set(psDown);
      // Buttons from the first on stand for the states from fire on.
      for (size_t b = 0; b + psFire < keys.size() && b < 32; ++b)
        if ((stick.Buttons >> b) & 1u) keys.set(b + psFire);
    }
  }
  return keys;
}

// Works in two halves: first the keys, stick and mouse steer the bat and work its weapons, then
// the command taken from them opens and closes screens. The devices' states are added to those
// already in keys, and the set goes back empty.
void TGameSession::PlayInput(TObject*, TDXInputStates& keys) {
  Kernel.ReadMouse();
  if (Kernel.Display != nullptr) {
    const TPoint origin = Kernel.Display->ClientOrigin();
    Kernel.WindowLeft = origin.X;
    Kernel.WindowTop = origin.Y;
  }
  keys |= ReadDevices();
  TGPObject* bat = Player();
  const bool capture = Host.MouseCapture ? Host.MouseCapture() : true;
  // With the mouse captured the pointer rides on the bat, so each move of the mouse is a push
  // away from the bat.
  BatState().MouseSteering = capture;
  int32_t refX = Kernel.MouseX;
  int32_t refY = Kernel.MouseY;
  // The reference is the bat's centre in view coordinates. For a bat at X 300, 80 wide, with ViewX
  // 0, refX is 340, and a pointer at 350 asks for a step of 10.
  if (capture && bat != nullptr && Kernel.Map) {
    refX = bat->GetX() + bat->PatternWidth / 2 - Kernel.Map->ViewX;
    refY = bat->GetY() + bat->PatternHeight / 2 - Kernel.Map->ViewY;
  }
  int32_t dx = 0;
  int32_t dy = 0;
  // Differences below 3 pixels are ignored on both axes, and a mouse that did not move gives no
  // step, however far the pointer is from the bat.
  const bool mouseX = capture && std::abs(Kernel.MouseX - refX) >= 3 && Kernel.MouseDX != 0;
  const bool mouseY = capture && std::abs(Kernel.MouseY - refY) > 2 && Kernel.MouseDY != 0;
  if (keys.test(psLeft)) {
    dx = Step(-KeyStep, kSourceKeys);
  } else if (keys.test(psRight)) {
    dx = Step(KeyStep, kSourceKeys);
  } else if (mouseX) {
    dx = Step(Kernel.MouseX - refX, kSourceMouse);
  }
  if (keys.test(psUp)) {
    dy = Step(-KeyStep, kSourceKeys);
  } else if (keys.test(psDown)) {
    dy = Step(KeyStep, kSourceKeys);
  } else if (mouseY) {
    dy = Step(Kernel.MouseY - refY, kSourceMouse);
  }
  if (Kernel.Input != nullptr && Kernel.Condition == ck_Play) {
    const uint8_t buttons = Kernel.Input->MouseButtons();
    if (buttons & platform::ssLeft) keys.set(psFire);
    if (buttons & platform::ssRight) keys.set(psSecondFire);
  }

  if ((Kernel.Condition == ck_Play || MenuDuringPlay) && bat != nullptr && bat->Slide != nullptr &&
      bat->Slide->IDCondition == kConditionMove) {
    // While second fire is held the bat gets no move order. Orders also need ck_Play, whereas
    // charging and launching go on with MenuDuringPlay as well.
    const bool second = keys.test(psSecondFire);
    if (!second && (dx != 0 || dy != 0) && Kernel.Condition == ck_Play) {
      const int32_t type = bat->Slide->Type_Ord_Default != 0 ? bat->Slide->Type_Ord_Default : okBat;
      bat->Order(type, 255, 128, dy, dx);
    }
    ChargeSpecialWeapon(*bat, second);
    if (keys.test(psFire)) {
      Launch(*bat, true);
    } else if (second) {
      Launch(*bat, false);
    }
  }

  const TDXInputStates command = ReleasedCommand(keys, PendingKeys);
  keys.reset();
  if (command.none()) return;
  const bool inPlay = Kernel.Condition == ck_Play;
  if (command == Only({psQuit})) {
    if (Host.CloseProgram) Host.CloseProgram();
    return;
  }
  if (inPlay || MenuDuringPlay) {
    // A screen shown over play keeps the game waiting under it; closing it hands the game back.
    if (command == Only({psPause})) {
      const int32_t shown = ToggleSubScreen("Pause");
      if (shown == 0 && Host.ClipCursor) Host.ClipCursor();
      if (shown == 1 && Host.ReleaseCursor) Host.ReleaseCursor();
      if (shown == 1) MenuDuringPlay = true;
    } else if (command == Only({psOptions})) {
      if (ToggleMainScreen("OptionPanel") == 1) MenuDuringPlay = true;
    } else if (command == Only({psSaveGame})) {
      // The load screen saves the running game while it is shown during play: it reads the flag
      // as it comes up.
      const bool wasOver = MenuDuringPlay;
      MenuDuringPlay = true;
      // 255 means that nothing was toggled, so the flag gets its old value back. After 1 it stays
      // set, and after 0 ReturnToPlay has already cleared it.
      if (ToggleMainScreen("Load_Games") == 255) MenuDuringPlay = wasOver;
    } else if (command == Only({psHelp})) {
      if (ToggleMainScreen("Help") == 1) MenuDuringPlay = true;
    } else if (inPlay && (command == Only({psEndGame}) || command == Only({psBack}))) {
      // Set before the question is shown, so the level counts as waiting under it; one answer ends
      // the game, the other only clears the flag.
      MenuDuringPlay = true;
      ShowMessage(
          9, 9, {}, [this] { EndGameToMenu(); }, [this] { MenuDuringPlay = false; });
    }
  }
  if (Kernel.ActiveForm != nullptr && Kernel.ActiveForm->OnDXKeyDown) {
    TDXInputStates forwarded = command;
    Kernel.ActiveForm->OnDXKeyDown(Kernel.ActiveForm, forwarded);
  }
  if (command == Only({psScreenshot}) && Kernel.Condition == ck_Play) TakeScreenshot();
}

// Each call moves the charge by at most one. Held and ready, it climbs to ChargeMaximum and the
// next call fires: with a maximum of 3, three calls give 1, 2, 3 and the fourth fires and empties
// it. Letting go above 0 clears SpecialWeaponReady, and the charge must then drain to 0 before it
// can climb again, even if the button is pressed at once.
void TGameSession::ChargeSpecialWeapon(TGPObject& bat, bool second) {
  TBatState& state = BatState();
  TGPField* charge = GameFields().ChargeField;
  const int32_t value = IntegerOf(charge);
  const TGPGeneralObject* info = bat.ClassInfo;
  // The special weapon is found only as the last entry of the class's weapon list.
  const bool hasSpecial = info != nullptr && info->SizeWeapon > 0 &&
                          info->Weapons[static_cast<size_t>(info->SizeWeapon - 1)] == kSpecialWeaponClass;
  if (!hasSpecial) return;
  if (second && state.SpecialWeaponReady) {
    if (value < GameValues().ChargeMaximum) {
      SetFieldValue(charge, value + 1);
      return;
    }
    SetFieldValue(charge, 0);
    TGPStructure* previous = bat.Weapon;
    if (auto* shot =
            static_cast<TGPWeapon*>(Kernel.AcquireObject(pkWeapon, &bat, true, kSpecialWeaponClass))) {
      // Fire runs with the shot standing as the bat's weapon. The shot is released right after, so
      // the previous weapon must be put back, or the bat would keep pointing at a released object.
      bat.Weapon = shot;
      shot->Fire();
      Kernel.ReleaseObject(pkWeapon, shot);
    }
    bat.Weapon = previous;
    ++GildedCannonBalls;
  } else if (second) {
    if (value < 1) {
      state.SpecialWeaponReady = true;
    } else {
      SetFieldValue(charge, value - 1);
    }
  } else if (value < 1) {
    state.SpecialWeaponReady = true;
  } else {
    state.SpecialWeaponReady = false;
    SetFieldValue(charge, value - 1);
  }
}

int32_t TGameSession::ToggleMainScreen(const std::string& name) { return ToggleScreen(name, true); }

int32_t TGameSession::ToggleSubScreen(const std::string& name) { return ToggleScreen(name, false); }

// Returns 1 when the screen was shown, 0 when it was hidden and play handed back, and 255 when
// nothing changed. PlayInput sets or restores MenuDuringPlay by that answer.
int32_t TGameSession::ToggleScreen(const std::string& name, bool main) {
  const auto now = static_cast<int64_t>(platform::NowMs());
  // After a toggle at 1000 ms a press at 1400 is ignored and one at 1500 passes; a negative
  // LastScreenToggle means none yet. The time is stored before the condition is looked at, so a
  // press that ends in 255 further down starts the gap too.
  if (LastScreenToggle >= 0 && now - LastScreenToggle < kToggleGapMs) return 255;
  LastScreenToggle = now;
  if (Kernel.Condition == ck_Play) {
    LastMusic = Host.CurrentMusic ? Host.CurrentMusic() : std::string();
    if (main) {
      Kernel.ShowInterface(name, nullptr);
    } else {
      Kernel.InterfaceCommand(name, 0);
    }
    return 1;
  }
  if (Kernel.Condition == ck_Interface || Kernel.Condition == ck_MainInterface) {
    // Only the screen that shows goes: a key of another screen must not hand the game back
    // from under the one that shows (the pause would stay with nothing left to end it).
    const TGPStructure* screen = Kernel.FindInterface(name);
    if (screen == nullptr || !screen->Visible) return 255;
    ReturnToPlay(name);
    return 0;
  }
  return 255;
}

bool TGameSession::PlayUnderScreen() const { return MenuDuringPlay && !GameOver && Kernel.LevelStream; }

// Takes back what ToggleScreen did during play. An empty LastMusic leaves the present music alone,
// and the name is cleared so that a later return does not start an old piece.
void TGameSession::ReturnToPlay(const std::string& screen) {
  Kernel.HideInterface(screen);
  if (!LastMusic.empty() && Kernel.PlayMusic(LastMusic, true, 0)) Kernel.PollMusic();
  LastMusic.clear();
  MenuDuringPlay = false;
}

void TGameSession::TakeScreenshot() {
  if (!ScreenshotsEnabled || Kernel.Display == nullptr) return;
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         std::chrono::duration<double>(now.time_since_epoch()).count() -
                         std::floor(std::chrono::duration<double>(now.time_since_epoch()).count());
  // Counts hundred-thousandths of the local day, 0.864 seconds each: noon gives 43200 / 86400 *
  // 100000 = 50000, hence Quv50000.bmp. The count starts over at midnight.
  const auto stamp = static_cast<uint32_t>(static_cast<int64_t>(seconds / 86400.0 * 100000));
  std::error_code ec;
  std::filesystem::create_directories(ScreenshotFolder, ec);
  const std::string path = platform::JoinPath(ScreenshotFolder, "Quv" + std::to_string(stamp) + ".bmp");
  // One failed folder or file switches screenshots off, so later presses return at the top.
  if (ec || !Kernel.Display->GetSurface().SaveBmp(path)) ScreenshotsEnabled = false;
}

// The counters here count calls, not time, and stand still outside ck_Play.
void TGameSession::WorldStep(TObject*) {
  if (Kernel.Condition != ck_Play) return;
  TGameValues& values = GameValues();
  // A hundred calls count up and the next one rolls, so a target can appear once in 101 calls at
  // most, and only while its nation can still create one.
  if (!values.MirrorMode && TargetNation != nullptr && TargetNation->CanCreate()) {
    if (FrameCounter < 100) {
      ++FrameCounter;
    } else {
      FrameCounter = 0;
      if (Random(values.ChanceScale) < values.TargetChance) SpawnTarget();
    }
  }
  if (Kernel.Map && (Kernel.Map->Kinds & kdNet) != 0) {
    if (PrizeRules().NetCounter < values.NetDuration) {
      ++PrizeRules().NetCounter;
    } else {
      Kernel.Map->SetKind(-kdNet);
    }
  }
  // Besides ObjectReleased this notices a level that is finished without a brick being released,
  // such as one whose bricks are all indestructible.
  if (BrickCheckCounter < values.BrickCheckInterval) {
    ++BrickCheckCounter;
  } else {
    BrickCheckCounter = 0;
    if (!BricksLeft(nullptr)) LevelCleared();
  }
  TGPObject* bat = Player();
  if (bat != nullptr && (bat->Kinds & kdCarrier) != 0 && (bat->Kinds & kdGlue) == 0) {
    const int32_t difficulty = static_cast<int32_t>(Record.Difficulty);
    // The wait shrinks with the difficulty: AutoLaunchBase calls at 1, 50 fewer at 2 and 100 fewer
    // at 3. With kdGlue on the bat nothing is launched for the player.
    if (AutoLaunchCounter < values.AutoLaunchBase - 50 * difficulty + 50) {
      ++AutoLaunchCounter;
    } else {
      AutoLaunchCounter = 0;
      Launch(*bat, true);
    }
  }
}

void TGameSession::SpawnTarget() {
  TGameValues& values = GameValues();
  const int32_t idClass = PickTargetClass(Random(values.ChanceScale));
  if (idClass == -1 || !Kernel.Map) return;
  auto* target = static_cast<TGPObject*>(Kernel.AcquireObject(pkObject, TargetNation, true, idClass));
  if (target == nullptr) return;
  // The range given to Random stays at least 1 even for a target wider than the map. The next line
  // keeps targets about 100 clear of the bat's line.
  target->SetX(2 + Random(std::max(1, Kernel.Map->Cols * Kernel.Map->CellSize - target->PatternWidth)));
  target->SetY(2 + Random(std::max(1, values.BatLine - target->PatternHeight - 100)));
  // Taken back from the pool it got its record's toughness again.
  target->Strength += TargetToughnessBonus();
  target->RunHook(hkOnBirth);
  target->SetState(1);
  if (target->Vibration.Vibrating != 0) target->SetParameter(vbSwitchQuiet, 0);
  Kernel.Map->EnterCells(target, nullptr);
}

// Limits value in place. For class 1 the first match of super speed, slow and fast wins, and these
// scale the object's own MaxSpeed; without them BatSpeedCap holds. The other classes share
// TargetSpeedCap, which super speed raises.
void TGameSession::CheckVelocity(double& value, TObject* sender, TVelocityAxis) {
  const auto* object = dynamic_cast<const TGPObject*>(sender);
  if (object == nullptr) return;
  const TGameValues& values = GameValues();
  double cap;
  if (object->IDClass == 1) {
    const double maxSpeed = FixedToDouble(object->MaxSpeed);
    if ((object->Kinds & kdSuperSpeed) != 0) {
      cap = maxSpeed * values.SuperSpeedupNow();
    } else if ((object->Kinds & kdSlowBat) != 0) {
      cap = maxSpeed / 1.5;
    } else if ((object->Kinds & kdFastBat) != 0) {
      cap = maxSpeed * 2;
    } else {
      cap = values.BatSpeedCap;
    }
  } else {
    cap = (object->Kinds & kdSuperSpeed) != 0 ? values.TargetSpeedCap * values.SuperSpeedupNow()
                                              : values.TargetSpeedCap;
  }
  // Dividing by the absolute value keeps the sign: -12 under a cap of 8 becomes -12 * 8 / 12 = -8.
  if (std::fabs(value) > cap) value = value * cap / std::fabs(value);
}

void TGameSession::ObjectReleased(TObject* sender) {
  const auto* object = dynamic_cast<const TGPObject*>(sender);
  // The brick being released may still stand in its nation's list, so it is left out of the
  // search; otherwise the last brick would keep the level open.
  if (object != nullptr && IsBrickClass(object->IDClass) && !BricksLeft(const_cast<TGPObject*>(object)))
    LevelCleared();
}

// Bricks at kIndestructible or above do not count, so a level can end with them standing. The
// unchecked cast relies on nnBricks holding only TGPObject items.
bool TGameSession::BricksLeft(TObject* except) const {
  for (TGPStructure* item : const_cast<TGPKernel&>(Kernel).GetNation(nnBricks)->Objects) {
    if (item == except) continue;
    const auto* brick = static_cast<const TGPObject*>(item);
    if (IsBrickClass(brick->IDClass) && brick->Strength < kIndestructible) return true;
  }
  return false;
}

// Goes by class, not by strength as BricksLeft does, and needs the targets gone as well. With both
// nations empty the answer is true.
bool TGameSession::OnlyFixedBricksLeft() const {
  TGPKernel& kernel = const_cast<TGPKernel&>(Kernel);
  for (TGPStructure* item : kernel.GetNation(nnBricks)->Objects)
    if (!IsFixedBrick(item->IDClass)) return false;
  return kernel.GetNation(nnTargets)->Objects.Empty();
}

void TGameSession::NetSetKind(TObject* sender, int32_t value) {
  auto* map = dynamic_cast<TGPMap*>(sender);
  if (map == nullptr) return;
  if (value <= 0) {
    // Walks backwards, so a release that takes the child out of the list shifts only places
    // already visited.
    for (int32_t i = map->Children->Count() - 1; i >= 0; --i) {
      TGPStructure* child = (*map->Children)[i];
      if (child->IDClass == kNetPieceClass) Kernel.ReleaseObject(pkPhantom, child);
    }
    return;
  }
  // Has to run before the map carries the kdNet bit: once it is set the net counts as laid and no
  // second layer is added.
  if (value != kdNet || (map->Kinds & kdNet) != 0) return;
  const int32_t duration = GameValues().NetDuration;
  const auto lay = [this, map](int32_t x, int32_t life) -> TGPPhantom* {
    auto* piece = dynamic_cast<TGPPhantom*>(Kernel.AcquireObject(pkPhantom, map, true, kNetPieceClass));
    if (piece == nullptr) return nullptr;
    piece->SetParameter(phX, x);
    piece->SetParameter(phY, kNetTop + Random(10));
    piece->SetParameter(phVisible, 1);
    piece->SetParameter(phRepeat, std::max(1, life));
    return piece;
  };
  TGPPhantom* first = lay(0, duration - duration / 5);
  if (first == nullptr) return;
  // The first piece supplies the width, which fixes how many follow. A width of 64 gives 500 / 64
  // + 1 = 8 more, at X 64 to 512.
  const int32_t width = std::max(1, first->PatternWidth);
  const int32_t count = 500 / width + 1;
  for (int32_t i = 1; i <= count; ++i) {
    int32_t life;
    // With a duration of 1000 the middle piece gets 1000, the two ends 800 and the others a random
    // life drawn from a range of 750, so the net thins out in patches and the middle goes last.
    if (i == count / 2) {
      life = duration;
    } else if (i == count) {
      life = duration - duration / 5;
    } else {
      life = Random(std::max(1, duration - duration / 4));
    }
    if (TGPPhantom* piece = lay(i * width, life)) {
      // Pieces start at different frames so the net does not flicker in step.
      if (piece->Effect != nullptr) piece->Frame = Random(std::max<int32_t>(1, piece->Effect->LinesWidth));
    }
  }
}

// Here idKinds holds the object classes to create and idClasses their structure kinds. A pair with
// class -1 or a kind other than pkObject creates nothing but keeps its place in the fan, and the
// longer list is cut to the shorter.
void TGameSession::BallSplit(TObject* sender, TObject* destObject, std::span<const int32_t> idKinds,
                             std::span<const int32_t> idClasses) {
  auto* nation = dynamic_cast<TGPNation*>(sender);
  auto* dest = dynamic_cast<TGPObject*>(destObject);
  if (nation == nullptr || dest == nullptr || !Kernel.Map) return;
  if (auto* flash = dynamic_cast<TGPPhantom*>(
          Kernel.AcquireObject(pkPhantom, Kernel.Map.get(), true, kHitEffectClass))) {
    flash->SetParameter(phX, dest->GetX() - dest->PatternWidth / 2);
    flash->SetParameter(phY, dest->GetY() - dest->PatternHeight);
    flash->SetParameter(phVisible, 1);
    flash->SetParameter(phRepeat, 16);
  }
  nation->SetKind(kdNoBallContact);
  const size_t n = std::min(idKinds.size(), idClasses.size());
  // One entry cannot be spread: it leaves straight up the middle of the fan.
  const int32_t step = n > 1 ? 100 / static_cast<int32_t>(n - 1) : 0;
  for (size_t i = 0; i < n; ++i) {
    if (idKinds[i] == -1 || idClasses[i] != pkObject) continue;
    auto* ball = static_cast<TGPObject*>(Kernel.AcquireObject(pkObject, nation, true, idKinds[i]));
    if (ball == nullptr) continue;
    ball->SetColumn(dest->Column);
    const TRect box = dest->GetRect();
    const TRect own = ball->GetRect();
    ball->SetX(dest->GetX() + box.Width() / 2 - own.Width() / 2);
    ball->SetY(dest->GetY() + (box.Bottom - box.Top) + 2);
    ball->SetKind(kdNoBallContact);
    // Three entries give a step of 50 and the directions 140, 190 and 240; four give 33 and 140,
    // 173, 206 and 239.
    ball->SetDGCDirection(n > 1 ? static_cast<int32_t>(i) * step + 140 : 190);
    ball->TimeShow = 50;
    ball->TicksShow = 0;
    TListStructure touched;
    // EnterCells collects what the ball may touch, and the rectangles then decide. A ball that
    // starts inside an object other than a ball is killed at once.
    Kernel.Map->EnterCells(ball, &touched);
    for (TGPStructure* item : touched) {
      auto* other = dynamic_cast<TGPObject*>(item);
      TRect overlap;
      if (other != nullptr && !IsBallClass(other->IDClass) &&
          IntersectRect(overlap, ball->GetRect(), other->GetRect())) {
        ball->Kill(true);
        break;
      }
    }
  }
}

void TGameSession::BallFollow(TObject* sender) {
  auto* ball = dynamic_cast<TGPObject*>(sender);
  if (ball == nullptr || (ball->Kinds & kdFollows) == 0) return;
  if (ball->Slide != nullptr && ball->Slide->IDCondition == 1) return;
  auto* carrier = dynamic_cast<TGPObject*>(ball->Parent);
  if (carrier == nullptr) return;
  double offset = ball->CarryX;
  double base = carrier->GetX();
  const bool glued = (carrier->Kinds & kdGlue) != 0;
  // With glue CarryX counts from the left edge of the carrier's box, otherwise from the carrier's
  // X. A carrier that is glued or stands still leaves CarryX unchanged.
  if (carrier->VX == 0 || glued) {
    if (glued) base += carrier->Box.Left;
  } else {
    const double left = carrier->Box.Left;
    const double right = carrier->Box.Right;
    // A ball on a moving carrier without glue slides the way the carrier moves, a 35th of the box
    // per call, up to the edge. In a box from 0 to 70 the step is 2: a ball 10 wide at 30 goes to
    // 32 and on to 60 at most, or the other way to 28 and down to 0.
    const double d = (right - left) / 35;
    if (carrier->VX > 0) {
      offset = offset + d + ball->PatternWidth < right ? offset + d : right - ball->PatternWidth;
    } else {
      offset = offset - d <= left ? left : offset - d;
    }
    ball->CarryX = offset;
  }
  ball->SetX(static_cast<int16_t>(std::nearbyint(offset + base)));
  ball->SetY(static_cast<int16_t>(std::nearbyint(carrier->GetY() + ball->CarryY)));
}

void TGameSession::BrickHit(TObject* sender) {
  auto* brick = dynamic_cast<TGPObject*>(sender);
  if (brick == nullptr) return;
  // The hitter is whatever the brick's vibration names as its source. Without one the damage is 1
  // and no prize is rolled.
  auto* hitter = dynamic_cast<TGPObject*>(brick->Vibration.Source);
  const int32_t hitterClass = hitter != nullptr ? hitter->IDClass : -1;
  int32_t damage = hitter != nullptr && hitter->ClassInfo != nullptr ? hitter->ClassInfo->MaxDamage : 1;
  const TGameValues& values = GameValues();
  if (hitter != nullptr && hitterClass != kNoPrizeHitter && brick->Strength != kIndestructible &&
      IsBrickClass(brick->IDClass) && !values.MirrorMode) {
    // The roll is made on each such hit, not just the last, and before the damage, so the brick
    // has not yet been killed by this hit.
    if (Random(values.ChanceScale) <= values.PrizeChance) {
      const int32_t prize = PickPrizeClass(*brick, Random(values.ChanceScale));
      const int32_t kinds[] = {prize};
      const int32_t structureKinds[] = {pkObject};
      if (prize != -1) brick->Splinter(kinds, structureKinds);
    }
  }
  // The ball's column multiplies its force: a MaxDamage of 2 in column 2 gives 2 * 3 = 6.
  if (hitter != nullptr && IsBallClass(hitterClass)) damage *= hitter->Column + 1;
  const int32_t c = brick->IDClass;
  if (IsBrickClass(c) && brick->Strength != kIndestructible) {
    if (IsStrongBall(hitterClass)) brick->SetColumn(0);
    if (brick->Strength - damage <= 0) {
      QueueSound(*brick, sound::rsBreak);
      brick->Kill(true);
    } else {
      brick->Strength -= damage;
      const bool keepsLook = brick->ClassInfo != nullptr && (brick->ClassInfo->AddParamInt3 & 1) != 0;
      if (!keepsLook && brick->Slide != nullptr) {
        // The picture steps back one column per point of damage and wraps to the last: column 1
        // with damage 2 gives -1, hence LinesWidth - 1. Bit 0 of AddParamInt3 switches this off.
        int32_t column = brick->Column - damage;
        if (column < 0) column = brick->Slide->LinesWidth - 1;
        brick->SetColumn(column);
      }
    }
    if (hitterClass == kHitEffectClass) brick->Kill(true);
  }
  if (c == 3) {
    if (brick->Slide == nullptr || brick->Slide->IDCondition != 3) brick->SetState(3);
  }
  if (InRange(c, 32, 41) || InRange(c, 100, 111)) {
    // With Strength at 0 the test below fails for any damage of 0 or more, so a strong ball kills
    // at the first hit.
    if (IsStrongBall(hitterClass)) brick->Strength = 0;
    if (brick->Strength - damage > 0) {
      brick->Strength -= damage;
    } else {
      brick->Kill(true);
      if (hitter != nullptr && IsBallClass(hitterClass)) {
        ++FamousHunter;
        ++BallKills;
      } else {
        ++OtherKills;
      }
    }
  }
}

// The caller keeps hitCount between calls. A newValue of 0 clears it, and a hit on a brick that
// still vibrates adds 1; the eleventh in a row kills the brick, unless it is a fixed one.
void TGameSession::BrickRehit(TObject* sender, bool vibrating, int32_t& hitCount, uint8_t newValue) {
  auto* brick = dynamic_cast<TGPObject*>(sender);
  if (newValue == 0) {
    hitCount = 0;
  } else if (vibrating) {
    ++hitCount;
  }
  if (brick != nullptr && hitCount > 10 && !IsFixedBrick(brick->IDClass)) brick->Kill(true);
}

void TGameSession::OnSort_Effect_Rocet(TGPStructure* item, TListStructure* list) {
  const auto rank = [](const TGPStructure* s) {
    switch (s->IDClass) {
      case 7:
        return 0;
      case 9:
        return 1;
      case 8:
        return 2;
      case 4:
        return 3;
      default:
        return 10;
    }
  };
  // Only item is ranked here; the rest are sorted by the Number they already hold.
  if (item != nullptr) item->Number = rank(item);
  // Few effects ride on the bat; an insertion sort keeps equal ranks in their order.
  std::array<TGPStructure*, 32> sorted{};
  const int32_t n = std::min<int32_t>(list->Count(), static_cast<int32_t>(sorted.size()));
  // A list too long for the array keeps its present order, rather than losing the entries that do
  // not fit.
  if (n != list->Count()) return;
  for (int32_t i = 0; i < n; ++i) sorted[static_cast<size_t>(i)] = (*list)[i];
  std::stable_sort(sorted.begin(), sorted.begin() + n,
                   [](const TGPStructure* a, const TGPStructure* b) { return a->Number < b->Number; });
  list->Detach();
  for (int32_t i = 0; i < n; ++i) list->Append(sorted[static_cast<size_t>(i)]);
}
