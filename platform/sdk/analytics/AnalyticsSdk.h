#pragma once
// The analytics SDK as the kit sees it: named events with text and number parameters. The
// desktop build writes them to a file (AnalyticsSimulator); tests use FakeAnalyticsSdk (tests/support/).

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Tarvio::Engine {

/// One named event parameter: a text, an integer or a double.
struct AnalyticsParameter {
  using Value = std::variant<std::string, int64_t, double>;

  AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
  AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
  /// Any integer (bool included) is stored as int64_t.
  template <std::integral I>
  AnalyticsParameter(std::string n, I v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
  AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}

  bool operator==(const AnalyticsParameter&) const = default;

  std::string name;
  Value value;
};

enum class AnalyticsDependencyStatus { Available, Unavailable };

class AnalyticsSdk {
 public:
  using DependencyContinuation = std::function<void(AnalyticsDependencyStatus)>;

  virtual ~AnalyticsSdk() = default;

  /// Checks and repairs the SDK's dependencies; `continuation` runs later, from Update, never
  /// from inside this call.
  virtual void CheckAndFixDependencies(DependencyContinuation continuation) = 0;
  /// While collection is off, logged events are dropped.
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name,
                        const std::vector<AnalyticsParameter>& parameters) = 0;

  /// Progresses pending work by real (unscaled) seconds; called once per frame.
  virtual void Update(float /*realDeltaSeconds*/) {}
};

}  // namespace Tarvio::Engine
