/*
 * Gives screen elements their shared behaviour: a place in a parent, pictures loaded on demand,
 * hover and clicks, and for forms the showing, hiding and timing of a screen. NameAndRegister puts
 * an element into its parent's list, or the kernel's when it has no parent, and a parent draws and
 * deletes the children in its list. Drawing also does the hit testing, so hover and click checks
 * rely on the element having been drawn. Forms share the kernel's ActiveForm, condition and mouse:
 * showing one claims them through AttachOwner, and Hide settles them again.
 */
#include "ui/interface.h"

#include <memory>
#include <optional>

#include "anim/image_registry.h"
#include "anim/picture_loading.h"
#include "data/errors.h"
#include "engine/mouse.h"
#include "levels/layout_properties.h"
#include "platform/display.h"
#include "platform/frame_timer.h"
#include "platform/sys/paths.h"
#include "ui/grid.h"
#include "ui/handler_table.h"

namespace {

// A nested element gets the kernel of its parent, so the whole tree works with the same one; an
// owner that is not an element is passed on as it is.
TObject* KernelOwner(TObject* owner) {
  if (auto* element = dynamic_cast<TGPInterface*>(owner)) return element->Kernel;
  return owner;
}

const std::vector<std::string>& ConditionMembers() {
  static const std::vector<std::string> members = {"ck_Play",      "ck_EndLife",       "ck_Designer",
                                                   "ck_Interface", "ck_MainInterface", "ck_EndGames"};
  return members;
}

}  // namespace

// The millisecond clock that click intervals are measured with; LastClick values are only
// comparable with times taken from here.
uint64_t InterfaceNow() { return platform::NowMs(); }

// The name is the element's own field, taken by reference: a picture that cannot be read empties
// it, and later draws return at the first check. An item already in the list is returned as it is,
// so elements that share a name also share the frame size and transparency of the one that loaded
// it first. With load false only the list is searched.
TPictureItem* GetFormPicture(TGPKernel* kernel, std::string& name, int32_t patternWidth,
                             int32_t patternHeight, bool transparent, uint32_t transparentColor, bool load) {
  if (kernel == nullptr || name.empty() || !kernel->FormImages) return nullptr;
  if (TPictureItem* item = kernel->FormImages->Find(name)) return item;
  if (!load) return nullptr;
  // Without a main archive the pictures of the screens lie in the form picture folder.
  std::optional<platform::Surface> read =
      ReadPicture(kernel->Resource, "BMP", name, platform::JoinPath(ResourceFolder(), "Forms"));
  if (!read) {
    name.clear();  // looked for once
    return nullptr;
  }
  platform::Surface picture = std::move(*read);
  // The element's size is the frame size only when the picture holds at least one such frame.
  const bool framed = patternWidth > 0 && patternHeight > 0 && picture.Width() >= patternWidth &&
                      picture.Height() >= patternHeight;
  // A 100 by 40 picture with a 50 by 40 pattern is cut into frames of 50 by 40; with a 200 by 40
  // pattern the whole picture becomes one frame of 100 by 40.
  const int32_t w = framed ? patternWidth : picture.Width();
  const int32_t h = framed ? patternHeight : picture.Height();
  return kernel->FormImages->Add(name, std::move(picture), w, h, transparent,
                                 platform::FromColorRef(transparentColor));
}

// ---- TGPInterface

TGPInterface::TGPInterface(TObject* owner, int32_t idClass)
    : TGPSprite(KernelOwner(owner), idClass), ParentElement(dynamic_cast<TGPInterface*>(owner)) {}

TGPInterface::~TGPInterface() {
  std::vector<TGPStructure*> children;
  // The list is emptied before the children are deleted, so nothing a child's destructor does to
  // Interfaces can disturb the loop.
  children.swap(Interfaces);
  for (TGPStructure* child : children) delete child;
  if (Kernel != nullptr) {
    // The kernel and its mouse hold plain pointers to elements, which would dangle if they still
    // named this one.
    if (Kernel->FocusedControl == this) Kernel->FocusedControl = nullptr;
    if (Kernel->ActiveForm == this) Kernel->ActiveForm = nullptr;
    if (Kernel->Mouse && Kernel->Mouse->Hovered == this) Kernel->Mouse->Hovered = nullptr;
  }
}

