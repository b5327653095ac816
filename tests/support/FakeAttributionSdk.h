#pragma once
// A scriptable attribution SDK for tests: records every call in order, keeps the deferred
// deep-link callback for the test to answer, and can refuse the API key.
//
//   FakeAttributionSdk mmp;
//   service.Init();                                  // Initialize, SetCustomerUserId, Connect...
//   mmp.AnswerDeferredDeeplink({{"ad_network", "x"}, {"is_first_session", "TRUE"}});
//   EXPECT_EQ(mmp.sentEvents(), (std::vector<std::string>{"10_interstitials_watched"}));

#include <string>
#include <vector>

#include "platform/sdk/attribution/AttributionSdk.h"

namespace Tarvio::Engine {

class FakeAttributionSdk final : public AttributionSdk {
 public:
  bool Initialize(const std::string& apiKey) override;
  bool initialized() const override { return initialized_; }
  void SetCustomerUserId(const std::string& id) override;
  void Connect() override;
  void RequestDeferredDeeplink(DeeplinkCallback callback) override;
  void SubscribeToAdRevenue(AdMediationSdk& mediation) override;
  void SendEvent(const std::string& name) override;
  void OptIn() override;
  void OptOut() override;

  /// Makes Initialize refuse (return false) or accept keys from now on.
  void SetRefuseApiKey(bool refuse) { refuseApiKey_ = refuse; }
  /// Runs the kept deep-link callbacks with `data`, oldest first; returns how many ran.
  int AnswerDeferredDeeplink(const AttributionData& data);

  /// Every call as "Name(argument)", e.g. "Initialize(KEY)", "Connect()", "SendEvent(x)".
  const std::vector<std::string>& calls() const { return calls_; }
  /// Names passed to SendEvent, whatever the SDK's state.
  const std::vector<std::string>& sentEvents() const { return sentEvents_; }
  const std::string& apiKey() const { return apiKey_; }
  const std::string& customerUserId() const { return customerUserId_; }
  bool connected() const { return connected_; }
  bool optedOut() const { return optedOut_; }
  /// The mediation SDK last passed to SubscribeToAdRevenue, or null.
  AdMediationSdk* adRevenueSource() const { return adRevenueSource_; }
  int pendingDeeplinkRequests() const { return static_cast<int>(deeplinkCallbacks_.size()); }

 private:
  std::vector<std::string> calls_;
  std::vector<std::string> sentEvents_;
  std::vector<DeeplinkCallback> deeplinkCallbacks_;
  std::string apiKey_;
  std::string customerUserId_;
  AdMediationSdk* adRevenueSource_ = nullptr;
  bool refuseApiKey_ = false;
  bool initialized_ = false;
  bool connected_ = false;
  bool optedOut_ = false;
};

}  // namespace Tarvio::Engine
