#pragma once
// A scriptable analytics SDK for tests: records every call and lets the test complete the
// dependency check whenever it likes.
//
//   FakeAnalyticsSdk analytics;
//   service.Start(analytics);                      // asks for the dependency check
//   analytics.CompleteDependencyCheck(AnalyticsDependencyStatus::Unavailable);
//   EXPECT_TRUE(analytics.collectionEnabled());
//   EXPECT_EQ(analytics.EventNames(), (std::vector<std::string>{"kp_level_finished"}));

#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/analytics/AnalyticsSdk.h"

namespace Tarvio::Engine {

class FakeAnalyticsSdk final : public AnalyticsSdk {
 public:
  struct LoggedEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    /// False for LogEvent(name), true for LogEvent(name, parameters) even with an empty list.
    bool withParameters = false;
  };

  void CheckAndFixDependencies(DependencyContinuation continuation) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override;

  /// Runs the continuations asked for so far, oldest first; returns how many ran.
  int CompleteDependencyCheck(AnalyticsDependencyStatus status);
  int pendingDependencyChecks() const { return static_cast<int>(continuations_.size()); }
  int dependencyChecksRequested() const { return dependencyChecksRequested_; }

  /// Every event logged, also while collection is off (the fake records calls, not effects).
  const std::vector<LoggedEvent>& events() const { return events_; }
  std::vector<std::string> EventNames() const;
  /// The last event of that name, if any.
  const LoggedEvent* FindEvent(const std::string& name) const;
  /// Unset until SetAnalyticsCollectionEnabled is called.
  std::optional<bool> collectionEnabled() const { return collectionEnabled_; }
  void Clear() { events_.clear(); }

 private:
  std::vector<DependencyContinuation> continuations_;
  std::vector<LoggedEvent> events_;
  std::optional<bool> collectionEnabled_;
  int dependencyChecksRequested_ = 0;
};

}  // namespace Tarvio::Engine
