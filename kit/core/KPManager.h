#pragma once
// The kit's hub: one object for the whole process, made by KPBootstrapper from the template
// "KPManager" (assets/KPManager.json). It holds the configuration asset and one reference per
// service, counts app launches, and is told by the game when a level starts and ends.
//
// Start-up order: the engine creates an object's components in order before it walks into the
// children, so the template keeps the KPManager component first on its root object and every
// service on a child object. The hub is therefore registered before any service looks for it;
// each service then stores itself in its field of the hub in its own creation step.
//
//   KPBootstrapper::ExecuteKPManager(world);
//   KPManager::instance()->OnGameStarted(3);
//   KPManager::instance()->OnGameFinished(true);
//   KPManager::instance()->soundManager()->PlayEffect("Win", 1.0f, "", 0.03f);

#include <string>
#include <string_view>
#include <vector>

#include "kit/core/BaseManager.h"
#include "kit/core/KPConfig.h"
#include "platform/core/Event.h"
#include "platform/core/Json.h"

namespace Tarvio::Engine {
class AdMediationSdk;
class AnalyticsSdk;
class AttributionSdk;
}  // namespace Tarvio::Engine

namespace Tarvio::Thornbell {

class KPDataManager;
class SoundManager;
class VibrationManager;
// Services that arrive in later changes; their fields stay null until then.
class ABTestingManager;
class AdsManager;
class AnalyticsManager;
class SocialManager;
class I18nManager;
class MmpManager;
class PushNotificationManager;
class RequestManager;
class SettingManager;

/// The SDK adapters the app installs (not owned; they must outlive their use). Tests install
/// fakes. Null or empty means the kit sends nothing there.
struct KPSdks {
  Engine::AnalyticsSdk* analytics = nullptr;
  /// The attribution services, in registration order.
  std::vector<Engine::AttributionSdk*> attribution;
  /// The ad mediation SDK; without it every ad format stays off.
  Engine::AdMediationSdk* ads = nullptr;
};

class KPManager : public BaseManager {
  TARVIO_COMPONENT(KPManager)
 public:
  /// Resource path of the hub's template.
  static constexpr std::string_view kTemplatePath = "KPManager";
  static constexpr int kMmpLaunchCount = 20;

  /// The one live hub, or null before it is created.
  static KPManager* instance();

  /// True in development builds (TARVIO_TEST_BUILD, on in every build type but Release and
  /// MinSizeRel).
  static bool IsTestBuild();
  /// What the hub applies to its configuration at creation: outside a test build the kit's
  /// optional log categories and A/B logging are switched off, whatever the asset says.
  static void ApplyBuildLogPolicy(KPConfig& config, bool testBuild);

  /// Installs the SDK adapters (process-wide; cleared with the kit's statics at world teardown).
  static void InstallSdks(KPSdks sdks);
  static const KPSdks& sdks();

  KPConfig* kpConfig() const { return kpConfig_.Get(); }
  bool HasGameStarted() const { return hasGameStarted_; }
  /// The level passed to the last accepted OnGameStarted.
  int currentLevel() const { return currentLevel_; }

  KPDataManager* dataManager() const;
  SoundManager* soundManager() const;
  VibrationManager* vibrationManager() const;
  ABTestingManager* abTestingManager() const { return abTestingManager_; }
  AdsManager* adsManager() const { return adsManager_; }
  AnalyticsManager* analyticsManager() const { return analyticsManager_; }
  SocialManager* socialManager() const { return socialManager_; }
  I18nManager* i18nManager() const { return i18nManager_; }
  MmpManager* mmpManager() const { return mmpManager_; }
  PushNotificationManager* pushNotificationManager() const { return pushNotificationManager_; }
  RequestManager* requestManager() const { return requestManager_; }
  SettingManager* settingManager() const { return settingManager_; }

  int GetPlayerLaunchCount() const;
  bool IsFirstTimeAppLaunched() const;

  /// A level starts; ignored while one is already open.
  void OnGameStarted(int level);
  /// A level ends; ignored when none is open. The level's data goes to analytics as "{}".
  void OnGameFinished(bool levelComplete);
  /// As above with {"score": score} as the level's data.
  void OnGameFinished(bool levelComplete, float score);
  /// As above with `data` as the level's data; data that cannot be written as JSON text is
  /// reported and replaced by "{}", and the level end is still recorded.
  void OnGameFinished(bool levelComplete, const Engine::Json& data);

  /// Raised once, when the attribution services have been initialised (the attribution service
  /// raises it from its start-up). The 20th-launch handler listens here.
  Engine::Event<>& OnMmpsInit() { return onMmpsInit_; }
  /// Sends `eventName` to every attribution service that is ready, in registration order;
  /// dropped by those not initialised yet.
  static void SendMmpEvent(const std::string& eventName);
  /// Logs a plain event (no parameters) to the analytics SDK, when one is installed.
  static void LogAnalyticsEvent(const std::string& eventName);

  void VisitFields(Engine::FieldVisitor& v) override;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  friend class KPDataManager;
  friend class SoundManager;
  friend class VibrationManager;
  friend class ABTestingManager;
  friend class AdsManager;
  friend class AnalyticsManager;
  friend class SocialManager;
  friend class I18nManager;
  friend class MmpManager;
  friend class PushNotificationManager;
  friend class RequestManager;
  friend class SettingManager;

  // Service registration, for the services themselves.
  void dataManager(KPDataManager* s);
  void soundManager(SoundManager* s);
  void vibrationManager(VibrationManager* s);
  void abTestingManager(ABTestingManager* s) { abTestingManager_ = s; }
  void adsManager(AdsManager* s) { adsManager_ = s; }
  void analyticsManager(AnalyticsManager* s) { analyticsManager_ = s; }
  void socialManager(SocialManager* s) { socialManager_ = s; }
  void i18nManager(I18nManager* s) { i18nManager_ = s; }
  void mmpManager(MmpManager* s) { mmpManager_ = s; }
  void pushNotificationManager(PushNotificationManager* s) { pushNotificationManager_ = s; }
  void requestManager(RequestManager* s) { requestManager_ = s; }
  void settingManager(SettingManager* s) { settingManager_ = s; }

  void CheckMmpLaunchCountEvent();

  Engine::Ref<KPConfig> kpConfig_;
  bool hasGameStarted_ = false;
  int currentLevel_ = 0;

  Engine::Ref<KPDataManager> dataManager_;
  Engine::Ref<SoundManager> soundManager_;
  Engine::Ref<VibrationManager> vibrationManager_;
  ABTestingManager* abTestingManager_ = nullptr;
  AdsManager* adsManager_ = nullptr;
  AnalyticsManager* analyticsManager_ = nullptr;
  SocialManager* socialManager_ = nullptr;
  I18nManager* i18nManager_ = nullptr;
  MmpManager* mmpManager_ = nullptr;
  PushNotificationManager* pushNotificationManager_ = nullptr;
  RequestManager* requestManager_ = nullptr;
  SettingManager* settingManager_ = nullptr;

  Engine::Event<> onMmpsInit_;
  Engine::Subscription mmpLaunchSubscription_;
};

}  // namespace Tarvio::Thornbell
