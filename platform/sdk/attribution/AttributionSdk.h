#pragma once
// The attribution (mobile measurement) SDK as the kit sees it. The desktop build uses
// AttributionSimulator; tests use FakeAttributionSdk (tests/support/).
//
// Usage, in the order the kit's attribution service runs it:
//   if (sdk.Initialize(apiKey)) {
//     sdk.SetCustomerUserId(deviceKey);
//     sdk.Connect();
//     sdk.RequestDeferredDeeplink([](const AttributionData& d) { ... });
//     sdk.SubscribeToAdRevenue(mediation);
//   }
//   sdk.SendEvent("10_interstitials_watched");

#include <functional>
#include <map>
#include <string>

namespace Tarvio::Engine {

class AdMediationSdk;

/// The deferred deep-link answer: texts by key ("ad_network", "campaign_id",
/// "is_first_session"...).
using AttributionData = std::map<std::string, std::string>;

class AttributionSdk {
 public:
  using DeeplinkCallback = std::function<void(const AttributionData&)>;

  virtual ~AttributionSdk() = default;

  /// Obtains the SDK instance for `apiKey`; false (and the SDK stays unusable) when refused.
  /// Calling it again after success does nothing and returns true.
  virtual bool Initialize(const std::string& apiKey) = 0;
  virtual bool initialized() const = 0;
  virtual void SetCustomerUserId(const std::string& id) = 0;
  /// Starts tracking this launch.
  virtual void Connect() = 0;
  /// Asks for the deferred deep-link data; the callback runs at most once, later, from Update.
  virtual void RequestDeferredDeeplink(DeeplinkCallback callback) = 0;
  /// Attributes the revenue of `mediation`'s paid impressions; `mediation` must outlive this SDK
  /// or the subscription.
  virtual void SubscribeToAdRevenue(AdMediationSdk& mediation) = 0;
  virtual void SendEvent(const std::string& name) = 0;
  virtual void OptIn() = 0;
  /// While opted out, events and ad revenue are not recorded.
  virtual void OptOut() = 0;

  /// Progresses pending work by real (unscaled) seconds; called once per frame.
  virtual void Update(float /*realDeltaSeconds*/) {}
};

}  // namespace Tarvio::Engine
