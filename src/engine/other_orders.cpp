// The orders besides bat, ball and falling prize: shots, moving targets, the helper bat,
// appearing and building objects, timed objects and deflector fields.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "anim/formats/class_descriptions.h"
#include "data/errors.h"
#include "data/numbers.h"
#include "data/random.h"
#include "data/utilities.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/orders.h"
#include "engine/phantom.h"
#include "engine/weapon.h"

// Runs one tick of an object's current order: a handler moves the object, tests what it touched
// and may kill it. InstallOtherOrders puts each handler in the world's order table with an
// optional setup, which prepares the object when the order is given. Handlers act only in mode 0
// and with a map, and those that move an object take it out of the map's cells first and enter it
// again at the new place. Objects touched on the way are gathered in one scratch list shared by
// all handlers, so it has to be emptied around each use.
void InstallOtherOrders();

namespace {

// Orders of this state survive ClearOrders.
constexpr uint8_t kLastingState = 10;
// The piercing shot.
constexpr int32_t kPiercingShotClass = 10;
// A projectile closer to the left edge than this is gone.
constexpr int32_t kLeftMargin = 20;

// Strict overlap: touching edges do not count.
bool Overlaps(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

int32_t CurveWord(const TGPObject& o) { return o.Slide != nullptr ? o.Slide->CurveWord : 0; }

// Bit 0x8000 is worth one half in 16.16, so a fraction of a half or more adds one: 2.75 gets the
// extra one, 2.25 does not.
int32_t StoredY(const TGPObject& o) { return FixedToInt(o.Y) + ((o.Y & 0x8000) != 0 ? 1 : 0); }

TGPMap* MapOf(const TGPObject& o) { return o.Kernel != nullptr ? o.Kernel->Map.get() : nullptr; }

// What an order's step touched, and the alive bricks a builder chooses from.
TScratchList& OrderScratch() {
  // Built on the first call and kept, so later steps reuse its room. As there is only one, a
  // handler must not hold results in it while other code fills it.
  static TScratchList scratch;
  return scratch;
}
TListStructure& Gathered() { return OrderScratch().List; }
std::vector<TGPObject*>& AliveBricks() { return OrderScratch().Objects; }

void Turn(TGPObject& o, int32_t by) { o.SetDGCDirection(o.DGCDirection + by); }

// The wall rule of the wandering orders: B is the margin kept above the bat line. True on a
// bounce.
bool BounceInField(TGPObject& o, int32_t bottomMargin) {
  // Needs a map, which callers ensure through Ready. One wall is handled per step, so an object in
  // a corner is turned on one axis now and on the other in a later step.
  const int32_t width = MapOf(o)->Width;
  const int32_t batLine = GameValues().BatLine;
  if (o.GetX() + o.Box.Left < 0) {
    o.SetX(-o.Box.Left);
    o.ReflectHorizontal();
  } else if (width < o.GetX() + o.PatternWidth - o.Box.Left) {
    o.SetX(width + o.Box.Left - o.PatternWidth);
    o.ReflectHorizontal();
  } else if (StoredY(o) + o.Box.Top < 0) {
    o.SetY(-o.Box.Top);
    o.ReflectVertical();
  } else if (batLine - bottomMargin < StoredY(o) + o.PatternHeight) {
    o.ReflectVertical();
    o.SetY(batLine - o.PatternHeight - bottomMargin);
  } else {
    return false;
  }
  return true;
}

// One step of a wandering object at no less than its least speed, kept in the field.
bool MoveInField(TGPObject& o, int32_t bottomMargin) {
  TGPMap* map = MapOf(o);
  map->LeaveCells(&o);
  // Raised before the step, so an object slowed below MinSpeed, or starting at rest, still moves
  // in this tick.
  if (o.Speed < o.MinSpeed) o.SetDGCSpeed(FixedToDouble(o.MinSpeed));
  o.StepX();
  o.StepY();
  const bool bounced = BounceInField(o, bottomMargin);
  map->EnterCells(&o, nullptr);
  return bounced;
}

// Handlers test this first, because the code after it uses the map without checking it again.
bool Ready(const TGPObject& o, uint8_t mode) { return mode == 0 && MapOf(o) != nullptr; }

void SetupWithParams(TGPObject& o, TOrder& order, int32_t param1, int32_t param2) {
  order.Param1 = param1;
  order.Param2 = param2;
  o.ActionState = 0;
}

void SetupPlain(TGPObject& o, TOrder&, int32_t, int32_t) { o.ActionState = 0; }

void SetupFirstColumn(TGPObject& o, TOrder&, int32_t, int32_t) {
  o.SetColumn(0);
  o.ActionState = 0;
}

// TStackObject::Release calls ClearOrders, so an object goes into the pool with this order still
// attached; Acquire drops it when the kernel has changed.
void SetupLasting(TGPObject& o, TOrder& order, int32_t, int32_t) {
  order.State = kLastingState;
  order.Countdown = 0;
  o.ActionState = 0;
}

void SetupProjectile(TGPObject& o, TOrder&, int32_t, int32_t) {
  // Maps the 256 directions onto the picture columns: Facing 64 with 32 columns gives column 8.
  // The handler does not set the column again, so it must be right here.
  if (o.Slide != nullptr) o.SetColumn(o.Facing * o.Slide->LinesWidth / 256);
}

// ---- order 0: thrust

void ThrustHandler(TGPObject& o, TOrder& order, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode)) return;
  // Starting an eighth of a turn back makes sin - cos equal to -1.414 times the cosine of Facing,
  // and sin + cos 1.414 times its sine. At Facing 0, tx is -7071 and a push adds about 0.07 to
  // Spin1; at Facing 64, ty is -3536 and Spin2 gains half as much.
  const int32_t f = o.Facing - 32;
  const double tx = static_cast<double>(Round(5000 * (Sin256(f) - Cos256(f))));
  const double ty = static_cast<double>(Round(-2500 * (Sin256(f) + Cos256(f))));
  if (order.Param2 >= 1) {
    o.Spin1 -= tx / 100000;
    o.Spin2 -= ty / 100000;
    o.RunHook(hkOnEnlargeVelocity);
  } else if (order.Param2 < 0) {
    o.Spin1 += tx / 100000;
    o.Spin2 += ty / 100000;
    o.RunHook(hkOnReduceVelocity);
  } else {
    // Without a push the object coasts, losing 0.2 percent of its speed per tick.
    o.Spin1 *= 0.998;
    o.Spin2 *= 0.998;
  }
  bool turned = true;
  if (order.Param1 >= 1) {
    o.Spin3 += 0.05;
    o.RunHook(hkOnRotateRight);
  } else if (order.Param1 < 0) {
    o.Spin3 -= 0.05;
    o.RunHook(hkOnRotateLeft);
  } else if (o.Spin3 != 0) {
    o.Spin3 *= 0.98;
  } else {
    turned = false;
  }
  if (turned) {
    // The mask turns a negative step into its equivalent in 0..255, so one correction is enough:
    // Facing 10 with a step of -1 becomes 10 + 255 = 265, then 9.
    o.Facing += static_cast<int32_t>(Round(o.Spin3)) & 255;
    if (o.Facing > 255) o.Facing -= 256;
    if (o.Facing < 0) o.Facing += 256;
  }
  if (o.Slide != nullptr) o.SetColumn(o.Slide->LinesWidth * o.Facing / 256);

