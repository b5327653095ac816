#pragma once
// Work an SDK simulator delivers later, on real time: events due now (next Update) or after a
// delay. Nothing runs from inside Post, so a caller is never re-entered by the SDK it called.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Tarvio::Engine {

class SdkCallbackQueue {
 public:
  using Id = uint64_t;

  /// Runs `fn` from the first Advance that brings it to `delaySeconds` (0: the next Advance).
  Id Post(std::function<void()> fn, float delaySeconds = 0);
  /// Drops a posted item that has not run yet; false when it already ran or was cancelled.
  bool Cancel(Id id);
  /// Progresses by real seconds and runs what fell due, earliest first, then in posting order.
  /// Items posted while it runs wait for the next Advance.
  void Advance(float realDeltaSeconds);

  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }

 private:
  struct Item {
    Id id;
    double remaining;
    std::function<void()> fn;
  };
  std::vector<Item> items_;
  std::vector<Item> running_;  // the items of the Advance in progress
  size_t runningIndex_ = 0;
  Id nextId_ = 1;
};

}  // namespace Tarvio::Engine
