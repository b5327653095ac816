#include "game/economy/InventoryManager.h"

namespace Tarvio {

void InventoryManager::VisitFields(Engine::FieldVisitor& v) {
  v("openShop", openShop);
  v("shopUI", shopUI);
  v("closeShop", closeShop);
  v("shopPrompts", shopPrompts);
}

void InventoryManager::OnCreate() {
  KPBehaviour::OnCreate();
  if (Engine::GameObject* shop = shopUI.Get()) shop->SetActive(false);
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
  for (const auto& ref : shopPrompts) {
    if (Engine::Button* b = ref.Get()) {
      b->onClick().AddListener([self] {
        if (InventoryManager* m = self.Get()) m->ShowShop(true);
      });
    }
  }
}

void InventoryManager::OpenShop() {
  Engine::GameObject* shop = Require(shopUI, "InventoryManager.shopUI", "opening the shop");
  if (!shop) return;
  ShowShop(!shop->activeInHierarchy());
}

void InventoryManager::ShowShop(bool show) {
  Engine::GameObject* shop = Require(shopUI, "InventoryManager.shopUI", "opening the shop");
  if (!shop || shop->activeSelf() == show) return;
  PlayEffect(show ? "SelectOk" : "SelectBack", 1, RandomPitch());
  shop->SetActive(show);
}

}  // namespace Tarvio
