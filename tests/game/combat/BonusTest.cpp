// The level bonuses: their operations, taking one by type, and their lifetime over map loads.

#include <memory>

#include <gtest/gtest.h>

#include "game/combat/Bonus.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::testing {
namespace {

using Engine::GameObject;

class BonusTest : public ::testing::Test {
 protected:
  BonusTest() {
    root = world.CreateObject("Bonuses");
    root->SetActive(false);  // created once the scene entries are in
    gold = Child<GoldMultiplier>("Gold");
    pex = Child<PexMultiplier>("Pex");
    noCd = Child<NoCoolDown>("NoCD");
    reducer = Child<DamageReducer>("Reducer");
    bonuses = root->AddComponent<PlayerBonus>();
    bonuses->goldMultiplier = gold;
    bonuses->pexMultiplier = pex;
    bonuses->noCoolDown = noCd;
    bonuses->damageReducer = reducer;
    // The scene lists one of them too: it must still be counted once per map.
    bonuses->_listBonus = {gold};
    root->SetActive(true);
  }
  template <class T>
  T* Child(const char* name) {
    GameObject* go = world.CreateObject(name, &root->transform());
    go->SetActive(false);
    return go->AddComponent<T>();
  }

  Engine::LogCapture logs;
  Engine::World world;
  GameObject* root = nullptr;
  GoldMultiplier* gold = nullptr;
  PexMultiplier* pex = nullptr;
  NoCoolDown* noCd = nullptr;
  DamageReducer* reducer = nullptr;
  PlayerBonus* bonuses = nullptr;
};

TEST_F(BonusTest, Operations) {
  struct Case {
    int damage, divider, want;
  };
  const Case cases[] = {{9, 2, 4}, {9, 3, 3}, {7, 2, 3}, {-7, 2, -3}, {50, 0, 0}, {5, -1, -5}};
  for (const Case& c : cases) {
    reducer->dividerDamage = c.divider;
    EXPECT_EQ(reducer->GetDamageWithDivider(c.damage), c.want) << c.damage << "/" << c.divider;
  }
  gold->multiplier = 3;
  pex->multiplier = 2;
  EXPECT_EQ(gold->GetGoldWithMultiplier(7), 21);
  EXPECT_EQ(pex->GetPexWithMultiplier(40), 80);
}

TEST_F(BonusTest, TakingABonusByTypeActivatesItsObject) {
  const std::pair<BonusType, Bonus*> cases[] = {{BonusType::GOLD, gold},
                                                {BonusType::PEX, pex},
                                                {BonusType::NO_CD, noCd},
                                                {BonusType::DAMAGE_REDUCER, reducer}};
  for (auto [type, bonus] : cases) {
    EXPECT_TRUE(bonuses->ActiveBonus(type));
    EXPECT_TRUE(bonus->isActive);
    EXPECT_TRUE(bonus->gameObject().activeSelf());
  }
  EXPECT_FALSE(bonuses->ActiveBonus(static_cast<BonusType>(7)));
  EXPECT_TRUE(logs.ContainsFragment("_type"));
}

TEST_F(BonusTest, ALifetimeCoversTheLevelAndTheNextMapsAndRestartsWhenRetaken) {
  // Found among the children, inactive included, each once though the scene listed gold.
  ASSERT_EQ(bonuses->_listBonus.size(), 4u);

  gold->nbMapBeforeDie = 0;
  bonuses->ActiveBonus(BonusType::GOLD);
  bonuses->CheckAllBonus();  // the next map load ends it
  EXPECT_FALSE(gold->isActive);
  EXPECT_FALSE(gold->gameObject().activeSelf());

  pex->nbMapBeforeDie = 2;
  bonuses->ActiveBonus(BonusType::PEX);
  bonuses->CheckAllBonus();
  bonuses->CheckAllBonus();
  EXPECT_TRUE(pex->isActive);
  EXPECT_EQ(pex->_iterationMap, 2);
  bonuses->ActiveBonus(BonusType::PEX);  // taken again: the count restarts
  EXPECT_EQ(pex->_iterationMap, 0);
  bonuses->CheckAllBonus();
  bonuses->CheckAllBonus();
  EXPECT_TRUE(pex->isActive);
  bonuses->CheckAllBonus();
  EXPECT_FALSE(pex->isActive);
  EXPECT_EQ(pex->_iterationMap, 0);
}

}  // namespace
}  // namespace Tarvio::testing
