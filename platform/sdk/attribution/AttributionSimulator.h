#pragma once
// The desktop stand-in for the attribution SDK. It accepts API keys of 32 capital letters and
// digits, answers the first deferred deep-link request after a delay with configurable data
// (later requests get no answer, as the real service answers once per launch), records events
// and attributed ad revenue, and records nothing while opted out.

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/sdk/SdkCallbackQueue.h"
#include "platform/sdk/attribution/AttributionSdk.h"

namespace Tarvio::Engine {

struct AttributionSimulatorConfig {
  float deeplinkDelaySeconds = 1.0f;
  /// An organic first install by default.
  AttributionData deeplinkData{
      {"ad_network", "Organic"}, {"clicked_pathmark_link", "false"}, {"is_first_session", "true"}};
  /// Log each recorded event and revenue.
  bool verbose = false;
};

struct AttributedRevenue {
  std::string adFormat;
  std::string networkName;
  std::string adUnitIdentifier;
  double revenue = 0;  // US dollars
};

struct AdInfo;

class AttributionSimulator final : public AttributionSdk {
 public:
  explicit AttributionSimulator(AttributionSimulatorConfig config = {});

  bool Initialize(const std::string& apiKey) override;
  bool initialized() const override { return initialized_; }
  void SetCustomerUserId(const std::string& id) override;
  void Connect() override;
  void RequestDeferredDeeplink(DeeplinkCallback callback) override;
  void SubscribeToAdRevenue(AdMediationSdk& mediation) override;
  void SendEvent(const std::string& name) override;
  void OptIn() override { optedOut_ = false; }
  void OptOut() override { optedOut_ = true; }
  void Update(float realDeltaSeconds) override;

  /// Event names recorded while initialised and opted in, in order.
  const std::vector<std::string>& events() const { return events_; }
  const std::vector<AttributedRevenue>& revenues() const { return revenues_; }
  const std::string& customerUserId() const { return customerUserId_; }
  int launchesTracked() const { return launches_; }
  bool optedOut() const { return optedOut_; }

 private:
  void RecordRevenue(const std::string& adUnitId, const AdInfo& info);

  AttributionSimulatorConfig config_;
  SdkCallbackQueue queue_;
  std::vector<std::string> events_;
  std::vector<AttributedRevenue> revenues_;
  std::vector<Subscription> revenueSubscriptions_;
  std::string customerUserId_;
  int launches_ = 0;
  bool initialized_ = false;
  bool deeplinkRequested_ = false;
  bool optedOut_ = false;
};

}  // namespace Tarvio::Engine