const TPropertyTable& TGPInterface::Table() {
  using C = TGPInterface;
  static const TPropertyTable table(
      ElementDeclaration("TGPInterface"), nullptr,
      {EventProperty<C, TNotifyEvent>("OnGPBeginVibration", &C::OnGPBeginVibration),
       EventProperty<C, TNotifyEvent>("OnGPVibration", &C::OnGPVibration),
       EventProperty<C, TNotifyEvent>("OnGPEndVibration", &C::OnGPEndVibration),
       EventProperty<C, TSplinterEvent>("OnGPSplinterEvent", &C::OnGPSplinterEvent),
       EventProperty<C, TNotifyEvent>("OnGPMove", &C::OnGPMove),
       EventProperty<C, TSetIDEvent>("OnGPSetKind", &C::OnGPSetKind),
       EventProperty<C, TDXKeyDown>("OnDXKeyDown", &C::OnDXKeyDown),
       EventProperty<C, TNotifyEvent>("OnGPMouseDown", &C::OnGPMouseDown),
       IntProperty<C, int16_t>("Cursor", &C::Cursor)});
  return table;
}

// Adds the direct parent's position only: (10, 5) in a parent at (100, 50) gives (110, 55).
TPoint TGPInterface::AbsolutePosition() const {
  TPoint p{Left, Top};
  if (ParentElement != nullptr) {
    p.X += ParentElement->Left;
    p.Y += ParentElement->Top;
  }
  return p;
}

// An element has no reason of its own to redraw here; it passes on the wish of its visible
// children.
bool TGPInterface::NeedsRedraw() const {
  for (const TGPStructure* child : Interfaces)
    if (child->Visible && child->NeedsRedraw()) return true;
  return false;
}

platform::Surface* TGPInterface::Canvas() const {
  return Kernel != nullptr && Kernel->Display != nullptr ? &Kernel->Display->GetSurface() : nullptr;
}

void TGPInterface::DrawChildren() {
  // The size is read again on each pass, so a child added while drawing does not break the loop.
  // Hidden children are called too, which leaves the check of Visible to their own Draw.
  for (size_t i = 0; i < Interfaces.size(); ++i) {
    TGPStructure* child = Interfaces[i];
    if (auto* element = dynamic_cast<TGPInterface*>(child)) element->FlagChange = FlagChange;
    child->Draw();
  }
}

void TGPInterface::NameAndRegister(std::string_view className) {
  TGPStructure* target = ParentElement != nullptr ? static_cast<TGPStructure*>(ParentElement) : Kernel;
  if (target == nullptr) return;
  // The count is read before registering, so the first element gets number 0: with two elements
  // already there, a "TGPForm" becomes "TGPForm2". With neither a parent nor a kernel it stays
  // unnamed and unregistered.
  Name = std::string(className) + std::to_string(target->InterfaceCount());
  target->RegisterInterface(this);
}

// ---- TGPBaseInterface

const TPropertyTable& TGPBaseInterface::Table() {
  using C = TGPBaseInterface;
  static const TPropertyTable table(
      ElementDeclaration("TGPBaseInterface"), &TGPInterface::Table(),
      {IntProperty<C, int32_t>("PatternWidth", &C::PatternWidth),
       IntProperty<C, int32_t>("PatternHeight", &C::PatternHeight), StringProperty<C>("Name", &C::Name),
       StringProperty<C>("Paint", &C::Paint), BoolProperty<C>("Transparent", &C::Transparent),
       IntProperty<C, uint32_t>("TransparentColor", &C::TransparentColor),
       BoolProperty<C>("Visible", &C::Visible), EventProperty<C, TNotifyEvent>("OnGPClick", &C::OnGPClick),
       EventProperty<C, TNotifyEvent>("OnGPExit", &C::OnGPExit),
       EventProperty<C, TNotifyEvent>("OnGPEnter", &C::OnGPEnter)});
  return table;
}

TPoint TGPBaseInterface::AbsolutePosition() const {
  // An aligned element leaves out its own Left and Top because TGPForm::Draw writes the centred
  // position back into them. Counting them in would move the form at each draw: 400 wide on an 800
  // wide surface, it would go from 200 to 400.
  TPoint p = Alignment != gaNo ? TPoint{0, 0} : TPoint{Left, Top};
  if (ParentElement != nullptr) {
    p.X += ParentElement->Left;
    p.Y += ParentElement->Top;
  }
  return p;
}

void TGPBaseInterface::Hide() {
  Visible = false;
  // The picture is loaded again the next time the element is drawn.
  if (Kernel != nullptr && Kernel->FormImages && !Paint.empty() && Kernel->FormImages->Find(Paint))
    Kernel->FormImages->Remove(Paint);
}

// Clears the count through the whole subtree, as far as it consists of elements of this class;
// other children are passed over.
int32_t TGPBaseInterface::ResetPaintCount() {
  PaintCount = 0;
  int32_t result = static_cast<int32_t>(Interfaces.size());
  for (TGPStructure* child : Interfaces)
    if (auto* element = dynamic_cast<TGPBaseInterface*>(child)) result = element->ResetPaintCount();
  return result;
}

