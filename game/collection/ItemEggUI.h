#pragma once
// One row of the shop's egg list: the egg's picture, name and Gold price; buying it unlocks the
// monster at its egg stage.

#include "game/core/KPBehaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Tarvio {

class Monster;

class ItemEggUI : public KPBehaviour {
  TARVIO_COMPONENT(ItemEggUI)
 public:
  /// Raised after an egg was bought or granted: the screens that list monsters rescan.
  static inline Engine::Event<> onBuyEgg;

  Engine::Ref<Engine::Image> iconEgg;
  Engine::Ref<Engine::TextBase> textName;
  /// Shows the price.
  Engine::Ref<Engine::TextBase> textCount;
  /// Gold.
  int price = 0;
  /// The collection template the row sells.
  Engine::Ref<Monster> monsterRef;

  void SetEgg(Monster& monster);
  /// Buys the egg when Gold allows; the row goes once bought. False when it was refused.
  bool BuyEgg();

  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Tarvio
