/*
 * Draws the in-game gauges: bars, counters, icons, arrays and texts that show a value, and panels
 * that hold other gauges. A gauge lists itself with the kernel for its lifetime, and those bound
 * to a field read it again in Draw, so a changed value shows without a notice. The sprite gauges
 * move one acquired sprite to each place and frame in turn, while the text gauges hand a string to
 * the layered text. Gauges over one value can share a field through the caller's slot.
 */
#include "ui/gauges.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "anim/class_tables.h"
#include "anim/formats/class_descriptions.h"
#include "anim/image_registry.h"
#include "anim/picture_loading.h"
#include "engine/kernel.h"
#include "engine/phantom.h"
#include "ui/handler_table.h"

// ---- TGPGameInterface

TGPGameInterface::TGPGameInterface(TObject* owner, int32_t idClass) : TGPInterface(owner, idClass) {
  if (Kernel == nullptr) return;
  if (!Kernel->GameInterfaces) Kernel->GameInterfaces = std::make_unique<TListStructure>();
  Kernel->GameInterfaces->Add(this);
}

// Gauges can share a field, so only the one recorded as its creator clears the link when it goes.
TGPGameInterface::~TGPGameInterface() {
  // The data set may outlive the gauge: the field forgets its creator.
  if (Field != nullptr && Field->Creator == this) {
    Field->Creator = nullptr;
    Field->CreatorLink = nullptr;
  }
  if (Kernel != nullptr && Kernel->GameInterfaces) Kernel->GameInterfaces->Remove(this);
}

const TPropertyTable& TGPGameInterface::Table() {
  using C = TGPGameInterface;
  static const TPropertyTable table(
      "TGPGameInterface", &TGPInterface::Table(),
      {IntProperty<C, int32_t>("PatternWidth", &C::PatternWidth),
       IntProperty<C, int32_t>("PatternHeight", &C::PatternHeight), IntProperty<C, int32_t>("Left", &C::Left),
       IntProperty<C, int32_t>("Top", &C::Top), BoolProperty<C>("FlagChange", &C::FlagChange),
       IntProperty<C, int32_t>("MinValue", &C::MinValue),
       CustomProperty(
           "MaxValue", TPropertyKind::Integer,
           [](const TPersistent& o) { return TPropertyValue(int64_t{static_cast<const C&>(o).MaxValue}); },
           [](TPersistent& o, const TPropertyValue& v) {
             // Goes through SetMaxValue, not straight into the member, so what depends on the
             // limit is worked out again.
             static_cast<C&>(o).SetMaxValue(static_cast<int32_t>(std::get<int64_t>(v)));
           })});
  return table;
}

std::optional<int32_t> TGPGameInterface::IntegerValue() const {
  // The type is tested first because std::get throws when the value holds another type.
  if (Field == nullptr || Field->FieldType != ftInteger) return std::nullopt;
  return std::get<int32_t>(Field->Read());
}

// ---- TGPPanel

TGPPanel::TGPPanel(TObject* kernel, int32_t idClass) : TGPGameInterface(kernel, idClass) {
  GaugeClass = GetInterfaceClass(SubjectArchive(Kernel), idClass);
  // Only a class with Position 0 brings its own place; otherwise Left and Top keep what they had.
  if (GaugeClass != nullptr && GaugeClass->Position == 0) {
    Left = GaugeClass->Left;
    Top = GaugeClass->Top;
  }
}

// An unknown number leaves the present class in place. Left and Top are not taken again, so the
// panel changes its picture without moving.
void TGPPanel::SetState(int32_t n) {
  if (TOneInterface* gauge = GetInterfaceClass(SubjectArchive(Kernel), n)) GaugeClass = gauge;
}

void TGPPanel::Draw() {
  if (!Active || Kernel == nullptr) return;
  TPictureItem* picture = GetGaugePicture(*Kernel->PanelImages, SubjectArchive(Kernel), GaugeClass);
  if (picture == nullptr) return;
  const TPoint p = AbsolutePosition();
  if (platform::Surface* canvas = Canvas()) picture->Draw(*canvas, p.X, p.Y, 0);
  DrawChildren();
}

// ---- TGPProgress

