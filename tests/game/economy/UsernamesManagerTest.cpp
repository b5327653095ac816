// The player's stored name and the draw of short bot names.

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/economy/UsernamesManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

// Members are destroyed in reverse order of declaration, so the world and its objects go first,
// while the store and the log capture still exist.
class UsernamesTest : public ::testing::Test {
 protected:
  /// A manager whose bot names are `text` (written as Texts/Bots.txt).
  UsernamesManager* WithNames(const std::string& text) {
    fs::create_directories(s.dir.path() / "assets" / "Texts");
    // Binary mode keeps "\r" and "\n" exactly as given on every platform. The stream is a
    // temporary, so the file is flushed and closed at the end of this statement, before anything
    // loads it.
    std::ofstream(s.dir.path() / "assets" / "Texts" / "Bots.txt", std::ios::binary) << text;
    Engine::Resources::Of(world).SetRoot(s.dir.path() / "assets");
    Engine::GameObject* go = world.CreateObject("Names");
    // The object stays inactive until botsUsernames is set, because activation is what fills
    // botsUsernamesList from that path.
    go->SetActive(false);
    auto* names = go->AddComponent<UsernamesManager>();
    names->botsUsernames = "Texts/Bots";
    go->SetActive(true);
    return names;
  }
  /// Every name drawn in `draws` tries.
  std::set<std::string> Drawn(const UsernamesManager& names, int draws = 400) {
    // The set drops repeats. Tests compare it with an exact set, so each name that can be drawn
    // must turn up at least once in the 400 tries.
    std::set<std::string> seen;
    for (int i = 0; i < draws; ++i) seen.insert(names.RandomBotUsername());
    return seen;
  }

  StoreFixture s;
  Engine::LogCapture logs;
  Engine::World world;
};

TEST_F(UsernamesTest, PlayerNameDefaultsToYouAndAnEmptyNameStoresYou) {
  int changes = 0;
  Engine::Subscription sub = UsernamesManager::onPlayerUsernameChange.Subscribe([&] { ++changes; });
  EXPECT_EQ(UsernamesManager::PlayerUsername(), "You");
  EXPECT_EQ(s.store->GetString("PlayerUsername"), "You");  // stored as it is, unversioned
  UsernamesManager::PlayerUsername("Zoë");
  EXPECT_EQ(UsernamesManager::PlayerUsername(), "Zoë");
  // The empty name is replaced on writing, not on reading: the store itself holds "You"
  // afterwards.
  UsernamesManager::PlayerUsername("");
  EXPECT_EQ(s.store->GetString("PlayerUsername"), "You");
  EXPECT_EQ(UsernamesManager::PlayerUsername(), "You");
  // Two sets give two notifications. The reads add none, not even the first one, made before a
  // name was set.
  EXPECT_EQ(changes, 2);
}

TEST_F(UsernamesTest, Utf16LengthOfUtf8Text) {
  // The stray-byte text is written as two literals because "c" is a hex digit and would otherwise
  // be taken into the \xFF escape.
  struct Case {
    const char* text;
    size_t units;
  } cases[] = {
      {"", 0},
      {"Bartholomew", 11},
      {"Mélisandrée", 11},   // 13 bytes, 11 units
      {"Björnstjerne", 12},  // 13 bytes, 12 units
      {"\xF0\x9F\x90\x89", 2},  // one character beyond the basic plane: a surrogate pair
      {"日本語", 3},
      {"ab\xFF" "c", 4},         // a stray byte counts as one replacement unit
      {"\xC3", 1},               // a sequence cut short
      {"name\r", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UsernamesManager::Utf16Length(c.text), c.units);
  }
}

TEST_F(UsernamesTest, SplitsAtTabsAndLineFeedsKeepingEverythingElse) {
  // Three separators give four entries: "\r" is no separator and stays with "Bo", and the final
  // "\n" leaves an empty last entry. By the same count, empty text gives one empty entry.
  EXPECT_EQ(UsernamesManager::SplitNames("Ann\tBo\r\nCy\n"),
            (std::vector<std::string>{"Ann", "Bo\r", "Cy", ""}));
  EXPECT_EQ(UsernamesManager::SplitNames(""), std::vector<std::string>{""});
}

TEST_F(UsernamesTest, DrawsOnlyNamesOfElevenUnitsOrFewer) {
  // 11 units with accents can be drawn; 12 never, whether counted in bytes or characters.
  UsernamesManager* names = WithNames("Mélisandrée\nBjörnstjerne\nChristabella\nAna");
  // Loading keeps all four names; the length limit applies only when drawing.
  EXPECT_EQ(names->botsUsernamesList.size(), 4u);
  EXPECT_EQ(Drawn(*names), (std::set<std::string>{"Mélisandrée", "Ana"}));
}

TEST_F(UsernamesTest, EmptyEntriesCanBeDrawnAndNoShortNameGivesTheEmptyString) {
  UsernamesManager* trailing = WithNames("Ana\n");
  EXPECT_EQ(Drawn(*trailing), (std::set<std::string>{"Ana", ""}));
  // The first manager has to be gone before the next is made, since a second one is refused while
  // another exists.
  world.DestroyImmediate(&trailing->gameObject());
  UsernamesManager* longOnly = WithNames("Christabella\tMaximilianus");
  EXPECT_EQ(longOnly->RandomBotUsername(), "");  // and it returns rather than drawing forever
}

TEST_F(UsernamesTest, SecondManagerIsRefusedAndTheShippedListIsUsable) {
  Engine::Resources::Of(world).SetRoot(TARVIO_DEFAULT_ASSETS_DIR);
  Engine::GameObject* a = world.CreateObject("A");
  a->SetActive(false);
  a->AddComponent<UsernamesManager>()->botsUsernames = "Texts/BotUsernames";
  a->SetActive(true);
  UsernamesManager* first = UsernamesManager::Instance.Get();
  ASSERT_NE(first, nullptr);
  Engine::GameObject* b = world.CreateObject("B");
  b->AddComponent<UsernamesManager>();
  EXPECT_TRUE(logs.Contains("A singleton can only be instantiated once!"));
  EXPECT_EQ(UsernamesManager::Instance.Get(), first);

  const auto& list = first->botsUsernamesList;
  EXPECT_GE(list.size(), 40u);
  size_t longer = 0;
  for (const std::string& n : list) {
    EXPECT_FALSE(n.empty());
    EXPECT_EQ(n.find('\r'), std::string::npos) << n;
    longer += UsernamesManager::Utf16Length(n) > UsernamesManager::kMaxBotNameUnits;
  }
  // At least one shipped name must be over the limit, or the loop below would pass without the
  // filter doing anything.
  EXPECT_GT(longer, 0u);
  for (const std::string& n : Drawn(*first))
    EXPECT_LE(UsernamesManager::Utf16Length(n), UsernamesManager::kMaxBotNameUnits) << n;
}

}  // namespace
}  // namespace Tarvio::testing