TPictureItem* TGPBaseInterface::GetPicture(bool load) {
  return GetFormPicture(Kernel, Paint, PatternWidth, PatternHeight, Transparent, TransparentColor, load);
}

// The result only says that the mouse is tracked, not that the pointer is inside; Hovered()
// answers that afterwards.
bool TGPBaseInterface::HitTest(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (Kernel == nullptr || !Kernel->Mouse || !Kernel->Mouse->Tracking) return false;
  if (PtInRect(Bounds(x, y, width, height), TPoint{Kernel->MouseX, Kernel->MouseY})) {
    Kernel->PointerOver(this);
  } else if (Kernel->Mouse->Hovered == this) {
    // The hover falls back to the element this one was shown for, without enter or exit.
    Kernel->Mouse->Hovered = Owner;
  }
  return true;
}

// Only an element whose class is exactly TGPForm takes over ActiveForm. The first one active gets
// no owner; a later one hides the form before it and takes the caller as its owner. A caller that
// is not an element of this class counts as none.
void TGPBaseInterface::AttachOwner(TObject* caller) {
  auto* callerElement = dynamic_cast<TGPBaseInterface*>(caller);
  if (ClassType().Name == TGPForm::Class.Name && Kernel != nullptr) {
    Owner = nullptr;
    if (Kernel->ActiveForm == nullptr) {
      Kernel->ActiveForm = this;
    } else {
      // Showing the form that is already active must not hide it first.
      if (Kernel->ActiveForm != this) Kernel->HideInterface(Kernel->ActiveForm->Name);
      Owner = callerElement;
      Kernel->ActiveForm = this;
    }
  } else {
    Owner = callerElement;
  }
  // One layer above the owner, so a form shown from a form on layer 1 gets layer 2; without an
  // owner it is 0.
  Layer = Owner != nullptr ? Owner->Layer + 1 : 0;
}

bool TGPBaseInterface::Hovered() const {
  return Kernel != nullptr && Kernel->Mouse && Kernel->Mouse->Hovered == this;
}

bool TGPBaseInterface::PointerPressed() const {
  return Kernel != nullptr && Kernel->Mouse && Kernel->Mouse->Pressed;
}

bool TGPBaseInterface::AcceptClick(uint64_t interval) {
  if (!Hovered() || !PointerPressed()) return false;
  const uint64_t now = InterfaceNow();
  // Only an accepted press moves LastClick, so refused ones do not lengthen the wait. With an
  // interval of 200 and a click taken at 1000, a press at 1200 is refused and one at 1201
  // accepted. A button held down is therefore accepted again after each interval.
  if (now - LastClick <= interval) return false;
  LastClick = now;
  return true;
}

// The point is an offset from the centre: a 400 by 300 element with offset (10, 0) on an 800 by
// 600 surface lands at (210, 150).
TPoint TGPBaseInterface::CentredOnSurface(TPoint p) const {
  if (Kernel == nullptr) return p;
  return TPoint{Kernel->SurfaceWidth() / 2 + p.X - PatternWidth / 2,
                Kernel->SurfaceHeight() / 2 + p.Y - PatternHeight / 2};
}

// ---- TGPForm

TGPForm::TGPForm(TObject* owner, int32_t idClass, std::string_view className)
    : TGPBaseInterface(owner, idClass) {
  // The class name comes as an argument because a virtual call made in a constructor does not
  // reach the overrides of a derived class.
  NameAndRegister(className);
  Frame = 0;
}

const TPropertyTable& TGPForm::Table() {
  using C = TGPForm;
  static const TPropertyTable table(
      ElementDeclaration("TGPForm"), &TGPBaseInterface::Table(),
      {EnumProperty<C, TGPAlignment>("Alignment", &C::Alignment, AlignmentMembers()),
       EnumProperty<C, TConditionKernel>("Condition", &C::Condition, ConditionMembers()),
       StringProperty<C>("MIDIFile", &C::MIDIFile), IntProperty<C, int16_t>("TimeShow", &C::TimeShow),
       CustomProperty(
           "TicksShow", TPropertyKind::Integer,
           [](const TPersistent& o) { return TPropertyValue(int64_t{static_cast<const C&>(o).TicksShow}); },
           [](TPersistent& o, const TPropertyValue& v) {
             // An Integer property over a 16-bit field: what does not fit is refused.
             const int64_t value = std::get<int64_t>(v);
             // Without this check the cast would wrap, and 65536 would be stored as 0.
             if (value < 0 || value > 65535) throw ERangeError();
             static_cast<C&>(o).TicksShow = static_cast<uint16_t>(value);
           }),
       EventProperty<C, TNotifyEvent>("OnGPCreate", &C::OnGPCreate),
       EventProperty<C, TNotifyEvent>("OnGPShow", &C::OnGPShow),
       EventProperty<C, TNotifyEvent>("OnGPHide", &C::OnGPHide)});
  return table;
}

