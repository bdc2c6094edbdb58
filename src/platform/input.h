#pragma once
#include <cstdint>

#include "platform/display.h"
#include "platform/sys/geometry.h"

namespace platform {

// Keyboard, mouse and joystick as the rules read them once per tick. Keys are Windows
// virtual-key codes, because the stored key tables of the settings use them. The state comes
// from the window's own event handling, so it is never older than the last pumped event.
class Input {
 public:
  explicit Input(const Display* display) : display_(display) {}

  bool KeyHeld(uint16_t vk) const { return display_->KeyHeld(vk); }
  TPoint MousePosition() const { return display_->PointerPosition(); }  // screen coordinates
  uint8_t MouseButtons() const { return display_->MouseButtons(); }     // ssLeft/ssRight/ssMiddle
  // A missing joystick reads as centred axes and no buttons.
  JoystickState Joystick() const { return display_->Joystick(); }

 private:
  const Display* display_;
};

}  // namespace platform
