// The game's save keys, their defaults and the monster record, read back from the store itself.

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/DataManager.h"
#include "platform/core/World.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

// Checks how save data maps onto the store by writing through DataManager and reading raw keys, or
// by planting raw values and reading them through DataManager. The fixture's members are built in
// declaration order: the store first, then the world, then the component inside that world.
// Destruction runs the other way, so the store outlives the component that writes to it. gtest
// builds a new fixture for each test, while the table test has to empty the store itself between
// its cases.
class DataManagerTest : public ::testing::Test {
 protected:
  StoreFixture s;
  Engine::World world;
  DataManager& data = *world.CreateObject("DataManager")->AddComponent<DataManager>();
  Engine::PrefStore& store() { return *s.store; }
};

// Each writer lands under its logical key followed by the data version 1.
TEST_F(DataManagerTest, EveryValueIsStoredUnderItsVersionedKey) {
  struct Case {
    const char* what;
    std::function<void(DataManager&)> write;
    std::vector<std::pair<const char*, int>> stored;
  };
  const std::vector<Case> cases = {
      {"NextLevel", [](DataManager& d) { d.NextLevel(); }, {{"LEVEL1", 2}}},
      {"SetItemQuantity",
       [](DataManager& d) { d.SetItemQuantity("potion_red", 3); },
       {{"ITEM_ID_potion_redITEM_QUANTITY_1", 3}}},
      {"SetMonsterSelected",
       [](DataManager& d) { d.SetMonsterSelected(2); },
       {{"MONSTER_SELECTED_1", 2}}},
      {"SaveMonster",
       [](DataManager& d) {
         d.SaveMonster("drake", {4, 1, 30, 55, true});
       },
       {{"MONSTER_LEVEL_drake1", 4},
        {"MONSTER_LEVELEVOLUTION_drake1", 1},
        {"MONSTER_PEX_drake1", 30},
        {"MONSTER_HP_drake1", 55},
        {"MONSTER_UNLOCKED_drake1", 1}}},
      {"SetNumCharacter", [](DataManager& d) { d.SetNumCharacter(6); }, {{"NUMCHARACTER1", 6}}},
      {"UnlockNumCharacter",
       [](DataManager& d) { d.UnlockNumCharacter(3); },
       {{"NUMCHARACTER31", 1}}},
      {"SetCurrency", [](DataManager& d) { d.SetCurrency(9); }, {{"CURRENCY1", 9}}},
      {"SetDamageOverall",
       [](DataManager& d) { d.SetDamageOverall(77); },
       {{"DAMAGE_OVERALL1", 77}}},
      {"SetRankOverall", [](DataManager& d) { d.SetRankOverall(12); }, {{"RANK_OVERALL1", 12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptying the store keeps a case from passing on an earlier case's value. NextLevel also
    // depends on it: with no saved level it starts from 1, so 2 is stored.
    store().DeleteAll();
    c.write(data);
    // INT_MIN is the fallback for an absent key. No case expects it, so a value written under a
    // wrong key fails here.
    for (auto [key, value] : c.stored) EXPECT_EQ(store().GetInt(key, INT_MIN), value) << key;
  }
  // The name is a string and doesn't fit the table's int pairs, so it is checked apart.
  store().DeleteAll();
  data.SetPseudo("Kai");
  EXPECT_EQ(store().GetString("PSEUDO1"), "Kai");
}

TEST_F(DataManagerTest, AFreshInstallReadsTheDefaults) {
  EXPECT_EQ(data.GetLevel(), 1);
  EXPECT_EQ(data.GetMonsterSelected(), -1);
  EXPECT_EQ(data.GetItemQuantity("egg"), 0);
  EXPECT_EQ(data.GetPseudo(), "Player");
  EXPECT_EQ(data.GetNumCharacter(), -1);
  EXPECT_EQ(data.GetCurrency(), 0);
  EXPECT_EQ(data.GetDamageOverall(), 0);
  EXPECT_EQ(data.GetRankOverall(), 11509);
  // The second argument is the HP to report when none is stored, hence 120 below.
  MonsterSave m = data.LoadMonster("drake", 120);
  EXPECT_EQ(m.level, 1);
  EXPECT_EQ(m.levelEvolution, 0);
  EXPECT_EQ(m.xp, 0);
  EXPECT_EQ(m.hp, 120);
  EXPECT_FALSE(m.isUnlocked);
}

TEST_F(DataManagerTest, AMonsterReadsBackWhatWasSavedAndOnlyItsOwnKeys) {
  data.SaveMonster("drake", {7, 2, 410, 0, true});
  MonsterSave m = data.LoadMonster("drake", 120);
  EXPECT_EQ(m.level, 7);
  EXPECT_EQ(m.levelEvolution, 2);
  EXPECT_EQ(m.xp, 410);
  EXPECT_EQ(m.hp, 0);  // a stored 0 is a value, not an absent key
  EXPECT_TRUE(m.isUnlocked);

  store().SetInt("MONSTER_UNLOCKED_drake1", 2);  // only exactly 1 is true
  EXPECT_FALSE(data.LoadMonster("drake", 120).isUnlocked);
}

TEST_F(DataManagerTest, LevelStepsStayInRange) {
  // Three steps from the default level 1 give 4. Both step calls return the new level, so
  // PrevLevel then answers 3.
  for (int i = 0; i < 3; ++i) data.NextLevel();
  EXPECT_EQ(store().GetInt("LEVEL1", 0), 4);
  EXPECT_EQ(data.PrevLevel(), 3);
  store().SetInt("LEVEL1", 1);
  EXPECT_EQ(data.PrevLevel(), 1);
  store().SetInt("LEVEL1", -4);  // a damaged value climbs back to the first level
  EXPECT_EQ(data.PrevLevel(), 1);
  store().SetInt("LEVEL1", INT_MAX);  // no wrap to a negative level
  EXPECT_EQ(data.NextLevel(), INT_MAX);
}

TEST_F(DataManagerTest, AskingAboutACharacterUnlocksTheFirstOne) {
  // The question itself writes to the store: asking about character 2 answers false, yet leaves a
  // 1 for character 0. That key is the index 0 followed by the data version 1.
  EXPECT_FALSE(data.IsUnlockNumCharacter(2));
  EXPECT_EQ(store().GetInt("NUMCHARACTER01", 0), 1);
  EXPECT_TRUE(data.IsUnlockNumCharacter(0));
  data.UnlockNumCharacter(2);
  EXPECT_TRUE(data.IsUnlockNumCharacter(2));
}

}  // namespace
}  // namespace Tarvio::testing
