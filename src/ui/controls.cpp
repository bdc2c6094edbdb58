/*
 * Draws the clickable and key-taking controls, and reads the pointer while doing so: Draw runs the
 * hit test at the control's place, then changes state, raises handlers and paints in one pass. A
 * control that is not visible returns before all that and takes no clicks. Keys come separately
 * through FocusedKeyDown, for which TGPEdit makes itself the kernel's focused control when editing
 * starts.
 */
#include "ui/controls.h"

#include <algorithm>
#include <cmath>

#include "anim/image_registry.h"
#include "engine/mouse.h"
#include "levels/layout_properties.h"
#include "platform/fonts.h"
#include "ui/handler_table.h"

// ---- TGPButton

const TPropertyTable& TGPButton::Table() {
  using C = TGPButton;
  static const TPropertyTable table(
      ElementDeclaration("TGPButton"), &TGPForm::Table(),
      {BoolProperty<C>("Enabled", &C::Enabled), IntProperty<C, int32_t>("Left", &C::Left),
       IntProperty<C, int32_t>("Top", &C::Top), StringProperty<C>("FocusAnimat", &C::FocusAnimat)});
  return table;
}

// The owner is attached before the handler runs, and Visible is set after it, so a handler that
// clears Visible does not keep the button hidden.
void TGPButton::Show(TObject* caller) {
  AttachOwner(caller);
  OnGPShow(this);
  Visible = true;
}

TPoint TGPButton::ControlPosition() const {
  const TPoint p = AbsolutePosition();
  return Alignment == gaCenter ? CentredOnSurface(p) : p;
}

void TGPButton::Draw() {
  if (!Visible) return;
  TPictureItem* picture = GetPicture(true);
  if (picture == nullptr) return;
  const TPoint p = ControlPosition();
  HitTest(p.X, p.Y, PatternWidth, PatternHeight);
  if (!Enabled) {
    Frame = 0;
  } else if (Hovered() && !PointerPressed()) {
    Frame = 1;
  } else if (Hovered()) {
    Frame = 3;
    // Raised again in each Draw while the button stays hovered and pressed, so the handler must
    // bear repeated calls.
    OnGPMouseDown(this);
  } else {
    Frame = 2;
  }
  if (platform::Surface* canvas = Canvas()) picture->Draw(*canvas, p.X, p.Y, Frame);
}

// ---- TGPCheckBox

const TPropertyTable& TGPCheckBox::Table() {
  static const TPropertyTable table(ElementDeclaration("TGPCheckBox"), &TGPButton::Table(),
                                    {BoolProperty<TGPCheckBox>("Checked", &TGPCheckBox::Checked)});
  return table;
}

void TGPCheckBox::Draw() {
  if (!Visible) return;
  TPictureItem* picture = GetPicture(true);
  if (picture == nullptr) return;
  const TPoint p = ControlPosition();
  HitTest(p.X, p.Y, PatternWidth, PatternHeight);
  if (Enabled) {
    // The base is taken before the click and Checked is read after it, so a toggle shows at once:
    // a hovered, unchecked box that accepts a click is drawn with frame 3, not 1.
    const int32_t base = Hovered() ? 1 : 2;
    if (AcceptClick(kClickInterval)) {
      Checked = !Checked;
      OnGPClick(this);
    }
    Frame = Checked ? base + 2 : base;
  } else {
    Frame = 0;
  }
  if (platform::Surface* canvas = Canvas()) picture->Draw(*canvas, p.X, p.Y, Frame);
}

// ---- TGPTrackBar

const TPropertyTable& TGPTrackBar::Table() {
  using C = TGPTrackBar;
  static const TPropertyTable table(
      ElementDeclaration("TGPTrackBar"), &TGPButton::Table(),
      {IntProperty<C, int32_t>("Min", &C::Min), IntProperty<C, int32_t>("Max", &C::Max),
       IntProperty<C, int32_t>("Value", &C::Value), IntProperty<C, int32_t>("Width", &C::Width),
       IntProperty<C, int32_t>("Height", &C::Height)});
  return table;
}

// With Width 200, PatternWidth 20 and a range of 0 to 10, one step is 14 pixels, so value 0 gives
// 10, 5 gives 80 and 10 gives 150. An empty range takes a step of 0, which avoids dividing by zero
// and puts the knob where Max would.
int32_t TGPTrackBar::KnobOffset() const {
  const double s = Max == Min ? 0.0 : static_cast<double>(Width - 3 * PatternWidth) / (Max - Min);
  return static_cast<int32_t>(std::trunc(Width - 2 * PatternWidth - s * (Max - Value))) - PatternWidth / 2;
}

