// The ball's order: flight with timed kinds and curving, the walls and the net, collision
// requests for the kernel's collision pass, and the bounce off what it hit (the bat's own rules
// included). A ball below the bat line is lost.
#include <cstdlib>
#include <vector>

#include "anim/formats/class_descriptions.h"
#include "audio/sound_numbers.h"
#include "data/numbers.h"
#include "data/utilities.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "engine/phantom.h"

void InstallBallOrder();

namespace {

constexpr int32_t kCurving = kdCurveSpin | kdCurveObstacle;
// The phantom shown where a ball bounces off the net.
constexpr int32_t kNetFlashClass = 1;
// A head-on contact: the contact's centre is the ball's own centre.
constexpr int32_t kHeadOn = -1;

bool Near(int32_t value, int32_t mark) { return std::abs(value - mark) <= 9; }

int32_t WrapDirection(int32_t d) { return ((d % 256) + 256) % 256; }

int32_t RandomNudge(int32_t range) { return static_cast<int32_t>(Round(RandomShake(range) / 10.0)); }

int32_t CurveWord(const TGPObject& object) { return object.Slide != nullptr ? object.Slide->CurveWord : 0; }

TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

bool MapHasNet(const TGPObject& ball) { return (ball.Kernel->Map->Kinds & kdNet) != 0; }

// Scratch lists of one ball step.
TScratchList& BallScratch() {
  static TScratchList scratch;
  return scratch;
}
TListStructure& Gathered() { return BallScratch().List; }
std::vector<TGPObject*>& Scratch() { return BallScratch().Objects; }

void StepTimedKinds(TGPObject& ball) {
  if ((ball.Kinds & kdNoBallContact) == 0) return;
  if (static_cast<int32_t>(ball.TicksShow) < ball.TimeShow) {
    ++ball.TicksShow;
  } else {
    ball.SetKind(-kdNoBallContact);
  }
}

// Turns the ball by its curve; each curve ends after TimeShow ticks.
void Curve(TGPObject& ball) {
  int32_t turn;
  int32_t kind;
  if ((ball.Kinds & kdCurveTop) != 0) {
    turn = static_cast<int32_t>(static_cast<uint32_t>(CurveWord(ball)) >> 24);
    kind = kdCurveTop;
  } else if ((ball.Kinds & kCurving) != 0) {
    turn = CurveWord(ball);
    kind = kCurving;
  } else {
    return;
  }
  ball.SetDGCDirection(WrapDirection(ball.DGCDirection + turn % 256));
  ++ball.TicksShow;
  if (static_cast<int32_t>(ball.TicksShow) >= ball.TimeShow) ball.SetKind(-kind);
}

// Bricks close to an explosive ball shake (and so take damage) without being touched.
void Explode(TGPObject& ball, const std::vector<TGPObject*>& around) {
  int32_t radius = ball.ClassInfo != nullptr ? ball.ClassInfo->AddParamInt2 : 0;
  if (radius <= 0) radius = 50;
  const TPoint centre = Centre(ball.GetRect());
  for (TGPObject* other : around) {
    if (!IsBrickClass(other->IDClass) || other->Strength == kIndestructible) continue;
    const TPoint c = Centre(other->GetRect());
    const int64_t ddx = c.X - centre.X;
    const int64_t ddy = c.Y - centre.Y;
    if (ddx * ddx + ddy * ddy > static_cast<int64_t>(radius) * radius) continue;
    other->SetParameter(vbSwitch, 1);
    other->SetParameter(vbSource, reinterpret_cast<intptr_t>(static_cast<TGPStructure*>(&ball)));
  }
}

// Prizes, objects whose slide is condition 3 ("Work") and (on the easiest difficulty, or while one
// of them ignores others) other balls do not stop a ball.
bool IgnoredByBall(const TGPObject& other) {
  const int32_t c = other.IDClass;
  if (IsShotClass(c) || IsPrizeClass(c)) return true;
  if (other.Slide != nullptr && other.Slide->IDCondition == 3) return true;
  if (IsBallClass(c) && (GameValues().Difficulty < 2 || (other.Kinds & kdNoBallContact) != 0)) return true;
  return false;
}

// Collects what the ball touches; true when it recorded collision requests, which the kernel
// answers with Mode 1 after all nations moved.
bool RequestCollisions(TGPObject& ball) {
  TListStructure& gathered = Gathered();
  std::vector<TGPObject*>& found = Scratch();
  ball.Kernel->Map->GatherCells(gathered, &ball);
  found.clear();
  for (TGPStructure* item : gathered) {
    auto* other = static_cast<TGPObject*>(item);
    if (!IgnoredByBall(*other)) found.push_back(other);
  }
  gathered.Detach();
  if (ball.IDClass == clBallExplosive) Explode(ball, found);

  const TRect ballRect = ball.GetRect();
  bool requested = false;
  for (TGPObject* other : found) {
    const TRect otherRect = other->GetRect();
    if (IsPassThroughClass(other->IDClass) || !Intersects(ballRect, otherRect)) continue;
    ball.Kernel->AskMoves.Request(&ball, other, otherRect, ballRect);
    requested = true;
  }
  found.clear();
  return requested;
}

// Walls, ceiling and net; true when the ball bounced off one of them. The side walls and the
// ceiling or net are checked apart, so a ball that reaches a corner is held on both edges at once
// instead of staying outside one of them for a tick.
bool ApplyWalls(TGPObject& ball) {
  const TGameValues& game = GameValues();
  const int32_t width = ball.Kernel->Map->Width;
  bool sounding = false;
  bool bounced = false;
  const int32_t x = ball.GetX();
  if (x + ball.Box.Left < 0) {
    ball.SetX(-ball.Box.Left);
    ball.SetKind(-kCurving);
    ball.ReflectHorizontal();
    sounding = true;
  } else if (width < x + ball.PatternWidth - ball.Box.Left) {
    ball.SetX(width + ball.Box.Left - ball.PatternWidth);
    ball.SetKind(-kCurving);
    ball.ReflectHorizontal();
    sounding = true;
  }
  const int32_t y = ball.GetY();
  if (y + ball.Box.Top < 0) {
    ball.SetKind(-kCurving);
    ball.ReflectVertical();
    ball.SetY(-ball.Box.Top);
    sounding = true;
  } else if (game.MirrorMode && width < y + ball.PatternHeight - ball.Box.Top) {
    ball.SetKind(-kCurving);
    ball.ReflectVertical();
    sounding = true;
  } else if (MapHasNet(ball) && !game.MirrorMode && game.BatLine + 10 < y + ball.PatternHeight) {
    ball.SetY(game.BatLine - ball.PatternHeight - 10);
    ball.SetKind(-kCurving);
    ball.ReflectVertical();
    if (TGPPhantom* flash = AcquirePhantom(ball.Kernel, kNetFlashClass)) {
      flash->SetParameter(phVisible, 1);
      flash->SetAttachMode(&ball, 3);
    }
    Hit(ball, ball);
    bounced = true;
  }
  if (sounding) QueueSound(ball, osWall);
  return bounced || sounding;
}

// The bat's rules for a ball that hit it from direction N; false when the bat caught it.
bool BounceOffBat(TGPObject& ball, TGPObject& bat, int32_t n) {
  const TGameValues& game = GameValues();
  if (ball.IDClass != clBallFast) ball.SetKind(-kdSuperSpeed);
  BatState().SpecialWeaponReady = false;

  const TRect batRect = bat.GetRect();
  const TRect ballRect = ball.GetRect();
  const TRect glueRect{batRect.Left + 5, batRect.Top - 10, batRect.Right - 5, batRect.Bottom - 10};
  if (ball.ActionState == 0 && (bat.Kinds & kdGlue) != 0 && Intersects(ballRect, glueRect)) {
    ball.ClearOrders();
    bat.SetKind(-kdCarrier);
    ball.SetParent(&bat);
    ball.SetKind(kdCarried);
    const int32_t column = ball.Column;
    ball.SetState(2);
    ball.SetColumn(column);
    return false;
  }

  const int32_t bc = Centre(batRect).X;
  const int32_t ba = ball.GetX() + ball.PatternWidth / 2;
  const int32_t w = batRect.Width();
  const int32_t h = batRect.Height();
  const bool reverse = (ball.Kinds & kdReverse) != 0;
  const bool onFloor = bat.GetY() == game.BatLine;
  auto term = [](int32_t a, int32_t scale, int32_t b) {
    return b != 0 ? static_cast<int32_t>(static_cast<int64_t>(a) * scale / b) : 0;
  };
  // The bat's deflection: away from the bat's centre, mirrored for a reversed ball.
  auto turn = [&](int32_t base, int32_t t) { ball.SetDGCDirection(reverse ? base + t : base - t); };

  if ((bat.Kinds & kdFreeBat) != 0 && !onFloor) {
    if (n == 192) {
      turn(192, term(bc - ba, 80, w));
    } else {
      ball.SetDGCDirection(n);
    }
    ball.SetKind(kdSuperSpeed);
    ball.Accelerate();
  } else if (n == 0 || n == 128) {
    if (onFloor) {
      const int32_t t = term(Centre(ballRect).Y - Centre(batRect).Y, 32, h);
      if (n == 0) {
        ball.SetDGCDirection(reverse ? -t : t);
      } else {
        ball.SetDGCDirection(reverse ? 128 - t : 128 + t);
      }
    }
    if ((n == 0 && bat.VX > 0) || (n == 128 && bat.VX < 0)) ball.SetKind(kdSuperSpeed);
  } else if (n == 64) {
    if (onFloor) turn(64, term(bc - ba, 64, w));
    ball.SetKind(kdSuperSpeed);
  } else if (n == 192) {
    if (onFloor) {
      turn(192, term(bc - ba, 100, w));
    } else {
      ball.SetKind(kdSuperSpeed);
    }
  } else {
    ball.SetDGCDirection(n);
  }

  if ((ball.Kinds & kdNoBallContact) == 0 && game.Difficulty >= 1 && game.Difficulty <= 3 &&
      std::abs(bat.DGCVelocityX()) >
          game.BatSpeedCap / 1.8 / game.FastBatDivisor[static_cast<size_t>(game.Difficulty)]) {
    const int32_t side = bc - ba < 0 ? -2 : 2;
    ball.SetKind(kdCurveSpin);
    ball.TicksShow = 0;
    ball.TimeShow = 30;
    if (ball.Slide != nullptr) {
      ball.Slide->CurveWord = static_cast<int32_t>(
          (static_cast<uint32_t>(ball.Slide->CurveWord) & 0xFFFF0000u) | (side & 0xFFFF));
    }
    QueueSound(ball, osWall);
  }
  ball.Accelerate();
  ball.StepX();
  ball.StepY();
  ++BatState().BounceCount;
  return true;
}

// Targets and pass-through objects may bend, send down or speed up the ball.
void ApplyObstacleEffects(TGPObject& ball, TGPObject& obstacle) {
  const int32_t v = CurveWord(obstacle);
  if (v == 0) return;
  switch (v & 0xFFFF) {
    case 2:
      if ((ball.Kinds & kdNoBallContact) == 0) {
        ball.TicksShow = 0;
        ball.TimeShow = static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFF);
        if (ball.Slide != nullptr) ball.Slide->CurveWord = v;
        ball.SetKind(kdCurveTop);
      }
      break;
    case 3:
      ball.SetSpeedOnly(std::hypot(ball.DGCVelocityX(), ball.DGCVelocityY()));
      ball.SetDGCDirection(64 + RandomNudge(100));
      break;
    case 4:
      ball.SetSpeedOnly(std::hypot(ball.DGCVelocityX(), ball.DGCVelocityY()));
      ball.SetDGCDirection(0);
      break;
    default:
      break;
  }
  const int32_t effect = obstacle.ClassInfo != nullptr ? obstacle.ClassInfo->AddParamInt1 : 0;
  if (effect == 5) {
    ball.Accelerate();
  } else if (effect == 6) {
    ball.SetKind(kdSuperSpeed);
    ball.Accelerate();
    QueueSound(ball, osWall);
  }
  ball.StepX();
  ball.StepY();
}

