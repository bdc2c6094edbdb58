// The bat's order: the player's input of one tick, gravity towards the floor, the field's edges,
// and stepping out of anything solid the bat ran into.
#include <cstdlib>
#include <vector>

#include "data/numbers.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "platform/display.h"

void InstallBatOrder();

namespace {

// The highest the bat may climb, in pixels from the field's top.
constexpr int32_t kBatCeiling = 24;
// Input source carried in the high half of the horizontal step.
constexpr int32_t kSourceMouse = 2;

// Bats, prizes, targets and riders never block the bat.
bool BlocksBat(const TGPObject& other) {
  const int32_t c = other.IDClass;
  if (IsFigureClass(c)) return false;
  return (other.Kinds & (kdCarried | kdRandomPlace)) == 0;
}

void StartShaking(TGPObject& bat) { bat.SetParameter(vbSwitch, 1); }

// Moves the system pointer onto the bat's centre, so mouse steering starts from the bat.
void CenterPointerOn(TGPObject& bat) {
  TGPKernel* kernel = bat.Kernel;
  if (kernel == nullptr || kernel->Display == nullptr || kernel->Map == nullptr) return;
  kernel->Display->WarpPointer(bat.GetX() + kernel->WindowLeft - kernel->Map->OriginX + bat.PatternWidth / 2,
                               bat.GetY() + kernel->WindowTop - kernel->Map->OriginY + bat.PatternHeight / 2);
}

// Steps the bat back out of whatever solid it moved into this tick.
void StepOutOfObstacles(TGPObject& bat, TFixed savedVX, TFixed savedVY) {
  static TScratchList scratch;
  TListStructure& gathered = scratch.List;
  std::vector<TGPObject*>& found = scratch.Objects;
  bat.Kernel->Map->GatherCells(gathered, &bat);
  const TRect batRect = bat.GetRect();
  found.clear();
  for (TGPStructure* item : gathered) {
    auto* other = static_cast<TGPObject*>(item);
    if (!BlocksBat(*other) || !Intersects(batRect, other->GetRect())) continue;
    if (other->IDClass == clExitToken) {
      // The exit token ends the level.
      bat.Kernel->CommandLine.QueueEndGame();
      bat.Kernel->CommandLine.QueueNextLevel();
      other->Kill(true);
      continue;
    }
    found.push_back(other);
  }
  gathered.Detach();
  if (found.empty()) return;

  if (bat.VX == 0 && bat.VY == 0) {
    bat.VX = savedVX;
    bat.VY = savedVY;
  }
  if (bat.VX != 0 || bat.VY != 0) {
    bat.VX /= 2;
    bat.VY /= 2;
  } else {
    bat.VY = IntToFixed(2);
  }
  // The bat cannot enter bricks; it pushes through balls, except a free bat above the floor
  // that meets a single ball.
  const bool aloneWithBall =
      (bat.Kinds & kdFreeBat) != 0 && bat.GetY() < GameValues().BatLine && found.size() == 1;
  for (TGPObject* other : found) {
    if (IsBallClass(other->IDClass) && !aloneWithBall) continue;
    for (int step = 0; step < 2 && Intersects(bat.GetRect(), other->GetRect()); ++step) {
      bat.StepBackX();
      bat.StepBackY();
    }
  }
}

void BatHandler(TGPObject& bat, TOrder& order, uint8_t mode, const TRect&, TListStructure*) {
  if (mode != 0 || bat.Kernel == nullptr || bat.Kernel->Map == nullptr) return;
  TGameValues& game = GameValues();
  TBatState& state = BatState();

  if ((bat.Kinds & kdStunned) != 0) {
    if (state.StunCounter < game.LevelValueA) {
      if (!order.Started && bat.Vibration.Vibrating == 0) StartShaking(bat);
      ++state.StunCounter;
      return;
    }
    bat.SetKind(-kdStunned);
  }
  if ((bat.Kinds & (kdInvertX | kdInvertY)) != 0 && StepClassTimer(bat)) {
    bat.SetKind(-(kdInvertX | kdInvertY));
    RestartClassTimer(bat);
  }

  // An order's input is used once.
  const int32_t input = order.Param1;
  const int32_t source = (input >> 16) & 0xFFFF;
  int32_t dx = static_cast<int16_t>(input & 0xFFFF);
  int32_t dy = order.Param2;
  order.Param1 = order.Param2 = 0;
  if ((bat.Kinds & kdInvertX) != 0) dx = -dx;
  if ((bat.Kinds & kdInvertY) != 0) dy = -static_cast<int16_t>(dy & 0xFFFF);

  const TFixed floor = IntToFixed(game.MirrorMode ? game.FieldHeight - game.BatLine : game.BatLine);
  const TFixed ceiling = IntToFixed(kBatCeiling);
  const TFixed width = IntToFixed(bat.Kernel->Map->Width);
  const TFixed boxLeft = IntToFixed(bat.Box.Left);
  const TFixed boxRight = IntToFixed(bat.Box.Right);
  const TFixed savedVX = bat.VX;
  const TFixed savedVY = bat.VY;
  TFixed newVX = bat.VX;
  TFixed newVY = bat.VY;

  TFixed accelY = bat.Acceleration;
  TFixed accelX = source == kSourceMouse ? bat.Acceleration * 2 : bat.Acceleration;
  if ((bat.Kinds & kdSlowBat) != 0) {
    accelX /= 3;
    accelY /= 3;
  } else if ((bat.Kinds & kdFastBat) != 0) {
    accelX *= 3;
    accelY *= 3;
  }

  if (order.Started) {
    // A later tick of the same order: no input, gravity only.
    newVY = bat.VY + bat.Acceleration;
    if (floor > bat.Y + newVY) {
      if (bat.VY < 0) bat.VY = 0;
      order.Countdown = 200;
      bat.RunHook(hkOnEnlargeVelocity);
    } else {
      newVY = 0;
      order.Countdown = 0;
      bat.SetY(FixedToInt(floor));
    }
    if ((bat.Kinds & kdKeepOrder) != 0) order.Countdown = 200;
  } else {
    if ((bat.Kinds & kdFreeBat) != 0) {
      if (dy >= 0) {
        if (floor > bat.Y + newVY) {
          if (bat.VY < 0) bat.VY = 0;
          newVY = bat.VY + accelY;
          bat.RunHook(hkOnEnlargeVelocity);
        } else {
          bat.SetY(FixedToInt(floor));
          newVY = 0;
        }
      } else {
        if (bat.Y + newVY > ceiling) {
          if (bat.VY > 0) bat.VY = 0;
          if (-bat.VY < IntToFixed(8)) newVY = bat.VY - accelY;
        } else {
          bat.SetY(kBatCeiling);
          newVY = 0;
          if (bat.Speed < std::abs(bat.VY)) {
            QueueSound(bat, osBatTop);
            StartShaking(bat);
          }
        }
        bat.RunHook(hkOnReduceVelocity);
      }
    }
    if (dx > 0) {
      if (width > bat.X + newVX + boxRight) {
        if (bat.VX < 0) bat.VX = 0;
        newVX = bat.VX + accelX;
      } else {
        if (bat.Speed < std::abs(bat.VX)) {
          QueueSound(bat, osBatSide);
          StartShaking(bat);
        }
        bat.SetX(bat.Kernel->Map->Width - bat.Box.Right);
        newVX = 0;
      }
    } else if (dx < 0) {
      if (bat.X + newVX + boxLeft > 0) {
        if (bat.VX > 0) bat.VX = 0;
        newVX = bat.VX - accelX;
      } else {
        if (bat.Speed < std::abs(bat.VX)) {
          QueueSound(bat, osBatSide);
          StartShaking(bat);
        }
        bat.SetX(-bat.Box.Left);
        newVX = 0;
      }
    } else {
      newVX = 0;
    }
    if (bat.Y < floor && (bat.Kinds & kdFreeBat) == 0) {
      newVY = bat.VY + bat.Acceleration;
      bat.RunHook(hkOnEnlargeVelocity);
    }
  }

  if (floor >= bat.Y + newVY && bat.Y + newVY < ceiling) {
    bat.SetY(kBatCeiling);
    newVY = 0;
  }
  if (floor < bat.Y + newVY) {
    bat.SetY(FixedToInt(floor));
    newVY = 0;
  }
  if (bat.X + newVX + boxLeft < 0) {
    bat.SetX(-bat.Box.Left);
    newVX = 0;
  } else if (width < bat.X + newVX + boxRight) {
    bat.SetX(bat.Kernel->Map->Width - bat.Box.Right);
    newVX = 0;
  }
  order.Started = true;
  // Through the setters, so the session's velocity check limits the bat.
  bat.SetDGCVelocityY(FixedToDouble(newVY));
  bat.SetDGCVelocityX(FixedToDouble(newVX));

  TGPMap* map = bat.Kernel->Map.get();
  map->LeaveCells(&bat);
  bat.StepX();
  bat.StepY();
  StepOutOfObstacles(bat, savedVX, savedVY);
  map->EnterCells(&bat, nullptr);
  if (state.MouseSteering) CenterPointerOn(bat);

  if (order.Countdown > 0) {
    --order.Countdown;
    return;
  }
  // With no new input the bat stops once it stands on the floor.
  bat.ActionState = 5;
  bat.ClearOrders();
  bat.VX = bat.VY = 0;
  bat.RunHook(hkOnEnlargeVelocity);
}

void BatSetup(TGPObject& bat, TOrder& order, int32_t param1, int32_t param2) {
  order.Param1 = param1;
  order.Param2 = param2;
  order.Countdown = 10;
  bat.ActionState = 0;
}

}  // namespace

void InstallBatOrder() { OrderTypes()[okBat] = TOrderType{BatHandler, BatSetup}; }
