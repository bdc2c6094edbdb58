#pragma once
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/display.h"

namespace platform {

// A display without a screen: draws into memory, takes its events from a queue that tests and
// the simulator fill, and writes each presented frame as a bitmap when TEZBROLIN_HEADLESS_FRAMES
// names a folder. The pretend desktop is 1024 x 768 at 32 bits.
class HeadlessDisplay : public Display {
 public:
  HeadlessDisplay(const std::string& caption, int32_t width, int32_t height, std::string framesFolder);

  static bool Available() { return true; }
  static std::unique_ptr<Display> Create(const std::string& caption, int32_t width, int32_t height);

  // Queues an event for WaitEvent; safe to call from another thread.
  void PushEvent(const Event& event);
  // The input script's answers to window message boxes, taken in order (1 OK, 2 Cancel).
  // TEZBROLIN_HEADLESS_ANSWERS ("2,1") fills the queue at creation.
  void PushMessageAnswer(int answer);
  // A key typed after the given number of presented frames: down then, up two frames later.
  // TEZBROLIN_HEADLESS_KEYS ("30:13,90:32") fills the list at creation.
  void TypeKeyAtFrame(uint32_t frame, uint16_t key);
  std::optional<int> TakeMessageAnswer();
  const std::string& Caption() const { return caption_; }
  uint32_t FramesPresented() const { return framesPresented_; }
  bool CursorConfined() const { return confined_; }

  const char* BackendName() const override { return "headless"; }
  Surface& GetSurface() override { return surface_; }
  void Present() override;
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void Show() override { shown_ = true; }
  void Hide() override { minimized_ = true; }
  void Restore() override { minimized_ = false; }
  void Raise() override { minimized_ = false; }
  bool IsVisible() const override { return shown_ && !minimized_; }
  bool HasFocus() const override { return focused_; }
  bool WaitEvent(Event& out, int32_t timeoutMs) override;
  TPoint ScreenSize() const override { return TPoint{1024, 768}; }
  int32_t ScreenBitsPerPixel() const override { return 32; }
  TPoint ClientOrigin() const override { return origin_; }
  TPoint PointerPosition() const override { return pointer_; }
  void WarpPointer(int32_t screenX, int32_t screenY) override { pointer_ = TPoint{screenX, screenY}; }
  void ConfineCursor(bool confined) override { confined_ = confined; }
  void ShowSystemCursor(bool) override {}
  bool KeyHeld(uint16_t vk) const override { return vk < held_.size() && held_[vk]; }
  uint8_t MouseButtons() const override { return buttons_; }

 private:
  // Keeps keys, buttons, pointer and focus in step with the events handed out.
  void Apply(const Event& event);

  std::string caption_;
  std::string framesFolder_;
  Surface surface_;
  TPoint origin_;
  TPoint pointer_;
  std::array<bool, 256> held_{};
  uint8_t buttons_ = 0;
  bool shown_ = false;
  bool minimized_ = false;
  bool focused_ = true;
  bool confined_ = false;
  uint32_t framesPresented_ = 0;

  std::mutex mutex_;
  std::condition_variable arrived_;
  // Pushed events from `head_` on; the vector empties once they are all taken and keeps its
  // storage, so a long scripted run allocates nothing per event.
  std::vector<Event> queue_;
  size_t head_ = 0;
  std::deque<int> answers_;
  struct TimedKey {
    uint32_t Frame;
    Event::Kind Type;
    uint16_t Key;
  };
  std::deque<TimedKey> typed_;  // in frame order
};

}  // namespace platform
