#pragma once
#include <cstdint>
#include <string>

#include "data/published.h"
#include "engine/kernel.h"
#include "engine/sprite.h"
#include "ui/font.h"

class TGPField;
struct TPictureItem;
namespace platform {
class Surface;
}

// Every screen element and gauge: a sprite in an element tree whose Left/Top are relative to the
// parent element. Elements own the child elements created under them.
class TGPInterface : public TGPSprite, public TPersistent {
 public:
  static constexpr TClass Class{"TGPInterface", &TGPSprite::Class};

  // Under an element, the element becomes the parent and its kernel the structure's owner;
  // otherwise `owner` is the kernel itself.
  TGPInterface(TObject* owner, int32_t idClass);
  ~TGPInterface() override;

  const TClass& ClassType() const override { return Class; }
  using TGPStructure::ClassName;
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

  virtual void SetMaxValue(int32_t value) { MaxValue = value; }
  // Own Left/Top (or the origin for an aligned form) plus the parent element's Left/Top: one
  // level only, a grandparent's position is not added.
  virtual TPoint AbsolutePosition() const;
  // True while a visible element below this one changes on its own from frame to frame.
  bool NeedsRedraw() const override;

  TGPInterface* ParentElement = nullptr;
  bool Active = true;
  TGPField* Field = nullptr;
  bool FlagChange = true;
  int32_t Step = 0;
  int32_t MinValue = 0;
  int32_t MaxValue = 0;

 protected:
  // The display surface, or nullptr without a display.
  platform::Surface* Canvas() const;
  // Every child element in order, after handing it this element's FlagChange.
  void DrawChildren();
  // Names a new element "<class><number of the target's children>" and registers it with its
  // target (the parent element, or the kernel for a top-level element).
  void NameAndRegister(std::string_view className);
};

// A screen element with a picture, a name, hover and click events.
class TGPBaseInterface : public TGPInterface {
 public:
  static constexpr TClass Class{"TGPBaseInterface", &TGPInterface::Class};

  using TGPInterface::TGPInterface;
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

  TPoint AbsolutePosition() const override;
  void Hide() override;
  void Draw() override {}
  // Starts the paint counts of this element and every element below it again; returns the last
  // child's result, or the number of children when there are none.
  virtual int32_t ResetPaintCount();

  // The picture named by Paint from the kernel's screen pictures; nullptr (and Paint emptied)
  // when it cannot be had. With `load` false only an already registered picture is found.
  TPictureItem* GetPicture(bool load);
  // The hover test over the rectangle; false when the pointer is not tracked.
  bool HitTest(int32_t x, int32_t y, int32_t width, int32_t height);
  // Sets Owner and Layer for a show; a plain form also becomes the kernel's active form.
  void AttachOwner(TObject* caller);
  bool Hovered() const;
  bool PointerPressed() const;

  TGPBaseInterface* Owner = nullptr;
  std::string Paint;
  TGPAlignment Alignment = gaNo;
  int32_t PaintCount = 0;
  bool Transparent = false;
  uint32_t TransparentColor = 0;
  uint64_t LastClick = 0;  // tick count in ms of the last accepted click
  TNotifyEvent OnGPClick;
  TNotifyEvent OnGPShow;
  TNotifyEvent OnGPHide;

 protected:
  // A click is accepted when this element is hovered, the pointer is pressed and more than
  // `interval` ms passed since the last accepted one; it then becomes the last one.
  bool AcceptClick(uint64_t interval);
  // P moved to centre the element on the display surface (Left/Top unchanged).
  TPoint CentredOnSurface(TPoint p) const;
};

// A screen: shown and hidden by name through the kernel's command queue, it restores a kernel
// condition, can hide itself after a time and can start music.
class TGPForm : public TGPBaseInterface {
 public:
  static constexpr TClass Class{"TGPForm", &TGPBaseInterface::Class};

  TGPForm(TObject* owner, int32_t idClass) : TGPForm(owner, idClass, Class.Name) {}
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

  void Show(TObject* caller) override;
  void ShowMain(TObject* caller) override;
  void Hide() override;
  void Draw() override;
  void Move(uint8_t mode, const TRect& area, TListStructure* others) override;
  bool NeedsRedraw() const override;

  TNotifyEvent OnGPCreate;
  TConditionKernel Condition = ck_Play;
  std::string MIDIFile;

 protected:
  TGPForm(TObject* owner, int32_t idClass, std::string_view className);
  bool IsExactForm() const { return ClassType().Name == Class.Name; }
};

// Process-wide settings of the controls, in milliseconds.
inline constexpr uint64_t kClickInterval = 600;
inline constexpr uint64_t kCaretInterval = 600;

// The current tick count in ms that clicks and carets are timed by.
uint64_t InterfaceNow();

// The screen-element picture `name` from the kernel's form registry, loaded on first use from
// the main archive's "BMP" section or, without one, from Resource/Forms/<name>.BMP; its frame size
// is the given pattern size when the picture is at least that large. Empties `name` and returns
// nullptr when the picture cannot be had, so it is looked for once.
TPictureItem* GetFormPicture(TGPKernel* kernel, std::string& name, int32_t patternWidth,
                             int32_t patternHeight, bool transparent, uint32_t transparentColor, bool load);