// The sound of a ball meeting something: its own off the bat, the brick's or the target's.
void CollisionSound(TGPObject& ball, TGPObject& other) {
  if (IsBatClass(other.IDClass))
    QueueSound(ball, sound::blBat);
  else if (IsBrickClass(other.IDClass))
    QueueSound(other, other.Strength == kIndestructible ? sound::rsMetal : sound::rsHit);
  else if (IsTargetClass(other.IDClass))
    QueueSound(other, sound::tsHit);
}

// The collision response: bounce off (or fly through) what the collision pass found. True when
// the ball then bounced off a wall.
bool Respond(TGPObject& ball, const TRect& area, TListStructure* others) {
  TGPMap* map = ball.Kernel->Map.get();
  map->LeaveCells(&ball);
  const TRect ballRect = ball.GetRect();
  TRect contact;
  if (others != nullptr && !others->Empty() && IntersectRect(contact, ballRect, area)) {
    const TPoint c1 = Centre(contact);
    const TPoint c2 = Centre(ballRect);
    const int32_t n = c1 == c2 ? kHeadOn : DirectionOf(c2.Y - c1.Y, c2.X - c1.X);
    ball.SetKind(-kCurving);
    const bool piercing = ball.IDClass == clBallPiercing;
    for (TGPStructure* item : *others) {
      auto& other = static_cast<TGPObject&>(*item);
      const bool passesThrough = piercing && IsBrickClass(other.IDClass) && other.Strength != kIndestructible;
      if (!passesThrough) {
        if (n == kHeadOn) {
          ball.StepBackX();
          ball.StepBackY();
          ball.ReflectHorizontal();
          ball.ReflectVertical();
        } else if (Near(n, 32) || Near(n, 96) || Near(n, 160) || Near(n, 224)) {
          ball.SetDGCDirection(n);  // a corner: out along the diagonal
        } else {
          ball.SetDGCDirection(WrapDirection(2 * n - ball.DGCDirection - 128));
        }
      }
      Hit(other, ball);
      CollisionSound(ball, other);
      if (n != kHeadOn && IsBatClass(other.IDClass) && !BounceOffBat(ball, other, n)) break;
      if (IsTargetClass(other.IDClass) || IsPassThroughClass(other.IDClass))
        ApplyObstacleEffects(ball, other);
      if (!IsBatClass(other.IDClass))
        ball.SetDGCDirection(WrapDirection(ball.DGCDirection + RandomNudge(40)));
      if (!piercing) ball.Accelerate();
      ball.StepX();
      ball.StepY();
      for (int extra = 0; !piercing && extra < 3 && Intersects(ball.GetRect(), area); ++extra) {
        ball.StepX();
        ball.StepY();
      }
    }
  }
  if ((ball.Kinds & kdCarried) != 0) return false;
  // The steps away from an obstacle may carry the ball through a wall; it is held in the field
  // at once, as a ball kept busy by a brick or another ball next to the wall would otherwise
  // stay outside (and fall through the net) until its next free step.
  const bool bounced = ApplyWalls(ball);
  map->EnterCells(&ball, nullptr);
  return bounced;
}

