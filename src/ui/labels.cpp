/*
 * Draws the text labels and pictures of a screen and publishes the properties a layout can set on
 * them. Each constructor registers the new element with its parent, and each draw then works out
 * the position, decides whether to paint and paints on the canvas if there is one. A label counts
 * its draws in PaintCount or TwinkleCount, so Draw changes state that NeedsRedraw reads. An image
 * keeps just the name of its picture until it is shown; the rolling image changes only which frame
 * is picked.
 */
#include "ui/labels.h"

#include "anim/image_registry.h"
#include "levels/layout_properties.h"
#include "ui/handler_table.h"

namespace {

// A label's shortcut to a member of its font.
TPropertyInfo FontShortcut(std::string name, std::string member) {
  // Find must succeed, so `member` has to be a name in the font's own table. The entry is copied
  // into both lambdas, which read and write through the label's Font and so work only on a
  // TGPLabel.
  TPropertyInfo inner = *TGPFont::Table().Find(member);
  return CustomProperty(
      std::move(name), inner.Kind,
      [inner](const TPersistent& o) { return inner.Get(*static_cast<const TGPLabel&>(o).Font); },
      [inner](TPersistent& o, const TPropertyValue& v) { inner.Set(*static_cast<TGPLabel&>(o).Font, v); },
      inner.Members);
}

}  // namespace

// ---- TGPLabel

TGPLabel::TGPLabel(TObject* owner, int32_t idClass) : TGPBaseInterface(owner, idClass) {
  Active = false;
  FlagChange = true;
  NameAndRegister(Class.Name);
  // Draw and TextBounds give up on an empty font name, so a label whose layout sets no font still
  // shows.
  Font->Name = "Arial";
}

const TPropertyTable& TGPLabel::Table() {
  using C = TGPLabel;
  // The order of the entries is part of the layout format: a value pair standing out of this order
  // is dropped on reading. The shortcuts write to the same font object as "Font", so the later of
  // two values wins.
  static const TPropertyTable table(
      ElementDeclaration("TGPLabel"), &TGPBaseInterface::Table(),
      {StringProperty<C>("Text", &C::Text), ObjectProperty<C, TGPFont>("Font", &C::Font),
       IntProperty<C, int32_t>("Left", &C::Left), IntProperty<C, int32_t>("Top", &C::Top),
       EnumProperty<C, TGPAlignment>("Alignment", &C::Alignment, AlignmentMembers()),
       BoolProperty<C>("PaintAlways", &C::PaintAlways), IntProperty<C, uint16_t>("Twinkle", &C::Twinkle),
       FontShortcut("FontName", "Name"), FontShortcut("FontSize", "Size"),
       FontShortcut("FontCopies", "Copies"), FontShortcut("FontCopiesDirection", "CopiesDirection"),
       FontShortcut("FontDX", "DX"), FontShortcut("FontDY", "DY"), FontShortcut("FontRotated", "Rotated"),
       FontShortcut("FontColorFront", "ColorFront"), FontShortcut("FontColorBackground", "ColorBackground"),
       FontShortcut("FontDirection", "Direction")});
  return table;
}

// A label without a parent, or under one that is only a TGPInterface, has no screen to wait for
// and is drawn from the first frame.
bool TGPLabel::Gated() const {
  return !PaintAlways && dynamic_cast<TGPBaseInterface*>(ParentElement) != nullptr;
}

void TGPLabel::Draw() {
  if (!Visible) return;
  if (Gated()) {
    // The first two draws after the screen was shown are left out; from the third on the
    // label is drawn with its screen.
    const int32_t before = PaintCount;
    if (PaintCount < 3) ++PaintCount;
    if (before < 2) return;
  } else if (PaintAlways && Twinkle != 0) {
    // With Twinkle 3 the count climbs 1, 2, 3 over three visible draws, then falls by two to 1 and
    // -1 over two hidden ones, after which it starts at 1 again.
    int16_t count = TwinkleCount;
    int16_t step = TwinkleStep;
    if (count >= static_cast<int32_t>(Twinkle)) {
      step = -2;
      count = static_cast<int16_t>(Twinkle);
    }
    if (count < 1) {
      step = 1;
      count = 0;
    }
    count = static_cast<int16_t>(count + step);
    TwinkleCount = count;
    TwinkleStep = step;
    if (step < 0) return;
  }
  if (Font->Name.empty() || Text.empty()) return;
  const TPoint p = AbsolutePosition();
  const TRect box = Bounds(p.X, p.Y, PatternWidth, PatternHeight);
  if (platform::Surface* canvas = Canvas())
    DrawLayeredText(*canvas, *Font, box, Text, Alignment, Alignment != gaNo);
}

