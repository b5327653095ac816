#pragma once
// The kit's hub: one object for the whole process, made by KPBootstrapper from the template
// "KPManager" (assets/KPManager.json). It holds the configuration asset and one reference per
// service, counts app launches, and is told by the game when a level starts and ends.
//
// Start-up order: the engine creates an object's components in order before it walks into the
// children, so the template keeps the KPManager component first on its root object and every
// service on a child object. The hub is therefore registered before any service looks for it;
// each service then registers itself with the hub in its own creation step.
//
// Adding a service (a component deriving from BaseManager, on its own child of the hub's
// template): its OnCreate calls `kpManager()->RegisterService(this)`; callers find it with
// `hub->service<MyService>()` (null until it registers, and again once it is destroyed). A
// named getter for it, if callers want one, is declared next to soundManager() below and
// defined in KPManager.cpp as `return service<MyService>();`. Nothing else in the hub changes.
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
#include "platform/core/Object.h"

namespace Tarvio::Engine {
class AdMediationSdk;
class AnalyticsSdk;
class AttributionSdk;
class SocialSdk;
}  // namespace Tarvio::Engine

namespace Tarvio::Thornbell {

class KPDataManager;
class SoundManager;
class VibrationManager;
class ABTestingManager;
class AnalyticsManager;
class MmpManager;
class PushNotificationManager;
class RequestManager;
class SocialManager;

/// The SDK adapters the app installs (not owned; they must outlive their use). Tests install
/// fakes. Null or empty means the kit sends nothing there.
struct KPSdks {
  Engine::AnalyticsSdk* analytics = nullptr;
  /// Wrapped by the attribution service (PathmarkManager).
  Engine::AttributionSdk* attribution = nullptr;
  Engine::SocialSdk* social = nullptr;
  /// The ad mediation SDK: the ads service's, and the source of attributed ad revenue.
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

  // ---- services (see the top of this file) ----
  /// The live service of type S, or null when none registered or it was destroyed.
  template <class S>
  S* service() const {
    return static_cast<S*>(FindService(&S::kTypeName));
  }
  /// Stores `service` as the hub's service of its type, replacing an earlier one. Called by the
  /// service itself when it is created.
  template <class S>
  void RegisterService(S* service) {
    SetService(&S::kTypeName, service);
  }
  KPDataManager* dataManager() const;
  SoundManager* soundManager() const;
  VibrationManager* vibrationManager() const;
  ABTestingManager* abTestingManager() const;
  AnalyticsManager* analyticsManager() const;
  SocialManager* socialManager() const;
  MmpManager* mmpManager() const;
  PushNotificationManager* pushNotificationManager() const;
  RequestManager* requestManager() const;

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
  /// The level in progress was left without a result (Back): the record closes, so the next
  /// start counts; nothing is recorded as won or lost and no level-end event is sent.
  void OnGameLeft();

  /// A kit service asks the program to end (the frame loop then takes its quit path).
  static void RequestQuit();
  static bool QuitRequested();

  /// Sends `eventName` to every attribution service, in registration order; true when an
  /// initialised one took it (before that the services drop it).
  static bool SendMmpEvent(const std::string& eventName);
  /// Logs a plain event (no parameters) to the analytics SDK, when one is installed.
  static void LogAnalyticsEvent(const std::string& eventName);

  void VisitFields(Engine::FieldVisitor& v) override;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  // A service's slot is keyed by the address of its type's kTypeName, one per type.
  struct ServiceSlot {
    const void* type;
    Engine::Ref<Engine::Component> service;
  };
  Engine::Component* FindService(const void* type) const;
  void SetService(const void* type, Engine::Component* service);

  void CheckMmpLaunchCountEvent();

  Engine::Ref<KPConfig> kpConfig_;
  bool hasGameStarted_ = false;
  int currentLevel_ = 0;

  std::vector<ServiceSlot> services_;  // in registration order

  Engine::Subscription mmpLaunchSubscription_;
};

}  // namespace Tarvio::Thornbell
