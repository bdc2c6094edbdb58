#pragma once
#include <cstdint>
#include <vector>

#include "engine/sprite.h"
#include "engine/structure_pool.h"

class TOneEffects;
struct TPictureItem;

// An animated effect whose look and timing come from an effect class.
class TGPEffects : public TGPSprite {
 public:
  static constexpr TClass Class{"TGPEffects", &TGPSprite::Class};

  TGPEffects(TObject* owner, int32_t idClass);

  const TClass& ClassType() const override { return Class; }
  // The same class restarts the effect's life; another class takes that class's look.
  void SetIDClass(int32_t value) override;
  // An effect class has one description: state 1; any other makes the effect invalid.
  void SetState(int32_t n) override;
  // Places the effect on the target: centred (modes 3 and 5) or centred on its bottom edge (4).
  int32_t SetAttachMode(TGPStructure* target, int32_t mode) override;

  // Takes the look of an effect class; nothing for nullptr or the current one.
  virtual void SetEffectSlide(TOneEffects* slide);
  // The picture to draw now, advancing the animation.
  virtual int32_t NextFrame();

  TOneEffects* Effect = nullptr;
  int32_t Life = 0;  // frames counted towards the class's TimeLifes

 protected:
  // The effect picture of the current class, nullptr when it cannot be had.
  TPictureItem* Picture() const;
  // The frame after the current one within `count` frames.
  void AdvanceFrame(int32_t count);
};

// SetParameter codes of a phantom.
enum TPhantomParameter : int32_t {
  phAngle = 1,
  phX = 2,
  phY = 3,
  phRadiusX = 4,
  phRadiusY = 5,
  phVisible = 6,  // 1 shows it (taking it out of the pool) from frame 0
  phRepeat = 7,   // lifetime in frames, 0 = until released
  phCoordMode = 8,
  phOffX = 9,
  phOffY = 10,
};

// A short-lived picture (explosion, muzzle flash, the marks over the bat) attached to the
// kernel, the map or a moving object, which draws it. It goes back to the phantom pool when its
// life runs out.
class TGPPhantom : public TGPEffects {
 public:
  static constexpr TClass Class{"TGPPhantom", &TGPEffects::Class};

  TGPPhantom(TObject* owner, int32_t idClass);

  const TClass& ClassType() const override { return Class; }
  // Joins the owner's Children (once) when the owner is the kernel, the map or an object.
  void SetParent(TObject* owner) override;
  // Phantom settings (TPhantomParameter); a phantom does not shake.
  void SetParameter(int32_t code, intptr_t value) override;
  void SetEffectSlide(TOneEffects* slide) override;
  int32_t NextFrame() override;
  void DrawEffect(TGPStructure* owner) override;

  // True hands the phantom back to the pool; Carrion reads false again afterwards.
  void SetCarrion(bool value);
  bool InPool() const { return inPool_; }

  int32_t X = 0;
  int32_t Y = 0;
  int32_t OffX = 0;
  int32_t OffY = 0;
  int32_t RadiusX = 0;
  int32_t RadiusY = 0;
  int32_t Repeat = 0;
  uint8_t CoordMode = 0;

 private:
  friend class TStackPhantom;
  // One step of the lifetime; false when the phantom ended.
  bool StepLife();
  bool inPool_ = false;
};

// The phantoms out of use, kept for the next request of their class.
class TStackPhantom : public TStructurePool {
 public:
  ~TStackPhantom() override;

  // A pooled phantom of the class, shown and attached to Owner, or a new one.
  TGPStructure* Acquire(TGPStructure* owner, bool checkLimit, int32_t idClass) override;
  // Takes the phantom off its owner and keeps it; nullptr and pooled phantoms are ignored.
  void Release(TGPStructure* structure) override;
  void Clear() override;
  // Takes a pooled phantom out of the pool as it is (it shows itself again).
  void Withdraw(TGPPhantom* phantom);

  int32_t Count() const { return static_cast<int32_t>(phantoms_.size()); }

 private:
  std::vector<TGPPhantom*> phantoms_;
};

// The current world's phantom pool, the kernel's pool of kind 1.
TStackPhantom& PhantomPool();
// Takes a phantom of the class on Owner through the kernel (or the pool when there is none).
TGPPhantom* AcquirePhantom(TGPStructure* owner, int32_t idClass);
