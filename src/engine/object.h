#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "data/numbers.h"
#include "data/published.h"
#include "engine/order_kinds.h"
#include "engine/sprite.h"
#include "script/record_pools.h"

class TGPGeneralObject;
struct TPictureItem;

// The script procedures an object runs at fixed moments, bound once when its script loads.
enum TScriptHook : uint8_t {
  hkVar,
  hkOnCreate,
  hkOnMoveEnter,
  hkOnMoveExit,
  hkOnRotateLeft,
  hkOnRotateRight,
  hkOnEnlargeVelocity,
  hkOnReduceVelocity,
  hkOnCarrion,
  hkOnVisible,
  hkOnCollision,
  hkOnBirth,
  hkOnModification,
  kScriptHookCount
};

// An object's compiled script as the object sees it: the procedure bound to each hook.
class TObjectScript {
 public:
  virtual ~TObjectScript() = default;
  virtual void Run(TScriptHook hook, TGPObject& self) = 0;
};
// Loads and prepares the script named by a class record for an object; the script module sets
// it. Without a loader (or for a script that does not load) the object runs no script.
using TScriptLoader = std::unique_ptr<TObjectScript> (*)(TGPObject& self, std::string_view name);
TScriptLoader& ScriptLoader();

// What giving an order of one type does beyond the common part, and the handler it runs. The
// order module fills the table; a type without a handler is not an order.
struct TOrderType {
  TOrderHandler Handler = nullptr;
  void (*Setup)(TGPObject& object, TOrder& order, int32_t param1, int32_t param2) = nullptr;
};
std::array<TOrderType, kOrderTypeCount>& OrderTypes();

// A moving game object: bat, balls, bricks, prizes and targets differ only in their class data,
// animation, order and script. Positions, velocities and speeds are 16.16 fixed point in
// play-field pixels; directions are bytes in 256ths of a turn (0 right, 64 down).
//
// Scripts read the published properties (position, speeds, direction) by name.
class TGPObject : public TGPSprite, public TPersistent {
 public:
  static constexpr TClass Class{"TGPObject", &TGPSprite::Class};
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
  using TGPStructure::ClassName;

  // The owner must be a nation; the object loads its class record and animation from it.
  TGPObject(TGPNation* nation, int32_t idClass);
  ~TGPObject() override;

  const TClass& ClassType() const override { return Class; }

  void SetIDClass(int32_t value) override;
  void Move(uint8_t mode, const TRect& area, TListStructure* others) override;
  void ReleaseChildren() override;
  void SetParameter(int32_t code, intptr_t value) override;
  void Draw() override;
  // The shadow the object casts on what lies under it, drawn before any object of the field, in
  // the frame its last move chose; a carrier's shadow includes what it carries.
  void DrawShadow();
  void SetSlide(TOneSlide* slide) override;
  void SetState(int32_t n) override;
  int32_t SetAttachMode(TGPStructure* target, int32_t mode) override;
  // The kind bits of the game rules: carrying, weapons, the bat's marks, super speed. Raises no
  // OnGPSetKind. -kdResetAll clears every kind.
  void SetKind(int32_t value) override;
  // Drops a prize for each (class, kind 2) pair whose class is a prize not already falling.
  void Splinter(std::span<const int32_t> idKinds, std::span<const int32_t> idClasses);
  // Raises OnGPSplinterEvent (Source, self, IDKinds, IDClasses).
  void RaiseSplinter(TObject* source, std::span<const int32_t> idKinds, std::span<const int32_t> idClasses);

  // Position in whole pixels (rounded to nearest) and the steps of motion.
  int32_t GetX() const;
  int32_t GetY() const;
  void SetX(int32_t v);
  void SetY(int32_t v);
  void SetOLDX(int32_t v) { OLDX = IntToFixed(v); }
  void SetOLDY(int32_t v) { OLDY = IntToFixed(v); }
  void StepX();
  void StepY();
  void StepBackX();
  void StepBackY();

