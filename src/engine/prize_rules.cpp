/*
 * Chooses the prize class a broken object drops and launches the balls a bat carries. The choice
 * reads the prize table of GameValues() and checks the prize nation; the launch uses the same
 * values' speed factor and turns a ball's place on the bat into a direction.
 */
#include "engine/prize_rules.h"

#include "anim/formats/class_descriptions.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "engine/weapon.h"

namespace {
constexpr int32_t kConditionMove = 4;
constexpr int32_t kLaunchedState = 5;
}  // namespace

// Both bounds of an entry are excluded: 100 to 200 takes draws 101 to 199.
int32_t PickPrizeClass(TGPObject& object, int32_t r) {
  if (object.Strength == kIndestructible || IsTargetClass(object.IDClass)) return -1;
  if (object.ClassInfo != nullptr && object.ClassInfo->Toughness == kIndestructible) return -1;
  int32_t picked = -1;
  for (const TDistributionEntry& entry : GameValues().PrizeTable) {
    if (entry.Lower < r && r < entry.Upper) {
      picked = entry.Class;
      break;
    }
  }
  if (picked == -1 || object.Kernel == nullptr) return picked;
  if (object.Kernel->GetNation(nnPrizes)->FindObject(picked) != nullptr) return -1;
  return picked;
}

void Launch(TGPObject& bat, bool fire) {
  if (bat.Slide == nullptr || bat.Slide->IDCondition != kConditionMove) return;
  if (fire && bat.Weapon != nullptr) static_cast<TGPWeapon*>(bat.Weapon)->Fire();
  if (!IsBatClass(bat.IDClass) || !bat.Carried) return;
  const TRect box = bat.GetRect();
  const double centre = (box.Left + box.Right) / 2.0;
  const double factor = GameValues().SpeedFactor;
  while (!bat.Carried->Empty()) {
    // Takes the first ball each time, so the loop ends only because Drop removes it from Carried.
    auto* ball = static_cast<TGPObject*>((*bat.Carried)[0]);
    const double at = ball->GetX() + ball->PatternWidth / 2;
    const double minSpeed = FixedToDouble(ball->MinSpeed);
    const double width = bat.PatternWidth > 0 ? bat.PatternWidth : 1;
    // With a bat 60 wide centred on 130, a ball at 110 gets -minSpeed * (20 * 3 / 60 + 1), twice
    // minSpeed to the left; one at 150 gets the same to the right. At the exact centre dx is
    // +minSpeed.
    const double dx = at < centre ? -minSpeed * ((centre - at) * 3 / width + 1)
                                  : minSpeed * (1 - (centre - at) * 3 / width);
    const double dy = -minSpeed * factor;
    const int32_t column = ball->Column;
    bat.Drop(ball);
    ball->SetKind(-(kdCarried | kdRandomPlace));
    ball->ActionState = kLaunchedState;
    if (ball->Slide != nullptr) ball->Order(ball->Slide->Type_Ord_Default, 255, -1, -1, -1);
    ball->SetColumn(column);
    ball->SetDGCSpeed(minSpeed * factor);
    ball->SetDGCDirection(Angle256(static_cast<int32_t>(dx * 100), static_cast<int32_t>(dy * 100)) & 0xFF);
    if (bat.Kernel != nullptr && bat.Kernel->Map) bat.Kernel->Map->EnterCells(ball, nullptr);
  }
  bat.SetKind(-kdCarrier);
}
