/*
 * Starts the social and analytics SDKs and registers the push-notification service with the hub.
 * The social SDK starts only when the configuration has an app id; its callbacks then activate the
 * app and stop or resume game time through the world's time scale.
 */
#include "kit/attribution/SocialManager.h"

#include <string>

#include "kit/core/KPConfig.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/sdk/social/SocialSdk.h"

namespace Tarvio::Thornbell {

void SocialManager::OnCreate() {
  KPManager* hub = kpManager();
  if (!hub) {
    Engine::Log::Error("[Thornbell] SocialManager created before the hub; not registered");
    return;
  }
  hub->RegisterService(this);
  KPConfig* config = hub->kpConfig();
  if (!config || config->socialAppId.empty()) {
    KPConfig::LogWarning("[" + std::string(kProductName) + "] not init");
    return;
  }
  // Set before any callback can run, because InitCallback and OnGameVisibility return at once
  // while it is false.
  _isEnable = true;
  Engine::SocialSdk* sdk = KPManager::sdks().social;
  if (!sdk) return;
  // An SDK that is already initialised gets no second Initialize call; the activation step runs
  // directly instead.
  if (sdk->IsInitialized()) {
    InitCallback();
    return;
  }
  std::weak_ptr<SocialManager*> weak = self_;
  sdk->Initialize(
      [weak] {
        if (auto self = weak.lock()) (*self)->InitCallback();
      },
      [weak](bool shown) {
        if (auto self = weak.lock()) (*self)->OnGameVisibility(shown);
      });
}

void SocialManager::OnDestroy() {
  BaseManager::OnDestroy();
  self_.reset();
}

void SocialManager::InitCallback() {
  if (!_isEnable) return;
  Engine::SocialSdk* sdk = KPManager::sdks().social;
  if (sdk && sdk->IsInitialized())
    sdk->ActivateApp();
  else
    Engine::Log::Info("[" + std::string(kProductName) + "] Failed to Initialize the SDK");
}

void SocialManager::OnGameVisibility(bool gameShown) {
  if (!_isEnable) return;
  world().time().timeScale = gameShown ? 1.0f : 0.0f;
}

void AnalyticsSdkManager::OnStart() {
  Engine::AnalyticsSdk* sdk = KPManager::sdks().analytics;
  if (!sdk) return;
  // The callback captures the SDK pointer and not this manager, so it does not depend on the
  // manager still existing.
  sdk->CheckAndFixDependencies(
      [sdk](Engine::AnalyticsDependencyStatus) { sdk->SetAnalyticsCollectionEnabled(true); });
}

void PushNotificationManager::OnCreate() {
  if (KPManager* hub = kpManager())
    hub->RegisterService(this);
  else
    Engine::Log::Error("[Thornbell] PushNotificationManager created before the hub; not registered");
}

}  // namespace Tarvio::Thornbell
