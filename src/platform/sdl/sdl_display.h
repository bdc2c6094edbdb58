#pragma once
#include <array>
#include <vector>

#include "platform/display.h"
#include "platform/shown_frame.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
struct _SDL_GameController;
struct _SDL_Joystick;
union SDL_Event;

namespace platform {

// The game window on SDL2: borderless, centred, presented through the window surface (plain
// memory or X shared memory). There is no OpenGL renderer on purpose: without a GPU a GL path
// costs a large share of a core for a 2D game. Only the parts of a frame that changed are
// converted and sent.
class SdlDisplay : public Display {
 public:
  SdlDisplay(SDL_Window* window, int32_t width, int32_t height);
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // True when SDL has a video driver; whether a desktop answers shows in Create.
  static bool Available();
  static std::unique_ptr<Display> Create(const std::string& caption, int32_t width, int32_t height);

  const char* BackendName() const override { return "sdl"; }
  Surface& GetSurface() override { return surface_; }
  void Present() override;
  void SetCaption(const std::string& caption) override;
  void Show() override;
  void Hide() override;
  void Restore() override;
  void Raise() override;
  bool IsVisible() const override;
  bool HasFocus() const override;
  bool WaitEvent(Event& out, int32_t timeoutMs) override;
  TPoint ScreenSize() const override;
  int32_t ScreenBitsPerPixel() const override;
  TPoint ClientOrigin() const override;
  TPoint PointerPosition() const override;
  void WarpPointer(int32_t screenX, int32_t screenY) override;
  void ConfineCursor(bool confined) override;
  void ShowSystemCursor(bool shown) override;
  bool KeyHeld(uint16_t vk) const override { return vk < held_.size() && held_[vk]; }
  uint8_t MouseButtons() const override;
  JoystickState Joystick() const override;
  bool CanShowMessageBox() const override { return true; }
  SDL_Window* Window() const { return window_; }

 private:
  // Converts an SDL event; false for events the game does not see.
  bool Translate(const SDL_Event& in, Event& out);
  // The monitor the window is on and its desktop mode, to tell a display change from other
  // display events.
  struct Desktop {
    int Index = -1;
    int Width = 0;
    int Height = 0;
    uint32_t Format = 0;
    bool operator==(const Desktop&) const = default;
  };
  Desktop CurrentDesktop() const;
  // Fills `out` as DisplayChanged when the window's monitor or its mode differ from before.
  bool DesktopChanged(Event& out);
  void RefreshHeldKeys();
  void OpenFirstJoystick();
  void CloseJoystick();

  SDL_Window* window_;
  Surface surface_;
  SDL_Surface* backBuffer_ = nullptr;  // SDL's view of surface_'s pixels
  SDL_Surface* target_ = nullptr;      // the window surface the last frame went to
  ShownFrame shown_;                   // what the window shows, to send only what changed
  std::vector<SDL_Rect> rects_;
  Desktop desktop_;
  std::array<bool, 256> held_{};
  _SDL_GameController* controller_ = nullptr;
  _SDL_Joystick* joystick_ = nullptr;  // used when the device is no known game controller
};

}  // namespace platform
