#pragma once
// The home screen: Play, settings, monster selection, shop and the level progress map.

#include "game/core/AMenu.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace Tarvio {

class SliderLevelMap;

class MenuHome : public AMenu {
  TARVIO_COMPONENT(MenuHome)
 public:
  Engine::Ref<Engine::Button> bPlay;
  Engine::Ref<Engine::Button> bSetting;
  /// The selection, first-monster, shop and legendary panels arrive with their features; until
  /// then these hold the panels' objects as placed in the scene.
  Engine::Ref<Engine::GameObject> characterSelection;
  Engine::Ref<Engine::GameObject> selectFirstMonster;
  Engine::Ref<SliderLevelMap> sliderLevelMap;
  Engine::Ref<Engine::GameObject> shopUIHome;
  Engine::Ref<Engine::GameObject> monsterLegendaryUI;

  void Display() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
};

}  // namespace Tarvio
