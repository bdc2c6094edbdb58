#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/interface.h"

// A picture with four frames: 0 disabled, 1 under the pointer, 2 normal, 3 pressed.
class TGPButton : public TGPForm {
 public:
  static constexpr TClass Class{"TGPButton", &TGPForm::Class};

  TGPButton(TObject* owner, int32_t idClass) : TGPButton(owner, idClass, Class.Name) {}
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

  void Show(TObject* caller) override;
  void ShowMain(TObject*) override { Visible = true; }
  void Draw() override;

  bool Enabled = true;
  std::string FocusAnimat;

 protected:
  TGPButton(TObject* owner, int32_t idClass, std::string_view className)
      : TGPForm(owner, idClass, className) {}
  // Where the control is drawn and reacts: its absolute position, centred on the surface when
  // its alignment says so.
  TPoint ControlPosition() const;
};

// A button that toggles Checked once per accepted click; five frames: 0 disabled, 1/2 unchecked
// under the pointer / normal, 3/4 checked under the pointer / normal.
class TGPCheckBox : public TGPButton {
 public:
  static constexpr TClass Class{"TGPCheckBox", &TGPButton::Class};

  TGPCheckBox(TObject* owner, int32_t idClass) : TGPButton(owner, idClass, Class.Name) {}
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
  void Draw() override;

  bool Checked = false;
};

// A slider of picture segments: ends, middle pieces and a knob, stepped by clicks on its halves.
class TGPTrackBar : public TGPButton {
 public:
  static constexpr TClass Class{"TGPTrackBar", &TGPButton::Class};

  TGPTrackBar(TObject* owner, int32_t idClass) : TGPButton(owner, idClass, Class.Name) {}
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
  void Draw() override;

  // Knob position relative to the bar's left end, for the bar's current value.
  int32_t KnobOffset() const;

  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Value = 0;
  int32_t Height = 0;
  int32_t Width = 0;
};

// The base of the controls that take keys while they are the kernel's focused control.
class TGPControls : public TGPButton {
 public:
  static constexpr TClass Class{"TGPControls", &TGPButton::Class};

  TGPControls(TObject* owner, int32_t idClass) : TGPControls(owner, idClass, Class.Name) {}
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

  void Move(uint8_t, const TRect&, TListStructure*) override {}
  // The key of the kernel's key dispatch: the control's own handler first.
  void FocusedKeyDown(TObject* sender, uint16_t& key, uint8_t shift) override;

  std::unique_ptr<TGPFont> Font = std::make_unique<TGPFont>();
  TKeyEvent OnGPKeyDown;

 protected:
  TGPControls(TObject* owner, int32_t idClass, std::string_view className)
      : TGPButton(owner, idClass, className) {}
};

// A one-line text entry: a click starts and ends editing, digits and capital letters are typed
// in, Backspace takes the last character off, Enter ends editing.
class TGPEdit : public TGPControls {
 public:
  static constexpr TClass Class{"TGPEdit", &TGPControls::Class};

  TGPEdit(TObject* owner, int32_t idClass) : TGPControls(owner, idClass, Class.Name) {}
  const TClass& ClassType() const override { return Class; }
  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }

  void Draw() override;
  void FocusedKeyDown(TObject* sender, uint16_t& key, uint8_t shift) override;
  // While editing, a frame is due whenever the caret bar blinks.
  bool NeedsRedraw() const override;
  // The text as drawn now: with the blinking caret bar while editing.
  std::string ShownText();

  std::string Text = "Text";
  bool Editing = false;
  bool ClickToEdit = true;
  bool CaretOn = false;

 private:
  uint64_t caretChanged_ = 0;  // when the caret last blinked, in ms
};
