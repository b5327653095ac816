#pragma once
// A potion: one from stock restores `healPoint` hit points to the player's monster and to the
// monster on the home stand.

#include <string>

#include "game/economy/ItemBehaviourBase.h"

namespace Tarvio {

class ItemBehaviourPotion : public ItemBehaviourBase {
  TARVIO_COMPONENT(ItemBehaviourPotion)
 public:
  ItemBehaviourPotion() { itemType = ItemType::Potion; }

  int healPoint = 0;

  void UseItem() override;
  std::string ContentProblem() const override;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace Tarvio
