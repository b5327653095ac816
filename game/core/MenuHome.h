#pragma once
// The home screen: Play, settings, monster selection, shop and the level progress map.

#include "game/core/AMenu.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace Tarvio {

class SliderLevelMap;
class ShopUIHome;
class MonsterLegendaryUI;
class CharacterSelectionUI;
class SelectFirstMonster;

class MenuHome : public AMenu {
  TARVIO_COMPONENT(MenuHome)
 public:
  Engine::Ref<Engine::Button> bPlay;
  Engine::Ref<Engine::Button> bSetting;
  Engine::Ref<CharacterSelectionUI> characterSelection;
  Engine::Ref<SelectFirstMonster> selectFirstMonster;
  Engine::Ref<SliderLevelMap> sliderLevelMap;
  Engine::Ref<ShopUIHome> shopUIHome;
  Engine::Ref<MonsterLegendaryUI> monsterLegendaryUI;

  void Display() override;
  /// Before the first pick the starter panel is all the screen offers; after it, the monster
  /// view and Play.
  void ShowFirstLaunch();
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
};

}  // namespace Tarvio