// OnGPShow runs before the condition is set and before the children are shown, so what its handler
// prepares is in place when they appear. Resetting TicksShow gives the form its full display time
// again.
void TGPForm::Show(TObject* caller) {
  TicksShow = 0;
  AttachOwner(caller);
  ResetPaintCount();
  OnGPShow(this);
  if (Kernel != nullptr) {
    // Comes after AttachOwner, since hiding the previous form there can change the condition and
    // hide the mouse.
    Kernel->SetCondition(ck_Interface);
    if (Kernel->Mouse && Cursor != -1) Kernel->Mouse->Show(nullptr);
  }
  for (size_t i = 0; i < Interfaces.size(); ++i) Interfaces[i]->Show(this);
  Visible = true;
}

// Differs from Show in the condition it sets and in calling OnGPShow last, when the children have
// already been shown.
void TGPForm::ShowMain(TObject* caller) {
  TicksShow = 0;
  AttachOwner(caller);
  ResetPaintCount();
  if (Kernel != nullptr) {
    Kernel->SetCondition(ck_MainInterface);
    if (Kernel->Mouse && Cursor != -1) Kernel->Mouse->Show(nullptr);
  }
  for (size_t i = 0; i < Interfaces.size(); ++i) Interfaces[i]->Show(this);
  OnGPShow(this);
  Visible = true;
}

void TGPForm::Hide() {
  // Must come first: it clears Visible, which the check of ActiveForm below relies on to tell this
  // form from another one still on screen.
  TGPBaseInterface::Hide();
  for (size_t i = 0; i < Interfaces.size(); ++i) Interfaces[i]->Hide();
  if (Kernel != nullptr) {
    // A click that hides a screen must not press what lies under the pointer on the next one.
    Kernel->PointerOver(nullptr);
    if (IsExactForm()) {
      // A form with an owner only drops it and leaves the condition alone; one without returns the
      // kernel to play.
      if (Owner != nullptr)
        Owner = nullptr;
      else
        Kernel->SetCondition(ck_Play);
      auto* active = dynamic_cast<TGPForm*>(Kernel->ActiveForm);
      // If another form is active and visible, its condition replaces the one set above and the
      // mouse stays. Otherwise the mouse is hidden, unless Cursor is -1, the value for which
      // showing the form does not touch the mouse either.
      if (Kernel->ActiveForm != nullptr && Kernel->ActiveForm->Visible) {
        Kernel->SetCondition(active != nullptr ? active->Condition : ck_Play);
      } else if (Kernel->Mouse && Cursor != -1) {
        Kernel->Mouse->Hide();
      }
    }
  }
  // Called last, so the handler finds the condition and the mouse settled and can show another
  // form.
  OnGPHide(this);
}

void TGPForm::Draw() {
  if (!Visible) return;
  TPoint p = AbsolutePosition();
  if (Alignment == gaCenter) {
    p = CentredOnSurface(p);
    // Stored because the children add their parent's Left and Top to their own position.
    Left = p.X;
    Top = p.Y;
  }
  TPictureItem* picture = GetPicture(true);
  // A form without a picture takes no hover and does not draw its children either.
  if (picture == nullptr) return;
  if (platform::Surface* canvas = Canvas()) picture->Draw(*canvas, p.X, p.Y, 0);
  // Comes before the children are drawn, so a child under the pointer can take the hover over from
  // the form.
  HitTest(p.X, p.Y, PatternWidth, PatternHeight);
  DrawChildren();
}

void TGPForm::Move(uint8_t mode, const TRect& area, TListStructure* others) {
  // Grids take their clicks once per tick; other children are not moved.
  for (size_t i = 0; i < Interfaces.size(); ++i)
    if (auto* grid = dynamic_cast<TGPCustomGrid*>(Interfaces[i])) grid->Move(mode, area, others);
  // Zero means the form stays until something else hides it. With TimeShow 3 the fourth call hides
  // it, when TicksShow reaches 4.
  if (TimeShow == 0) return;
  ++TicksShow;
  if (TimeShow < TicksShow && Kernel != nullptr) Kernel->HideInterface(Name);
}

bool TGPForm::NeedsRedraw() const { return Visible && TGPInterface::NeedsRedraw(); }
