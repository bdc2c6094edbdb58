#pragma once
#include <array>
#include <memory>

#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/orders.h"
#include "engine/phantom.h"
#include "engine/prizes.h"
#include "engine/weapon.h"

// Everything a game changes beyond its kernel's own members: the pools of structures out of
// play, the values and rules the objects read every tick, the hooks the order and script modules
// install, and the game's data fields. Each kernel makes one world when it is created
// and ends it with itself, so a new kernel (or a new TGPWorld, where no kernel is needed) starts
// from nothing that an earlier game left. The accessors of each value (ObjectPool(), GameValues()
// and the rest) reach the current world.
class TGPWorld {
 public:
  // Becomes the current world; the one current before comes back when this one ends.
  TGPWorld();
  ~TGPWorld();
  TGPWorld(const TGPWorld&) = delete;
  TGPWorld& operator=(const TGPWorld&) = delete;

  TGPKernel* Kernel = nullptr;  // the kernel that made this world, while it exists

  // Pools of the structure kinds (TPoolKind).
  TStackPhantom Phantoms;
  TStackWeapon Weapons;
  TStackObject Objects;
  // The pool the kernel reaches for each kind (index kind - 1): the world's own, unless a test
  // puts a recording one in its place.
  std::array<TStructurePool*, 3> Pools{&Phantoms, &Objects, &Weapons};

  TGameValues Values;
  TBatState Bat;
  TPrizeRules Prizes;
  TGameFields Fields;
  TCollisionRules Collisions;
  TPointerPosition Pointer;
  std::array<TOrderType, kOrderTypeCount> OrderTypes{};
  TScriptLoader ScriptLoader = nullptr;
  TApplyLevelRecord LevelRecordApplier = nullptr;

 private:
  TGPWorld* previous_;
};

// The current world; there is one as long as a kernel (or a TGPWorld of a test) exists.
TGPWorld& World();
// The current world, or nullptr when there is none.
TGPWorld* CurrentWorld();
