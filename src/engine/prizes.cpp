/*
 * Takes prizes from the draw to the catch, and sends off the balls a bat carries. PickPrizeClass
 * turns a random number into a prize class, and the fall order then moves the prize tick by tick
 * through the map's cells. When it touches a bat, CollectPrize looks up the effect code in the
 * prize table, lets ApplyEffect change bat, balls, targets or map, and after that scores and kills
 * the prize. The tables, the collected letters and the game values are shared state, so a draw
 * depends on the net, the letters held and the prizes already falling.
 */
#include "engine/prizes.h"

#include <array>
#include <cmath>

#include "anim/formats/class_descriptions.h"
#include "audio/sound_numbers.h"
#include "data/numbers.h"
#include "data/random.h"
#include "data/utilities.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "engine/weapon.h"

namespace {

// Prize effect codes (the Param of a prize-table entry).
enum TPrizeEffect : int32_t {
  // EffectCodeOf also answers 0 for a class without a table entry, so this is the effect such a
  // prize has.
  peBatGrows = 0,
  peSplitBall = 1,
  peBallsGrow = 2,
  peWeapon = 3,
  pePiercingBalls = 4,
  peFreeBat = 5,
  peExplosiveBalls = 6,
  peGlue = 7,
  peHelperBat = 8,
  peNet = 9,
  peKillTargets = 10,
  peHitAllBricks = 11,
  peKillOneTarget = 15,
  peBatShrinks = 16,
  peStun = 17,
  peInvertX = 19,
  peInvertY = 20,
  peFasterBat = 21,
  peReverseBalls = 22,
  peSlowerBat = 23,
  peShakeField = 24,
  peNewTarget = 25,
  peLoseLife = 26,
  peMirror = 27,
  peExitToken = 28,
  peRainOf46 = 29,
  peSlowBalls = 30,
  peFastBalls = 31,
  peRainOfPrizes = 32,
  peLetter = 33,
  peRainOf61 = 34,
  peWanderer = 35,
  peCurveBalls = 50,
  peDropWeapon = 52,
  peDropFreeBat = 53,
  peDropGlue = 54,
};

constexpr int32_t kHelperBatClass = 2;
constexpr int32_t kPlainTargetClass = 3;

// The process-wide list of what a falling prize touched.
TListStructure& Gathered() {
  static TScratchList scratch;
  return scratch.List;
}

TGPNation* NationOf(const TGPObject& object, int32_t number) {
  return object.Kernel != nullptr ? object.Kernel->GetNation(number) : nullptr;
}

// Calls f on every object of the nation; f may take objects out of play, so the walk goes
// from the end.
template <typename F>
void ForEachObject(TGPNation* nation, F&& f) {
  if (nation == nullptr) return;
  for (int32_t i = nation->Objects.Count() - 1; i >= 0; --i) {
    // One call may remove several objects: if five shrink to two at index 4, indexes 3 and 2 are
    // skipped and the walk resumes at 1.
    if (i < nation->Objects.Count()) f(*static_cast<TGPObject*>(nation->Objects[i]));
  }
}

void ForEachBall(TGPObject& prize, void (*f)(TGPObject& ball)) { ForEachObject(NationOf(prize, nnBalls), f); }

// The Y a position rule tests: the stored position, not its mirrored view.
int32_t StoredY(const TGPObject& object) { return FixedToInt(object.Y) + ((object.Y & 0x8000) != 0 ? 1 : 0); }

void AddToField(TGPField* field, int32_t amount) {
  if (field == nullptr) return;
  const TFieldValue value = GetFieldValue(field);
  // A field that holds no integer counts as 0.
  const int32_t* current = std::get_if<int32_t>(&value);
  SetFieldValue(field, (current != nullptr ? *current : 0) + amount);
}

// A ball turned into another ball class keeps its size and restarts its class's timer.
void BecomeBall(TGPObject& ball, int32_t idClass) {
  const int32_t column = ball.Column;
  ball.SetIDClass(idClass);
  // Set after the class, so that the old size has the last word.
  ball.SetColumn(column);
  RestartClassTimer(ball);
}

// The direction a ball leaves the bat in: straight up from the bat's centre, flatter the
// further out it sits.
int32_t LaunchDirection(const TGPObject& ball, const TGPObject& carrier) {
  const TRect rect = carrier.GetRect();
  const double bc = (rect.Left + rect.Right) / 2;
  const double ba = ball.GetX() + ball.PatternWidth / 2;
  // A carrier without a width counts as 1 wide, which keeps the divisions below valid.
  const double width = carrier.PatternWidth != 0 ? carrier.PatternWidth : 1;
  const double minSpeed = FixedToDouble(ball.MinSpeed);
  const double dy = -minSpeed * GameValues().SpeedFactor;
  // The sideways part grows with the distance from the centre but is not 0 there. On a bat 60
  // wide, a ball 10 to the left gets -1.5 times minSpeed, one 30 to the right 2.5 times, and one
  // exactly in the middle 1 time, so it leans to the right.
  const double dx =
      ba < bc ? -minSpeed * ((bc - ba) * 3 / width + 1) : minSpeed * (1 - (bc - ba) * 3 / width);
  // The direction of the vector rounded to whole thousandths, as the launch has always taken it.
  constexpr double kScale = 1000;
  return DirectionOf(static_cast<double>(Round(dy * kScale)), static_cast<double>(Round(dx * kScale)));
}

// A ball leaves the bat: it takes its own order again and gets off, keeping its size.
void SendOff(TGPObject& ball) {
  ball.ActionState = 5;
  const int32_t column = ball.Column;
  if (ball.Slide != nullptr) ball.Order(ball.Slide->Type_Ord_Default, 255, -1, -1, -1);
  // A negative value takes a kind off; the prize effects below use SetKind in the same way.
  ball.SetKind(-kdCarried);
  // Put back last, after the calls that could change the size.
  ball.SetColumn(column);
}

// Six prizes of a class (or drawn with `pick`) rain from random places of the field's upper part.
template <typename Pick>
void RainPrizes(TGPObject& catcher, TGPNation* prizes, int32_t left, int32_t top, int32_t height, Pick pick) {
  if (prizes == nullptr || catcher.Kernel == nullptr) return;
  for (int32_t n = 0; n < 6; ++n) {
    const int32_t idClass = pick();
    // A draw may give -1 and the object limit may refuse a prize. Neither is tried again, so fewer
    // than six can fall.
    if (!IsPrizeClass(idClass)) continue;
    auto* prize = static_cast<TGPObject*>(catcher.Kernel->AcquireObject(pkObject, prizes, true, idClass));
    if (prize == nullptr) continue;
    const int32_t x = left + Random(400);
    const int32_t y = top + Random(height);
    prize->SetX(x);
    prize->SetY(y);
    prize->Spin1 = 0;
    // The double divisor keeps the tenths: a draw of 12 gives 2.2.
    prize->Spin2 = Random(30) / 10.0 + 1;
  }
}

void PlaceTarget(TGPObject& catcher, int32_t idClass, bool snap) {
  TGPNation* targets = NationOf(catcher, nnTargets);
  if (targets == nullptr) return;
  // A draw of 200 gives 50, and one below 150 gives a negative coordinate.
  const int32_t x = Random(GameValues().FieldWidth) - 150;
  const int32_t y = Random(GameValues().FieldHeight) - 150;
  TGPObject* target = targets->PlaceObject(x, y, snap, idClass);
  if (target == nullptr) return;
  target->SetState(1);
  target->SetParameter(vbSwitch, 0);
}

// Effect 0: the bat grows and clears what its new size covers (bricks and the like). It runs
// while the falling prize's list is in use, so it has a list of its own.
void GrowBat(TGPObject& catcher) {
  catcher.SetColumn(catcher.Column + 1);
  // Without a map the bat has still grown, but nothing is cleared.
  if (catcher.Kernel == nullptr || !catcher.Kernel->Map) return;
  static TScratchList covered;
  TListStructure& found = covered.List;
  // The list is static, so whatever an earlier run left in it is dropped first.
  found.Detach();
  catcher.Kernel->Map->GatherCells(found, &catcher);
  const TRect rect = catcher.GetRect();
  for (int32_t i = found.Count() - 1; i >= 0; --i) {
    auto* other = static_cast<TGPObject*>(found[i]);
    const int32_t c = other->IDClass;
    const bool spared =
        IsFigureClass(c) || IsBallClass(c) || (other->Kinds & (kdCarried | kdRandomPlace)) != 0;
    // Turning up in the gathered cells is not enough: the rectangles themselves must meet.
    if (!spared && Intersects(rect, other->GetRect())) other->Kill(true);
  }
  found.Detach();
}

void HelperBat(TGPObject& catcher) {
  TGPKernel* kernel = catcher.Kernel;
  TGPNation* nation = kernel->Player != nullptr ? kernel->Player->Nation : catcher.Nation;
  if (nation == nullptr) return;
  // Up to one object in the nation leaves room for a helper. With more, no second helper is made,
  // and one already in play has its time restarted.
  if (nation->Objects.Count() <= 1) {
    auto* helper = static_cast<TGPObject*>(kernel->AcquireObject(pkObject, nation, true, kHelperBatClass));
    if (helper == nullptr) return;
    helper->SetState(1);
    helper->SetKind(kdResetAll);
    return;
  }
  if (TGPObject* helper = nation->FindObject(kHelperBatClass)) RestartClassTimer(*helper);
}

void AddLetter(TGPObject& prize) {
  TGPField* field = GameFields().PrizesField;
  const int32_t letter = prize.IDClass - kFirstLetterClass;
  if (field == nullptr || letter < 0 || letter >= kLetterCount) return;
  uint32_t held = CollectedLetters();
  // A letter already held ends here without sound or reward, although CollectPrize still pays its
  // score.
  if ((held & (1u << letter)) != 0) return;
  SetFieldValue(field, letter);
  QueueSound(prize, sound::psLetter);
  held |= 1u << letter;
  // With five letters the full mask would be (1 << 5) - 1 = 31, so 23 is still one letter short.
  if (held != (1u << kLetterCount) - 1) return;
  AddToField(GameFields().LivesField, 3);
  PrizeRules().BonusLives += 3;
  // Lives from letters count towards the medal for extra lives.
  GameValues().ExtraLivesEarned += 3;
  if (prize.Kernel != nullptr)
    prize.Kernel->CommandLine.QueueSound(sound::gsExtraLife, nullptr, 1, 0, 0,
                                         static_cast<int16_t>(prize.GetY()),
                                         static_cast<int16_t>(prize.GetX()));
  // Emptying the set after the reward lets the letters be collected all over again.
  ClearField(field);
}

// Applies a catch's effect; false when the effect cannot happen at all (a new target without a
// target table), which then also takes no score.
bool ApplyEffect(int32_t code, TGPObject& catcher, TGPObject& prize) {
  TGPKernel* kernel = catcher.Kernel;
  TGameValues& game = GameValues();
  switch (code) {
    case peBatGrows:
      GrowBat(catcher);
      break;
    case peSplitBall: {
      TGPNation* balls = NationOf(prize, nnBalls);
      if (balls == nullptr || balls->Objects.Empty()) break;
      auto* ball = static_cast<TGPObject*>(balls->Objects[0]);
      // Three pieces of the ball's own class are asked for. With several balls in play, the first
      // in the list is the one that splits.
      const std::array<int32_t, 3> kinds{ball->IDClass, ball->IDClass, ball->IDClass};
      const std::array<int32_t, 3> classes{pkObject, pkObject, pkObject};
      ball->RaiseSplinter(balls, kinds, classes);
      break;
    }
    case peBallsGrow:
      ForEachBall(prize, [](TGPObject& b) { b.SetColumn(b.Column + 1); });
      break;
    case peWeapon:
      catcher.SetKind(kdWeapon);
      break;
    case pePiercingBalls:
      ForEachBall(prize, [](TGPObject& b) { BecomeBall(b, clBallPiercing); });
      break;
    case peFreeBat:
      catcher.SetKind(kdFreeBat);
      // Glue and free movement exclude each other: this case takes the glue off, and peGlue takes
      // the free bat off.
      catcher.SetKind(-kdGlue);
      if (kernel != nullptr) kernel->CenterPointerOn(&catcher);
      break;
    case peExplosiveBalls:
      ForEachBall(prize, [](TGPObject& b) {
        BecomeBall(b, clBallExplosive);
        b.SetKind(kdNoBallContact);
      });
      break;
    case peGlue:
      catcher.SetKind(-kdFreeBat);
      catcher.SetKind(kdGlue);
      catcher.SetKind(-kdSlowBat);
      break;
    case peHelperBat:
      HelperBat(catcher);
      break;
    case peNet:
      // Reset even when the net is already up, so another catch starts its count afresh.
      PrizeRules().NetCounter = 0;
      if (kernel != nullptr && kernel->Map) kernel->Map->SetKind(kdNet);
      break;
    case peKillTargets:
      ForEachObject(NationOf(prize, nnTargets), [](TGPObject& t) { t.Kill(true); });
      break;
    case peHitAllBricks:
      ForEachObject(NationOf(prize, nnBricks), [&prize](TGPObject& brick) {
        brick.SetParameter(vbSwitch, 1);
        // The integer is made from a TGPStructure pointer, so whoever reads it must cast it back
        // to that same type.
        brick.SetParameter(vbSource, reinterpret_cast<intptr_t>(static_cast<TGPStructure*>(&prize)));
      });
      break;
    case peKillOneTarget: {
      TGPNation* targets = NationOf(prize, nnTargets);
      if (targets != nullptr && !targets->Objects.Empty())
        static_cast<TGPObject*>(targets->Objects[0])->Kill(true);
      break;
    }
    case peBatShrinks:
      catcher.SetColumn(catcher.Column - 1);
      break;
    case peStun:
      catcher.SetKind(kdStunned);
      break;
    case peInvertX:
      catcher.SetKind(kdInvertX);
      RestartClassTimer(catcher);
      break;
    case peInvertY:
      catcher.SetKind(kdInvertY);
      RestartClassTimer(catcher);
      break;
    case peFasterBat:
      // Slow and fast cancel out: a slow bat first becomes normal, and another catch is needed to
      // make it fast. peSlowerBat works the same way in the other direction.
      if ((catcher.Kinds & kdSlowBat) != 0) {
        catcher.SetKind(-kdSlowBat);
      } else {
        catcher.SetKind(kdFastBat);
      }
      break;
    case peReverseBalls:
      ForEachBall(prize, [](TGPObject& b) {
        b.SetKind(kdReverse);
        RestartClassTimer(b);
      });
      break;
    case peSlowerBat:
      if ((catcher.Kinds & kdFastBat) != 0) {
        catcher.SetKind(-kdFastBat);
      } else {
        catcher.SetKind(kdSlowBat);
        catcher.SetKind(-(kdGlue | kdFastBat));
      }
      break;
    case peShakeField:
      if (kernel != nullptr && kernel->Map) kernel->Map->SetParameter(vbSwitch, 1);
      break;
    case peNewTarget:
      // False makes CollectPrize stop before score, sound and Kill, so the prize goes on falling.
      if (PrizeRules().TargetTable.empty()) return false;
      PlaceTarget(catcher, PickTargetClass(Random(kChanceScale)), true);
      break;
    case peLoseLife:
      prize.Kill(true);
      if (kernel != nullptr) kernel->EndLife();
      break;
    case peMirror:
      // The clearing belongs to the first catch; with the mirror already on, another one changes
      // nothing here. The objects are released rather than killed.
      if (!game.MirrorMode && kernel != nullptr) {
        for (int32_t number : {nnTargets, nnPrizes, nnOther}) {
          ForEachObject(kernel->GetNation(number),
                        [kernel](TGPObject& o) { kernel->ReleaseObject(pkObject, &o); });
        }
        catcher.SetKind(kdResetAll);
        if (kernel->Map) kernel->Map->SetKind(-kdNet);
      }
      game.MirrorMode = true;
      break;
    case peExitToken: {
      TGPNation* balls = NationOf(prize, nnBalls);
      // A token already among the balls is left alone, so catching this prize again does not add
      // another.
      if (balls == nullptr || balls->FindObject(clExitToken) != nullptr) break;
      auto* token = static_cast<TGPObject*>(kernel->AcquireObject(pkObject, balls, false, clExitToken));
      if (token != nullptr && kernel->Map) kernel->Map->EnterCells(token, nullptr);
      break;
    }
    case peRainOf46: {
      TGPNation* prizes = NationOf(prize, nnPrizes);
      // Nine prizes plus six new ones make fifteen at the most.
      if (prizes != nullptr && prizes->Objects.Count() <= 9)
        RainPrizes(catcher, prizes, 30, 30, 300, [] { return 46; });
      break;
    }
    case peSlowBalls:
      ForEachBall(prize, [](TGPObject& b) {
        // A MinSpeed of 6 gives 4. Starting from MinSpeed and not from the current speed keeps
        // repeated catches from slowing the ball further and further.
        b.SetDGCSpeed(FixedToDouble(b.MinSpeed) / 1.5);
        b.SetKind(kdSlowSpeed);
        RestartClassTimer(b);
      });
      break;
    case peFastBalls:
      ForEachBall(prize, [](TGPObject& b) {
        BecomeBall(b, clBallFast);
        b.SetKind(kdSuperSpeed | kdNoBallContact);
        b.Accelerate();
        b.Accelerate();
      });
      break;
    case peRainOfPrizes: {
      TGPNation* prizes = NationOf(prize, nnPrizes);
      // PickPrizeClass refuses a class that is already falling, so this rain often comes out
      // thinner than six.
      if (prizes != nullptr && prizes->Objects.Count() <= 9)
        RainPrizes(catcher, prizes, 50, 50, 250,
                   [&catcher] { return PickPrizeClass(catcher, Random(kChanceScale)); });
      break;
    }
    case peLetter:
      AddLetter(prize);
      break;
    case peRainOf61:
      // The number of prizes already falling is not looked at here, unlike in the other two rains.
      RainPrizes(catcher, NationOf(prize, nnPrizes), 30, 30, 300, [] { return 61; });
      break;
    case peWanderer:
      PlaceTarget(catcher, kPlainTargetClass, false);
      break;
    case peCurveBalls:
      ForEachBall(prize, [](TGPObject& b) { b.SetKind(kdCurveObstacle); });
      break;
    case peDropWeapon:
      catcher.SetKind(-kdWeapon);
      break;
    case peDropFreeBat:
      catcher.SetKind(-kdFreeBat);
      break;
    case peDropGlue:
      catcher.SetKind(-kdGlue);
      break;
    default:
      // A code without a case changes nothing, yet the catch still counts and is scored.
      break;
  }
  return true;
}

int32_t EffectCodeOf(int32_t idClass) {
  for (const TPrizeEntry& entry : PrizeRules().PrizeTable) {
    // One letter entry serves all letters, because PickPrizeClass hands out a missing letter
    // whichever one the entry names.
    if (entry.Class == idClass || (IsLetterClass(entry.Class) && IsLetterClass(idClass))) return entry.Param;
  }
  return 0;
}

// ---- order 5: a prize falls

void FallSetup(TGPObject& prize, TOrder&, int32_t, int32_t) {
  prize.ActionState = 0;
  // 192 is straight up, half a turn from the 64 that TurnDown aims for, so a prize hops before it
  // falls.
  prize.SetDGCDirection(192 + RandomShake(38));
}

// Gravity turns the direction towards straight down by at most two steps a tick.
void TurnDown(TGPObject& prize) {
  const int32_t d = prize.DGCDirection;
  const int32_t a = 64 - d;
  // The sign picks the shorter way round to 64: 200 becomes 202 and goes on past 255, while 100
  // becomes 98.
  int32_t s = (d > 192 || d < 64) ? std::abs(a) : -std::abs(a);
  // A gap of four or less is closed in one go, so 67 goes straight to 64 and the prize does not
  // swing around it.
  if (std::abs(s) > 4) s = s > 0 ? 2 : -2;
  if (s != 0) prize.SetDGCDirection(d + s);
}

void BounceOffWalls(TGPObject& prize) {
  const TGameValues& game = GameValues();
  const TGPMap* map = prize.Kernel->Map.get();
  const int32_t width = map->Width;
  if (prize.GetX() + prize.Box.Left < 0) {
    // Moved back to the edge, so that the next tick does not find it outside and turn it round
    // again.
    prize.SetX(-prize.Box.Left);
    prize.Facing = 0;
    prize.ReflectHorizontal();
    QueueSound(prize, osWall);
  }
  if (width < prize.GetX() + prize.PatternWidth - prize.Box.Left) {
    // Box.Left stands for the right margin as well: with a field 600 wide, a picture of 40 and a
    // margin of 5, X stops at 565.
    prize.SetX(width + prize.Box.Left - prize.PatternWidth);
    prize.ReflectHorizontal();
    QueueSound(prize, osWall);
  }
  if (StoredY(prize) + prize.Box.Top < 0) {
    prize.ReflectVertical();
    prize.SetY(-prize.Box.Top);
    QueueSound(prize, osCeiling);
  }
  // Mirrored, the field's far edge is where the prize would leave it (the width stands for it).
  if (game.MirrorMode && width < StoredY(prize) + prize.PatternHeight - prize.Box.Top) {
    prize.ReflectVertical();
    QueueSound(prize, osCeiling);
  }
  if ((map->Kinds & kdNet) != 0 && !game.MirrorMode &&
      StoredY(prize) + prize.PatternHeight > game.BatLine + 15) {
    // The prize is lifted until its bottom lies 16 above the bat line, and its direction is
    // mirrored: falling at 64 becomes rising at 192, give or take the shake.
    prize.SetY(game.BatLine - prize.PatternHeight - 16);
    prize.SetDGCDirection(256 - prize.DGCDirection + RandomShake(16));
  }
}

void FallHandler(TGPObject& prize, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (mode != 0 || prize.Kernel == nullptr || !prize.Kernel->Map) return;
  TGPMap& map = *prize.Kernel->Map;
  // The cells were entered from the old place, so they are left before the prize moves and entered
  // again afterwards.
  map.LeaveCells(&prize);
  prize.Accelerate();
  prize.StepX();
  prize.StepY();
  TurnDown(prize);
  BounceOffWalls(prize);

  TListStructure& found = Gathered();
  found.Detach();
  map.EnterCells(&prize, &found);
  // A caught prize has already been killed, so the check for leaving the field is made for
  // uncaught ones.
  if (!CollectPrize(&found, nullptr, prize)) {
    const int32_t x = prize.GetX();
    const int32_t y = StoredY(prize);
    // At the left and top the whole picture must be gone: a prize 40 wide is still inside at X -40
    // and lost at -41. Below, reaching the bat line with its top is enough.
    const bool inside = x >= -prize.PatternWidth && x < GameValues().FieldWidth &&
                        y >= -prize.PatternHeight && y < GameValues().BatLine;
    if (!inside) prize.Kill(true);
  }
  found.Detach();
}

}  // namespace

