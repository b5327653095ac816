#pragma once
// The settings service: makes the settings window when it is created (the configuration's own
// template when it asks for one, else the kit's) and shows it on demand.
//
//   kpManager()->settingManager()->Show();

#include "kit/core/BaseManager.h"

namespace Tarvio::Thornbell {

class SettingsWindow;

class SettingManager : public BaseManager {
  TARVIO_COMPONENT(SettingManager)
 public:
  void Show();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;

  Engine::Ref<Engine::GameObject> defaultSettingsWindowTemplate;
  Engine::Ref<SettingsWindow> settingsWindow;
};

}  // namespace Tarvio::Thornbell
