#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/sys/geometry.h"

namespace platform {

// What the window and the devices report, in the order they happened.
struct Event {
  enum class Kind : uint8_t {
    Quit,     // the window was closed or the process asked to end
    KeyDown,  // Key = Windows virtual-key code
    KeyUp,
    TextInput,  // Text = UTF-8 text typed
    MouseDown,  // Button 0 left, 1 right, 2 middle; X, Y relative to the client area
    MouseUp,
    MouseMove,
    FocusGained,  // the application becomes active
    FocusLost,
    Minimized,
    Restored,
    DisplayChanged,  // the desktop's display mode changed
    Exposed,
    Wake,  // nothing for the player: something the game waits for happened (a piece ended)
  };
  Kind Type = Kind::Quit;
  uint16_t Key = 0;
  uint8_t Shift = 0;  // ShiftState bits
  uint8_t Button = 0;
  bool Repeat = false;  // KeyDown sent again by the keyboard's auto-repeat
  int32_t X = 0;
  int32_t Y = 0;
  std::string Text;
};

// Bits of the shift state passed with keys and mouse buttons.
enum ShiftState : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };

// The first game controller or joystick, when one is plugged in. Axes run from -32768 to 32767.
struct JoystickState {
  static constexpr int kAxes = 6;
  bool Present = false;
  int16_t Axes[kAxes] = {};
  uint32_t Buttons = 0;  // bit N: button N held
};

// The game window and its 800 x 600 RGB565 back buffer. One implementation per backend.
class Display {
 public:
  virtual ~Display() = default;

  virtual const char* BackendName() const = 0;
  virtual Surface& GetSurface() = 0;
  // Shows the back buffer (the flip of one drawn frame).
  virtual void Present() = 0;

  virtual void SetCaption(const std::string& caption) = 0;
  virtual void Show() = 0;             // make the window visible
  virtual void Hide() = 0;             // minimise (hide to tray stand-in)
  virtual void Restore() = 0;          // restore from minimised
  virtual void Raise() = 0;            // bring to the front and focus
  virtual bool IsVisible() const = 0;  // shown and not minimised
  virtual bool HasFocus() const = 0;

  // Waits at most `timeoutMs` for the next event (0: do not wait); false when none came.
  virtual bool WaitEvent(Event& out, int32_t timeoutMs) = 0;

  virtual TPoint ScreenSize() const = 0;
  virtual int32_t ScreenBitsPerPixel() const = 0;
  virtual TPoint ClientOrigin() const = 0;     // screen position of the client area
  virtual TPoint PointerPosition() const = 0;  // screen coordinates
  virtual void WarpPointer(int32_t screenX, int32_t screenY) = 0;
  virtual void ConfineCursor(bool confined) = 0;  // grab the pointer inside the window
  virtual void ShowSystemCursor(bool shown) = 0;

  // Keyboard state by virtual-key code (0..255), true while held.
  virtual bool KeyHeld(uint16_t vk) const = 0;
  // Mouse buttons held (ssLeft/ssRight/ssMiddle bits).
  virtual uint8_t MouseButtons() const = 0;
  // The first joystick's state; Present is false when there is none.
  virtual JoystickState Joystick() const { return {}; }
  // False when the window cannot show a platform message box (no screen to show it on).
  virtual bool CanShowMessageBox() const { return false; }
};

// Backend table: TEZBROLIN_BACKEND picks one by name ("sdl", "headless"); otherwise the first
// that starts among those that show a window. Returns nullptr when none can start.
std::unique_ptr<Display> CreateDisplay(const std::string& caption, int32_t width = 800, int32_t height = 600);

}  // namespace platform
