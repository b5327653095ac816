#pragma once
// Typed events. Handlers run in subscription order; a handler may subscribe or unsubscribe
// (itself or others) during a dispatch: removed handlers are not called again, handlers added
// during a dispatch first run on the next one.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Tarvio::Engine {

/// Owns one subscription and cancels it when destroyed or reset. Safe to outlive its event.
class Subscription {
 public:
  Subscription() = default;
  /// `alive` tells whether the event still holds the handler (it may have been cleared).
  Subscription(std::weak_ptr<void> state, void (*cancel)(void*, uint64_t), uint64_t id,
               bool (*alive)(const void*, uint64_t) = nullptr)
      : state_(std::move(state)), cancel_(cancel), alive_(alive), id_(id) {}
  Subscription(Subscription&& o) noexcept { *this = std::move(o); }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      state_ = std::move(o.state_);
      cancel_ = o.cancel_;
      alive_ = o.alive_;
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (id_ != 0) {
      if (auto s = state_.lock()) cancel_(s.get(), id_);
    }
    id_ = 0;
    state_.reset();
  }
  bool active() const {
    if (id_ == 0) return false;
    auto s = state_.lock();
    return s && (!alive_ || alive_(s.get(), id_));
  }

 private:
  std::weak_ptr<void> state_;
  void (*cancel_)(void*, uint64_t) = nullptr;
  bool (*alive_)(const void*, uint64_t) = nullptr;
  uint64_t id_ = 0;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : state_(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  /// Adds a handler; keep the returned subscription for as long as it should stay.
  [[nodiscard]] Subscription Subscribe(Handler h) {
    uint64_t id = state_->nextId++;
    state_->entries.push_back({id, std::move(h)});
    return Subscription(std::static_pointer_cast<void>(state_), &CancelThunk, id, &AliveThunk);
  }

  void Invoke(Args... args) {
    // Hold the state: a handler may destroy the owner of this event.
    std::shared_ptr<State> s = state_;
    size_t count = s->entries.size();
    ++s->dispatchDepth;
    for (size_t i = 0; i < count && i < s->entries.size(); ++i) {
      if (s->entries[i].id == 0) continue;
      // Copy: the handler may unsubscribe itself, which clears its entry.
      Handler h = s->entries[i].handler;
      h(args...);
    }
    if (--s->dispatchDepth == 0 && s->holes > 0) s->Compact();
  }

  size_t subscriberCount() const {
    size_t n = 0;
    for (auto& e : state_->entries) n += e.id != 0;
    return n;
  }
  void Clear() {
    for (auto& e : state_->entries) e.id = 0;
    state_->holes = state_->entries.size();
    if (state_->dispatchDepth == 0) state_->Compact();
  }

 private:
  struct Entry {
    uint64_t id;
    Handler handler;
  };
  struct State {
    std::vector<Entry> entries;
    uint64_t nextId = 1;
    int dispatchDepth = 0;
    size_t holes = 0;
    void Compact() {
      std::erase_if(entries, [](const Entry& e) { return e.id == 0; });
      holes = 0;
    }
  };
  static bool AliveThunk(const void* p, uint64_t id) {
    for (auto& e : static_cast<const State*>(p)->entries)
      if (e.id == id) return true;
    return false;
  }
  static void CancelThunk(void* p, uint64_t id) {
    auto* s = static_cast<State*>(p);
    for (auto& e : s->entries)
      if (e.id == id) {
        e.id = 0;
        e.handler = nullptr;
        ++s->holes;
        break;
      }
    if (s->dispatchDepth == 0 && s->holes > 0) s->Compact();
  }
  std::shared_ptr<State> state_;
};

}  // namespace Tarvio::Engine