  const int32_t x = o.GetX();
  const int32_t y = StoredY(o);
  // Motion is in whole pixels, so a speed under one half does not move the object. From rest
  // facing right, it takes eight pushes of 0.0707 to reach 0.566 and the first step.
  int32_t nx = x + static_cast<int32_t>(Round(o.Spin1));
  int32_t ny = y + static_cast<int32_t>(Round(o.Spin2));
  const int32_t maxX = GameValues().FieldWidth - o.PatternWidth;
  const int32_t maxY = GameValues().FieldHeight - o.PatternHeight;
  if (nx < 0 || nx > maxX) {
    // The inner max keeps the upper bound from falling below the lower one when the picture is
    // wider than the field; std::clamp is undefined for reversed bounds.
    nx = std::clamp(nx, 0, std::max(0, maxX));
    o.Spin1 = 0;
  }
  if (ny < 0 || ny > maxY) {
    ny = std::clamp(ny, 0, std::max(0, maxY));
    o.Spin2 = 0;
  }
  TGPMap* map = MapOf(o);
  if (nx != x || ny != y) {
    map->LeaveCells(&o);
    o.SetX(nx);
    o.SetY(ny);
    map->EnterCells(&o, nullptr);
  }
  // Taken after the edge test, so an object stopped at the field's edge scrolls by 0. The side of
  // the view it is near gives the direction of the scroll, its speed only the amount.
  const int32_t sx = std::abs(static_cast<int32_t>(Round(o.Spin1)));
  const int32_t sy = std::abs(static_cast<int32_t>(Round(o.Spin2)));
  if (nx + o.PatternWidth - map->ViewX > 575) {
    map->ScrollBy(sx, 0);
  } else if (nx - map->ViewX <= 64) {
    map->ScrollBy(-sx, 0);
  }
  if (ny + o.PatternHeight - map->ViewY > 511) {
    map->ScrollBy(0, sy);
  } else if (ny - map->ViewY <= 64) {
    map->ScrollBy(0, -sy);
  }
  // A push or turn counts for one tick; without new parameters the next tick coasts.
  order.Param1 = 0;
  order.Param2 = 0;
}