int32_t PrizeShare(int32_t weight, int32_t total) {
  // The percentage is cut to a whole number first. With a scale of 1000, a weight of 1 in 3 gives
  // 33 and then 330, so three such shares leave 10 draws unused. A total of 0 gives 0 instead of a
  // division by zero.
  return total > 0 ? (weight * 100 / total) * kChanceScale / 100 : 0;
}

// The weight is a percentage already: 25 on a scale of 1000 gives 250.
int32_t TargetShare(int32_t weight) { return kChanceScale * weight / 100; }

uint32_t CollectedLetters() {
  std::bitset<256> members;
  GetFieldMembers(GameFields().PrizesField, members);
  uint32_t held = 0;
  // Bit i stands for letter i. AddLetter shifts 1u by kLetterCount, so that count has to stay
  // below 32.
  for (int32_t i = 0; i < kLetterCount; ++i) {
    if (members.test(static_cast<size_t>(i))) held |= 1u << i;
  }
  return held;
}

int32_t PickPrizeClass(const TGPObject& object, int32_t r) {
  if (object.ClassInfo != nullptr && object.ClassInfo->Toughness == kIndestructible) return -1;
  if (IsTargetClass(object.IDClass)) return -1;
  const bool net = object.Kernel != nullptr && object.Kernel->Map && (object.Kernel->Map->Kinds & kdNet) != 0;
  int32_t c = -1;
  for (const TPrizeEntry& entry : PrizeRules().PrizeTable) {
    // Both bounds lie outside: an entry from 100 to 200 takes 101 to 199.
    if (!(entry.Lower < r && r < entry.Upper)) continue;
    c = entry.Class;
    // While the net is up its prize is passed over, and a later entry that also holds r may still
    // answer.
    if (net && c == kNetPrizeClass) c = -1;
    if (IsLetterClass(c)) {
      const uint32_t held = CollectedLetters();
      // The lowest letter still missing replaces the one in the entry. With all letters held, c
      // stays -1 and the walk goes on.
      c = -1;
      for (int32_t i = 0; i < kLetterCount; ++i) {
        if ((held & (1u << i)) == 0) {
          c = kFirstLetterClass + i;
          break;
        }
      }
    }
    if (c != -1) break;
  }
  if (c == -1) return -1;
  TGPNation* prizes = object.Kernel != nullptr ? object.Kernel->GetNation(nnPrizes) : nullptr;
  // A class already falling ends the draw with nothing; no other entry is tried.
  if (prizes != nullptr && prizes->FindObject(c) != nullptr) return -1;
  return c;
}

