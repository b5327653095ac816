#pragma once
// Opens and closes the shop panel from the home menu.

#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace Tarvio {

class InventoryManager : public KPBehaviour {
  TARVIO_COMPONENT(InventoryManager)
 public:
  Engine::Ref<Engine::Button> openShop;
  Engine::Ref<Engine::GameObject> shopUI;
  /// The panel's own close button.
  Engine::Ref<Engine::Button> closeShop;
  /// Buttons elsewhere that lead to the shop: the item prompts beside the stand open it on its
  /// potion page, the egg buttons and links on the egg page, the buy-monster button on the
  /// legendary page.
  std::vector<Engine::Ref<Engine::Button>> shopPrompts;
  std::vector<Engine::Ref<Engine::Button>> eggPrompts;
  std::vector<Engine::Ref<Engine::Button>> legendaryPrompts;

  /// Shows the panel when it is not active in the hierarchy, hides it when it is.
  void OpenShop();
  enum class Page { Potion, Eggs, Legendary };
  /// Shows or hides the panel.
  void ShowShop(bool show);
  /// Shows the panel on `page` (when that page's tab is offered).
  void OpenOn(Page page);

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace Tarvio
