#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/events.h"
#include "engine/kind_bits.h"
#include "platform/sys/geometry.h"

class TGPKernel;
class TGPNation;
class TGPStructure;
struct TGPGObj_1;

// Class identity by name: the engine asks "is this a form", "is this a phantom" of classes that
// live in other parts of the game, and interface elements are named after their class.
struct TClass {
  std::string_view Name;
  const TClass* Parent = nullptr;

  bool InheritsFrom(std::string_view name) const {
    for (const TClass* c = this; c != nullptr; c = c->Parent) {
      if (c->Name == name) return true;
    }
    return false;
  }
};

// SetParameter codes of the vibration.
enum TVibrationCode : int32_t {
  vbSwitch = 100,  // start (nonzero) or stop (0), with begin and end events and a reset
  vbTicksPerShake = 101,
  vbAmplitudeX = 102,
  vbAmplitudeY = 103,
  vbDampX = 104,
  vbDampY = 105,
  vbShakeCount = 106,
  vbShakeLimit = 107,
  vbStyle = 108,
  vbSource = 109,       // the structure that caused the vibration (a pointer in the value)
  vbSwitchQuiet = 111,  // switch without events and without a reset
};

enum TVibrationStyle : uint8_t {
  vsSteady = 1,   // random offsets within the start amplitudes, until switched off
  vsCounted = 2,  // damped, ends after ShakeLimit shake steps
  vsDecay = 3,    // damped, ends when the amplitudes cannot shrink any more
};

// The shaking state of a structure (hit bricks, the shaking play-field).
struct TVibration {
  uint8_t Vibrating = 0;
  uint8_t TickCount = 0;
  uint8_t TicksPerShake = 0;
  int32_t AmplitudeX = 0;
  int32_t AmplitudeY = 0;
  double CurrentX = 0;
  double CurrentY = 0;
  int32_t ShakeX = 0;  // drawing offset in pixels
  int32_t ShakeY = 0;
  double DampX = 0;  // amplitude lost per shake step
  double DampY = 0;
  int32_t ShakeCount = 0;
  int32_t ShakeLimit = 0;
  uint8_t Style = 0;
  TGPStructure* Source = nullptr;  // what caused the vibration (the ball that hit a brick)
  int32_t HitCount = 0;            // restarts while running, kept by switch handlers

  // The record of a new sprite: random start amplitudes 3..7, damping 0.8, decay to rest.
  static TVibration SpriteDefault();
};

// A random shake offset within A: r drawn below A, returned as r in the lower half of the range
// and as -r in the upper half.
int32_t RandomShake(int32_t a);

// Event types that AddBinding can store, and the binding values in use.
enum TBindingEvent : int32_t {
  beBeginVibration = 1,
  beVibration = 2,
  beEndVibration = 3,
  beSplinter = 4,
  beMove = 5,
};
constexpr uint8_t bkObjects = 2;     // binding kind: moving objects
constexpr uint8_t bsEveryClass = 2;  // binding scope: every class, not only IDClass

// A handler that a nation hands to every object it creates or takes from the pool.
struct TEventBinding {
  using THandler = std::variant<TNotifyEvent, TSplinterEvent>;

  uint8_t Kind = 0;
  int32_t IDClass = 0;
  int32_t EventType = 0;
  uint8_t Scope = 0;
  THandler Handler;
};

// A list of structures that owns them only when cleared; pooled structures go back to the
// kernel's pools through ReleaseAll instead.
class TListStructure {
 public:
  // Called after an item was added through Add.
  using TAddNotify = TEvent<TGPStructure*, TListStructure*>;

  TListStructure() = default;
  TListStructure(const TListStructure&) = delete;
  TListStructure& operator=(const TListStructure&) = delete;

  // Appends and returns the new index; -1 (and nothing added) when the item is already listed.
  int32_t Add(TGPStructure* item);
  // Appends without the duplicate check or the notification, for callers that know the item is
  // not listed (the collision grid marks what it has gathered).
  void Append(TGPStructure* item) { items_.push_back(item); }
  // Takes the item out (not freed); returns its former index or -1.
  int32_t Remove(TGPStructure* item);
  int32_t IndexOf(const TGPStructure* item) const;
  // Frees every item and empties the list.
  void Clear();
  // Empties the list without freeing anything.
  void Detach() { items_.clear(); }
  // Hands every item back to its kernel's pool (phantoms, objects, weapons; anything else by
  // kind 255), which takes it out of this list.
  void ReleaseAll();

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // Checked access: raises EListError for an index outside the list.
  TGPStructure* Items(int32_t index) const;
  TGPStructure* operator[](int32_t index) const { return items_[static_cast<size_t>(index)]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  TAddNotify OnAdd;

 private:
  std::vector<TGPStructure*> items_;
};

// The root of everything the engine keeps in its worlds: kernel, map, nations, sprites, objects,
// effects, the pointer and every interface element.
class TGPStructure : public TObject {
 public:
  static constexpr TClass Class{"TGPStructure"};