void TGPTrackBar::Draw() {
  if (!Visible) return;
  TPictureItem* picture = GetPicture(true);
  if (picture == nullptr || Width == 0 || PatternWidth == 0) return;
  const TPoint p = ControlPosition();
  // At least three, so that the right end, drawn at segments - 2, stays clear of the left one. Ten
  // segments of 20 pixels put the middle pieces at 20 to 140 and the right end at 160.
  const int32_t segments = std::max(Width / PatternWidth, 3);
  HitTest(p.X, p.Y, Width, Height);
  enum { none, left, right } pressed = none;
  int32_t state = 0;
  if (Enabled) {
    state = Hovered() ? 2 : 4;
    // AcceptClick stands last, so a bar with an empty range does not ask for the click. The
    // handler below runs even when Value is already at its limit.
    if ((Min != 0 || Max != 0) && Min != Max && AcceptClick(kClickInterval / 2)) {
      const int32_t x = Kernel->MouseX;
      if (x < p.X || x > p.X + Width / 2) {
        if (Value < Max) ++Value;
        pressed = right;
      } else {
        if (Value > Min) --Value;
        pressed = left;
      }
      OnGPClick(this);
    }
  }
  Frame = state;
  platform::Surface* canvas = Canvas();
  if (canvas == nullptr) return;
  picture->Draw(*canvas, p.X, p.Y, pressed == left ? 8 : state);
  for (int32_t k = 1; k <= segments - 3; ++k) picture->Draw(*canvas, p.X + k * PatternWidth, p.Y, 10);
  picture->Draw(*canvas, p.X + (segments - 2) * PatternWidth, p.Y, pressed == right ? 9 : state + 1);
  picture->Draw(*canvas, p.X + KnobOffset(), p.Y, 11);
}

// ---- TGPControls

namespace {

// The shortcuts that read and write a member of the control's font.
template <class C>
TPropertyInfo FontShortcut(std::string name, std::string member) {
  // The entry is copied into both lambdas because they outlive this call. The result of Find is
  // used unchecked, so member must be a name in TGPFont's table.
  TPropertyInfo inner = *TGPFont::Table().Find(member);
  return CustomProperty(
      std::move(name), inner.Kind,
      [inner](const TPersistent& o) { return inner.Get(*static_cast<const C&>(o).Font); },
      [inner](TPersistent& o, const TPropertyValue& v) { inner.Set(*static_cast<C&>(o).Font, v); },
      inner.Members);
}

}  // namespace

const TPropertyTable& TGPControls::Table() {
  using C = TGPControls;
  static const TPropertyTable table(
      ElementDeclaration("TGPControls"), &TGPButton::Table(),
      {ObjectProperty<C, TGPFont>("Font", &C::Font), FontShortcut<C>("FontName", "Name"),
       FontShortcut<C>("FontSize", "Size"), FontShortcut<C>("FontColorFront", "ColorFront"),
       FontShortcut<C>("FontColorBackground", "ColorBackground"),
       EventProperty<C, TKeyEvent>("OnGPKeyDown", &C::OnGPKeyDown)});
  return table;
}

void TGPControls::FocusedKeyDown(TObject* sender, uint16_t& key, uint8_t shift) {
  OnGPKeyDown(sender, key, shift);
}

// ---- TGPEdit

const TPropertyTable& TGPEdit::Table() {
  static const TPropertyTable table(ElementDeclaration("TGPEdit"), &TGPControls::Table(), {});
  return table;
}

void TGPEdit::FocusedKeyDown(TObject* sender, uint16_t& key, uint8_t shift) {
  TGPControls::FocusedKeyDown(sender, key, shift);
  // The handler gets the key by reference and can set it to kKeyConsumed, which keeps it from the
  // text and from the Backspace and Enter steps below.
  if (key == kKeyConsumed) return;
  if (key == 8) {
    if (!Text.empty()) Text.pop_back();
  } else if (key == 13) {
    Editing = false;
    if (Kernel != nullptr) Kernel->SetFocusedControl(nullptr);
  } else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    Text += static_cast<char>(key);
  }
}

// Only tests the blink time; ShownText, called from Draw, moves caretChanged_ on, so this stays
// true until the edit is drawn.
bool TGPEdit::NeedsRedraw() const {
  return Visible && Editing && ClickToEdit && InterfaceNow() - caretChanged_ > kCaretInterval;
}

std::string TGPEdit::ShownText() {
  if (!Editing || !ClickToEdit) return Text;
  const uint64_t now = InterfaceNow();
  if (now - caretChanged_ > kCaretInterval) {
    CaretOn = !CaretOn;
    caretChanged_ = now;
  }
  return CaretOn ? Text : Text + "|";
}

void TGPEdit::Draw() {
  if (!Visible) return;
  const TPoint p = AbsolutePosition();
  HitTest(p.X, p.Y, PatternWidth, PatternHeight);
  // Starting an edit needs Enabled but ending one does not, so a control disabled while being
  // edited can still be left by a click.
  if (AcceptClick(kClickInterval) && ClickToEdit && Kernel != nullptr) {
    if (Editing) {
      Kernel->SetFocusedControl(nullptr);
      Editing = false;
    } else if (Enabled) {
      Kernel->SetFocusedControl(this);
      Editing = true;
    }
  }
  // The edit's own Left/Top, without the parent's: a grid places its cell editor in screen
  // coordinates.
  const TRect box = Bounds(Left, Top, PatternWidth, PatternHeight);
  const uint32_t color = Editing ? Font->ColorFront : Font->ColorBackground;
  const std::string text = ShownText();
  const uint32_t flags =
      Editing ? platform::dtLeft
              : platform::dtCenter | platform::dtVCenter | platform::dtWordBreak | platform::dtNoPrefix;
  if (platform::Surface* canvas = Canvas())
    DrawCanvasText(*canvas, Font->Name, Font->Size, color, box, text, flags);
}