bool TGPLabel::NeedsRedraw() const {
  if (!Visible) return false;
  // Asks for frames until the third draw has been made; without them PaintCount would stop and the
  // label stay hidden.
  if (Gated()) return PaintCount < 3;
  return PaintAlways && Twinkle != 0;
}

// Measures with the same box and alignment as Draw. Visible, the waiting draws and the twinkle
// phase are not looked at, so a label hidden for the moment still has bounds.
TRect TGPLabel::TextBounds() const {
  if (Font->Name.empty() || Text.empty()) return {};
  const TPoint p = AbsolutePosition();
  return MeasureLayeredText(*Font, Bounds(p.X, p.Y, PatternWidth, PatternHeight), Text, Alignment,
                            Alignment != gaNo);
}

// ---- TGPImage

TGPImage::TGPImage(TObject* owner, int32_t idClass, std::string_view className)
    : TGPBaseInterface(owner, idClass) {
  Active = false;
  FlagChange = true;
  // The name comes in as a parameter because a virtual ClassType() call in this constructor would
  // still answer TGPImage for a derived class.
  NameAndRegister(className);
}

const TPropertyTable& TGPImage::Table() {
  using C = TGPImage;
  static const TPropertyTable table(
      ElementDeclaration("TGPImage"), &TGPBaseInterface::Table(),
      {EnumProperty<C, TGPAlignment>("Alignment", &C::Alignment, AlignmentMembers()),
       IntProperty<C, int32_t>("Left", &C::Left), IntProperty<C, int32_t>("Top", &C::Top),
       CustomProperty(
           "Paint", TPropertyKind::String,
           [](const TPersistent& o) { return TPropertyValue(static_cast<const C&>(o).Paint); },
           [](TPersistent& o, const TPropertyValue& v) {
             // Goes through SetPaint, so that a change on a shown image swaps the picture; while a
             // layout is read Owner is still null and only the name is stored.
             static_cast<C&>(o).SetPaint(std::get<std::string>(v));
           })});
  return table;
}

void TGPImage::Show(TObject* caller) {
  Visible = true;
  // Sets Owner, without which SetPaint never loads at once.
  AttachOwner(caller);
}

void TGPImage::SetPaint(const std::string& value) {
  // Outside a visible owner the name is enough, since Draw fetches the picture when it is needed.
  if (Owner == nullptr || !Owner->Visible || value == Paint || Kernel == nullptr || !Kernel->FormImages) {
    Paint = value;
    return;
  }
  if (!Paint.empty() && Kernel->FormImages->Find(Paint)) Kernel->FormImages->Remove(Paint);
  Paint = value;
  // Loaded whole: the new picture gives the image its size.
  if (TPictureItem* picture = GetFormPicture(Kernel, Paint, 0, 0, Transparent, TransparentColor, true)) {
    PatternWidth = picture->Picture.Width();
    PatternHeight = picture->Picture.Height();
  }
}

void TGPImage::Draw() {
  if (!Visible) return;
  TPoint p = AbsolutePosition();
  if (Alignment == gaCenter) p = CentredOnSurface(p);
  TPictureItem* picture = GetPicture(true);
  if (picture == nullptr) return;
  // Called before the canvas is asked for, so a roll advances without a display too.
  const int32_t frame = NextFrame(*picture);
  if (platform::Surface* canvas = Canvas()) picture->Draw(*canvas, p.X, p.Y, frame);
  DrawChildren();
  // Tested on every draw with no click interval, so a held pointer fires the handler again each
  // frame. Without a picture this point is not reached.
  if (HitTest(p.X, p.Y, PatternWidth, PatternHeight) && Hovered() && PointerPressed() && OnGPClick)
    OnGPClick(this);
}

// ---- TGPRollImage

const TPropertyTable& TGPRollImage::Table() {
  static const TPropertyTable table(
      ElementDeclaration("TGPRollImage"), &TGPImage::Table(),
      {IntProperty<TGPRollImage, uint8_t>("RollTick", &TGPRollImage::RollTick)});
  return table;
}

// Starting from zero with RollTick 2, successive draws give frames 0, 0, 1, 1, 1, 2: the first
// frame is one draw short on the first pass. RollTick 0 moves on at every draw.
int32_t TGPRollImage::NextFrame(const TPictureItem& picture) {
  if (RollCount < RollTick) {
    ++RollCount;
  } else {
    RollCount = 0;
    ++Frame;
    if (Frame >= picture.PatternCount()) Frame = 0;
  }
  return Frame;
}
