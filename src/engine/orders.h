#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "anim/class_groups.h"
#include "engine/order_kinds.h"
#include "engine/structure.h"

class TGPObject;
class TGPKernel;
namespace platform {
class Display;
class Input;
class Mixer;
}  // namespace platform

enum TBallClass : int32_t {
  clBallNormal = 62,
  clBallExplosive = 63,
  clBallPiercing = 64,
  clBallFast = 65,
  clExitToken = 69,
};

// Strength of a brick that no hit can break.
constexpr int32_t kIndestructible = 256;

// Sound numbers of an object queued by the orders.
enum TOrderSound : uint16_t {
  osCeiling = 0,
  osWall = 1,
  osBatSide = 7,
  osBatTop = 8,
};

// State of the bat rules shared with the game session and the kind effects.
struct TBatState {
  int32_t StunCounter = 0;          // stunned ticks so far; setting the stun kind restarts it
  bool SpecialWeaponReady = false;  // the charged shot may fire; every bat bounce clears it
  bool MouseSteering = false;       // the system pointer follows the bat
  int32_t BounceCount = 0;          // balls bounced off the bat
};
TBatState& BatState();

// Fills the current world's order table, gives its collision pass the hit rule and installs the
// script loader, once the kernel (and with it the world) is made.
void InstallOrders();
// The kernel the game runs on: a fresh world with its orders installed. Every program and fixture
// that plays makes its kernel here.
std::unique_ptr<TGPKernel> MakeGameKernel(platform::Display* display, platform::Mixer* sound,
                                          platform::Input* input);

// Hit rule: Target is hit by Hitter (itself for a self-hit). Starts the target's vibration with
// Hitter as its source (the damage is dealt when it ends), scores, restarts its animation and runs
// its collision hook. A hidden target is only uncovered.
void Hit(TGPObject& target, TGPObject& hitter);

// Queues sound number n of the object at its centre.
void QueueSound(TGPObject& object, uint16_t n);

// One step of the timer that a class keeps in its record's AddParamInt1 (length in the low 16
// bits, counter in the high 16 bits, shared by every object of the class). True when it ran out;
// the caller then restarts it with RestartClassTimer.
bool StepClassTimer(TGPObject& object);
void RestartClassTimer(TGPObject& object);

// A scratch list of a handler: filled and emptied within one step, it is made with room for a
// crowded tick, so play never grows it.
constexpr int32_t kScratchCapacity = 256;
struct TScratchList {
  TScratchList() {
    for (int32_t i = 0; i < kScratchCapacity; ++i) List.Append(nullptr);
    List.Detach();
    Objects.reserve(kScratchCapacity);
  }
  TListStructure List;
  std::vector<TGPObject*> Objects;
};
