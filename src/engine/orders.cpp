#include "engine/orders.h"

#include "anim/formats/class_descriptions.h"
#include "data/numbers.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/object.h"
#include "engine/phantom.h"
#include "engine/script_code.h"
#include "engine/weapon.h"

namespace {

// The score multiplier: the difficulty field as the gauges show it, or the session's difficulty
// while no field exists (before the first gauge or between games).
int32_t ScoreMultiplier() {
  TGPField* field = GameFields().DifficultyField;
  if (field != nullptr) {
    const TFieldValue value = GetFieldValue(field);
    // A field holding another type than int32_t also falls back to the session's difficulty.
    if (const int32_t* difficulty = std::get_if<int32_t>(&value)) return *difficulty;
  }
  return GameValues().Difficulty;
}

void AddScore(int64_t points) {
  TGPField* field = GameFields().ScoreField;
  if (field == nullptr || points == 0) return;
  const TFieldValue current = GetFieldValue(field);
  const int32_t* score = std::get_if<int32_t>(&current);
  SetFieldValue(field, static_cast<int32_t>((score != nullptr ? *score : 0) + points));
}

}  // namespace

void Hit(TGPObject& target, TGPObject& hitter) {
  const bool runsHook = target.IDClass != clBallPiercing;
  if ((target.Kinds & kdHidden) != 0) {
    target.SetKind(-kdHidden);
    if (runsHook) target.RunHook(hkOnCollision);
    return;
  }
  const int64_t multiplier = ScoreMultiplier();
  // A ball in column 2 scores with power 3; with a price of 50 and a multiplier of 2 a brick then
  // brings 300 points.
  const int64_t power = IsBallClass(hitter.IDClass) ? hitter.Column + 1 : 1;

  // A restart while the target still shakes ends the running vibration first, so every hit
  // deals its damage.
  target.SetParameter(vbSwitch, 1);
  // The cast to TGPStructure comes first, because the reader must turn the integer back into
  // exactly that pointer type.
  target.SetParameter(vbSource, reinterpret_cast<intptr_t>(static_cast<TGPStructure*>(&hitter)));
  // Code 110 tells a target that something else hit it; structures take no action on it.
  if (&target != &hitter) target.SetParameter(110, 1);

  const int64_t price = target.ClassInfo != nullptr ? target.ClassInfo->PriceForDeath : 0;
  // Bricks score for any hitter, targets for balls alone.
  if (IsBrickClass(target.IDClass)) {
    AddScore(power * price * multiplier);
    target.Row = 0;
  } else if (IsTargetClass(target.IDClass)) {
    if (IsBallClass(hitter.IDClass)) AddScore(power * price * multiplier);
    target.Row = 0;
  }
  if (runsHook) target.RunHook(hkOnCollision);
}

void QueueSound(TGPObject& object, uint16_t n) {
  if (object.Kernel == nullptr) return;
  const int32_t x = object.GetX() + object.PatternWidth / 2;
  const int32_t y = object.GetY() + object.PatternHeight / 2;
  object.Kernel->CommandLine.QueueSound(n, &object, 1, 0, 0, static_cast<int16_t>(y),
                                        static_cast<int16_t>(x));
}

bool StepClassTimer(TGPObject& object) {
  TGPGeneralObject* record = object.ClassInfo;
  if (record == nullptr) return false;
  const uint32_t word = static_cast<uint32_t>(record->AddParamInt1);
  const int16_t length = static_cast<int16_t>(word & 0xFFFF);
  const uint16_t counter = static_cast<uint16_t>(word >> 16);
  if (counter >= length / GameValues().SuperSpeedupNow()) return true;
  record->AddParamInt1 = static_cast<int32_t>((static_cast<uint32_t>(counter + 1) << 16) | (word & 0xFFFF));
  return false;
}

void RestartClassTimer(TGPObject& object) {
  if (object.ClassInfo == nullptr) return;
  object.ClassInfo->AddParamInt1 &= 0xFFFF;
}

void InstallBatOrder();
void InstallBallOrder();
void InstallFallOrder();
void InstallOtherOrders();

namespace {

// Two objects react to each other when the other one's current slide is the attack condition.
bool IsMutual(const TGPObject& other) { return other.Slide != nullptr && other.Slide->IDCondition == 4; }

}  // namespace

std::unique_ptr<TGPKernel> MakeGameKernel(platform::Display* display, platform::Mixer* sound,
                                          platform::Input* input) {
  auto kernel = std::make_unique<TGPKernel>(display, sound, input);
  InstallOrders();  // into the kernel's new world
  return kernel;
}

void InstallOrders() {
  InstallBatOrder();
  InstallBallOrder();
  InstallFallOrder();
  InstallOtherOrders();
  CollisionRules() = TCollisionRules{IsMutual, Hit};
  InstallScriptLoader();
}
