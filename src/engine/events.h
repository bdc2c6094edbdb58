#pragma once
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

// Root of everything that can be the sender of an engine event: structures, and the few lists
// (the nation list) that raise events themselves.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// An event: a handler and the object it belongs to. Raising an event without a handler does
// nothing. The handler is shared, so a handler that replaces its own event while it runs (a key
// handler installing the next screen's handler) keeps running safely to its end.
template <typename... Args>
class TEvent {
 public:
  using Handler = std::function<void(Args...)>;

  TEvent() = default;
  TEvent(Handler handler, const void* owner = nullptr)
      : handler_(handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr), owner_(owner) {}
  // A member function of `owner`, the usual form of a handler.
  template <typename T>
  TEvent(T* owner, void (T::*method)(Args...))
      : TEvent([owner, method](Args... args) { (owner->*method)(std::forward<Args>(args)...); }, owner) {}

  void operator()(Args... args) const {
    if (!handler_) return;
    const std::shared_ptr<const Handler> keep = handler_;
    (*keep)(std::forward<Args>(args)...);
  }

  explicit operator bool() const { return handler_ != nullptr; }
  // The object whose handler this is; nullptr for a free handler.
  const void* Owner() const { return owner_; }
  void Clear() {
    handler_.reset();
    owner_ = nullptr;
  }

 private:
  std::shared_ptr<const Handler> handler_;
  const void* owner_ = nullptr;
};

// The input states a key handler reads and may hand back: up, down, left, right and 32 buttons.
using TDXInputStates = std::bitset<36>;

// The event types shared by the engine; the first argument is always the sender.
using TNotifyEvent = TEvent<TObject*>;
using TSetIDEvent = TEvent<TObject*, int32_t>;
// (Sender, Dest, IDKinds, IDClasses): a ball split into several by a prize.
using TSplinterEvent = TEvent<TObject*, TObject*, std::span<const int32_t>, std::span<const int32_t>>;
using TDXKeyDown = TEvent<TObject*, TDXInputStates&>;
// (Sender, Key, Shift): a virtual key code that a handler may set to 266 to consume it.
using TKeyEvent = TEvent<TObject*, uint16_t&, uint8_t>;
// (Sender, Vibrating, HitCount, NewValue): raised before a vibration is switched.
using TVibrationSwitchEvent = TEvent<TObject*, bool, int32_t&, uint8_t>;
