#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_fields.h"
#include "ui/interface.h"

class TGPPhantom;
class TOneInterface;

// The game screen's gauges: small elements the kernel draws from its own list while a game is
// on, each turning a data field's value into pictures or text.
class TGPGameInterface : public TGPInterface {
 public:
  static constexpr TClass Class{"TGPGameInterface", &TGPInterface::Class};

  // Joins the kernel's gauge list (not the parent element's children).
  TGPGameInterface(TObject* owner, int32_t idClass);
  ~TGPGameInterface() override;
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

 protected:
  // The field's integer value, when the field is an integer field.
  std::optional<int32_t> IntegerValue() const;
};

// The picture of its gauge class, under the other gauges.
class TGPPanel : public TGPGameInterface {
 public:
  static constexpr TClass Class{"TGPPanel", &TGPGameInterface::Class};

  TGPPanel(TObject* kernel, int32_t idClass);
  const TClass& ClassType() const override { return Class; }
  void Draw() override;
  void SetState(int32_t n) override;

  TOneInterface* GaugeClass = nullptr;
};

// One frame of an effect class chosen by the value: Step value units per frame.
class TGPProgress : public TGPGameInterface {
 public:
  static constexpr TClass Class{"TGPProgress", &TGPGameInterface::Class};

  // `slot` is shared when it already holds a field; otherwise a new field of `type` is made for
  // this gauge and put there. ftNo makes a gauge without a field.
  TGPProgress(TObject* owner, TGPField*& slot, TGPFieldType type, int32_t idClass);
  ~TGPProgress() override;
  const TClass& ClassType() const override { return Class; }
  void SetMaxValue(int32_t value) override;
  void Draw() override;

  TGPPhantom* Sprite = nullptr;

 protected:
  // The effect class's frame count (0 without a class).
  int32_t FrameCount() const;
  void DrawSprite();
};

// The effect sprite N times side by side, N the value kept within MinValue..MaxValue.
class TGPCount : public TGPProgress {
 public:
  static constexpr TClass Class{"TGPCount", &TGPProgress::Class};
  using TGPProgress::TGPProgress;
  const TClass& ClassType() const override { return Class; }
  void Draw() override;

  int32_t CountFrame = 0;
};

// The effect class Map[value - 1]; values outside the map keep the class shown.
class TGPIcon : public TGPCount {
 public:
  static constexpr TClass Class{"TGPIcon", &TGPCount::Class};
  using TGPCount::TGPCount;
  const TClass& ClassType() const override { return Class; }
  void Draw() override;
  void SetMap(const std::vector<int32_t>& values) { Map = values; }

  std::vector<int32_t> Map;
};

// One sprite per element of an array field, each showing the element's frame.
class TGPCountArray : public TGPCount {
 public:
  static constexpr TClass Class{"TGPCountArray", &TGPCount::Class};
  using TGPCount::TGPCount;
  const TClass& ClassType() const override { return Class; }
  void Draw() override;
};

// Text in the layered font, written by the program.
class TGPText : public TGPGameInterface {
 public:
  static constexpr TClass Class{"TGPText", &TGPGameInterface::Class};

  TGPText(TObject* owner, int32_t idClass);
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
  void Draw() override;

  std::string Text;
  std::unique_ptr<TGPFont> Font = std::make_unique<TGPFont>();
  TGPAlignment Alignment = gaNo;
};

// A field's value as text, plain or through TxtFormat with Offset added.
class TGPDataText : public TGPText {
 public:
  static constexpr TClass Class{"TGPDataText", &TGPText::Class};

  // Always makes a new field of `type` and puts it into `slot`.
  TGPDataText(TObject* owner, TGPField*& slot, TGPFieldType type, int32_t idClass);
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
  void Draw() override;
  // Updates Text from the field as a draw would, without drawing.
  void UpdateText();

  std::string TxtFormat;
  int32_t Offset = 0;
};

// Formats one integer with a pattern of literal text, "%%" and one integer conversion
// ("%d", "%D", "%5d", "%-5d", "%.3d"); a pattern it cannot use raises std::invalid_argument.
std::string FormatInteger(const std::string& pattern, int32_t value);