// ---- order 1: projectile

void WeaponHit(TGPObject& target, TGPObject& projectile, TGPStructure* weapon) {
  // Indestructible targets still show the hit effect below; only the damage is withheld.
  const bool indestructible = target.ClassInfo != nullptr && target.ClassInfo->Toughness == kIndestructible;
  if (auto* w = dynamic_cast<TGPWeapon*>(weapon)) {
    if (w->HasHitEffect()) {
      if (TGPPhantom* effect = AcquirePhantom(&target, w->HitEffectClass())) {
        effect->SetAttachMode(&projectile, 3);
        effect->SetParameter(1, Random(255));
      }
    }
    if (!indestructible) {
      target.Strength -= w->Damage();
      if (target.Strength <= 0) target.Kill(true);
    }
  } else if (auto* shooter = dynamic_cast<TGPObject*>(weapon); shooter != nullptr && !indestructible) {
    // With an object as the weapon, columns serve as strength: a target at column 5 hit from
    // column 2 drops to 2, one at column 3 drops to 0 and survives, and one at column 2 or less
    // dies.
    if (target.Column > shooter->Column) {
      target.Column = target.Column - shooter->Column - 1;
    } else {
      target.Kill(true);
    }
  }
}

void ProjectileHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode)) return;
  const int32_t x = o.GetX();
  const int32_t y = StoredY(o);
  const int32_t nx = x + static_cast<int32_t>(Round(o.Spin1));
  const int32_t ny = y + static_cast<int32_t>(Round(o.Spin2));
  o.RunHook(hkOnEnlargeVelocity);
  const TGameValues& game = GameValues();
  if (nx >= game.FieldWidth || nx <= kLeftMargin || ny >= game.FieldHeight || ny <= 0) o.Kill(true);
  // Ends the order before the cells are touched. A projectile whose two speeds both round to zero
  // is also finished, as it could never reach anything.
  if ((nx == x && ny == y) || o.Dead) {
    o.ClearOrders();
    return;
  }
  TGPMap* map = MapOf(o);
  TListStructure& found = Gathered();
  found.Detach();
  map->LeaveCells(&o);
  o.SetX(nx);
  o.SetY(ny);
  map->EnterCells(&o, &found);
  if (o.Weapon != nullptr) {
    const TRect rect = o.GetRect();
    TGPObject* target = nullptr;
    // Searched from the end and stopped at the first match, so one step hits at most one object.
    // The projectile itself and its parent are passed over.
    for (int32_t i = found.Count() - 1; i >= 0 && target == nullptr; --i) {
      auto* other = static_cast<TGPObject*>(found[i]);
      if (other != &o && other != o.Parent && Overlaps(other->GetRect(), rect)) target = other;
    }
    if (target != nullptr) {
      WeaponHit(*target, o, o.Weapon);
      // The projectile is spent on its first hit, even when the target took no damage.
      o.Kill(true);
      o.ClearOrders();
    }
  }
  found.Detach();
}

