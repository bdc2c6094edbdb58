/*
 * Holds the behaviour shared by the engine's structures: their lists, kernel link, kind bits,
 * child interfaces, event bindings and shaking. SetParameter changes the vibration settings and
 * switches it on or off; Move then advances it one step per call and leaves the drawing offset in
 * ShakeX and ShakeY. A style that has run out switches itself off through SetParameter again.
 * Lists hold plain pointers, so whether items are freed, pooled or just forgotten depends on which
 * call empties them.
 */
#include "engine/structure.h"

#include <algorithm>
#include <cmath>

#include "data/errors.h"
#include "data/random.h"
#include "engine/kernel.h"
#include "platform/sys/text.h"

namespace {

// The pool a structure returns to: 1 phantoms, 2 moving objects, 3 weapons, 255 none.
uint8_t ReleaseKind(const TGPStructure& s) {
  if (s.Is("TGPPhantom")) return 1;
  if (s.Is("TGPObject")) return 2;
  if (s.Is("TGPWeapon")) return 3;
  return 255;
}

}  // namespace

int32_t RandomShake(int32_t a) {
  if (a <= 0) return 0;
  // With a = 5, draws of 0 and 1 stay positive, while 2, 3 and 4 come back as -2, -3 and -4.
  const int32_t r = Random(a);
  return r < a / 2 ? r : -r;
}

TVibration TVibration::SpriteDefault() {
  TVibration v;
  v.AmplitudeX = Random(5) + 3;
  v.AmplitudeY = Random(5) + 3;
  v.CurrentX = v.AmplitudeX;
  v.CurrentY = v.AmplitudeY;
  v.DampX = 0.8;
  v.DampY = 0.8;
  v.Style = vsDecay;
  return v;
}

// ---- TListStructure

int32_t TListStructure::Add(TGPStructure* item) {
  if (IndexOf(item) >= 0) return -1;
  items_.push_back(item);
  OnAdd(item, this);
  return Count() - 1;
}

int32_t TListStructure::Remove(TGPStructure* item) {
  const int32_t index = IndexOf(item);
  if (index >= 0) items_.erase(items_.begin() + index);
  return index;
}

