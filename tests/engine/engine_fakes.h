#pragma once
// Recording stand-ins for the engine's collaborators, so the structure base and the kernel are
// tested without a display, pictures or class data.
#include <string>
#include <vector>

#include "engine/kernel.h"
#include "engine/structure.h"
#include "engine/structure_pool.h"
#include "engine/world.h"

namespace engine_test {

// A structure that writes what is done to it into a shared journal.
class RecordingStructure : public TGPStructure {
 public:
  RecordingStructure(TObject* owner, std::vector<std::string>* journal, std::string name = "")
      : TGPStructure(owner, 0), journal_(journal) {
    Name = std::move(name);
  }

  void Move(uint8_t mode, const TRect& area, TListStructure* others) override {
    Log("Move" + std::to_string(mode));
    TGPStructure::Move(mode, area, others);
  }
  void Draw() override { Log("Draw"); }
  void DrawEffect(TGPStructure*) override { Log("DrawEffect"); }
  void Show(TObject*) override { Log("Show"); }
  void Hide() override { Log("Hide"); }
  void ShowMain(TObject*) override { Log("ShowMain"); }
  void BindKernel(TGPStructure* kernel, int32_t) override {
    Log(kernel != nullptr ? "BindKernel" : "BindKernel(nil)");
  }
  void KernelNotify(TObject*, int32_t) override { Log("KernelNotify"); }
  void FocusedKeyDown(TObject*, uint16_t& key, uint8_t) override {
    Log("FocusedKeyDown " + std::to_string(key));
  }

  void Log(const std::string& what) const {
    if (journal_ != nullptr) journal_->push_back(Name.empty() ? what : Name + "." + what);
  }

 private:
  std::vector<std::string>* journal_;
};

// A structure that presents itself as a class of another part of the game ("TGPForm",
// "TGPPhantom", ...), for the engine's tests by class name.
template <const TClass& C>
class Posing : public RecordingStructure {
 public:
  using RecordingStructure::RecordingStructure;
  const TClass& ClassType() const override { return C; }
};

inline constexpr TClass kFormClass{"TGPForm", &TGPStructure::Class};
inline constexpr TClass kButtonClass{"TGPButton", &kFormClass};
inline constexpr TClass kControlsClass{"TGPControls", &kButtonClass};
inline constexpr TClass kSpriteClass{"TGPSprite", &TGPStructure::Class};
inline constexpr TClass kObjectClass{"TGPObject", &kSpriteClass};
inline constexpr TClass kEffectsClass{"TGPEffects", &kSpriteClass};
inline constexpr TClass kPhantomClass{"TGPPhantom", &kEffectsClass};
inline constexpr TClass kWeaponClass{"TGPWeapon", &TGPStructure::Class};

using FakeForm = Posing<kFormClass>;
using FakeButton = Posing<kButtonClass>;
using FakeControl = Posing<kControlsClass>;
using FakeObject = Posing<kObjectClass>;
using FakePhantom = Posing<kPhantomClass>;
using FakeWeapon = Posing<kWeaponClass>;

// A pool that records what it was given and, like the real pools, takes released structures out
// of the lists it knows.
class RecordingPool : public TStructurePool {
 public:
  TGPStructure* Acquire(TGPStructure*, bool, int32_t idClass) override {
    acquired.push_back(idClass);
    return next;
  }
  void Release(TGPStructure* structure) override {
    released.push_back(structure);
    for (TListStructure* list : lists) list->Remove(structure);
  }
  void Clear() override { ++clears; }

  TGPStructure* next = nullptr;
  std::vector<int32_t> acquired;
  std::vector<TGPStructure*> released;
  std::vector<TListStructure*> lists;
  int clears = 0;
};

// Puts a pool in the current world's place of a kind for the length of a test, and the world's
// own back afterwards, before the world's kernel can reach the test's pool once it is gone.
class PoolSwap {
 public:
  PoolSwap(uint8_t kind, TStructurePool* pool) : slot_(World().Pools[kind - 1]), saved_(slot_) {
    slot_ = pool;
  }
  ~PoolSwap() { slot_ = saved_; }
  PoolSwap(const PoolSwap&) = delete;
  PoolSwap& operator=(const PoolSwap&) = delete;

 private:
  TStructurePool*& slot_;
  TStructurePool* saved_;
};

}  // namespace engine_test
