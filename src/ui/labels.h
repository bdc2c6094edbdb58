#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/interface.h"

// Layered text on a screen. A label inside a screen waits for the third draw after the screen
// was shown before it shows (the screen's pictures are loaded by then); with PaintAlways it is
// drawn on every frame and may twinkle.
class TGPLabel : public TGPBaseInterface {
 public:
  static constexpr TClass Class{"TGPLabel", &TGPBaseInterface::Class};

  TGPLabel(TObject* owner, int32_t idClass);
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

  void Draw() override;
  bool NeedsRedraw() const override;
  // The rectangle the label's text covers with all its copies (empty when it draws nothing).
  TRect TextBounds() const;

  std::string Text;
  std::unique_ptr<TGPFont> Font = std::make_unique<TGPFont>();
  bool PaintAlways = false;
  // The label's own text alignment; the form field of the base class stays gaNo, so a label is
  // always placed by its Left/Top.
  TGPAlignment Alignment = gaNo;
  uint16_t Twinkle = 0;
  int16_t TwinkleCount = 0;
  int16_t TwinkleStep = 0;

 private:
  bool Gated() const;
};

// A picture on a screen that reports clicks while the pointer is held on it.
class TGPImage : public TGPBaseInterface {
 public:
  static constexpr TClass Class{"TGPImage", &TGPBaseInterface::Class};

  TGPImage(TObject* owner, int32_t idClass) : TGPImage(owner, idClass, Class.Name) {}
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

  void Show(TObject* caller) override;
  void Draw() override;
  // Another picture for a shown image is loaded at once and gives the image its size.
  void SetPaint(const std::string& value);

  // The image's own alignment (see TGPLabel).
  TGPAlignment Alignment = gaNo;

 protected:
  TGPImage(TObject* owner, int32_t idClass, std::string_view className);
  // The frame drawn this time.
  virtual int32_t NextFrame(const TPictureItem&) { return 0; }
};

// An image that runs through the frames of its picture, each shown for RollTick + 1 draws.
class TGPRollImage : public TGPImage {
 public:
  static constexpr TClass Class{"TGPRollImage", &TGPImage::Class};

  TGPRollImage(TObject* owner, int32_t idClass) : TGPImage(owner, idClass, Class.Name) {}
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
  bool NeedsRedraw() const override { return Visible; }

 protected:
  int32_t NextFrame(const TPictureItem& picture) override;
};