  // Direction and speeds; the values taken and returned are pixels per tick.
  void SetDGCDirection(int32_t d);
  void SetDGCSpeed(double v);
  void SetSpeedOnly(double v);
  void SetDGCVelocityX(double v);
  void SetDGCVelocityY(double v);
  void SetDGCMaxSpeed(double v) { MaxSpeed = DoubleToFixed(v); }
  void SetDGCMinSpeed(double v) { MinSpeed = DoubleToFixed(v); }
  void SetAcceleration(double v) { Acceleration = DoubleToFixed(v); }
  void SetDecceleration(double v) { Decceleration = DoubleToFixed(v); }
  double DGCSpeed() const { return FixedToDouble(Speed); }
  double DGCVelocityX() const { return FixedToDouble(VX); }
  double DGCVelocityY() const { return FixedToDouble(VY); }
  // One step of the speed towards MaxSpeed or MinSpeed, keeping the direction.
  void Accelerate();
  void Decelerate();
  void ReflectVertical();
  void ReflectHorizontal();

  // The hit box at the object's position.
  TRect GetRect() const;
  void SetColumn(int32_t c);
  // The picture index of the current slide, advancing the animation.
  int32_t ComputePicture();
  // Where the object's picture lies on the screen: its place in the field, centred on its box in
  // the conditions that are, moved by its own shake (or its carrier's); nullptr when it shows none.
  TPictureItem* ScreenPlace(int32_t& x, int32_t& y);

  // The order chain (records from the kernel's order pool).
  void Order(int32_t type, uint8_t ignored, int32_t value, int32_t param2, int32_t param1);
  void ClearOrders();
  void ClearAllOrders();
  // The current slide's default order, or no order at all.
  void ApplyDefaultOrder();

  void SetAlive(bool v);
  void Kill(bool v);
  void SetSelected(bool v);
  // Carrying: the carrier draws what it carries, which follows it.
  int32_t Carry(TGPObject* other);
  void Drop(TGPObject* other);
  void ReleaseChildrenOfClass(int32_t idClass);
  // Runs the script procedure bound to the hook, if the script has one.
  void RunHook(TScriptHook hook);

  // The class record's values (nullptr when the class has no record).
  TGPGeneralObject* ClassInfo = nullptr;

  bool Alive = false;
  bool Dead = false;
  int32_t ActionState = 0;
  int32_t Row = 0;
  TRect Box{};
  double Spin1 = 0.6;
  double Spin2 = -0.6;
  double Spin3 = 0;
  TOrder* Action = nullptr;
  TInLineCom* InLine = nullptr;
  uint8_t ActionValue = 100;
  uint8_t DirectionStep = 0;
  int32_t Facing = 0;
  uint8_t CPBMoving = 0;
  bool ProcessingEvents = false;
  std::unique_ptr<TObjectScript> Script;
  int32_t RotatePeriod = 100;
  uint16_t TickCounter = 0;
  int32_t Column = 0;
  bool Rotating = false;
  int32_t Picture = 0;
  bool Selected = false;
  std::unique_ptr<TListStructure> Carried;
  TGPStructure* Weapon = nullptr;  // a TGPWeapon from the weapon pool
  int32_t Strength = 0;
  int32_t OrbitX = 0;
  int32_t OrbitY = 0;
  double CarryX = 0;
  double CarryY = 0;
  double Param7 = 0;
  int32_t X = 0;  // 16.16
  int32_t Y = 0;
  int32_t OLDX = 0;
  int32_t OLDY = 0;
  int32_t VX = 0;
  int32_t VY = 0;
  int32_t MaxSpeed = 0;
  int32_t Speed = 0;
  int32_t MinSpeed = 0;
  int32_t Acceleration = 0;
  int32_t Decceleration = 0;
  int32_t DGCDirection = 0;
  double DGCA = 1.0;
  double DGCB = 1.0;
  int32_t CellX = 0;
  int32_t CellY = 0;
  // The map's gathering stamp: an object gathered twice in one pass over the cells is listed once
  // without searching the list.
  uint32_t GatherMark = 0;

 protected:
  bool ShakeSuppressed() const override;

 private:
  void LoadClass();
  // Out of play: through the kernel (which raises OnPUSH), or straight to the pool without one.
  void ReleaseToPool();
  void ApplyBoxRule();
  void SetKindBits(int32_t value);
  void ClearKindBits(int32_t bits);
  // Shows an effect of the class over the object, attached in the mode.
  void AttachEffect(int32_t effectClass, int32_t mode);
  void RecomputeVelocity();
  // Raises the kernel's velocity check for the axis (0 X, 1 Y, 4 speed) when one is assigned.
  bool CheckVelocity(double& value, uint8_t axis);
};
