/*
 * Connects the attribution SDK and copies its deferred deep-link answer into a shared record. Init
 * does the setup in one pass, and _pathmark doubles as the ready flag: while it is null, events
 * and consent changes are dropped. Returning from the background calls Init again.
 */
#include "kit/attribution/PathmarkManager.h"

#include <algorithm>
#include <cctype>

#include "kit/core/KPConfig.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"
#include "platform/sdk/attribution/AttributionSdk.h"

namespace Tarvio::Thornbell {

std::string PathmarkManager::API_KEY() {
  KPManager* hub = kpManager();
  return hub && hub->kpConfig() ? hub->kpConfig()->attributionApiKey : std::string();
}

void PathmarkManager::Init() {
  if (_pathmark) return;
  Engine::AttributionSdk* sdk = KPManager::sdks().attribution;
  if (!sdk) return;
  if (!sdk->Initialize(API_KEY())) {
    // The key itself stays out of the log.
    Engine::Log::Warning("[Thornbell - Attribution] The attribution SDK refused the configured "
                         "API key; attribution is off for this run");
    return;
  }
  // Stored only after Initialize succeeded, because IsReady, SendEvent and SetConsent all take a
  // non-null pointer to mean a usable SDK.
  _pathmark = sdk;
  KPManager* hub = kpManager();
  _pathmark->SetCustomerUserId(hub && hub->kpConfig() ? hub->kpConfig()->deviceKey() : "");
  _pathmark->Connect();
  std::weak_ptr<PathmarkManager*> weak = self_;
  _pathmark->RequestDeferredDeeplink([weak](const Engine::AttributionData& data) {
    if (auto self = weak.lock()) (*self)->DeferredDeeplinkCallback(data);
  });
  if (Engine::AdMediationSdk* ads = KPManager::sdks().ads) _pathmark->SubscribeToAdRevenue(*ads);
}

void PathmarkManager::SendEvent(const std::string& eventName) {
  if (_pathmark) _pathmark->SendEvent(eventName);
}

void PathmarkManager::SetConsent(bool consent) {
  if (!_pathmark) return;
  if (consent)
    _pathmark->OptIn();
  else
    _pathmark->OptOut();
}

void PathmarkManager::DeferredDeeplinkCallback(const std::map<std::string, std::string>& data) {
  // The record is filled in place, so holders of the shared pointer see the values without being
  // told; is_init marks that an answer has come, even one with no known keys.
  PathmarkData& d = *pathmarkData_;
  d.is_init = true;
  const std::pair<const char*, OptText PathmarkData::*> texts[] = {
      {"advertising_id", &PathmarkData::advertising_id},
      {"ad_network", &PathmarkData::ad_network},
      {"campaign_id", &PathmarkData::campaign_id},
      {"campaign_name", &PathmarkData::campaign_name},
      {"site_id", &PathmarkData::site_id},
      {"referrer", &PathmarkData::referrer},
      {"deferred_deeplink_url", &PathmarkData::deferred_deeplink_url},
  };
  // A key missing from the answer leaves its field as it was.
  for (const auto& [key, field] : texts)
    if (auto it = data.find(key); it != data.end()) d.*field = it->second;
  // Only the word true counts, in any letter case: "TRUE" gives true, while "1" and "yes" give
  // false. The unsigned char parameter matters because passing tolower a negative char can be
  // undefined.
  auto isTrue = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == "true";
  };
  if (auto it = data.find("clicked_pathmark_link"); it != data.end())
    d.clicked_pathmark_link = isTrue(it->second);
  if (auto it = data.find("is_first_session"); it != data.end())
    d.is_first_session = isTrue(it->second);
}

void PathmarkManager::OnApplicationPause(bool paused) {
  if (!paused) Init();
}

void PathmarkManager::OnDestroy() {
  MmpBaseManager::OnDestroy();
  self_.reset();
}

}  // namespace Tarvio::Thornbell
