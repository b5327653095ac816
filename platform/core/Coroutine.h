#pragma once
// Cooperative routines on C++20 coroutines, owned by a component and resumed by the world's frame
// loop. A routine is a function returning Routine that co_awaits one of the waits below:
//
//   Routine Blink() {
//     for (int i = 0; i < 3; ++i) { Flash(); co_await WaitForSeconds(0.1f); }
//     co_await NextFrame();
//   }
//   StartRoutine(Blink());

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/Handle.h"

namespace Tarvio::Engine {

class RoutineScheduler;

namespace detail {
/// Whether the routine behind `id` still runs, in whichever world started it.
bool RoutineAlive(HandleId id);
}  // namespace detail

/// A handle to a started routine; reads as finished once it completed or was stopped.
struct RoutineHandle {
  HandleId id;
  explicit operator bool() const { return detail::RoutineAlive(id); }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t {
  None,
  Frame,
  GameSeconds,
  RealSeconds,
  EndOfFrame,
  Condition,
  Routine
};

struct NextFrame {};  ///< resume in the next frame, after the updates
struct WaitForSeconds {
  float seconds;
};  ///< game time: stops while the time scale is 0
struct WaitForRealSeconds {
  float seconds;
};                            ///< real time: runs on at time scale 0
struct WaitForEndOfFrame {};  ///< resume after this frame's rendering
struct WaitUntil {
  std::function<bool()> condition;
};  ///< checked once per frame
struct WaitWhile {
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct WaitAwaiter {
    bool ready;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    HandleId self;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(WaitForSeconds w);
    WaitAwaiter await_transform(WaitForRealSeconds w);
    WaitAwaiter await_transform(WaitForEndOfFrame);
    WaitAwaiter await_transform(WaitUntil w);
    WaitAwaiter await_transform(WaitWhile w);
    /// Waits for a started routine to finish.
    WaitAwaiter await_transform(RoutineHandle h);
    /// Starts a nested routine (same owner) and waits for it; stopping this one stops it too.
    WaitAwaiter await_transform(Routine&& nested);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  bool valid() const { return static_cast<bool>(handle_); }
  /// Hands the coroutine frame over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace Tarvio::Engine