// ---- order 2: orbit

void OrbitHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode)) return;
  TGPMap* map = MapOf(o);
  map->LeaveCells(&o);
  // The position uses the angle before it advances, so the first step lands on the starting angle.
  // The sine and cosine sums trace an ellipse whose half axes are 1.414 times the rounded CarryX
  // and CarryY.
  const double a = o.Param1;
  const double x = Round(o.OrbitX + Round(o.CarryX) * (AngleSin(a) - AngleCos(a)) + o.PatternWidth / 2);
  const double y = Round(o.OrbitY - Round(o.CarryY) * (AngleSin(a) + AngleCos(a)) + o.PatternHeight / 2);
  o.Param1 += o.Param7;
  // The whole part of a 16.16 position has 16 bits; a larger value would wrap, so it raises an
  // error instead.
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) throw ERangeError();
  o.SetX(static_cast<int32_t>(x));
  o.SetY(static_cast<int32_t>(y));
  map->EnterCells(&o, nullptr);
}

// ---- order 6: shot

bool IsShotTarget(int32_t c) { return IsTargetClass(c) || IsBrickClass(c) || IsPassThroughClass(c); }

// Also used on what a piercing shot strikes, so the argument may be the target rather than the
// shot.
void StopShot(TGPObject& o) {
  o.Kill(true);
  o.ActionState = 5;
  o.ClearOrders();
}

void ShotHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode)) return;
  TGPMap* map = MapOf(o);
  map->LeaveCells(&o);
  o.Accelerate();
  o.StepX();
  o.StepY();
  // Only the top and bottom end the flight here. The shot has already left the cells and is not
  // entered again.
  if (StoredY(o) >= GameValues().FieldHeight || StoredY(o) <= 0) {
    o.Kill(true);
    return;
  }
  TListStructure& found = Gathered();
  found.Detach();
  map->EnterCells(&o, &found);
  if (o.Weapon != nullptr) {
    const TRect rect = o.GetRect();
    TGPObject* target = nullptr;
    for (int32_t i = found.Count() - 1; i >= 0 && target == nullptr; --i) {
      auto* other = static_cast<TGPObject*>(found[i]);
      if (IsShotTarget(other->IDClass) && Intersects(other->GetRect(), rect)) target = other;
    }
    if (target != nullptr) {
      if (o.IDClass != kPiercingShotClass) {
        // Hit restarts Row only for bricks and targets that are not hidden; this covers the
        // pass-through classes and hidden ones too.
        target->Row = 0;
        Hit(*target, o);
        StopShot(o);
      } else if (!IsPassThroughClass(target->IDClass)) {
        StopShot(*target);
      } else {
        StopShot(o);
      }
    }
  }
  found.Detach();
}

// ---- orders 7, 9, 10: targets

void WanderHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode)) return;
  // RotatePeriod starts at 100 in a new object, so it turns on its first step, then on every 61st.
  if (o.RotatePeriod >= 60) {
    Turn(o, RandomShake(13));
    o.RotatePeriod = 0;
  } else {
    ++o.RotatePeriod;
  }
  if (MoveInField(o, 40)) {
    o.Accelerate();
    Turn(o, RandomShake(5));
  }
}

void HuntHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode)) return;
  // A new object starts at 100 and wanders for 50 ticks before it hunts. The count is not reset
  // here, so from then on it steers on every tick.
  if (o.RotatePeriod < 150) {
    ++o.RotatePeriod;
  } else {
    TGPNation* balls = o.Kernel->GetNation(nnBalls);
    if (!balls->Objects.Empty()) {
      auto* ball = static_cast<TGPObject*>(balls->Objects[0]);
      // A ball low in the field is not followed: with the bat line at 440, the chase stops once
      // the ball's y reaches 360.
      if ((ball->Kinds & kdRandomPlace) != 0 || StoredY(*ball) >= GameValues().BatLine - 80) {
        Turn(o, RandomShake(3));
      } else {
        // The added 40 of 256 is about 56 degrees, so the object curves around the ball instead of
        // flying straight at it.
        o.SetDGCDirection(DirectionOf(StoredY(*ball) - StoredY(o), ball->GetX() - o.GetX()) + 40);
      }
    }
  }
  if (MoveInField(o, 80)) {
    o.Accelerate();
    Turn(o, RandomShake(5));
  }
}

void CircleHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode)) return;
  // The top byte is a tick limit and the next byte the spread of the random turn: 0x3C100000 means
  // 60 ticks and a spread of 16.
  const auto t = static_cast<uint32_t>(CurveWord(o));
  const int32_t spread = static_cast<int32_t>((t >> 16) & 0xFF);
  // Facing serves here as the turn added on each step, not as a direction.
  if (o.Facing == 0) o.Facing = RandomShake(spread);
  if (o.TicksShow < (t >> 24)) {
    ++o.TicksShow;
  } else {
    o.Facing = RandomShake(spread);
    o.RotatePeriod = 0;
  }
  // TicksShow is raised by both tests, so it grows by 2 per step below both limits. With limits 60
  // and 100 it reaches 60 after 30 steps and 100 after 70, and step 71 clears the kind.
  if (static_cast<int32_t>(o.TicksShow) < o.TimeShow) {
    ++o.TicksShow;
  } else {
    o.SetKind(-kdNoBallContact);
  }
  Turn(o, o.Facing);
  if (MoveInField(o, 40)) o.Accelerate();
}

// ---- order 8: the helper bat

void HelperHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode)) return;
  if (StepClassTimer(o)) {
    // Restarted before this helper goes, because the class record keeps the counter and the next
    // helper would otherwise expire at once.
    RestartClassTimer(o);
    o.ClearOrders();
    o.Kill(true);
    return;
  }
  TGPNation* balls = o.Kernel->GetNation(nnBalls);
  const TRect rect = o.GetRect();
  bool blocked = false;
  for (TGPStructure* item : balls->Objects) {
    auto* ball = static_cast<TGPObject*>(item);
    if ((ball->Kinds & kdCarried) != 0) continue;
    const TRect ballRect = ball->GetRect();
    if (Intersects(ballRect, rect)) {
      o.Kernel->AskMoves.Request(&o, ball, ballRect, rect);
      blocked = true;
    }
  }
  // While a ball touches it, the helper stands still and leaves the outcome to the requests made
  // above. It has not left its cells yet, so none need entering.
  if (blocked) return;
  TGPMap* map = MapOf(o);
  map->LeaveCells(&o);
  o.SetY(GameValues().BatLine - o.PatternHeight / 4 - 10);
  TGPObject* nearest = nullptr;
  int32_t best = 2000;
  for (TGPStructure* item : balls->Objects) {
    auto* ball = static_cast<TGPObject*>(item);
    const int32_t distance = std::abs(StoredY(*ball) - StoredY(o));
    // Nearness is vertical only. A ball exactly 2000 away is still accepted as the first
    // candidate, one farther away is not.
    if (distance < best || (nearest == nullptr && distance == best)) {
      best = distance;
      nearest = ball;
    }
  }
  if (nearest != nullptr) {
    // Asks for the whole gap between the two centres as this tick's speed, so the helper tries to
    // get under the ball in one step.
    o.SetDGCVelocityX((nearest->GetX() + nearest->PatternWidth / 2) - (o.GetX() + o.PatternWidth / 2));
    o.StepX();
  }
  map->EnterCells(&o, nullptr);
}