// A ball below the bat line is lost; true when it was.
bool CheckLost(TGPObject& ball) {
  const TGameValues& game = GameValues();
  const int32_t bottom =
      game.MirrorMode ? game.FieldHeight - ball.GetY() + 20 : ball.GetY() + ball.PatternHeight;
  if (MapHasNet(ball) || bottom <= game.BatLine + 19) return false;
  ball.SetKind(kdResetAll);
  if (!IsBallClass(ball.IDClass)) return true;
  int32_t balls = 0;
  if (ball.Nation != nullptr) {
    for (TGPStructure* item : ball.Nation->Objects) {
      if (item->IDClass != clExitToken) ++balls;
    }
  }
  if (balls < 2) {
    // The last ball stays where it is; the session takes the life and resets the field.
    ball.RunHook(hkOnCarrion);
    ball.Kernel->EndLife();
  } else {
    ball.ClearOrders();
    Hit(ball, ball);
    ball.Kill(true);
  }
  return true;
}

// After a wall bounce the ball is nudged so that it cannot keep repeating the same path.
void NudgeAfterWall(TGPObject& ball) {
  const int32_t d = ball.DGCDirection;
  int32_t change;
  if (Near(d, 64)) {
    change = RandomNudge(80);
  } else if (Near(d, 192)) {
    change = RandomNudge(60);
  } else if (Near(d, 128)) {
    change = -6;
  } else if (Near(d, 256) || Near(d, 0)) {
    change = 6;
  } else {
    change = RandomNudge(40);
  }
  ball.SetDGCDirection(WrapDirection(d + change));
  ball.Accelerate();
}

