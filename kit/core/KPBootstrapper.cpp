#include "kit/core/KPBootstrapper.h"

#include "kit/ads/AdsManager.h"
#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "kit/i18n/I18nElement.h"
#include "kit/i18n/I18nManager.h"
#include "kit/i18n/I18nResourcesManager.h"
#include "kit/settings/KPInvertedToggle.h"
#include "kit/settings/LangSelector.h"
#include "kit/settings/SettingManager.h"
#include "kit/settings/SettingsDebugWindow.h"
#include "kit/settings/SettingsWindow.h"
#include "kit/sound/SoundManager.h"
#include "kit/vibration/VibrationManager.h"
#include "platform/EngineComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Thornbell {

void RegisterKitComponents() {
  using Engine::ComponentRegistry;
  // The hub's template holds engine components too (the ads' canvas, the settings window).
  Engine::RegisterEngineComponents();
  ComponentRegistry::Register<KPConfig>();
  ComponentRegistry::Register<KPManager>();
  ComponentRegistry::Register<KPDataManager>();
  ComponentRegistry::Register<SoundManager>();
  ComponentRegistry::Register<SoundElement>();
  ComponentRegistry::Register<SoundResourcesManager>();
  ComponentRegistry::Register<KPAudioPlay>();
  ComponentRegistry::Register<VibrationManager>();
  // Localisation and the settings window.
  ComponentRegistry::Register<I18nResourcesManager>();
  ComponentRegistry::Register<I18nManager>();
  ComponentRegistry::Register<I18nElement>();
  ComponentRegistry::Register<SettingManager>();
  ComponentRegistry::Register<SettingsWindow>();
  ComponentRegistry::Register<SettingsDebugWindow>();
  ComponentRegistry::Register<LangSelector>();
  ComponentRegistry::Register<KPInvertedToggle>();
  ComponentRegistry::Register<AdsManager>();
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
