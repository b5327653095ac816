#pragma once
// The pre-level popup offering two of the four bonuses, each for a rewarded ad.

#include <vector>

#include "game/combat/Bonus.h"
#include "game/core/KPBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace Tarvio {

class PopupBonusUI : public KPBehaviour {
  TARVIO_COMPONENT(PopupBonusUI)
 public:
  /// The offer cards, one per bonus (gold, XP, no cooldown, damage reducer).
  std::vector<Engine::Ref<Engine::GameObject>> listBonus;
  Engine::Ref<Engine::Button> btnGold;
  Engine::Ref<Engine::Button> btnPex;
  Engine::Ref<Engine::Button> btnNoCD;
  Engine::Ref<Engine::Button> btnDamageReducer;
  /// Closes the popup without a bonus (and without an ad).
  Engine::Ref<Engine::Button> btnClose;

  void RandomTwoBonus();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  /// A click on a bonus button: a rewarded ad, and the bonus when it was earned.
  void Choose(BonusType type);
  void ShowHUD(bool show);
};

}  // namespace Tarvio