void BallHandler(TGPObject& ball, TOrder&, uint8_t mode, const TRect& area, TListStructure* others) {
  if (ball.Kernel == nullptr || ball.Kernel->Map == nullptr) return;
  StepTimedKinds(ball);
  bool bounced = false;
  if (mode == 0) {
    if (ball.MinSpeed <= 0) ball.MinSpeed = IntToFixed(3);
    if (ball.Speed < ball.MinSpeed) {
      if ((ball.Kinds & kdSlowSpeed) == 0) {
        ball.SetDGCSpeed(FixedToDouble(ball.MinSpeed));
        ball.Accelerate();
      } else if (ball.Speed <= 0) {
        ball.SetDGCSpeed(FixedToDouble(ball.MinSpeed));
      }
    }
    const int32_t c = ball.IDClass;
    if ((c == clBallExplosive || c == clBallPiercing || c == clBallFast) && StepClassTimer(ball)) {
      const int32_t column = ball.Column;
      ball.SetIDClass(clBallNormal);
      ball.SetColumn(column);
      RestartClassTimer(ball);
    }
    if ((ball.Kinds & (kdSlowSpeed | kdReverse)) != 0 && StepClassTimer(ball)) {
      ball.SetKind(-(kdSlowSpeed | kdReverse));
      RestartClassTimer(ball);
    }
    Curve(ball);
    if (!RequestCollisions(ball)) {
      TGPMap* map = ball.Kernel->Map.get();
      map->LeaveCells(&ball);
      ball.StepX();
      ball.StepY();
      bounced = ApplyWalls(ball);
      map->EnterCells(&ball, nullptr);
    }
  } else {
    bounced = Respond(ball, area, others);
  }
  if (CheckLost(ball)) return;
  if (bounced) NudgeAfterWall(ball);
}

void BallSetup(TGPObject& ball, TOrder& order, int32_t param1, int32_t param2) {
  order.Param1 = param1;
  order.Param2 = param2;
  ball.ActionState = 0;
}

}  // namespace

void InstallBallOrder() { OrderTypes()[okBall] = TOrderType{BallHandler, BallSetup}; }
