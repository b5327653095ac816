#include "platform/sdk/SdkCallbackQueue.h"

#include <algorithm>
#include <utility>

namespace Tarvio::Engine {

SdkCallbackQueue::Id SdkCallbackQueue::Post(std::function<void()> fn, float delaySeconds) {
  Id id = nextId_++;
  items_.push_back({id, std::max<double>(delaySeconds, 0.0), std::move(fn)});
  return id;
}

bool SdkCallbackQueue::Cancel(Id id) {
  auto it = std::find_if(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id; });
  if (it != items_.end()) {
    items_.erase(it);
    return true;
  }
  // An item due in the Advance now running, not yet reached.
  for (size_t i = runningIndex_ + 1; i < running_.size(); ++i)
    if (running_[i].id == id && running_[i].fn) {
      running_[i].fn = nullptr;
      return true;
    }
  return false;
}

void SdkCallbackQueue::Advance(float realDeltaSeconds) {
  // Negative and NaN frame times count as no time.
  double dt = realDeltaSeconds > 0 ? realDeltaSeconds : 0;
  std::vector<Item> due;
  for (auto it = items_.begin(); it != items_.end();) {
    it->remaining -= dt;
    // The slack absorbs float frame times that sum to a hair under the delay.
    if (it->remaining <= 1e-6) {
      due.push_back(std::move(*it));
      it = items_.erase(it);
    } else {
      ++it;
    }
  }
  // Ids grow with posting order, so this keeps posting order among items due together.
  std::stable_sort(due.begin(), due.end(),
                   [](const Item& a, const Item& b) { return a.remaining < b.remaining; });
  running_ = std::move(due);
  for (runningIndex_ = 0; runningIndex_ < running_.size(); ++runningIndex_) {
    // Moved out first: the callback may cancel later items, which writes into running_.
    std::function<void()> fn = std::move(running_[runningIndex_].fn);
    if (fn) fn();
  }
  running_.clear();
  runningIndex_ = 0;
}

}  // namespace Tarvio::Engine