TGPProgress::TGPProgress(TObject* owner, TGPField*& slot, TGPFieldType type, int32_t idClass)
    : TGPGameInterface(owner, idClass) {
  // ftNo makes a gauge without a value and ignores the slot. Otherwise the first gauge over an
  // empty slot adds the field and stores it there, and later ones take it from there.
  if (type == ftNo) {
    Field = nullptr;
  } else if (slot != nullptr) {
    Field = slot;  // gauges over one value share its field
  } else if (Kernel != nullptr) {
    Kernel->Data->AddField(this, type, Field);
    slot = Field;
  }
  if (Kernel != nullptr) Sprite = dynamic_cast<TGPPhantom*>(Kernel->AcquireObject(1, this, true, idClass));
  Visible = true;
}

TGPProgress::~TGPProgress() {
  if (Sprite != nullptr && Kernel != nullptr) Kernel->ReleaseObject(1, Sprite);
}

int32_t TGPProgress::FrameCount() const {
  return Sprite != nullptr && Sprite->Effect != nullptr ? Sprite->Effect->LinesWidth : 0;
}

// Each frame stands for Step values, cut to a whole number: 0 to 100 over 8 frames gives 12.
// MinValue and the sprite's effect must be in place first, since a later change to them does not
// update Step. A range smaller than the frame count gives 0, and Draw then shows nothing.
void TGPProgress::SetMaxValue(int32_t value) {
  MaxValue = value;
  const int32_t frames = FrameCount();
  Step = frames > 0 ? (MaxValue - MinValue) / frames : 0;
}

void TGPProgress::DrawSprite() {
  if (Sprite != nullptr) Sprite->DrawEffect(nullptr);
}

void TGPProgress::Draw() {
  if (Step == 0 || Field == nullptr || Sprite == nullptr) return;
  const TFieldValue value = Field->Read();
  const int32_t v = std::holds_alternative<int32_t>(value) ? std::get<int32_t>(value) : 0;
  const TPoint p = AbsolutePosition();
  Sprite->X = p.X;
  Sprite->Y = p.Y;
  // With Step 12 and 8 frames, a value of 50 picks frame 4, and 100 gives 8, held to the last
  // frame, 7. The inner max keeps the upper bound from falling below 0, which std::clamp does not
  // allow.
  Sprite->Frame = std::clamp(v / Step, 0, std::max(FrameCount() - 1, 0));
  DrawSprite();
}

// ---- TGPCount

void TGPCount::Draw() {
  if (!Active || Sprite == nullptr) return;
  int32_t n = Field != nullptr ? IntegerValue().value_or(0) : MinValue;
  const TPoint p = AbsolutePosition();
  Sprite->Y = p.Y;
  // MaxValue is applied last and wins if the limits cross. With limits 1 and 5, a value of 8 draws
  // five sprites and 0 draws one.
  n = std::min(std::max(n, MinValue), MaxValue);
  for (int32_t k = 0; k < n; ++k) {
    Sprite->Frame = CountFrame;
    Sprite->X = p.X + k * Sprite->PatternWidth;
    DrawSprite();
  }
}

// ---- TGPIcon

void TGPIcon::Draw() {
  if (!Active || Sprite == nullptr) return;
  if (const std::optional<int32_t> value = IntegerValue()) {
    // Values count from 1, so value 1 picks Map[0]. A value outside the map, 0 included, keeps the
    // sprite's present class.
    const int32_t i = *value - 1;
    const int32_t c =
        i >= 0 && i < static_cast<int32_t>(Map.size()) ? Map[static_cast<size_t>(i)] : Sprite->IDClass;
    if (c != Sprite->IDClass) Sprite->SetIDClass(c);
  }
  const TPoint p = AbsolutePosition();
  Sprite->X = p.X;
  Sprite->Y = p.Y;
  DrawSprite();
}

// ---- TGPCountArray

void TGPCountArray::Draw() {
  if (!Active || Field == nullptr || Sprite == nullptr) return;
  const TPoint p = AbsolutePosition();
  Sprite->Y = p.Y;
  const int32_t count = Field->Count();
  for (int32_t b = 0; b < count; ++b) {
    const TFieldValue element = Field->ReadElement(b);
    // The element is the frame number itself; a non-integer element shows frame 0 and still takes
    // its place in the row.
    Sprite->Frame = std::holds_alternative<int32_t>(element) ? std::get<int32_t>(element) : 0;
    Sprite->X = p.X + b * Sprite->PatternWidth;
    DrawSprite();
  }
}

