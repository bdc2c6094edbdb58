#include "platform/sdl/sdl_message_box.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <memory>

#include "platform/sys/paths.h"

namespace platform {
namespace {

constexpr int kFontSize = 15;
constexpr int kMargin = 20;
constexpr int kGap = 12;           // between the heading and the text
constexpr int kWrapWidth = 460;    // text wider than this is wrapped at spaces
constexpr int kMinWidth = 320;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 30;

struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct SurfaceFreer {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct WindowDestroyer {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using Font = std::unique_ptr<TTF_Font, FontCloser>;
using Picture = std::unique_ptr<SDL_Surface, SurfaceFreer>;
using Window = std::unique_ptr<SDL_Window, WindowDestroyer>;

// The fonts the game ships beside itself first, then the places distributions keep DejaVu in.
Font OpenFont(const char* file) {
  const std::string folders[] = {JoinPath(ProgramFolder(), "Resource/Fonts"), "/usr/share/fonts/truetype/dejavu",
                                 "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu-sans-fonts",
                                 "/usr/share/fonts/dejavu"};
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    if (TTF_Font* f = TTF_OpenFont(FindFileIgnoringCase(folder, file).c_str(), kFontSize)) return Font(f);
  }
  return nullptr;
}

// SDL_ttf counts its users, so the message can hold it for its own time whoever else uses it.
class TtfUse {
 public:
  TtfUse() : ready_(TTF_Init() == 0) {}
  ~TtfUse() {
    if (ready_) TTF_Quit();
  }
  TtfUse(const TtfUse&) = delete;
  TtfUse& operator=(const TtfUse&) = delete;
  bool Ready() const { return ready_; }

 private:
  bool ready_;
};

// Wrapped text; an empty text still gives a (blank) line, which SDL_ttf would refuse.
Picture Render(TTF_Font* font, const std::string& text) {
  const SDL_Color ink{0x20, 0x20, 0x20, 0xFF};
  return Picture(TTF_RenderUTF8_Blended_Wrapped(font, text.empty() ? " " : text.c_str(), ink, kWrapWidth));
}

class MessageWindow {
 public:
  MessageWindow(Picture heading, Picture body, Picture ok)
      : heading_(std::move(heading)), body_(std::move(body)), ok_(std::move(ok)) {
    width_ = std::max({heading_->w, body_->w, kMinWidth - 2 * kMargin}) + 2 * kMargin;
    height_ = kMargin + heading_->h + kGap + body_->h + kMargin + kButtonHeight + kMargin;
    button_ = SDL_Rect{width_ - kMargin - kButtonWidth, height_ - kMargin - kButtonHeight, kButtonWidth,
                       kButtonHeight};
  }

  bool Open(const std::string& caption) {
    // Above the game window, which may already cover the screen.
    window_.reset(SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_,
                                   SDL_WINDOW_ALWAYS_ON_TOP));
    if (!window_ || !Draw()) return false;
    SDL_RaiseWindow(window_.get());
    return true;
  }

  // Until the player dismisses the message. A request to end the whole program also closes
  // it, and is put back for the game's own loop to see.
  void Wait() {
    const Uint32 id = SDL_GetWindowID(window_.get());
    bool quit = false;
    for (bool done = false; !done;) {
      SDL_Event e;
      if (!SDL_WaitEvent(&e)) break;  // the event queue failed: nothing more will come
      switch (e.type) {
        case SDL_QUIT:
          quit = done = true;
          break;
        case SDL_KEYDOWN:
          if (e.key.windowID != id) break;
          switch (e.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_ESCAPE:
            case SDLK_SPACE: done = true; break;
            default: break;
          }
          break;
        case SDL_MOUSEBUTTONUP: {
          const SDL_Point p{e.button.x, e.button.y};
          done = e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT && SDL_PointInRect(&p, &button_);
          break;
        }
        case SDL_WINDOWEVENT:
          if (e.window.windowID != id) break;
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
          // SDL may hand out a new window surface after the window manager touched the window.
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Draw();
          break;
        default: break;  // the game's window waits: the message is modal
      }
    }
    if (quit) {
      SDL_Event again{};
      again.type = SDL_QUIT;
      SDL_PushEvent(&again);
    }
  }

 private:
  bool Draw() {
    SDL_Surface* target = SDL_GetWindowSurface(window_.get());
    if (!target) return false;
    auto rgb = [target](Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(target->format, r, g, b); };
    SDL_FillRect(target, nullptr, rgb(0xF4, 0xF4, 0xF4));
    SDL_Rect at{kMargin, kMargin, heading_->w, heading_->h};
    SDL_BlitSurface(heading_.get(), nullptr, target, &at);
    at = SDL_Rect{kMargin, kMargin + heading_->h + kGap, body_->w, body_->h};
    SDL_BlitSurface(body_.get(), nullptr, target, &at);
    // The button has the focus (Enter presses it), so it carries the accent border.
    SDL_FillRect(target, &button_, rgb(0x2A, 0x6E, 0xBB));
    SDL_Rect face{button_.x + 2, button_.y + 2, button_.w - 4, button_.h - 4};
    SDL_FillRect(target, &face, rgb(0xE6, 0xE6, 0xE6));
    at = SDL_Rect{button_.x + (button_.w - ok_->w) / 2, button_.y + (button_.h - ok_->h) / 2, ok_->w, ok_->h};
    SDL_BlitSurface(ok_.get(), nullptr, target, &at);
    return SDL_UpdateWindowSurface(window_.get()) == 0;
  }

  Picture heading_;
  Picture body_;
  Picture ok_;
  Window window_;
  int width_ = 0;
  int height_ = 0;
  SDL_Rect button_{};
};

bool ShowOwnWindow(const std::string& caption, const std::string& text) {
  TtfUse ttf;
  if (!ttf.Ready()) return false;
  Font regular = OpenFont("DejaVuSans.ttf");
  if (!regular) return false;
  Font bold = OpenFont("DejaVuSans-Bold.ttf");
  if (!bold) {
    bold = OpenFont("DejaVuSans.ttf");
    if (bold) TTF_SetFontStyle(bold.get(), TTF_STYLE_BOLD);
  }
  Picture heading = Render(bold ? bold.get() : regular.get(), caption);
  Picture body = Render(regular.get(), text);
  Picture ok = Render(regular.get(), "OK");
  if (!heading || !body || !ok) return false;
  MessageWindow window(std::move(heading), std::move(body), std::move(ok));
  if (!window.Open(caption)) return false;
  window.Wait();
  return true;
}

}  // namespace

bool ShowSdlMessageBox(const std::string& caption, const std::string& text) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return ShowOwnWindow(caption, text) ||
         SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace platform
