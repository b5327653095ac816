#pragma once
// The desktop stand-in for the analytics SDK: every collected event becomes one JSON line in a
// file of the data folder, e.g.
//   {"seq":3,"time":12.5,"event":"ad_impression","params":{"ad_format":"INTER","value":0.004}}
// ("time" is real seconds since the simulator started, as progressed by Update). Each line is
// appended and flushed on its own, so a crash loses at most the event being written. A file
// that cannot be written is logged once (and again only after a write worked in between); the
// events go on being counted and nothing throws.
//
// Like the real service it refuses malformed names (1 to 40 letters, digits and underscores,
// beginning with a letter; at most 25 parameters) with one warning per name.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/sdk/SdkCallbackQueue.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"

namespace Tarvio::Engine {

struct AnalyticsSimulatorConfig {
  float dependencyCheckSeconds = 0.3f;
  AnalyticsDependencyStatus dependencyStatus = AnalyticsDependencyStatus::Available;
  /// Collection is on until SetAnalyticsCollectionEnabled(false), as on a fresh install.
  bool collectionEnabled = true;
};

class AnalyticsSimulator final : public AnalyticsSdk {
 public:
  /// `file` is created (with its folder) at the first event; existing lines are kept.
  explicit AnalyticsSimulator(std::filesystem::path file, AnalyticsSimulatorConfig config = {});

  void CheckAndFixDependencies(DependencyContinuation continuation) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override { collectionEnabled_ = enabled; }
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override;
  void Update(float realDeltaSeconds) override;

  const std::filesystem::path& file() const { return file_; }
  bool collectionEnabled() const { return collectionEnabled_; }
  /// Events accepted while collection was on (written or not).
  int eventsCollected() const { return collected_; }
  int eventsWritten() const { return written_; }

 private:
  void Collect(const std::string& name, const std::vector<AnalyticsParameter>* parameters);
  bool Valid(const std::string& name, const std::vector<AnalyticsParameter>* parameters);
  void Write(const std::string& line);

  std::filesystem::path file_;
  AnalyticsSimulatorConfig config_;
  SdkCallbackQueue queue_;
  std::ofstream out_;
  std::set<std::string> warnedNames_;
  double now_ = 0;
  int collected_ = 0;
  int written_ = 0;
  bool collectionEnabled_;
  bool failureLogged_ = false;
};

}  // namespace Tarvio::Engine