int32_t TListStructure::IndexOf(const TGPStructure* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

void TListStructure::Clear() {
  // Take the items out first: a structure's destructor may look at lists it is in.
  std::vector<TGPStructure*> items;
  items.swap(items_);
  for (TGPStructure* item : items) delete item;
}

void TListStructure::ReleaseAll() {
  // The first item's kernel serves the whole list, so the items must share one; when the first has
  // none, the list is left as it is.
  if (items_.empty() || items_.front()->Kernel == nullptr) return;
  TGPKernel* kernel = items_.front()->Kernel;
  while (!items_.empty()) {
    // Taken from the front anew each time, because the release changes the list.
    TGPStructure* item = items_.front();
    kernel->ReleaseObject(ReleaseKind(*item), item);
    // The pools take a structure out of every list it is in; one that no pool takes (kind 255)
    // is dropped here, so the loop always ends.
    Remove(item);
  }
}

TGPStructure* TListStructure::Items(int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return items_[static_cast<size_t>(index)];
}

// ---- TGPStructure

TGPStructure::TGPStructure(TObject* owner, int32_t idClass) : IDClass(idClass) {
  // Derived classes are not built yet: the base rule of SetParent is the one that applies here.
  TGPStructure::SetParent(owner);
  Visible = true;
}

TGPStructure::~TGPStructure() = default;

void TGPStructure::SetIDClass(int32_t) {}

void TGPStructure::SetParent(TObject* owner) {
  // A kernel is a structure too, so it is tested first; otherwise its own Kernel link would be
  // copied. An owner of another type, or null, changes Parent and leaves Kernel as it was.
  if (auto* kernel = dynamic_cast<TGPKernel*>(owner)) {
    Kernel = kernel;
  } else if (auto* structure = dynamic_cast<TGPStructure*>(owner)) {
    Kernel = structure->Kernel;
  }
  Parent = owner;
}

void TGPStructure::SetKind(int32_t value) {
  // The handler runs before the change and still finds the old Kinds.
  OnGPSetKind(this, value);
  if (value > 0) {
    Kinds |= value;
  } else {
    // The magnitude of the most negative value does not fit a 32-bit integer; its bit pattern
    // is the same, so work on the unsigned form.
    const uint32_t magnitude = 0u - static_cast<uint32_t>(value);
    // Kinds 7 with value -2 leaves 5; value 0 has magnitude 0 and clears nothing.
    Kinds = static_cast<int32_t>(static_cast<uint32_t>(Kinds) & ~magnitude);
  }
}

void TGPStructure::Move(uint8_t, const TRect&, TListStructure*) { ShakeStep(); }

void TGPStructure::ReleaseChildren() {
  if (!Children) return;
  if (Kernel != nullptr) {
    while (!Children->Empty()) {
      TGPStructure* child = (*Children)[0];
      Kernel->ReleaseObject(1, child);
      Children->Remove(child);
    }
  }
  // Without a kernel the children are only unlisted here, not freed.
  Children->Detach();
}

void TGPStructure::ValidateName(TGPStructure* item, const std::string& oldName, const std::string& newName) {
  // A change of case alone passes, and so does an empty new name, which FindInterface never finds.
  if (item == nullptr || platform::SameTextAscii(oldName, newName) || FindInterface(newName) == nullptr)
    return;
  throw EComponentError("A component named " + newName + " already exists");
}

void TGPStructure::SetParameter(int32_t code, intptr_t value) {
  TVibration& v = Vibration;
  // Codes that break out of the switch restart the vibration through ResetVibration; those that
  // return leave its counters and offsets alone.
  switch (code) {
    case vbSwitch:
      SwitchVibration(value);
      break;
    case vbTicksPerShake:
      v.TicksPerShake = static_cast<uint8_t>(value);
      break;
    case vbAmplitudeX:
      v.AmplitudeX = static_cast<uint8_t>(value);
      break;
    case vbAmplitudeY:
      v.AmplitudeY = static_cast<uint8_t>(value);
      break;
    case vbDampX:
      v.DampX = static_cast<uint8_t>(value);
      break;
    case vbDampY:
      v.DampY = static_cast<uint8_t>(value);
      break;
    case vbShakeCount:
      v.ShakeCount = static_cast<int32_t>(value);
      break;
    case vbShakeLimit:
      v.ShakeLimit = static_cast<int32_t>(value);
      break;
    case vbStyle:
      if (value < 0 || value > 255) throw ERangeError();
      v.Style = static_cast<uint8_t>(value);
      break;
    case vbSource:
      v.Source = reinterpret_cast<TGPStructure*>(value);
      return;
    case vbSwitchQuiet: {
      // The switch handler is still called here; the begin and end handlers and the reset are what
      // is left out.
      OnGPVibrationSwitch(this, v.Vibrating != 0, v.HitCount, static_cast<uint8_t>(value));
      v.Vibrating = static_cast<uint8_t>(value);
      return;
    }
    default:
      return;
  }
  ResetVibration();
}

// A start from rest fires switch and begin; a restart fires switch and end, without a new begin; a
// stop while shaking fires switch and end. Vibrating is written last, so the handlers see the old
// state.
void TGPStructure::SwitchVibration(intptr_t value) {
  TVibration& v = Vibration;
  const uint8_t newValue = static_cast<uint8_t>(value);
  OnGPVibrationSwitch(this, v.Vibrating != 0, v.HitCount, newValue);
  const bool wasVibrating = v.Vibrating != 0;
  // A new start while shaking ends the running vibration first.
  if (wasVibrating) OnGPEndVibration(this);
  // Cleared after the end handler, which can still read what caused the shaking.
  if (value == 0) v.Source = nullptr;
  if (value != 0 && !wasVibrating) OnGPBeginVibration(this);
  v.Vibrating = newValue;
}

void TGPStructure::ResetVibration() {
  TVibration& v = Vibration;
  v.TickCount = 0;
  v.ShakeX = 0;
  v.ShakeY = 0;
  v.ShakeCount = 0;
  v.CurrentX = v.AmplitudeX;
  v.CurrentY = v.AmplitudeY;
}

void TGPStructure::ShakeStep() {
  TVibration& v = Vibration;
  if (v.Vibrating == 0) return;
  // TicksPerShake 2 lets two calls pass and shakes on the third.
  if (v.TickCount < v.TicksPerShake) {
    ++v.TickCount;
    return;
  }
  OnGPVibration(this);
  v.TickCount = 0;

  const auto damp = [&v] {
    // An amplitude never reaches zero by damping: the last step that would is skipped.
    if (v.CurrentX - v.DampX > 0) v.CurrentX -= v.DampX;
    if (v.CurrentY - v.DampY > 0) v.CurrentY -= v.DampY;
  };
  int32_t rangeX = 0;
  int32_t rangeY = 0;
  switch (v.Style) {
    case vsSteady:
      rangeX = v.AmplitudeX;
      rangeY = v.AmplitudeY;
      break;
    case vsCounted:
      // With ShakeLimit 3, three steps shake and the fourth ends the vibration.
      if (v.ShakeCount >= v.ShakeLimit) {
        // Going through SetParameter fires the end handler and zeroes the offsets, so the
        // structure comes to rest at its own place.
        SetParameter(vbSwitch, 0);
        return;
      }
      ++v.ShakeCount;
      damp();
      rangeX = static_cast<int32_t>(std::trunc(v.CurrentX));
      rangeY = static_cast<int32_t>(std::trunc(v.CurrentY));
      break;
    case vsDecay:
      // Both axes must be used up: an amplitude of 3 with damping 0.8 goes to 2.2, 1.4 and 0.6,
      // and the next step stops unless the other axis can still shrink.
      if (v.CurrentX - v.DampX <= 0 && v.CurrentY - v.DampY <= 0) {
        SetParameter(vbSwitch, 0);
        return;
      }
      damp();
      rangeX = static_cast<int32_t>(std::trunc(v.CurrentX));
      rangeY = static_cast<int32_t>(std::trunc(v.CurrentY));
      break;
    default:
      return;
  }
  // Tested after the style step, so a suppressed vibration still runs its course and ends.
  if (ShakeSuppressed()) return;
  v.ShakeX = RandomShake(rangeX);
  v.ShakeY = RandomShake(rangeY);
}

void TGPStructure::Show(TObject*) { Visible = true; }

void TGPStructure::Hide() { Visible = false; }

void TGPStructure::ShowMain(TObject*) {}

void TGPStructure::Draw() {}

void TGPStructure::BindKernel(TGPStructure*, int32_t) {}

void TGPStructure::KernelNotify(TObject*, int32_t) {}

void TGPStructure::DrawEffect(TGPStructure*) {}

void TGPStructure::FocusedKeyDown(TObject*, uint16_t&, uint8_t) {}

void TGPStructure::AddInterface(TGPStructure* element) { Interfaces.push_back(element); }

TGPStructure* TGPStructure::FindInterface(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TGPStructure* element : Interfaces) {
    if (platform::SameTextAscii(element->Name, name)) return element;
  }
  return nullptr;
}