  // The owner is the kernel, the map, a nation, an object or a form; the kernel link follows it.
  TGPStructure(TObject* owner, int32_t idClass);
  ~TGPStructure() override;

  virtual const TClass& ClassType() const { return Class; }
  std::string_view ClassName() const { return ClassType().Name; }
  // True for an instance of the named class or of a class derived from it.
  bool Is(std::string_view className) const { return ClassType().InheritsFrom(className); }

  // Virtual operations, in the order every derived class keeps.
  virtual void SetIDClass(int32_t value);
  virtual void SetParent(TObject* owner);
  // A positive value sets its bits, a negative one clears the bits of its magnitude.
  virtual void SetKind(int32_t value);
  // Mode 0: the per-tick step. Mode 1: a collision notice with the structures touched (Others)
  // and their united rectangle (Area). The base does one vibration step.
  virtual void Move(uint8_t mode, const TRect& area, TListStructure* others);
  // Hands every child back to the kernel as a phantom and empties Children.
  virtual void ReleaseChildren();
  // Raises EComponentError when NewName would be a second child interface of that name.
  virtual void ValidateName(TGPStructure* item, const std::string& oldName, const std::string& newName);
  // Vibration settings (TVibrationCode); derived classes add their own codes. The value is
  // pointer-sized because vbSource carries a structure.
  virtual void SetParameter(int32_t code, intptr_t value);
  virtual void Show(TObject* caller);
  virtual void Hide();
  virtual void ShowMain(TObject* caller);
  virtual void Draw();

  // Message hooks: a registered interface element hears of its kernel through BindKernel; the
  // kernel answers a BindKernel with the structure's KernelNotify.
  virtual void BindKernel(TGPStructure* kernel, int32_t value);
  virtual void KernelNotify(TObject* sender, int32_t value);

  // Effects and phantoms draw themselves over the field of their owner (the kernel or the map).
  virtual void DrawEffect(TGPStructure* owner);
  // Keys typed while this structure is the kernel's focused control.
  virtual void FocusedKeyDown(TObject* sender, uint16_t& key, uint8_t shift);
  // True when the structure would look different if drawn again with nothing else changed (an
  // animation, a blinking caret); a still screen is not drawn again while nothing says so.
  virtual bool NeedsRedraw() const { return false; }

  // Child interface elements, found by name without regard to case.
  void AddInterface(TGPStructure* element);
  TGPStructure* FindInterface(std::string_view name) const;
  int32_t InterfaceCount() const { return static_cast<int32_t>(Interfaces.size()); }
  TGPStructure* InterfaceAt(int32_t index) const;
  // Binds the element to this kernel, checks its name and adds it as a child interface.
  void RegisterInterface(TGPStructure* element);

  // Handlers given to every moving object a nation creates; the first binding of a kind and
  // event type stays.
  void AddBinding(uint8_t kind, int32_t idClass, TEventBinding::THandler handler, uint8_t scope,
                  int32_t eventType);
  void ApplyBindings(uint8_t kind, TGPStructure* target) const;

  TNotifyEvent OnGPExit;
  TNotifyEvent OnGPEnter;
  TVibrationSwitchEvent OnGPVibrationSwitch;
  int32_t Kinds = 0;
  bool Valid = false;
  TGPNation* Nation = nullptr;
  TGPKernel* Kernel = nullptr;
  TObject* Parent = nullptr;
  bool Visible = false;
  int32_t IDClass = 0;
  bool Carrion = false;
  int32_t Number = 0;
  TVibration Vibration;
  std::vector<TEventBinding> EventBindings;
  int32_t Height = 0;
  int32_t Width = 0;
  TGPGObj_1* LevelRecord = nullptr;  // the level record that placed this object
  std::unique_ptr<TListStructure> Children;
  int32_t AttachMode = 0;
  int16_t Cursor = 0;
  std::string Name;
  std::vector<TGPStructure*> Interfaces;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Layer = 0;
  int32_t PatternWidth = 0;
  int32_t PatternHeight = 0;
  int32_t Frame = 0;
  TNotifyEvent OnGPBeginVibration;
  TNotifyEvent OnGPVibration;
  TNotifyEvent OnGPEndVibration;
  TSplinterEvent OnGPSplinterEvent;
  TNotifyEvent OnGPMove;
  TSetIDEvent OnGPSetKind;
  TDXKeyDown OnDXKeyDown;
  TNotifyEvent OnGPMouseDown;
  int16_t TimeShow = 0;
  uint16_t TicksShow = 0;

 protected:
  // Objects whose class forbids shaking still run their vibration but keep their offsets.
  virtual bool ShakeSuppressed() const { return false; }

 private:
  void SwitchVibration(intptr_t value);
  void ResetVibration();
  void ShakeStep();
};
