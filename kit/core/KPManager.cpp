/*
 * Keeps the one live hub, the installed SDK adapters and the quit flag in process-wide statics,
 * and turns level starts and ends into analytics calls and stored counters. OnCreate claims the
 * hub slot, then OnStart counts the launch and arms the launch milestone. hasGameStarted_ pairs
 * the level calls: OnGameStarted opens a record, and OnGameFinished or OnGameLeft closes it.
 * Services are looked up at the moment of use and may be null, so the calls here test for that.
 */
#include "kit/core/KPManager.h"

#include "kit/analytics/ABTestingManager.h"
#include "kit/analytics/AnalyticsManager.h"
#include "kit/analytics/RequestManager.h"
#include "kit/attribution/MmpManager.h"
#include "kit/attribution/SocialManager.h"
#include "kit/core/KPDataManager.h"
#include "kit/sound/SoundManager.h"
#include "kit/vibration/VibrationManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"
#include "platform/core/World.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/sdk/attribution/AttributionSdk.h"

#ifndef TARVIO_TEST_BUILD
// Applies when the build defines nothing; a build that wants the optional logs off has to define
// it as 0, because IsTestBuild compares the value and not its presence.
#define TARVIO_TEST_BUILD 1
#endif

namespace Tarvio::Thornbell {

using Engine::Log;

namespace {
Engine::Ref<KPManager> gInstance;
KPSdks gSdks;
bool gQuitRequested = false;

// InstallSdks and RequestQuit are static and can run before a hub exists, so they call this as
// OnCreate does, before writing their static.
void RegisterStatics() {
  Engine::StaticReset::Register(&gInstance, [] { gInstance = nullptr; });
  Engine::StaticReset::Register(&gSdks, [] { gSdks = {}; });
  Engine::StaticReset::Register(&gQuitRequested, [] { gQuitRequested = false; });
}
}  // namespace

KPManager* KPManager::instance() {
  return gInstance.Get();
}

bool KPManager::IsTestBuild() {
  return TARVIO_TEST_BUILD != 0;
}

void KPManager::ApplyBuildLogPolicy(KPConfig& config, bool testBuild) {
  if (testBuild) return;
  config.activeLogs = KPLogCategories::None;
  config.ABDebugLog = false;
}

void KPManager::InstallSdks(KPSdks sdks) {
  RegisterStatics();
  gSdks = std::move(sdks);
}

const KPSdks& KPManager::sdks() {
  return gSdks;
}

Engine::Component* KPManager::FindService(const void* type) const {
  for (const ServiceSlot& slot : services_)
    if (slot.type == type) return slot.service.Get();
  return nullptr;
}

// Reuses the slot of a known type, so FindService meets at most one slot per type and a service
// that registers again keeps its original place in the order.
void KPManager::SetService(const void* type, Engine::Component* service) {
  for (ServiceSlot& slot : services_)
    if (slot.type == type) {
      slot.service = service;
      return;
    }
  services_.push_back({type, service});
}

KPDataManager* KPManager::dataManager() const {
  return service<KPDataManager>();
}
SoundManager* KPManager::soundManager() const {
  return service<SoundManager>();
}
VibrationManager* KPManager::vibrationManager() const {
  return service<VibrationManager>();
}

ABTestingManager* KPManager::abTestingManager() const {
  return service<ABTestingManager>();
}
AnalyticsManager* KPManager::analyticsManager() const {
  return service<AnalyticsManager>();
}
SocialManager* KPManager::socialManager() const {
  return service<SocialManager>();
}
MmpManager* KPManager::mmpManager() const {
  return service<MmpManager>();
}
PushNotificationManager* KPManager::pushNotificationManager() const {
  return service<PushNotificationManager>();
}
RequestManager* KPManager::requestManager() const {
  return service<RequestManager>();
}

void KPManager::VisitFields(Engine::FieldVisitor& v) {
  v("kpConfig", kpConfig_);
}

void KPManager::OnCreate() {
  if (instance()) {
    Log::Warning("A singleton can only be instantiated once!");
    // Takes this component down with its object, so nothing may touch members afterwards;
    // gInstance still points at the first hub.
    world().DestroyImmediate(&gameObject());
    return;
  }
  RegisterStatics();
  gInstance = this;
  kpManager(this);
  // There are no scene changes to survive: the hub lives as long as its world.
  if (KPConfig* config = kpConfig())
    ApplyBuildLogPolicy(*config, IsTestBuild());
  else
    Log::Error("[Thornbell] KPManager has no configuration (" + std::string(KPConfig::kAssetPath) +
               "); the kit runs with everything switched off");
  Log::Info("[Thornbell] KPManager : Initialize !");
}

void KPManager::OnStart() {
  // Counted before the milestone check, so the 20th launch itself matches: 19 stored becomes 20.
  KPDataManager::SetPlayerLaunchCount(KPDataManager::GetPlayerLaunchCount() + 1);
  CheckMmpLaunchCountEvent();
}

void KPManager::OnDestroy() {
  BaseManager::OnDestroy();
  // A rejected duplicate passes through here as well; without this test it would unregister the
  // hub that is still live.
  if (gInstance == this) {
    gInstance = nullptr;
    kpManager(nullptr);
  }
}

// Equality, not a threshold: launch 20 subscribes and sends "20_game_launch" when the attribution
// services report their start, while launches 19 and 21 do nothing.
void KPManager::CheckMmpLaunchCountEvent() {
  if (GetPlayerLaunchCount() != kMmpLaunchCount) return;
  MmpManager* mmp = mmpManager();
  if (!mmp) return;
  mmpLaunchSubscription_ = mmp->OnMmpsInit().Subscribe(
      [] { SendMmpEvent(std::to_string(kMmpLaunchCount) + "_game_launch"); });
}

void KPManager::RequestQuit() {
  RegisterStatics();
  gQuitRequested = true;
}

bool KPManager::QuitRequested() {
  return gQuitRequested;
}

int KPManager::GetPlayerLaunchCount() const {
  return KPDataManager::GetPlayerLaunchCount();
}

// Meaningful from OnStart on; before it the store still holds the previous launch's count.
bool KPManager::IsFirstTimeAppLaunched() const {
  return GetPlayerLaunchCount() == 1;
}

void KPManager::OnGameStarted(int level) {
  if (hasGameStarted_) return;
  hasGameStarted_ = true;
  // Analytics is told before the game count and currentLevel_ change, so during this call both
  // still hold their earlier values.
  if (AnalyticsManager* analytics = analyticsManager()) analytics->OnGameStarted(level);
  KPDataManager::SetPlayerGameCount(KPDataManager::GetPlayerGameCount() + 1);
  currentLevel_ = level;
}

void KPManager::OnGameFinished(bool levelComplete) {
  OnGameFinished(levelComplete, Engine::Json());
}

void KPManager::OnGameFinished(bool levelComplete, float score) {
  OnGameFinished(levelComplete, Engine::Json{{"score", score}});
}

void KPManager::OnGameFinished(bool levelComplete, const Engine::Json& data) {
  if (!hasGameStarted_) return;
  std::string json = "{}";
  if (!data.is_null()) {
    try {
      json = data.dump();
    } catch (const std::exception&) {
      Log::Error("Could not generate Json from the data given at the end of level " +
                 std::to_string(currentLevel_));
    }
  }
  // Closed before the calls below, so a second end arriving from inside them is ignored;
  // currentLevel_ keeps its value for IncrementLevelPlayed.
  hasGameStarted_ = false;
  if (AnalyticsManager* analytics = analyticsManager()) analytics->OnGameFinished(levelComplete, json);
  KPDataManager::IncrementLevelPlayed(currentLevel_, levelComplete);
}

void KPManager::OnGameLeft() {
  if (!hasGameStarted_) return;
  hasGameStarted_ = false;
  if (AnalyticsManager* analytics = analyticsManager()) analytics->OnGameLeft();
}

// Static, so the launch subscription needs no captured hub; false also when there is no hub or no
// attribution service.
bool KPManager::SendMmpEvent(const std::string& eventName) {
  KPManager* hub = instance();
  MmpManager* mmp = hub ? hub->mmpManager() : nullptr;
  return mmp && mmp->TrySendEvent(eventName);
}

void KPManager::LogAnalyticsEvent(const std::string& eventName) {
  if (gSdks.analytics) gSdks.analytics->LogEvent(eventName);
}

}  // namespace Tarvio::Thornbell
