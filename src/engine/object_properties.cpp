// The moving object's published properties: what scripts and data read and set by name.
#include "anim/formats/class_descriptions.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/object.h"

namespace {

using C = TGPObject;

// The downcast is unchecked: the accessors may only be given a TGPObject or a class derived from
// it. Anything else would be read through the wrong layout.
const C& Of(const TPersistent& o) { return static_cast<const C&>(o); }
C& Of(TPersistent& o) { return static_cast<C&>(o); }

// std::get throws std::bad_variant_access when the value holds another alternative, so a double is
// refused here rather than rounded to a whole number.
int64_t Ordinal(const TPropertyValue& v) { return std::get<int64_t>(v); }

// A position: 16-bit signed whole pixels.
int16_t Position16(const TPropertyValue& v) { return static_cast<int16_t>(Ordinal(v)); }

// The lambda captures the plain function pointer by value, so it stays valid after this call has
// returned. The null last argument stands in the place where Int and Real pass a setter.
TPropertyInfo ReadOnlyInt(std::string name, int64_t (*get)(const C&)) {
  return CustomProperty(
      std::move(name), TPropertyKind::Integer,
      [get](const TPersistent& o) { return TPropertyValue(get(Of(o))); }, nullptr);
}

TPropertyInfo Int(std::string name, int64_t (*get)(const C&), void (*set)(C&, const TPropertyValue&)) {
  return CustomProperty(
      std::move(name), TPropertyKind::Integer,
      [get](const TPersistent& o) { return TPropertyValue(get(Of(o))); },
      [set](TPersistent& o, const TPropertyValue& v) { set(Of(o), v); });
}

// The setter takes only the double alternative; an int64_t value throws in std::get and is not
// converted.
TPropertyInfo Real(std::string name, double (*get)(const C&), void (*set)(C&, double)) {
  return CustomProperty(
      std::move(name), TPropertyKind::Float,
      [get](const TPersistent& o) { return TPropertyValue(get(Of(o))); },
      [set](TPersistent& o, const TPropertyValue& v) { set(Of(o), std::get<double>(v)); });
}

// Without a kernel or a map the view offset is 0, and XVisible then equals GetX. With GetX at 700
// and a shaken view at 650, XVisible reads 50.
int64_t ViewX(const C& o) {
  const TGPMap* map = o.Kernel != nullptr ? o.Kernel->Map.get() : nullptr;
  return map != nullptr ? map->ViewXShaken() : 0;
}

int64_t ViewY(const C& o) {
  const TGPMap* map = o.Kernel != nullptr ? o.Kernel->Map.get() : nullptr;
  return map != nullptr ? map->ViewYShaken() : 0;
}

}  // namespace

// The static local is built once, on the first call, and callers share it by reference until
// program exit.
const TPropertyTable& TGPObject::Table() {
  // X and DGCX go through the same getter and setter, as do Y and DGCY, so a change to one pair
  // must be made to the other. Their setters keep the low 16 bits: 70000 is stored as 4464. OLDX
  // and OLDY read whole pixels, but their setters take the low 32 bits. DGCMaxSpeedValue reads
  // MaxSpeed as its raw stored number, while DGCMaxSpeed converts the same field with
  // FixedToDouble. DGCA and DGCB write their fields directly, without a set method.
  static const TPropertyTable table(
      "TGPObject", nullptr,
      {ReadOnlyInt("XVisible", [](const C& o) -> int64_t { return o.GetX() - ViewX(o); }),
       ReadOnlyInt("YVisible", [](const C& o) -> int64_t { return o.GetY() - ViewY(o); }),
       ReadOnlyInt("Ord_Default",
                   [](const C& o) -> int64_t { return o.Slide != nullptr ? o.Slide->Type_Ord_Default : 0; }),
       Int(
           "X", [](const C& o) -> int64_t { return static_cast<int16_t>(o.GetX()); },
           [](C& o, const TPropertyValue& v) { o.SetX(Position16(v)); }),
       Int(
           "Y", [](const C& o) -> int64_t { return static_cast<int16_t>(o.GetY()); },
           [](C& o, const TPropertyValue& v) { o.SetY(Position16(v)); }),
       Int(
           "DGCX", [](const C& o) -> int64_t { return static_cast<int16_t>(o.GetX()); },
           [](C& o, const TPropertyValue& v) { o.SetX(Position16(v)); }),
       Int(
           "DGCY", [](const C& o) -> int64_t { return static_cast<int16_t>(o.GetY()); },
           [](C& o, const TPropertyValue& v) { o.SetY(Position16(v)); }),
       Int(
           "OLDX", [](const C& o) -> int64_t { return FixedToInt(o.OLDX); },
           [](C& o, const TPropertyValue& v) { o.SetOLDX(static_cast<int32_t>(Ordinal(v))); }),
       Int(
           "OLDY", [](const C& o) -> int64_t { return FixedToInt(o.OLDY); },
           [](C& o, const TPropertyValue& v) { o.SetOLDY(static_cast<int32_t>(Ordinal(v))); }),
       Real(
           "DGCVelocityX", [](const C& o) { return o.DGCVelocityX(); },
           [](C& o, double v) { o.SetDGCVelocityX(v); }),
       Real(
           "DGCVelocityY", [](const C& o) { return o.DGCVelocityY(); },
           [](C& o, double v) { o.SetDGCVelocityY(v); }),
       Real(
           "DGCSpeed", [](const C& o) { return o.DGCSpeed(); }, [](C& o, double v) { o.SetDGCSpeed(v); }),
       Real(
           "DGCMinSpeed", [](const C& o) { return FixedToDouble(o.MinSpeed); },
           [](C& o, double v) { o.SetDGCMinSpeed(v); }),
       Real(
           "DGCMaxSpeed", [](const C& o) { return FixedToDouble(o.MaxSpeed); },
           [](C& o, double v) { o.SetDGCMaxSpeed(v); }),
       CustomProperty(
           "DGCMaxSpeedValue", TPropertyKind::Float,
           [](const TPersistent& o) { return TPropertyValue(static_cast<double>(Of(o).MaxSpeed)); }, nullptr),
       Real(
           "Acceleration", [](const C& o) { return FixedToDouble(o.Acceleration); },
           [](C& o, double v) { o.SetAcceleration(v); }),
       Real(
           "Decceleration", [](const C& o) { return FixedToDouble(o.Decceleration); },
           [](C& o, double v) { o.SetDecceleration(v); }),
       Int(
           "DGCDirection", [](const C& o) -> int64_t { return o.DGCDirection; },
           [](C& o, const TPropertyValue& v) { o.SetDGCDirection(static_cast<int32_t>(Ordinal(v))); }),
       Real(
           "DGCA", [](const C& o) { return o.DGCA; }, [](C& o, double v) { o.DGCA = v; }),
       Real(
           "DGCB", [](const C& o) { return o.DGCB; }, [](C& o, double v) { o.DGCB = v; })});
  return table;
}