int32_t PickTargetClass(int32_t r) {
  for (const TPrizeEntry& entry : PrizeRules().TargetTable) {
    // Both bounds count here, unlike in the prize table, and where two entries share one the
    // earlier wins.
    if (entry.Lower <= r && r <= entry.Upper) return entry.Class;
  }
  return -1;
}

bool CollectPrize(TListStructure* others, TGPObject* catcher, TGPObject& prize) {
  if (!IsPrizeClass(prize.IDClass)) return false;
  // Past this test, a missing catcher means that others is not null, which the search below relies
  // on.
  if ((others == nullptr || others->Empty()) && catcher == nullptr) return false;
  if (catcher == nullptr) {
    const TRect rect = prize.GetRect();
    // A prize that touches two bats goes to the one later in the list.
    for (int32_t i = others->Count() - 1; i >= 0; --i) {
      auto* other = static_cast<TGPObject*>((*others)[i]);
      if (IsBatClass(other->IDClass) && Intersects(other->GetRect(), rect)) {
        catcher = other;
        break;
      }
    }
    if (catcher == nullptr) return false;
  }
  if (catcher->Kernel != nullptr && catcher->Kernel->Player != nullptr)
    catcher->Kernel->Player->SetKind(-kdCarrier);
  Hit(prize, prize);
  // The effect runs before the prize is killed, since it still reads the prize's class and kernel.
  if (!ApplyEffect(EffectCodeOf(prize.IDClass), *catcher, prize)) return false;
  AddToField(GameFields().ScoreField, prize.ClassInfo != nullptr ? prize.ClassInfo->PriceForDeath : 0);
  QueueSound(prize, sound::psCaught);
  prize.ClearOrders();
  prize.Kill(true);
  return true;
}

