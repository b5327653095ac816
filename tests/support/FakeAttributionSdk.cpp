/*
 * Writes a call's text to calls_ before changing any state, so the order across methods can be
 * checked, while deep-link callbacks wait for the test's answer.
 */
#include "tests/support/FakeAttributionSdk.h"

#include <utility>

namespace Tarvio::Engine {

bool FakeAttributionSdk::Initialize(const std::string& apiKey) {
  calls_.push_back("Initialize(" + apiKey + ")");
  // Comes before the refusal check, so an accepted key sticks: after Initialize("A"),
  // Initialize("B") returns true and apiKey_ stays "A".
  if (initialized_) return true;
  if (refuseApiKey_) return false;
  apiKey_ = apiKey;
  initialized_ = true;
  return true;
}

void FakeAttributionSdk::SetCustomerUserId(const std::string& id) {
  calls_.push_back("SetCustomerUserId(" + id + ")");
  customerUserId_ = id;
}

void FakeAttributionSdk::Connect() {
  calls_.push_back("Connect()");
  connected_ = true;
}

void FakeAttributionSdk::RequestDeferredDeeplink(DeeplinkCallback callback) {
  calls_.push_back("RequestDeferredDeeplink()");
  deeplinkCallbacks_.push_back(std::move(callback));
}

void FakeAttributionSdk::SubscribeToAdRevenue(AdMediationSdk& mediation) {
  calls_.push_back("SubscribeToAdRevenue()");
  // Only the address is kept; the caller still owns the mediation object.
  adRevenueSource_ = &mediation;
}

void FakeAttributionSdk::SendEvent(const std::string& name) {
  calls_.push_back("SendEvent(" + name + ")");
  sentEvents_.push_back(name);
}

void FakeAttributionSdk::OptIn() {
  calls_.push_back("OptIn()");
  optedOut_ = false;
}

void FakeAttributionSdk::OptOut() {
  calls_.push_back("OptOut()");
  optedOut_ = true;
}

int FakeAttributionSdk::AnswerDeferredDeeplink(const AttributionData& data) {
  // Emptied before the loop, so a request made inside a callback waits for the next answer.
  std::vector<DeeplinkCallback> due = std::exchange(deeplinkCallbacks_, {});
  for (auto& c : due)
    if (c) c(data);
  return static_cast<int>(due.size());
}

}  // namespace Tarvio::Engine
