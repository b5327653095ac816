/*
 * Holds dependency-check continuations until the test completes them, and gathers both forms of
 * LogEvent in one list, in call order, for the lookups to read.
 */
#include "tests/support/FakeAnalyticsSdk.h"

#include <utility>

namespace Tarvio::Engine {

void FakeAnalyticsSdk::CheckAndFixDependencies(DependencyContinuation continuation) {
  ++dependencyChecksRequested_;
  continuations_.push_back(std::move(continuation));
}

void FakeAnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
  collectionEnabled_ = enabled;
}

void FakeAnalyticsSdk::LogEvent(const std::string& name) {
  events_.push_back({name, {}, false});
}

void FakeAnalyticsSdk::LogEvent(const std::string& name,
                                const std::vector<AnalyticsParameter>& parameters) {
  events_.push_back({name, parameters, true});
}

int FakeAnalyticsSdk::CompleteDependencyCheck(AnalyticsDependencyStatus status) {
  // A continuation may ask for another check; that one waits for the next call.
  std::vector<DependencyContinuation> due = std::exchange(continuations_, {});
  // Walks the local list, so a continuation that calls CheckAndFixDependencies can't invalidate
  // this loop by growing continuations_.
  for (auto& c : due)
    if (c) c(status);
  return static_cast<int>(due.size());
}

std::vector<std::string> FakeAnalyticsSdk::EventNames() const {
  std::vector<std::string> names;
  names.reserve(events_.size());
  for (const auto& e : events_) names.push_back(e.name);
  return names;
}

// Searches from the newest event back. The pointer refers into events_, so use it before the next
// LogEvent or Clear, either of which can leave it dangling.
const FakeAnalyticsSdk::LoggedEvent* FakeAnalyticsSdk::FindEvent(const std::string& name) const {
  for (auto it = events_.rbegin(); it != events_.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

}  // namespace Tarvio::Engine