// ---- order 11: appear

bool BallOver(const TGPObject& o) {
  const TRect rect = o.GetRect();
  for (TGPStructure* item : o.Kernel->GetNation(nnBalls)->Objects) {
    if (Intersects(static_cast<TGPObject*>(item)->GetRect(), rect)) return true;
  }
  return false;
}

void AppearHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode) || o.Slide == nullptr) return;
  // Nothing happens until the animation shows its last row.
  if (o.Row < o.Slide->LinesHeight - 1) return;
  if (o.LevelRecord != nullptr && LevelRecordApplier() != nullptr) LevelRecordApplier()(o);
  if ((o.Kinds & (kdRandomPlace | kdCarried)) != 0) {
    o.SetState(2);
  } else if (!BallOver(o)) {
    o.SetState(4);
  }
  o.SetKind(-kdHidden);
}

// ---- order 12: build

void BuildHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode) || o.Slide == nullptr || o.Row + 1 != o.Slide->LinesHeight) return;
  // Place, kernel and class record are read before Kill, after which the builder may be out of
  // play.
  const int32_t x0 = o.GetX();
  const int32_t y0 = StoredY(o);
  TGPKernel* kernel = o.Kernel;
  const TGPGeneralObject* record = o.ClassInfo;
  o.Kill(true);
  TGPNation* bricks = kernel->GetNation(nnBricks);
  int32_t c = record != nullptr ? record->AddParamInt1 : 0;
  // Class 0 in the record means a copy of a random living brick; with none alive, nothing is
  // built.
  if (c == 0) {
    std::vector<TGPObject*>& alive = AliveBricks();
    alive.clear();
    for (TGPStructure* item : bricks->Objects) {
      auto* brick = static_cast<TGPObject*>(item);
      if (brick->Alive) alive.push_back(brick);
    }
    if (alive.empty()) return;
    c = alive[static_cast<size_t>(Random(static_cast<int32_t>(alive.size()) - 1))]->IDClass;
  }
  int32_t g = record != nullptr ? record->AddParamInt2 : 0;
  // Draws below 10 give 1, a row to the right; draws from 10 to 19 give 2, a column upwards.
  if (g == 0) g = Random(19) / 10 + 1;
  TGPObject* brick = bricks->PlaceObject(x0, y0, false, c);
  // Without a direction the row is the one brick.
  if (g != 1 && g != 2) return;
  int32_t x = x0;
  int32_t y = y0;
  const TGPMap* map = kernel->Map.get();
  // Each brick is offset by the size of the one before, so they touch without gaps. The row ends
  // at the map's edge or when PlaceObject returns nothing.
  while (brick != nullptr) {
    if (g == 1) {
      x += brick->PatternWidth;
    } else {
      y -= brick->PatternHeight;
    }
    const TRect at{x + brick->Box.Left, y + brick->Box.Top, x + brick->Box.Right, y + brick->Box.Bottom};
    if (at.Left < 0 || at.Top < 0 || at.Right > map->Width || at.Bottom > map->Height) break;
    brick = bricks->PlaceObject(x, y, false, c);
  }
}

// ---- order 13: expire

// The class's objects share the timer: once it has run out, every one of them expires, and the
// last one to go restarts it for the class's next objects.
void ExpireHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  // Each object of the class steps the shared counter, so three of them use up a length of 300 in
  // 100 ticks while SuperSpeedupNow is 1.
  if (!Ready(o, mode) || !StepClassTimer(o)) return;
  TGPNation* nation = o.Nation;
  o.ClearOrders();
  o.Kill(true);
  if (nation == nullptr || nation->FindObject(o.IDClass) == nullptr) RestartClassTimer(o);
}

