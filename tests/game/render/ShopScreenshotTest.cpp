// The shop drawn offscreen on the real home screen: each page's rows and buttons are drawn on
// screen and in their colours, and the item buttons beside the stand show when they apply.
// With TARVIO_SHOP_SHOTS=DIR the pictures are also written there as PNGs, to be looked at.

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/ItemEggUI.h"
#include "game/collection/MonsterLegendaryUI.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuHome.h"
#include "game/economy/ButtonItem.h"
#include "game/economy/InventoryManager.h"
#include "game/economy/ItemBehaviourBase.h"
#include "game/economy/ShopUIHome.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/render/OffscreenShot.h"

namespace Tarvio::testing {
namespace {

using Engine::Color;
using Engine::RenderedImage;

constexpr int kWidth = 360;
constexpr int kHeight = 780;

class ShopScreenshotTest : public GameWorldTest {
 protected:
  void SetUp() override {
    Build();
    std::string skip;
    renderer = Testing::OpenOffscreenRenderer(*world, kWidth, kHeight, skip);
    if (!renderer) {
      if (!skip.empty()) GTEST_SKIP() << skip;
      FAIL() << "the renderer failed on a working GL context";
    }
    // Past the first launch, the starter hurt and a potion of each kind held.
    DataManager& data = *KPBehaviour::DATAMANAGER;
    data.SetMonsterSelected(0);
    data.SaveMonster("Sproutle",
                     {.level = 2, .levelEvolution = 1, .xp = 0, .hp = 10, .isUnlocked = true});
    data.SetItemQuantity("potion_small", 2);
    data.SetItemQuantity("potion_large", 1);
    Frames(30);
  }
  MenuHome& home() { return *KPBehaviour::GAME->menuHome; }
  ShopUIHome& shop() { return *home().shopUIHome; }
  RenderedImage Shot(const std::string& name) {
    if (const char* dir = std::getenv("TARVIO_SHOP_SHOTS"))
      renderer->Screenshot(std::string(dir) + "/" + name + ".png");
    return renderer->ReadPixels();
  }
  /// Most of `go`'s rectangle shows its image's colour: it is drawn, on top and on screen.
  static void ExpectDrawn(const RenderedImage& shot, Engine::GameObject& go) {
    SCOPED_TRACE(go.name());
    auto* image = go.GetComponent<Engine::Image>();
    auto* rt = go.GetComponent<Engine::RectTransform>();
    ASSERT_TRUE(image && rt);
    Engine::Rect r = rt->screenRect();
    ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= kWidth && r.yMax() <= kHeight);
    int match = 0, total = 0;
    Color want = image->color();
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); y += 2)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); x += 2, ++total) {
        Color c = shot.At(x, y);
        match += std::fabs(c.r - want.r) + std::fabs(c.g - want.g) + std::fabs(c.b - want.b) < 0.2f;
      }
    ASSERT_GT(total, 0);
    EXPECT_GT(static_cast<float>(match) / static_cast<float>(total), 0.2f);
  }

  Engine::Renderer* renderer = nullptr;
};

TEST_F(ShopScreenshotTest, EachPageShowsItsRowsAndTheStandShowsThePotionButtons) {
  // Beside the hurt starter: a use button per potion held.
  Shot("home");
  for (ButtonItem* b : home().gameObject().GetComponentsInChildren<ButtonItem>()) {
    if (b->shopItem) continue;
    EXPECT_GT(b->transform().localScale().x, 0.99f) << b->gameObject().name();
  }
  home().gameObject().GetComponentInChildren<InventoryManager>()->ShowShop(true);
  Frames(20);
  RenderedImage potions = Shot("shop_potions");
  for (ItemShopRow* row : shop().gameObject().GetComponentsInChildren<ItemShopRow>()) {
    ExpectDrawn(potions, row->gameObject());
    ExpectDrawn(potions, row->buyButton->gameObject());
  }
  shop().SwitchPanelEggs();
  Frames(20);
  RenderedImage eggs = Shot("shop_eggs");
  ASSERT_FALSE(shop().EggRows().empty());
  for (ItemEggUI* row : shop().EggRows()) ExpectDrawn(eggs, row->gameObject());
  shop().SwitchPanelMonster();
  Frames(20);
  RenderedImage legends = Shot("shop_legends");
  ASSERT_FALSE(home().monsterLegendaryUI->monstersInAppUis.empty());
  for (auto& row : home().monsterLegendaryUI->monstersInAppUis)
    ExpectDrawn(legends, row->bBuy->gameObject());
  // The chosen tab is white, the others grey, once their tints have run.
  EXPECT_EQ(shop().MonsterBtn->gameObject().GetComponent<Engine::Image>()->color().r, 1.0f);
  EXPECT_NEAR(shop().EggBtn->gameObject().GetComponent<Engine::Image>()->color().r, 0.5f, 1e-4);
}

}  // namespace
}  // namespace Tarvio::testing