TGPStructure* TGPStructure::InterfaceAt(int32_t index) const {
  if (index < 0 || index >= InterfaceCount()) throw EListError(index);
  return Interfaces[static_cast<size_t>(index)];
}

void TGPStructure::RegisterInterface(TGPStructure* element) {
  // Bound first, so a name given during binding is the one checked. A name already taken throws
  // before the element is added.
  element->BindKernel(this, 0);
  ValidateName(element, std::string(), element->Name);
  AddInterface(element);
}

void TGPStructure::AddBinding(uint8_t kind, int32_t idClass, TEventBinding::THandler handler, uint8_t scope,
                              int32_t eventType) {
  for (const TEventBinding& b : EventBindings) {
    // IDClass and scope are not compared: a second binding of the same kind and event is dropped
    // even when it names another class.
    if (b.Kind == kind && b.EventType == eventType) return;
  }
  EventBindings.push_back(TEventBinding{kind, idClass, eventType, scope, std::move(handler)});
}

void TGPStructure::ApplyBindings(uint8_t kind, TGPStructure* target) const {
  if (kind != bkObjects || target == nullptr) return;
  for (const TEventBinding& b : EventBindings) {
    if (b.Scope != bsEveryClass && b.IDClass != target->IDClass) continue;
    // The variant holds one of two handler types; this branch deals with the splinter type, so the
    // std::get below finds a TNotifyEvent.
    if (const auto* splinter = std::get_if<TSplinterEvent>(&b.Handler)) {
      if (b.EventType == beSplinter) target->OnGPSplinterEvent = *splinter;
      continue;
    }
    const TNotifyEvent& notify = std::get<TNotifyEvent>(b.Handler);
    switch (b.EventType) {
      case beBeginVibration:
        target->OnGPBeginVibration = notify;
        break;
      case beVibration:
        target->OnGPVibration = notify;
        break;
      case beEndVibration:
        target->OnGPEndVibration = notify;
        break;
      case beMove:
        target->OnGPMove = notify;
        break;
      default:
        break;
    }
  }
}
