/*
 * Checks the API key, then keeps launches, events and ad revenue in memory. Until Initialize
 * succeeds, the user id, launch, deep-link, subscription and event calls return without effect.
 * Revenue arrives through the mediation's events and ends in RecordRevenue, while the deep-link
 * answer waits in the queue that Update advances.
 */
#include "platform/sdk/attribution/AttributionSimulator.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/core/Log.h"
#include "platform/sdk/ads/AdMediationSdk.h"

namespace Tarvio::Engine {

namespace {

bool ValidApiKey(const std::string& key) {
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z');
         });
}

}  // namespace

AttributionSimulator::AttributionSimulator(AttributionSimulatorConfig config)
    : config_(std::move(config)) {}

bool AttributionSimulator::Initialize(const std::string& apiKey) {
  // Once initialised, a later key is not looked at, so even a malformed one returns true.
  if (initialized_) return true;
  if (!ValidApiKey(apiKey)) {
    Log::Error("[AttributionSim] API key refused: it must be 32 capital letters and digits");
    return false;
  }
  initialized_ = true;
  return true;
}

void AttributionSimulator::SetCustomerUserId(const std::string& id) {
  if (initialized_) customerUserId_ = id;
}

void AttributionSimulator::Connect() {
  if (!initialized_) return;
  ++launches_;
  if (config_.verbose) Log::Info("[AttributionSim] launch tracked for " + customerUserId_);
}

void AttributionSimulator::RequestDeferredDeeplink(DeeplinkCallback callback) {
  // A request made before initialisation does not set the flag, so one made afterwards can still
  // get the single answer.
  if (!initialized_ || deeplinkRequested_) return;
  deeplinkRequested_ = true;
  queue_.Post(
      [callback = std::move(callback), data = config_.deeplinkData] {
        if (callback) callback(data);
      },
      config_.deeplinkDelaySeconds);
}

void AttributionSimulator::SubscribeToAdRevenue(AdMediationSdk& mediation) {
  if (!initialized_) return;
  // One handler serves all three ad kinds, since the format is read from the info and not from the
  // event that fired.
  auto record = [this](const std::string& adUnitId, const AdInfo& info) {
    RecordRevenue(adUnitId, info);
  };
  revenueSubscriptions_.push_back(mediation.interstitialEvents().onRevenuePaid.Subscribe(record));
  revenueSubscriptions_.push_back(mediation.rewardedEvents().onRevenuePaid.Subscribe(record));
  revenueSubscriptions_.push_back(mediation.bannerEvents().onRevenuePaid.Subscribe(record));
}

void AttributionSimulator::SendEvent(const std::string& name) {
  if (!initialized_ || optedOut_) return;
  events_.push_back(name);
  if (config_.verbose) Log::Info("[AttributionSim] event " + name);
}

void AttributionSimulator::RecordRevenue(const std::string& adUnitId, const AdInfo& info) {
  // Tested per impression, not when subscribing, so a subscription made while opted out starts
  // recording after OptIn.
  if (optedOut_) return;
  revenues_.push_back({info.adFormat, info.networkName, adUnitId, info.revenue});
  if (config_.verbose)
    Log::Info("[AttributionSim] ad revenue " + std::to_string(info.revenue) + " USD from " +
              info.networkName);
}

void AttributionSimulator::Update(float realDeltaSeconds) {
  queue_.Advance(realDeltaSeconds);
}

}  // namespace Tarvio::Engine