void Launch(TGPObject& bat, bool fire) {
  // Any other slide condition stops the firing as well as the launch.
  if (bat.Slide == nullptr || bat.Slide->IDCondition != 4) return;
  if (fire && bat.Weapon != nullptr) static_cast<TGPWeapon*>(bat.Weapon)->Fire();
  if (!IsBatClass(bat.IDClass) || !bat.Carried) return;
  while (!bat.Carried->Empty()) {
    auto* ball = static_cast<TGPObject*>((*bat.Carried)[0]);
    // Measured while the ball still sits on the bat, because its distance from the centre decides
    // the direction.
    const int32_t direction = LaunchDirection(*ball, bat);
    SendOff(*ball);
    // A ball that stays carried (its parent is gone) would keep the loop going.
    if (bat.Carried->IndexOf(ball) >= 0) bat.Drop(ball);
    const double speed = FixedToDouble(ball->MinSpeed) * GameValues().SpeedFactor;
    // Speed and direction follow SendOff, so the order given there cannot overwrite them.
    ball->SetDGCSpeed(speed);
    ball->SetDGCDirection(direction);
  }
}

// Release of the balls a carrier holds, for the object's SetKind.
void ReleaseCarried(TGPObject& carrier) {
  // Unlike Launch, this asks for neither a bat class nor a slide condition, and it leaves the
  // ball's speed alone.
  if (!carrier.Carried) return;
  while (!carrier.Carried->Empty()) {
    auto* ball = static_cast<TGPObject*>((*carrier.Carried)[0]);
    ball->SetDGCDirection(LaunchDirection(*ball, carrier));
    SendOff(*ball);
    // The same guard as in Launch: a ball that stayed in the list would be taken again without
    // end.
    if (carrier.Carried->IndexOf(ball) >= 0) carrier.Drop(ball);
  }
}

// Both functions are local to this file and are reached through the order table, so the entry has
// to be in place before a prize runs its fall order.
void InstallFallOrder() { OrderTypes()[okFall] = TOrderType{FallHandler, FallSetup}; }
