#pragma once
// The in-level screen: the player's HUD, the bonus popup, the boss bar and the Back button.

#include "game/core/AMenu.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace Tarvio {

class PlayerUI;
class PopupBonusUI;
class MonsterBoss;

class MenuGame : public AMenu {
  TARVIO_COMPONENT(MenuGame)
 public:
  Engine::Ref<Engine::Button> bBack;
  Engine::Ref<PlayerUI> playerUI;
  Engine::Ref<PopupBonusUI> popupBonusUI;
  Engine::Ref<Engine::GameObject> levelUpTemplate;
  Engine::Ref<Engine::GameObject> UIBoss;
  Engine::Ref<Engine::Slider> sliderHPBoss;

  void OpenBossUI();
  void UpdateSliderBoss(MonsterBoss* boss, bool instant);
  void LevelUp();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  /// Escape (or a gamepad's B or Back) presses the Back button while it is shown.
  void OnUpdate() override;
  void OnReset() override;
};

}  // namespace Tarvio
