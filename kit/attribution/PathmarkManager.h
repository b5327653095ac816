#pragma once
// The attribution-SDK service: obtains the SDK for the configured API key, names this device
// as the customer, tracks the launch, asks once for the deferred deep-link data (which fills the
// attribution record every analytics session carries) and lets the SDK attribute ad revenue.
// Its object stays inactive until MmpManager initialises it; a return from the background runs
// Init again, which does nothing once the SDK is there.

#include <map>
#include <memory>
#include <string>

#include "kit/analytics/AnalyticsData.h"
#include "kit/attribution/MmpBaseManager.h"

namespace Tarvio::Engine {
class AttributionSdk;
}

namespace Tarvio::Thornbell {

class PathmarkManager : public MmpBaseManager {
  TARVIO_COMPONENT(PathmarkManager)
 public:
  /// The SDK account's API key, from the configuration (never written to a log).
  static std::string API_KEY();

  void Init() override;
  void SendEvent(const std::string& eventName) override;
  void SetConsent(bool consent) override;
  bool IsReady() const override { return _pathmark != nullptr; }
  void DeferredDeeplinkCallback(const std::map<std::string, std::string>& data);

  /// Shared with every analytics session of the run.
  const std::shared_ptr<PathmarkData>& pathmarkData() const { return pathmarkData_; }

  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  Engine::AttributionSdk* _pathmark = nullptr;
  std::shared_ptr<PathmarkData> pathmarkData_ = std::make_shared<PathmarkData>();
  std::shared_ptr<PathmarkManager*> self_ = std::make_shared<PathmarkManager*>(this);
};

}  // namespace Tarvio::Thornbell
