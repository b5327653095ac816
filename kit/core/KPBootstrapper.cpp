#include "kit/core/KPBootstrapper.h"

#include "kit/analytics/ABTestingManager.h"
#include "kit/analytics/AnalyticsManager.h"
#include "kit/analytics/RequestManager.h"
#include "kit/attribution/MmpManager.h"
#include "kit/attribution/PathmarkManager.h"
#include "kit/attribution/SocialManager.h"
#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "kit/sound/SoundManager.h"
#include "kit/vibration/VibrationManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Thornbell {

void RegisterKitComponents() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<KPConfig>();
  ComponentRegistry::Register<KPManager>();
  ComponentRegistry::Register<KPDataManager>();
  ComponentRegistry::Register<SoundManager>();
  ComponentRegistry::Register<SoundElement>();
  ComponentRegistry::Register<SoundResourcesManager>();
  ComponentRegistry::Register<KPAudioPlay>();
  ComponentRegistry::Register<VibrationManager>();
  ComponentRegistry::Register<RequestManager>();
  ComponentRegistry::Register<ABTestingManager>();
  ComponentRegistry::Register<AnalyticsManager>();
  ComponentRegistry::Register<MmpManager>();
  ComponentRegistry::Register<PathmarkManager>();
  ComponentRegistry::Register<AnalyticsSdkManager>();
  ComponentRegistry::Register<SocialManager>();
  ComponentRegistry::Register<PushNotificationManager>();
}

KPManager* KPBootstrapper::ExecuteKPManager(Engine::World& world) {
  if (KPManager* live = KPManager::instance()) return live;
  RegisterKitComponents();
  Engine::Resources& resources = Engine::Resources::Of(world);
  Engine::GameObject* hubTemplate = resources.LoadTemplate(KPManager::kTemplatePath);
  if (!hubTemplate) {
    std::string why = resources.lastError();
    Engine::Log::Error("[Thornbell] KPBootstrapper: cannot load the hub template " +
                       std::string(KPManager::kTemplatePath) +
                       (why.empty() ? " (missing)" : ": " + why));
    return nullptr;
  }
  Engine::GameObject* copy = world.Instantiate(*hubTemplate);
  KPManager* hub = KPManager::instance();
  if (!hub) {
    Engine::Log::Error("[Thornbell] KPBootstrapper: the template " +
                       std::string(KPManager::kTemplatePath) + " holds no KPManager");
    if (copy) world.DestroyImmediate(copy);
  }
  return hub;
}

KPManager* KPBootstrapper::ExecuteKPManager() {
  Engine::World* world = Engine::World::Current();
  if (!world) {
    Engine::Log::Error("[Thornbell] KPBootstrapper: no world to create the hub in");
    return nullptr;
  }
  return ExecuteKPManager(*world);
}

}  // namespace Tarvio::Thornbell
