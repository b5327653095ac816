#pragma once
// An item button beside the home stand: a use button (uses one item from stock on the shown
// monster) or a shop prompt (shown when the stock is empty and the monster is badly hurt).

#include "game/core/KPBehaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Tarvio {

class ItemBehaviourBase;
class Monster;

class ButtonItem : public KPBehaviour {
  TARVIO_COMPONENT(ButtonItem)
 public:
  static constexpr float kTweenSeconds = 0.25f;

  Engine::Ref<ItemBehaviourBase> itemLink;
  Engine::Ref<Engine::Button> activeButton;
  Engine::Ref<Engine::Image> imageItem;
  Engine::Ref<Engine::TextBase> textQuantity;
  /// A shop prompt rather than a use button.
  bool shopItem = false;

  /// Shows or hides the button from the shown monster and the stock.
  void CheckActive();
  void OnClick();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  /// The monster on the stand, if it still exists.
  static Monster* Shown();
  /// A use button has something to do: the monster is owned and hurt, and the stock holds one.
  bool Usable(const Monster& shown);
  void OnItemEvent(ItemBehaviourBase* item);

  Engine::Subscription buySubscription_;
  Engine::Subscription useSubscription_;
  Engine::Subscription switchSubscription_;
};

}  // namespace Tarvio
