/*
 * Opens and closes the shop panel and routes prompt buttons to the right page of it. OnCreate
 * hides the panel and wires the buttons; visibility changes after that go through ShowShop. The
 * prompts go through OpenOn, which opens the shop and then picks a tab.
 */
#include "game/economy/InventoryManager.h"

#include "game/economy/ShopUIHome.h"

namespace Tarvio {

void InventoryManager::VisitFields(Engine::FieldVisitor& v) {
  v("openShop", openShop);
  v("shopUI", shopUI);
  v("closeShop", closeShop);
  v("shopPrompts", shopPrompts);
  v("eggPrompts", eggPrompts);
  v("legendaryPrompts", legendaryPrompts);
}

void InventoryManager::OnCreate() {
  KPBehaviour::OnCreate();
  if (Engine::GameObject* shop = shopUI.Get()) shop->SetActive(false);
  // The listeners hold a Ref, so a click after this manager is destroyed does nothing.
  Engine::Ref<InventoryManager> self(this);
  if (Engine::Button* b = openShop.Get()) {
    b->onClick().AddListener([self] {
      if (InventoryManager* m = self.Get()) m->OpenShop();
    });
  }
  if (Engine::Button* b = closeShop.Get()) {
    b->onClick().AddListener([self] {
      if (InventoryManager* m = self.Get()) m->ShowShop(false);
    });
  }
  auto bind = [self](const std::vector<Engine::Ref<Engine::Button>>& buttons, Page page) {
    for (const auto& ref : buttons) {
      if (Engine::Button* b = ref.Get()) {
        // The page is captured by value because the listener outlives this call.
        b->onClick().AddListener([self, page] {
          if (InventoryManager* m = self.Get()) m->OpenOn(page);
        });
      }
    }
  };
  bind(shopPrompts, Page::Potion);
  bind(eggPrompts, Page::Eggs);
  bind(legendaryPrompts, Page::Legendary);
}

void InventoryManager::OpenShop() {
  Engine::GameObject* shop = Require(shopUI, "InventoryManager.shopUI", "opening the shop");
  if (!shop) return;
  ShowShop(!shop->activeInHierarchy());
}

void InventoryManager::OpenOn(Page page) {
  // Opened before the tab is chosen, because opening lands on the potion page.
  ShowShop(true);
  ShopUIHome* shop = shopUI ? shopUI->GetComponent<ShopUIHome>() : nullptr;
  if (!shop) return;
  // The shop opens on its potion page; the egg and legendary tabs are used only while offered.
  if (page == Page::Eggs && shop->EggBtn && shop->EggBtn->gameObject().activeSelf())
    shop->SwitchPanelEggs();
  if (page == Page::Legendary && shop->MonsterBtn && shop->MonsterBtn->gameObject().activeSelf())
    shop->SwitchPanelMonster();
}

void InventoryManager::ShowShop(bool show) {
  Engine::GameObject* shop = Require(shopUI, "InventoryManager.shopUI", "opening the shop");
  // Asking for the state the panel already has changes nothing, so SetActive is called only on a
  // real switch.
  if (!shop || shop->activeSelf() == show) return;
  shop->SetActive(show);
}

}  // namespace Tarvio
