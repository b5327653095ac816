#pragma once
// One kind of consumable item: its id, price and the stock the player holds. Stock lives only
// in the save store (ITEM_ID_<id>ITEM_QUANTITY_); `quantity` caches the last read.

#include <string>

#include "game/core/KPBehaviour.h"
#include "platform/core/Event.h"

namespace Tarvio {

class ItemBehaviourBase : public KPBehaviour {
  TARVIO_COMPONENT(ItemBehaviourBase)
 public:
  enum class ItemType : int { None = 0, All = 1, Potion = 2 };

  /// Raised after a purchase, with the item bought.
  static inline Engine::Event<ItemBehaviourBase*> onBuyItem;
  /// Raised after an item was used from stock.
  static inline Engine::Event<ItemBehaviourBase*> onUseItem;

  std::string uniqueId;
  ItemType itemType = ItemType::None;
  /// Sprite resource name shown on item buttons.
  std::string icon;
  int itemCost = 100;
  int quantity = 0;

  /// Reads the stock from the save store into `quantity` and returns it.
  int GetQuantity();
  /// Gold covers one item.
  bool CanBuy() const;
  /// Buys one: Gold - itemCost, stock + 1, onBuyItem. Too little Gold (or an item the content
  /// check refused) changes nothing and plays "SelectBack".
  void BuyItem();
  /// Takes one from stock and raises onUseItem; an empty stock does nothing.
  virtual void UseItem();

  /// What makes this item unfit for sale ("itemCost: ..."), or "" when it is fine. Such an item
  /// is neither sold nor used.
  virtual std::string ContentProblem() const;
  bool offered() const { return ContentProblem().empty(); }

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;

 protected:
  /// Takes one item from stock (saved at once); false when the stock was empty.
  bool TakeOne();
  void SetStock(int value);
};

}  // namespace Tarvio
