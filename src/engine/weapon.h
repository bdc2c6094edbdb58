#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "anim/formats/class_descriptions.h"
#include "engine/structure.h"
#include "engine/structure_pool.h"

class TGPObject;
class TGPPhantom;

// A weapon on a moving object (the bat): it fires projectiles, which are moving objects too.
class TGPWeapon : public TGPStructure {
 public:
  static constexpr TClass Class{"TGPWeapon", &TGPStructure::Class};

  // The owner must be an object or a nation. Reads the class 1..8 and lays its skin on the owner.
  TGPWeapon(TGPStructure* owner, int32_t idClass);
  ~TGPWeapon() override;

  const TClass& ClassType() const override { return Class; }

  // The damage of one hit: MaxDamage, or a random value from MinDamage below MaxDamage.
  int32_t Damage() const;
  bool HasHitEffect() const { return Structure->FlagEffectClass; }
  int32_t HitEffectClass() const { return Structure->IDEffectsClass; }
  // One shot (or volley), unless the last one was less than TimeOfDelays ticks ago.
  void Fire();

  std::unique_ptr<TGPWeaponStructure> Structure;
  TGPPhantom* Skin = nullptr;
  int32_t LastShot = 0;

 private:
  friend class TStackWeapon;
  TGPObject* Owner() const;
  void LaySkin(TGPObject& owner);
  void FireVolley(TGPObject& owner);
  void FireSingle(TGPObject& owner);
  bool inPool_ = false;
};

// Weapons out of use, kept for the next owner asking for the same class.
class TStackWeapon : public TStructurePool {
 public:
  ~TStackWeapon() override;

  // A pooled weapon of the class made the owner's weapon (with a new skin), or a new one.
  TGPStructure* Acquire(TGPStructure* owner, bool checkLimit, int32_t idClass) override;
  // Takes the weapon off its owner (and the skin off the owner) and keeps it.
  void Release(TGPStructure* structure) override;
  void Clear() override;

  int32_t Count() const { return static_cast<int32_t>(weapons_.size()); }

 private:
  std::vector<TGPWeapon*> weapons_;
};

// The current world's weapon pool, the kernel's pool of kind 3.
TStackWeapon& WeaponPool();
