/*
 * Shows a picture as a borderless shaped window and runs its own event loop until a button, a key
 * or a quit request gives an answer. Opening must succeed first: it makes the background surface,
 * shapes the window, then views the optional pictures and opens the fonts. From then on each event
 * goes to one handler, which updates the shared hover and press state; a change of that state
 * repaints the whole window. Teardown closes the fonts and the window and presents the game window
 * again.
 */
#include "platform/sdl/sdl_message_window.h"

#include <SDL.h>
#include <SDL_shape.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <memory>
#include <string>

namespace platform {

namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;
struct FontClose {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontClose>;
struct WindowDestroy {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// SDL's view of one of our pictures; it only reads the pixels.
SurfacePtr View(const Surface& picture) {
  // An empty picture gives null: Open fails on that for the background, while a button or image is
  // then just not drawn.
  if (picture.Width() <= 0 || picture.Height() <= 0) return nullptr;
  // The surface borrows the pixels at two bytes each and freeing it leaves them alone, so the
  // picture must outlive it.
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Color565*>(picture.Pixels()),
                                                       picture.Width(), picture.Height(), 16,
                                                       picture.Width() * 2, SDL_PIXELFORMAT_RGB565));
}

SDL_Rect ToSdl(const TRect& r) { return SDL_Rect{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top}; }
// Right and Bottom are exclusive: Left 10 and Right 20 cover x from 10 to 19, so touching
// rectangles never share a point.
bool Inside(const TRect& r, int32_t x, int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// The frames of a button strip, top to bottom.
enum Frame { kNormal = 0, kDisabled = 1, kPressed = 2, kHot = 3 };

class MessageWindow {
 public:
  MessageWindow(const PictureMessageBox& box, SdlDisplay& owner) : box_(box), owner_(owner) {}

  // Inside the loop maNone means no answer yet; as a result it means the window did not open or
  // waiting for events failed.
  int Run() {
    if (!Open()) return maNone;
    Draw();
    for (;;) {
      SDL_Event e;
      if (SDL_WaitEvent(&e) == 0) return maNone;
      if (const int answer = Handle(e); answer != maNone) return answer;
    }
  }

 private:
  bool Open() {
    const Surface& picture = box_.Background;
    background_ = View(picture);
    if (!background_) return false;
    window_.reset(SDL_CreateShapedWindow(box_.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         static_cast<unsigned>(picture.Width()),
                                         static_cast<unsigned>(picture.Height()), SDL_WINDOW_BORDERLESS));
    if (!window_) return false;
    // The outline: every pixel that differs from the colour at (1, 1).
    SDL_WindowShapeMode mode{};
    mode.mode = ShapeModeColorKey;
    // A picture one pixel wide or high has no (1, 1), so its first pixel gives the key.
    const Color565 key = picture.Width() > 1 && picture.Height() > 1 ? picture.Row(1)[1] : picture.Row(0)[0];
    Uint8 r, g, b;
    SDL_GetRGB(key, background_->format, &r, &g, &b);
    mode.parameters.colorKey = SDL_Color{r, g, b, 255};
    if (SDL_SetWindowShape(window_.get(), background_.get(), &mode) != 0) return false;
    SDL_SetWindowModalFor(window_.get(), owner_.Window());
    SDL_SetWindowHitTest(window_.get(), &MessageWindow::HitTest, this);
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    ok_ = View(box_.OkPicture);
    cancel_ = View(box_.CancelPicture);
    image_ = View(box_.Image);
    for (SDL_Surface* over : {ok_.get(), cancel_.get(), image_.get()})
      if (over) SDL_SetColorKey(over, SDL_TRUE, box_.PictureKey);
    // Missing fonts do not fail the opening: the text stays undrawn, but the buttons and keys
    // still answer.
    OpenFonts();
    return true;
  }

  void OpenFonts() {
    // The library counts its starts: this window's start and end leave the game's fonts open.
    if (TTF_Init() != 0) return;
    // Remembered so that the destructor undoes exactly this one start.
    ttfStarted_ = true;
    text_.reset(TTF_OpenFont(box_.FontFile.c_str(), box_.FontHeight));
    title_.reset(TTF_OpenFont((box_.BoldFontFile.empty() ? box_.FontFile : box_.BoldFontFile).c_str(),
                              box_.FontHeight + 2));
  }

  // The window is dragged by any point that is not an enabled button.
  static SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* p, void* data) {
    const auto* self = static_cast<const MessageWindow*>(data);
    if ((self->box_.OkEnabled && Inside(self->box_.OkRect, p->x, p->y)) ||
        (self->box_.CancelEnabled && Inside(self->box_.CancelRect, p->x, p->y)))
      return SDL_HITTEST_NORMAL;
    return SDL_HITTEST_DRAGGABLE;
  }

  int Handle(const SDL_Event& e) {
    const Uint32 id = SDL_GetWindowID(window_.get());
    switch (e.type) {
      case SDL_QUIT:
        // Closing the program while the box is open: let the game loop see it after the answer.
        SDL_PushEvent(const_cast<SDL_Event*>(&e));
        // Returning at once matters: another wait here would fetch the event just pushed, again
        // and again. This answer is given even when Cancel is disabled.
        return maCancel;
      case SDL_KEYDOWN:
        if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && box_.OkEnabled)
          return maOk;
        if (e.key.keysym.sym == SDLK_ESCAPE && box_.CancelEnabled) return maCancel;
        return maNone;
      case SDL_MOUSEMOTION:
        // Passing the old state means a press does not survive leaving the buttons. Press OK, move
        // off it and back: pressed_ went false outside, so OK is only hot and a release gives no
        // answer.
        if (e.motion.windowID == id) Track(e.motion.x, e.motion.y, pressed_);
        return maNone;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT)
          Track(e.button.x, e.button.y, true);
        return maNone;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
          // Read before Track, which clears pressed_.
          const int answer = pressed_ ? hot_ : maNone;
          Track(e.button.x, e.button.y, false);
          return answer;
        }
        return maNone;
      case SDL_WINDOWEVENT:
        if (e.window.windowID == id && e.window.event == SDL_WINDOWEVENT_EXPOSED) Draw();
        // The game window does not run while the box is open; show its last frame again.
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
          owner_.Present();
        return maNone;
      default:
        return maNone;
    }
  }

  // The button under the pointer and whether the mouse button is held on it.
  void Track(int32_t x, int32_t y, bool pressed) {
    int hot = maNone;
    if (box_.OkEnabled && Inside(box_.OkRect, x, y)) hot = maOk;
    if (box_.CancelEnabled && Inside(box_.CancelRect, x, y)) hot = maCancel;
    const bool held = pressed && hot != maNone;
    // Mouse motion comes often; only a change of button or press is worth a repaint.
    if (hot == hot_ && held == pressed_) return;
    hot_ = hot;
    pressed_ = held;
    Draw();
  }

  void DrawButton(SDL_Surface* target, SDL_Surface* strip, const TRect& place, bool enabled, int which) {
    if (!strip) return;
    // The four frames share the height equally: in a strip 80 high each has 20 rows, and the
    // pressed one starts at row 40.
    const int frameHeight = strip->h / 4;
    int frame = kNormal;
    if (!enabled)
      frame = kDisabled;
    else if (hot_ == which)
      frame = pressed_ ? kPressed : kHot;
    SDL_Rect src{0, frame * frameHeight, strip->w, frameHeight};
    // The frame is centred in the button's place.
    SDL_Rect dst{place.Left + (place.Right - place.Left) / 2 - strip->w / 2,
                 place.Top + (place.Bottom - place.Top) / 2 - frameHeight / 2, strip->w, frameHeight};
    SDL_BlitSurface(strip, &src, target, &dst);
  }

  void DrawText(SDL_Surface* target, TTF_Font* font, const std::string& text, const TRect& place,
                bool centred, SDL_Color colour) {
    if (!font || text.empty()) return;
    std::string clean;
    clean.reserve(text.size());
    // Carriage returns are dropped so that a line feed alone ends a line.
    for (char c : text)
      if (c != '\r') clean += c;
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
    TTF_SetFontWrappedAlign(font, centred ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
#endif
    // At least 1, since a negative width would turn into a huge unsigned one.
    const int width = std::max(1, place.Right - place.Left);
    SurfacePtr rendered(
        TTF_RenderUTF8_Blended_Wrapped(font, clean.c_str(), colour, static_cast<Uint32>(width)));
    if (!rendered) return;
    SDL_Rect clip = ToSdl(place);
    SDL_SetClipRect(target, &clip);
    // In a place 200 wide, centred text 120 wide starts 40 from the left. Text too tall for the
    // place is cut by the clip.
    SDL_Rect dst{place.Left + (centred ? (width - rendered->w) / 2 : 0), place.Top, rendered->w, rendered->h};
    SDL_BlitSurface(rendered.get(), nullptr, target, &dst);
    // The clip belongs to the window's surface and would otherwise cut whatever is drawn next.
    SDL_SetClipRect(target, nullptr);
  }

  void Draw() {
    // Asked for at each repaint, because SDL may replace a window's surface.
    SDL_Surface* target = SDL_GetWindowSurface(window_.get());
    if (!target) return;
    SDL_BlitSurface(background_.get(), nullptr, target, nullptr);
    if (image_) {
      SDL_Rect dst = ToSdl(box_.ImageRect);
      SDL_BlitScaled(image_.get(), nullptr, target, &dst);
    }
    // Red is in the lowest byte: 0x0000FF is pure red. Only the title uses this colour.
    const uint32_t c = box_.TextColour;
    const SDL_Color colour{static_cast<Uint8>(c), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c >> 16),
                           255};
    DrawText(target, title_.get(), box_.Title, box_.TitleRect, true, colour);
    DrawText(target, text_.get(), box_.Text, box_.TextRect, box_.TextCentred, SDL_Color{236, 244, 255, 255});
    DrawButton(target, ok_.get(), box_.OkRect, box_.OkEnabled, maOk);
    DrawButton(target, cancel_.get(), box_.CancelRect, box_.CancelEnabled, maCancel);
    SDL_UpdateWindowSurface(window_.get());
  }

 public:
  ~MessageWindow() {
    // Fonts must close before TTF_Quit, and the members' own destructors would run only after this
    // body.
    text_.reset();
    title_.reset();
    if (ttfStarted_) TTF_Quit();
    window_.reset();
    owner_.Present();
  }

 private:
  // Held by reference and read at every repaint, so the box must stay unchanged in place while the
  // window runs.
  const PictureMessageBox& box_;
  SdlDisplay& owner_;
  std::unique_ptr<SDL_Window, WindowDestroy> window_;
  SurfacePtr background_, ok_, cancel_, image_;
  FontPtr text_, title_;
  bool ttfStarted_ = false;
  // The enabled button under the pointer, kept as the answer it gives; maNone when there is none.
  int hot_ = maNone;
  bool pressed_ = false;
};

}  // namespace

int RunSdlMessageWindow(const PictureMessageBox& box, SdlDisplay& owner) {
  MessageWindow window(box, owner);
  // The answer is taken before the window is destroyed, so the caller gets it with the window
  // already gone.
  return window.Run();
}

}  // namespace platform
