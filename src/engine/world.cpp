#include "engine/world.h"

#include <cstdio>
#include <cstdlib>

namespace {

TGPWorld* current = nullptr;

}  // namespace

TGPWorld::TGPWorld() : previous_(current) { current = this; }

TGPWorld::~TGPWorld() {
  // While this world is still current: an object that ends hands its weapon to the weapon pool,
  // and a weapon's skin is a phantom.
  Objects.Clear();
  Weapons.Clear();
  Phantoms.Clear();
  if (current == this) {
    current = previous_;
    return;
  }
  for (TGPWorld* w = current; w != nullptr; w = w->previous_) {
    if (w->previous_ == this) {
      w->previous_ = previous_;
      break;
    }
  }
}

TGPWorld* CurrentWorld() { return current; }

TGPWorld& World() {
  if (current == nullptr) {
    // Reaching the game's state with no kernel is a fault of the caller, never of the data.
    std::fputs("no game world: create a kernel first\n", stderr);
    std::abort();
  }
  return *current;
}

TStructurePool* StructurePool(uint8_t kind) {
  if (current == nullptr || kind < pkPhantom || kind > pkWeapon) return nullptr;
  return current->Pools[kind - 1];
}

TStackObject& ObjectPool() { return World().Objects; }
TStackPhantom& PhantomPool() { return World().Phantoms; }
TStackWeapon& WeaponPool() { return World().Weapons; }
TGameValues& GameValues() { return World().Values; }
TBatState& BatState() { return World().Bat; }
TPrizeRules& PrizeRules() { return World().Prizes; }
TGameFields& GameFields() { return World().Fields; }
TCollisionRules& CollisionRules() { return World().Collisions; }
TPointerPosition& PointerPosition() { return World().Pointer; }
std::array<TOrderType, kOrderTypeCount>& OrderTypes() { return World().OrderTypes; }
TScriptLoader& ScriptLoader() { return World().ScriptLoader; }
TApplyLevelRecord& LevelRecordApplier() { return World().LevelRecordApplier; }

TGPKernel* CurrentKernel() { return current != nullptr ? current->Kernel : nullptr; }