// ---- order 14: deflect

void DeflectHandler(TGPObject& o, TOrder&, uint8_t mode, const TRect&, TListStructure*) {
  if (!Ready(o, mode)) return;
  TListStructure& found = Gathered();
  found.Detach();
  MapOf(o)->GatherCells(found, &o);
  if (found.Empty()) return;
  const int32_t q = o.ClassInfo != nullptr ? o.ClassInfo->AddParamInt2 : 0;
  const int32_t effect = o.ClassInfo != nullptr ? o.ClassInfo->AddParamInt1 : 0;
  TRect area = o.GetRect();
  // Mode 1 reaches half a picture further left and up: at x 100 with width 40 the area runs from
  // 80 to 140. Mode 2 skips the area test below and takes every ball gathered from the cells.
  if (q == 1) {
    const int32_t left = o.GetX() - o.PatternWidth / 2;
    const int32_t top = StoredY(o) - o.PatternHeight / 2;
    area = TRect{left, top, left + o.PatternWidth * 3 / 2, top + o.PatternHeight * 3 / 2};
  }
  const auto word = static_cast<uint32_t>(CurveWord(o));
  for (int32_t i = 0; i < found.Count(); ++i) {
    auto* ball = static_cast<TGPObject*>(found[i]);
    // A ball already marked kdCurveObstacle is skipped, so it is not bent and scored again on each
    // tick it spends in the field.
    if (!IsBallClass(ball->IDClass) || (ball->Kinds & (kdCurveObstacle | kdNoBallContact)) != 0) continue;
    if (q != 2 && !Intersects(ball->GetRect(), area)) continue;
    ball->SetKind(-kdCurveSpin);
    ball->SetKind(kdCurveObstacle);
    // The mask keeps a negative spin within the low 16 bits: -3 becomes 0xFFFD, and a word of
    // 0x3C100000 then gives the slide 0x3C10FFFD.
    const auto spin = static_cast<uint32_t>(RandomShake(static_cast<int32_t>((word >> 16) & 0xFF))) & 0xFFFF;
    ball->TicksShow = 0;
    ball->TimeShow = static_cast<int16_t>(word >> 24);
    // Every ball of a slide shares its curve word: the deflector bends them all alike.
    if (ball->Slide != nullptr) ball->Slide->CurveWord = static_cast<int32_t>((word & 0xFFFF0000u) | spin);
    if (effect == 0) {
      ball->Accelerate();
    } else if (effect == 1) {
      ball->SetKind(kdSuperSpeed);
    } else if (effect == 2) {
      ball->Decelerate();
    }
    // The deflector is the target here, so it is the one that shakes, scores and runs its
    // collision hook.
    Hit(o, *ball);
  }
  found.Detach();
}

}  // namespace

void InstallOtherOrders() {
  auto& types = OrderTypes();
  types[okThrust] = TOrderType{ThrustHandler, SetupWithParams};
  types[okProjectile] = TOrderType{ProjectileHandler, SetupProjectile};
  // Orbit has no setup, so its centre, radii and angle step must be set on the object by whoever
  // gives the order. With their zero defaults it rests at half its own size from the field's
  // origin.
  types[okOrbit] = TOrderType{OrbitHandler, nullptr};
  types[okShot] = TOrderType{ShotHandler, SetupPlain};
  types[okWander] = TOrderType{WanderHandler, SetupPlain};
  types[okHelper] = TOrderType{HelperHandler, SetupPlain};
  types[okHunt] = TOrderType{HuntHandler, SetupFirstColumn};
  types[okCircle] = TOrderType{CircleHandler, SetupFirstColumn};
  types[okAppear] = TOrderType{AppearHandler, SetupFirstColumn};
  types[okBuild] = TOrderType{BuildHandler, SetupFirstColumn};
  types[okExpire] = TOrderType{ExpireHandler, SetupLasting};
  types[okDeflect] = TOrderType{DeflectHandler, SetupLasting};
}
