/*
 * Creates the settings window under this service's own object, initialises it once and passes Show
 * on to it.
 */
#include "kit/settings/SettingManager.h"

#include "kit/core/KPConfig.h"
#include "kit/core/KPManager.h"
#include "kit/settings/SettingsWindow.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::Thornbell {

void SettingManager::VisitFields(Engine::FieldVisitor& v) {
  BaseManager::VisitFields(v);
  v("defaultSettingsWindowTemplate", defaultSettingsWindowTemplate);
}

void SettingManager::OnCreate() {
  KPManager* hub = kpManager();
  if (!hub) {
    Engine::Log::Error("[Thornbell] SettingManager created before the hub; not registered");
    return;
  }
  // Registration comes before the window is made, so when a later step fails the service can still
  // be reached and its Show does nothing.
  hub->RegisterService(this);
  KPConfig* config = hub->kpConfig();
  Engine::GameObject* prefab = nullptr;
  if (config && config->overrideSettingsWindow) prefab = config->newSettingsWindowTemplate.Get();
  // An override that is switched on but has no template falls back to the default one.
  if (!prefab) prefab = defaultSettingsWindowTemplate.Get();
  if (!prefab) {
    Engine::Log::Error("[Thornbell] SettingManager: no settings window template");
    return;
  }
  Engine::GameObject* window = world().Instantiate(*prefab, &gameObject().transform());
  SettingsWindow* w = window->GetComponentInChildren<SettingsWindow>(true);
  if (!w) {
    Engine::Log::Error("[Thornbell] SettingManager: the settings window template has no "
                       "SettingsWindow");
    return;
  }
  // SettingsDebugWindow's static button helpers reach their window through this reference and
  // return null until it is set.
  settingsWindow = w;
  w->Init();
}

void SettingManager::Show() {
  if (SettingsWindow* w = settingsWindow.Get()) w->Show();
}

}  // namespace Tarvio::Thornbell