// ---- TGPText

TGPText::TGPText(TObject* owner, int32_t idClass) : TGPGameInterface(owner, idClass) {
  Font->Name = "Arial";
  Font->Size = 12;
  PatternWidth = 100;
  PatternHeight = 40;
}

const TPropertyTable& TGPText::Table() {
  using C = TGPText;
  static const TPropertyTable table(
      "TGPText", &TGPGameInterface::Table(),
      {ObjectProperty<C, TGPFont>("Font", &C::Font),
       EnumProperty<C, TGPAlignment>("Alignment", &C::Alignment, AlignmentMembers())});
  return table;
}

void TGPText::Draw() {
  if (!Active || Font->Name.empty() || Text.empty()) return;
  const TPoint p = AbsolutePosition();
  // Only an aligned text has its copies shifted; with gaNo they all lie in the same box.
  if (platform::Surface* canvas = Canvas())
    DrawLayeredText(*canvas, *Font, Bounds(p.X, p.Y, PatternWidth, PatternHeight), Text, Alignment,
                    Alignment != gaNo);
}

// ---- TGPDataText

TGPDataText::TGPDataText(TObject* owner, TGPField*& slot, TGPFieldType type, int32_t idClass)
    : TGPText(owner, idClass) {
  if (Kernel == nullptr) return;
  // Always a field of its own; gauges made earlier over the slot keep the old one.
  Kernel->Data->AddField(this, type, Field);
  slot = Field;
}

const TPropertyTable& TGPDataText::Table() {
  using C = TGPDataText;
  static const TPropertyTable table(
      "TGPDataText", &TGPText::Table(),
      {StringProperty<C>("TxtFormat", &C::TxtFormat), IntProperty<C, int32_t>("Offset", &C::Offset)});
  return table;
}

// An empty TxtFormat shows the field's own text, without Offset. A format on a non-integer field
// leaves Text as it was.
void TGPDataText::UpdateText() {
  if (Field == nullptr) return;
  if (TxtFormat.empty()) {
    Text = Field->ReadText();
  } else if (Field->FieldType == ftInteger) {
    const int32_t value = std::get<int32_t>(Field->Read());
    try {
      Text = FormatInteger(TxtFormat, value + Offset);
    } catch (const std::invalid_argument&) {
      TxtFormat.clear();  // dropped at the first failure; the plain value shows from then on
    }
  }
}

void TGPDataText::Draw() {
  if (Field == nullptr) return;
  UpdateText();
  TGPText::Draw();
}

// Takes literal text, %% and at most one integer as %[-][width][.precision]d, where precision is
// the least number of digits. With -7, %6.3d gives two spaces and -007; with 7, %-5.3d gives 007
// and two spaces. A second integer or another letter throws.
std::string FormatInteger(const std::string& pattern, int32_t value) {
  std::string out;
  bool used = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (++i >= pattern.size()) throw std::invalid_argument("format ends after %");
    if (pattern[i] == '%') {
      out += '%';
      continue;
    }
    const bool left = pattern[i] == '-';
    if (left) ++i;
    int width = 0;
    int precision = -1;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
      width = width * 10 + (pattern[i++] - '0');
    if (i < pattern.size() && pattern[i] == '.') {
      precision = 0;
      ++i;
      while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
        precision = precision * 10 + (pattern[i++] - '0');
    }
    if (i >= pattern.size() || (pattern[i] != 'd' && pattern[i] != 'D') || used || width > 255 ||
        precision > 255)
      throw std::invalid_argument("format does not take one integer");
    used = true;
    // Widened before negating, because the lowest int32_t has no positive counterpart in 32 bits.
    std::string digits =
        std::to_string(value < 0 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
    if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
    // The sign goes in after the zeros and before the padding, so zeros follow it and it counts
    // towards the width.
    if (value < 0) digits.insert(0, 1, '-');
    if (width > static_cast<int>(digits.size()))
      digits = left ? digits + std::string(width - digits.size(), ' ')
                    : std::string(width - digits.size(), ' ') + digits;
    out += digits;
  }
  return out;
}
