#pragma once
// Typed events. Handlers run in subscription order; a handler may subscribe or unsubscribe
// (itself or others) during a dispatch: removed handlers are not called again, handlers added
// during a dispatch first run on the next one.

#include <algorithm>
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
    state_->entries.push_back({id, true, std::move(h)});
    return Subscription(std::static_pointer_cast<void>(state_), &CancelThunk, id, &AliveThunk);
  }

  void Invoke(Args... args) {
    // Hold the state: a handler may destroy the owner of this event.
    std::shared_ptr<State> s = state_;
    size_t count = s->entries.size();
    ++s->dispatchDepth;
    for (size_t i = 0; i < count && i < s->entries.size(); ++i) {
      if (!s->entries[i].live) continue;
      // Copy: the handler may unsubscribe itself, which clears its entry.
      Handler h = s->entries[i].handler;
      h(args...);
    }
    --s->dispatchDepth;
    s->MaybeCompact();
  }

  size_t subscriberCount() const {
    size_t n = 0;
    for (auto& e : state_->entries) n += e.live;
    return n;
  }
  void Clear() {
    std::shared_ptr<State> s = state_;
    // Handlers are destroyed last: their captures may cancel subscriptions as they go.
    std::vector<Handler> dead;
    for (auto& e : s->entries)
      if (e.live) {
        e.live = false;
        dead.push_back(std::move(e.handler));
        e.handler = nullptr;
        ++s->holes;
      }
    if (s->dispatchDepth == 0) s->Compact();
  }

 private:
  // Entries keep their id after removal (only `live` drops), so the list stays sorted by id
  // and a subscription finds its entry by binary search. Removed entries are squeezed out once
  // they make up half the list, outside any dispatch: dropping many subscribers in a row stays
  // linear overall instead of rewriting the list each time.
  struct Entry {
    uint64_t id;
    bool live;
    Handler handler;
  };
  struct State {
    std::vector<Entry> entries;
    uint64_t nextId = 1;
    int dispatchDepth = 0;
    size_t holes = 0;
    void Compact() {
      std::erase_if(entries, [](const Entry& e) { return !e.live; });
      holes = 0;
    }
    void MaybeCompact() {
      if (dispatchDepth == 0 && holes > 0 && holes * 2 >= entries.size()) Compact();
    }
    Entry* Find(uint64_t id) {
      auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                 [](const Entry& e, uint64_t v) { return e.id < v; });
      return it != entries.end() && it->id == id && it->live ? &*it : nullptr;
    }
  };
  static bool AliveThunk(const void* p, uint64_t id) {
    return const_cast<State*>(static_cast<const State*>(p))->Find(id) != nullptr;
  }
  static void CancelThunk(void* p, uint64_t id) {
    auto* s = static_cast<State*>(p);
    if (Entry* e = s->Find(id)) {
      e->live = false;
      // Moved out first: the handler's captures may cancel other subscriptions as they go.
      Handler dead = std::move(e->handler);
      e->handler = nullptr;
      ++s->holes;
      s->MaybeCompact();
    }
  }
  std::shared_ptr<State> state_;
};

}  // namespace Tarvio::Engine
