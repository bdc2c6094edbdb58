#include "platform/sdl/sdl_display.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/sdl_pointer.h"
#include "platform/sdl/sdl_wake.h"

namespace platform {
namespace {

// SDL's drivers that draw into memory only.
bool ShowsNothing(const char* driver) {
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

// Only whether SDL has video drivers at all: opening the desktop once to probe and again to
// create the window is slower and, on a busy X server, the second connection can be refused.
// Create reports a desktop that cannot be opened, and the next backend gets its turn.
bool SdlDisplay::Available() { return SDL_GetNumVideoDrivers() > 0; }

std::unique_ptr<Display> SdlDisplay::Create(const std::string& caption, int32_t width, int32_t height) {
  // Left to itself SDL backs the window surface with an OpenGL texture, which without a GPU
  // means a software rasteriser and its threads; the plain X image path is far cheaper here.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a desktop SDL falls back to drivers that show nothing. A game running unseen would
  // hold the single-instance lock and send every later start on a real screen away; running
  // without a window is what the headless backend is for, and only when asked for by name. So
  // unless the user names drivers, SDL gets the list of those that show a window; a driver
  // named anyway that shows nothing is refused after it started.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!asked || !*asked) {
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      const char* name = SDL_GetVideoDriver(i);
      if (!name || ShowsNothing(name)) continue;
      if (!drivers.empty()) drivers += ',';
      drivers += name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || ShowsNothing(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Hidden until the engine has started; the form shows it.
  SDL_Window* window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlDisplay>(window, width, height);
}

SdlDisplay::SdlDisplay(SDL_Window* window, int32_t width, int32_t height)
    : window_(window), surface_(width, height) {
  desktop_ = CurrentDesktop();
  // A joystick is optional: without the subsystem the game simply sees none.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) OpenFirstJoystick();
}

SdlDisplay::~SdlDisplay() {
  CloseJoystick();
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (backBuffer_) SDL_FreeSurface(backBuffer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::Present() {
  if (!backBuffer_ || backBuffer_->pixels != surface_.Pixels() || backBuffer_->w != surface_.Width() ||
      backBuffer_->h != surface_.Height()) {
    if (backBuffer_) SDL_FreeSurface(backBuffer_);
    backBuffer_ = SDL_CreateRGBSurfaceWithFormatFrom(surface_.Pixels(), surface_.Width(), surface_.Height(),
                                                     16, surface_.Width() * 2, SDL_PIXELFORMAT_RGB565);
    if (!backBuffer_) return;
    shown_.Forget();
  }
  // Fetched every frame: SDL replaces the window surface when the window changes, and a new one
  // holds nothing of what was shown.
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target) return;
  if (target != target_) {
    target_ = target;
    shown_.Forget();
  }
  // Only what differs from the picture on the screen is converted to the window's format and
  // sent; a frame that changed nothing sends nothing.
  const std::vector<TRect>& changed = shown_.Update(surface_);
  if (changed.empty()) return;
  rects_.clear();
  for (const TRect& r : changed) {
    SDL_Rect area{r.Left, r.Top, r.Width(), r.Height()};
    SDL_Rect to = area;
    SDL_BlitSurface(backBuffer_, &area, target, &to);
    rects_.push_back(area);
  }
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

void SdlDisplay::SetCaption(const std::string& caption) { SDL_SetWindowTitle(window_, caption.c_str()); }

void SdlDisplay::Show() {
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

void SdlDisplay::Hide() { SDL_MinimizeWindow(window_); }

void SdlDisplay::Restore() {
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

void SdlDisplay::Raise() {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

bool SdlDisplay::IsVisible() const {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  return (flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}

bool SdlDisplay::HasFocus() const { return SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS; }

bool SdlDisplay::WaitEvent(Event& out, int32_t timeoutMs) {
  const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(timeoutMs > 0 ? timeoutMs : 0);
  SDL_Event e;
  for (;;) {
    const Uint64 now = SDL_GetTicks64();
    const int left = now < deadline ? static_cast<int>(deadline - now) : 0;
    // SDL sleeps in the window system's event wait here; with no time left it only polls.
    const int got = left > 0 ? SDL_WaitEventTimeout(&e, left) : SDL_PollEvent(&e);
    if (!got) return false;
    if (Translate(e, out)) return true;
  }
}

bool SdlDisplay::Translate(const SDL_Event& in, Event& out) {
  using K = Event::Kind;
  out = Event{};
  if (in.type == WakeEventType()) {
    out.Type = K::Wake;
    return true;
  }
  switch (in.type) {
    case SDL_QUIT:
      out.Type = K::Quit;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      RefreshHeldKeys();
      out.Key = VkFromScancode(in.key.keysym.scancode);
      if (out.Key == 0) return false;
      out.Type = in.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
      out.Repeat = in.key.repeat != 0;
      const Uint16 mod = in.key.keysym.mod;
      out.Shift = static_cast<uint8_t>(((mod & KMOD_SHIFT) ? ssShift : 0) | ((mod & KMOD_ALT) ? ssAlt : 0) |
                                       ((mod & KMOD_CTRL) ? ssCtrl : 0));
      return true;
    }
    case SDL_TEXTINPUT:
      out.Type = K::TextInput;
      out.Text = in.text.text;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      switch (in.button.button) {
        case SDL_BUTTON_LEFT:
          out.Button = 0;
          break;
        case SDL_BUTTON_RIGHT:
          out.Button = 1;
          break;
        case SDL_BUTTON_MIDDLE:
          out.Button = 2;
          break;
        default:
          return false;
      }
      out.Type = in.type == SDL_MOUSEBUTTONDOWN ? K::MouseDown : K::MouseUp;
      out.X = in.button.x;
      out.Y = in.button.y;
      out.Shift = MouseButtons();
      return true;
    case SDL_MOUSEMOTION:
      out.Type = K::MouseMove;
      out.X = in.motion.x;
      out.Y = in.motion.y;
      out.Shift = MouseButtons();
      return true;
    case SDL_WINDOWEVENT:
      switch (in.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.Type = K::FocusGained;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          RefreshHeldKeys();
          out.Type = K::FocusLost;
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          out.Type = K::Minimized;
          return true;
        case SDL_WINDOWEVENT_RESTORED:
          out.Type = K::Restored;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
          // The window system lost the picture: the next frame is sent whole.
          shown_.Forget();
          out.Type = K::Exposed;
          return true;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          return DesktopChanged(out);
        // SDL makes a new window surface for a shown or resized window, possibly at the old address.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          shown_.Forget();
          return false;
        default:
          return false;
      }
    // SDL 2 reports monitors coming and going and turning, and a window moving to another
    // monitor; a new mode of the same monitor shows only as a changed desktop mode, which is
    // compared on each of these events.
    case SDL_DISPLAYEVENT:
      if (in.display.event == SDL_DISPLAYEVENT_ORIENTATION &&
          static_cast<int>(in.display.display) == desktop_.Index) {
        out.Type = K::DisplayChanged;
        return true;
      }
      return DesktopChanged(out);
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
      if (!controller_ && !joystick_) OpenFirstJoystick();
      return false;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
      CloseJoystick();
      OpenFirstJoystick();
      return false;
    default:
      return false;
  }
}

SdlDisplay::Desktop SdlDisplay::CurrentDesktop() const {
  Desktop d;
  d.Index = SDL_GetWindowDisplayIndex(window_);
  SDL_DisplayMode mode;
  if (d.Index >= 0 && SDL_GetDesktopDisplayMode(d.Index, &mode) == 0) {
    d.Width = mode.w;
    d.Height = mode.h;
    d.Format = mode.format;
  }
  return d;
}

bool SdlDisplay::DesktopChanged(Event& out) {
  const Desktop now = CurrentDesktop();
  if (now == desktop_) return false;
  desktop_ = now;
  out.Type = Event::Kind::DisplayChanged;
  return true;
}

void SdlDisplay::RefreshHeldKeys() {
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  held_.fill(false);
  for (int s = 0; s < count; ++s) {
    if (!state[s]) continue;
    held_[VkFromScancode(s)] = true;
    held_[SideVkFromScancode(s)] = true;
  }
  held_[0] = false;  // keys without a code
}

TPoint SdlDisplay::ScreenSize() const {
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) != 0) return TPoint{};
  return TPoint{mode.w, mode.h};
}

int32_t SdlDisplay::ScreenBitsPerPixel() const {
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) != 0) return 0;
  return static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
}

TPoint SdlDisplay::ClientOrigin() const {
  TPoint p;
  SDL_GetWindowPosition(window_, &p.X, &p.Y);
  return p;
}

TPoint SdlDisplay::PointerPosition() const {
  TPoint p;
  // Over the window the events' position is the freshest; X11's global state may lag behind
  // pointer moves it was not told of.
  if (window_ != nullptr && SDL_GetMouseFocus() == window_) {
    const TPoint origin = ClientOrigin();
    SDL_GetMouseState(&p.X, &p.Y);
    return TPoint{origin.X + p.X, origin.Y + p.Y};
  }
  SDL_GetGlobalMouseState(&p.X, &p.Y);
  return p;
}

void SdlDisplay::WarpPointer(int32_t screenX, int32_t screenY) { WarpPointerTo(window_, screenX, screenY); }

void SdlDisplay::ConfineCursor(bool confined) { SDL_SetWindowGrab(window_, confined ? SDL_TRUE : SDL_FALSE); }

void SdlDisplay::ShowSystemCursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

uint8_t SdlDisplay::MouseButtons() const {
  const Uint32 b = SDL_GetMouseState(nullptr, nullptr);
  return static_cast<uint8_t>(((b & SDL_BUTTON_LMASK) ? ssLeft : 0) | ((b & SDL_BUTTON_RMASK) ? ssRight : 0) |
                              ((b & SDL_BUTTON_MMASK) ? ssMiddle : 0));
}

void SdlDisplay::OpenFirstJoystick() {
  for (int i = 0; i < SDL_NumJoysticks() && !controller_ && !joystick_; ++i) {
    if (SDL_IsGameController(i))
      controller_ = SDL_GameControllerOpen(i);
    else
      joystick_ = SDL_JoystickOpen(i);
  }
}

void SdlDisplay::CloseJoystick() {
  if (controller_) SDL_GameControllerClose(controller_);
  if (joystick_) SDL_JoystickClose(joystick_);
  controller_ = nullptr;
  joystick_ = nullptr;
}

JoystickState SdlDisplay::Joystick() const {
  JoystickState s;
  if (controller_) {
    s.Present = true;
    for (int a = 0; a < JoystickState::kAxes && a < SDL_CONTROLLER_AXIS_MAX; ++a)
      s.Axes[a] = SDL_GameControllerGetAxis(controller_, static_cast<SDL_GameControllerAxis>(a));
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b)
      if (SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(b)))
        s.Buttons |= 1u << b;
  } else if (joystick_) {
    s.Present = true;
    const int axes = SDL_JoystickNumAxes(joystick_);
    for (int a = 0; a < JoystickState::kAxes && a < axes; ++a) s.Axes[a] = SDL_JoystickGetAxis(joystick_, a);
    const int buttons = SDL_JoystickNumButtons(joystick_);
    for (int b = 0; b < buttons && b < 32; ++b)
      if (SDL_JoystickGetButton(joystick_, b)) s.Buttons |= 1u << b;
  }
  return s;
}

}  // namespace platform
