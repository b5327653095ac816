#pragma once
// The shop's legendary page: one row per legendary monster for sale, bought whole for Gold.
// The page closes its tab when none is left.

#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Tarvio {

class Monster;
class MonsterInAppUI;

class MonsterLegendaryUI : public KPBehaviour {
  TARVIO_COMPONENT(MonsterLegendaryUI)
 public:
  /// The rows among the page's active descendants, rebuilt each time the page is enabled.
  std::vector<Engine::Ref<MonsterInAppUI>> monstersInAppUis;

  /// Hides the rows whose monster is unlocked; whether any row is left for sale.
  bool CheckLegendaryAvailable();

  void OnEnable() override;
};

class MonsterInAppUI : public KPBehaviour {
  TARVIO_COMPONENT(MonsterInAppUI)
 public:
  static constexpr int kDefaultPrice = 25000;

  Engine::Ref<Monster> monster;
  int price = kDefaultPrice;
  Engine::Ref<Engine::Image> monsterIcon;
  Engine::Ref<Engine::TextBase> monsterName;
  Engine::Ref<Engine::TextBase> monsterPrice;
  /// The row's buy button.
  Engine::Ref<Engine::Button> bBuy;

  /// Unlocks the monster for `price` Gold; too little Gold plays "SelectBack" and changes
  /// nothing, and a monster already owned is never charged again.
  void Buy();
  /// What keeps this row from being offered ("price: ..."), or "" when it is fine.
  std::string ContentProblem() const;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;

 private:
  /// Hides the row and lets the page recount.
  void Withdraw();
};

}  // namespace Tarvio
