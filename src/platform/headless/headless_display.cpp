/*
 * Stands in for a window by keeping picture, input and focus in memory. PushEvent queues events
 * and WaitEvent hands them out, passing each to Apply so that the held keys, buttons and pointer
 * change when an event is taken, not when it is pushed. Present counts frames, and that count
 * releases the scripted keys into the same queue. The mutex covers the event queue and the message
 * answers only.
 */
#include "platform/headless/headless_display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace platform {

HeadlessDisplay::HeadlessDisplay(const std::string& caption, int32_t width, int32_t height,
                                 std::string framesFolder)
    : caption_(caption), framesFolder_(std::move(framesFolder)), surface_(width, height) {
  // Centres the window on the pretend desktop: 640 x 480 gives origin (192, 144) and pointer (512,
  // 384).
  origin_ = TPoint{(ScreenSize().X - width) / 2, (ScreenSize().Y - height) / 2};
  pointer_ = TPoint{origin_.X + width / 2, origin_.Y + height / 2};
}

std::unique_ptr<Display> HeadlessDisplay::Create(const std::string& caption, int32_t width, int32_t height) {
  const char* frames = std::getenv("TEZBROLIN_HEADLESS_FRAMES");
  auto display = std::make_unique<HeadlessDisplay>(caption, width, height, frames ? frames : "");
  if (const char* answers = std::getenv("TEZBROLIN_HEADLESS_ANSWERS")) {
    // Each digit is one answer and other characters are skipped, so "12" reads like "1,2".
    for (const char* p = answers; *p != 0; ++p)
      if (*p >= '0' && *p <= '9') display->PushMessageAnswer(*p - '0');
  }
  if (const char* keys = std::getenv("TEZBROLIN_HEADLESS_KEYS")) {
    unsigned frame = 0, key = 0;
    int used = 0;
    // The %n count is not part of sscanf's result, so 2 means both numbers were read. In
    // "30:13,90:32" the first pass uses 5 characters and the comma makes it 6; the first piece
    // that does not fit ends the list.
    for (const char* p = keys; std::sscanf(p, "%u:%u%n", &frame, &key, &used) == 2; p += used) {
      if (key < 256) display->TypeKeyAtFrame(frame, static_cast<uint16_t>(key));
      if (p[used] == ',') ++used;
    }
  }
  return display;
}

void HeadlessDisplay::PushMessageAnswer(int answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

std::optional<int> HeadlessDisplay::TakeMessageAnswer() {
  std::lock_guard lock(mutex_);
  if (answers_.empty()) return std::nullopt;
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void HeadlessDisplay::TypeKeyAtFrame(uint32_t frame, uint16_t key) {
  // Present looks only at the front, so the list must stay sorted. Inserting at the upper bound
  // keeps entries of the same frame in the order they were added.
  const auto later = [](const TimedKey& a, const TimedKey& b) { return a.Frame < b.Frame; };
  for (const TimedKey& k :
       {TimedKey{frame, Event::Kind::KeyDown, key}, TimedKey{frame + 2, Event::Kind::KeyUp, key}})
    typed_.insert(std::upper_bound(typed_.begin(), typed_.end(), k, later), k);
}

void HeadlessDisplay::Present() {
  ++framesPresented_;
  // An entry for a frame already past goes out at the next Present.
  while (!typed_.empty() && typed_.front().Frame <= framesPresented_) {
    Event event;
    event.Type = typed_.front().Type;
    event.Key = typed_.front().Key;
    typed_.pop_front();
    PushEvent(event);
  }
  if (framesFolder_.empty()) return;
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06u.bmp", framesPresented_);
  surface_.SaveBmp(framesFolder_ + name);  // a frame that cannot be written is only lost
}

void HeadlessDisplay::PushEvent(const Event& event) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(event);
  }
  arrived_.notify_one();
}

bool HeadlessDisplay::WaitEvent(Event& out, int32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  // Checked under the lock before and during the wait, so an event pushed earlier is not missed
  // and a spurious wake-up does not end the wait.
  const auto waiting = [this] { return head_ < queue_.size(); };
  if (!waiting() && timeoutMs > 0) arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), waiting);
  if (!waiting()) return false;
  out = std::move(queue_[head_++]);
  if (head_ == queue_.size()) {
    queue_.clear();
    head_ = 0;
  }
  lock.unlock();
  Apply(out);
  return true;
}

void HeadlessDisplay::Apply(const Event& event) {
  using K = Event::Kind;
  static constexpr uint8_t kButtonBits[] = {ssLeft, ssRight, ssMiddle};
  // A button outside the table gives no bit, so its press or release still moves the pointer but
  // leaves the buttons alone.
  const uint8_t button = event.Button < 3 ? kButtonBits[event.Button] : 0;
  switch (event.Type) {
    case K::KeyDown:
    case K::KeyUp:
      if (event.Key < held_.size()) held_[event.Key] = event.Type == K::KeyDown;
      break;
    case K::MouseDown:
      buttons_ |= button;
      // Events carry window coordinates, while the pointer is kept in screen coordinates.
      pointer_ = TPoint{origin_.X + event.X, origin_.Y + event.Y};
      break;
    case K::MouseUp:
      buttons_ &= static_cast<uint8_t>(~button);
      pointer_ = TPoint{origin_.X + event.X, origin_.Y + event.Y};
      break;
    case K::MouseMove:
      pointer_ = TPoint{origin_.X + event.X, origin_.Y + event.Y};
      break;
    case K::FocusGained:
      focused_ = true;
      break;
    case K::FocusLost:
      focused_ = false;
      held_.fill(false);  // keys released elsewhere are never reported back
      buttons_ = 0;
      break;
    case K::Minimized:
      minimized_ = true;
      break;
    case K::Restored:
      minimized_ = false;
      break;
    default:
      break;
  }
}

}  // namespace platform
