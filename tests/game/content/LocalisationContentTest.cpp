// The shipped language files against the content: every file has exactly the English keys, and
// every label that a player reads carries an I18nElement whose key English has. A failure names
// the label and its text, so whoever added it knows what to key.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kAssets = TARVIO_DEFAULT_ASSETS_DIR;

Json Read(const fs::path& file) {
  std::ifstream in(file);
  return Json::parse(in, nullptr, false);
}

std::set<std::string> Keys(const Json& table) {
  std::set<std::string> keys;
  for (auto it = table.begin(); it != table.end(); ++it) keys.insert(it.key());
  return keys;
}

// Words, not numbers: "10k" and "1.5M" are amounts in the compact format, written by the game.
bool HasWords(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' ||
                          s[i] == ' ' || s[i] == '/'))
    ++i;
  const bool number = i > 0 && s.size() - i <= 1;  // one unit letter at most
  if (number) return false;
  for (unsigned char c : s)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

// Labels whose text the game writes as it runs; the template's text is only a placeholder.
const std::set<std::string> kWrittenByTheGame = {
    "Canvas/MenuGame/PlayerUI/XP/Level",
    "Canvas/MenuGame/PlayerUI/XP/Level/Value",
    // Stock counts.
    "Canvas/MenuHome/ItemButtons/potion_small/Quantity",
    "Canvas/MenuHome/ItemButtons/potion_large/Quantity",
    "Canvas/MenuHome/ShopUIHome/PotionContent/potion_small/Stock",
    "Canvas/MenuHome/ShopUIHome/PotionContent/potion_large/Stock",
    // Monsters' own names, the same in every language.
    "Canvas/MenuHome/SelectFirstMonster/StarterSproutle/Name",
    "Canvas/MenuHome/SelectFirstMonster/StarterEmberpup/Name",
    "Canvas/MenuHome/SelectFirstMonster/StarterAquafin/Name",
    "Canvas/MenuHome/ShopUIHome/MonsterContent/Frostfang/Name",
    "Canvas/MenuHome/ShopUIHome/MonsterContent/Solaris/Name",
    "Canvas/MenuGame/PlayerUI/Spells/Spell1/Lock/LevelRestriction",
    "Canvas/MenuGame/PlayerUI/Spells/Spell2/Lock/LevelRestriction",
    "Canvas/MenuWin/LevelGains/Xp/Value",
    "Canvas/MenuLose/LevelGains/Xp/Value",
};

void CheckLabels(const Json& o, const std::string& path, const std::set<std::string>& english,
                 std::vector<std::string>& faults) {
  bool element = false;
  for (const Json& c : o.value("components", Json::array()))
    element = element || c.value("type", "") == "I18nElement";
  for (const Json& c : o.value("components", Json::array())) {
    const std::string type = c.value("type", "");
    if (type != "Text" && type != "TextLabel") continue;
    const std::string text = c.value("text", "");
    if (element) {
      if (!english.count(text))
        faults.push_back(path + ": the key \"" + text + "\" is not in I18n/EN.json or I18nBase/EN.json");
    } else if (HasWords(text) && !kWrittenByTheGame.count(path)) {
      faults.push_back(path + ": the label text \"" + text +
                       "\" has no I18nElement and key (add it to tools/content/i18n_text.py)");
    }
  }
  for (const Json& child : o.value("children", Json::array()))
    CheckLabels(child, (path.empty() ? "" : path + "/") + child.value("name", "GameObject"), english,
                faults);
}

TEST(LocalisationContentTest, EveryLanguageFileHasExactlyTheEnglishKeys) {
  for (const char* folder : {"I18n", "I18nBase"}) {
    const Json en = Read(kAssets / folder / "EN.json");
    ASSERT_TRUE(en.is_object()) << folder << "/EN.json";
    const std::set<std::string> keys = Keys(en);
    int files = 0;
    for (const auto& e : fs::directory_iterator(kAssets / folder)) {
      const Json table = Read(e.path());
      ASSERT_TRUE(table.is_object()) << e.path();
      ++files;
      for (const std::string& k : keys)
        EXPECT_TRUE(table.contains(k)) << e.path().filename() << " lacks \"" << k << "\"";
      for (const std::string& k : Keys(table)) {
        EXPECT_TRUE(keys.count(k)) << e.path().filename() << " has \"" << k << "\", English has not";
        EXPECT_TRUE(table[k].is_string() && !table[k].get<std::string>().empty())
            << e.path().filename() << ": \"" << k << "\" is not a text";
      }
      // A flag for every language.
      EXPECT_TRUE(e.path().stem().string().size() == 2) << e.path();
    }
    EXPECT_EQ(files, 5) << folder << ": EN, FR, ES, DE and PT";
  }
}

TEST(LocalisationContentTest, EveryLabelAPlayerReadsHasAnEnglishKey) {
  std::set<std::string> english = Keys(Read(kAssets / "I18n/EN.json"));
  for (const std::string& k : Keys(Read(kAssets / "I18nBase/EN.json"))) english.insert(k);
  std::vector<std::string> faults;
  for (const char* file : {"Scenes/Main.json", "Kit/SettingsWindow.json"}) {
    const Json tree = Read(kAssets / file);
    ASSERT_TRUE(tree.is_object()) << file;
    CheckLabels(tree, "", english, faults);
  }
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " labels without a translation:" << all;
}

}  // namespace
