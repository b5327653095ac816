#pragma once
// The home screen's shop panel: three tabs (eggs, potions, legendary monsters), the egg rows
// built from the collection, and the potion rows that sell consumable items.

#include <string>
#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Tarvio {

class ItemEggUI;
class ItemBehaviourBase;
class Monster;

class ShopUIHome : public KPBehaviour {
  TARVIO_COMPONENT(ShopUIHome)
 public:
  static constexpr float kTabTintSeconds = 0.25f;
  /// Canvas units between two egg rows, which the shop stacks from the top of their list.
  static constexpr float kEggRowGap = 24.0f;

  Engine::Ref<ItemEggUI> prefabItemEggUI;
  Engine::Ref<Engine::Transform> eggsContentChild;
  Engine::Ref<Engine::GameObject> EggsContent;
  Engine::Ref<Engine::GameObject> PotionContent;
  Engine::Ref<Engine::GameObject> MonsterContent;
  Engine::Ref<Engine::Button> EggBtn;
  Engine::Ref<Engine::Button> PotionBtn;
  Engine::Ref<Engine::Button> MonsterBtn;

  void SwitchPanelEggs();
  void SwitchPanelPotion();
  void SwitchPanelMonster();
  /// Shows the egg tab unless every monster of the collection is unlocked.
  void CheckPanelEgg();
  /// Hides the legendary tab and its page.
  void CloseTheMonsterPanel();
  /// Adds a row selling `monster`'s egg, unless one exists or it is unlocked or legendary.
  void AddItemEggOnContentShop(Monster& monster);
  /// Adds the due egg rows for every monster, in collection order.
  void EggOnPanel();

  /// The egg rows still selling, in order (a bought row, on its way out, is left out).
  std::vector<ItemEggUI*> EggRows() const;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  enum class Tab { Eggs, Potion, Monster };
  void SelectTab(Tab tab);
  void CheckAllPanel();
  /// Stacks the selling rows from the top of the list, closing the gaps bought rows leave.
  void ArrangeEggRows();
  /// The egg row template can be used (present, with a price of 0 or more).
  bool EggRowTemplateUsable();

  Engine::Subscription buyEggSubscription_;
  bool eggTemplateReported_ = false;
};

/// One row of the potion page: sells its item with the row's button and shows the item's icon,
/// price and the stock held.
class ItemShopRow : public KPBehaviour {
  TARVIO_COMPONENT(ItemShopRow)
 public:
  /// A second click this soon after a purchase is the same click (a double click buys once).
  static constexpr double kRepeatGuardSeconds = 0.3;

  Engine::Ref<ItemBehaviourBase> item;
  Engine::Ref<Engine::Button> buyButton;
  Engine::Ref<Engine::Image> iconImage;
  Engine::Ref<Engine::TextBase> priceText;
  Engine::Ref<Engine::TextBase> stockText;

  void Buy();
  void Refresh();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  Engine::Subscription buySubscription_;
  double lastPurchase_ = -1e9;
};

}  // namespace Tarvio
