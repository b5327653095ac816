// Localisation with small language tables written per test: the first language from the device,
// base tables under the game's, the fall-backs to English, and labels that follow a change.

#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "kit/i18n/I18nElement.h"
#include "kit/i18n/I18nManager.h"
#include "kit/i18n/I18nResourcesManager.h"
#include "platform/device/Device.h"
#include "platform/ui/Text.h"

namespace Tarvio::Thornbell {
namespace {

using Engine::LogCapture;
using testing::KitTest;
using testing::WriteFile;
namespace fs = std::filesystem;

// Each test starts without language tables, so a launch sees just the files the test wrote through
// Table. Tables and stored values are set up before Launch, and Label needs the world that Launch
// makes.
class LocalisationTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ADataManager::Use(&store());  // values set before a launch go to this test's store
    // remove_all on a folder that isn't there does nothing and raises no error, so these two lines
    // hold whether or not the assets came with tables.
    fs::remove_all(assets() / "I18n");
    fs::remove_all(assets() / "I18nBase");
  }

  // `file` is a path under the assets folder without its extension: "I18n/EN" writes
  // assets/I18n/EN.json. The text goes out unchecked, which lets a test write broken JSON on
  // purpose.
  void Table(const std::string& file, const std::string& json) {
    WriteFile(assets() / (file + ".json"), json);
  }

  /// A launch on a device whose language is `deviceLanguage`.
  I18nManager* Launch(const std::string& deviceLanguage = "English") {
    Engine::World& w = NewWorld();
    Engine::DeviceInfo info;
    info.language = deviceLanguage;
    // The device's language has to be in place before the hub is created, since start-up picks the
    // first language from it. Boot makes world and hub in one go and leaves no room for this step.
    Engine::Device::Of(w).SetInfo(info);
    KPManager* hub = KPBootstrapper::ExecuteKPManager(w);
    EXPECT_NE(hub, nullptr);
    w.RunFrames(1);
    return hub ? hub->i18nManager() : nullptr;
  }

  /// A label under the hub's world with `key` as its text and an element.
  Engine::Text* Label(const std::string& key) {
    Engine::GameObject* go = world().CreateObject("Label");
    auto* text = go->AddComponent<Engine::Text>();
    // The key is in the text before the element is added, so the element finds it there whenever
    // it first reads the label.
    text->text(key);
    go->AddComponent<I18nElement>();
    return text;
  }

  static constexpr const char* kEn = R"({"play": "PLAY", "quit": "QUIT"})";
  static constexpr const char* kFr = R"({"play": "JOUER", "quit": "QUITTER"})";
};

TEST_F(LocalisationTest, TheFirstLanguageComesFromTheDeviceAndIsKeptAfterwards) {
  Table("I18n/EN", kEn);
  Table("I18n/ES", R"({"play": "JUGAR", "quit": "SALIR"})");
  // There is no Catalan table and no Catalan code: the name maps to ES, and that code is both used
  // and stored.
  I18nManager* i18n = Launch("Catalan");
  ASSERT_NE(i18n, nullptr);
  EXPECT_EQ(KPDataManager::GetLanguage(), "ES");
  EXPECT_EQ(i18n->GetString("play"), "JUGAR");

  // The next launch (same store), on a device now set to German.
  i18n = Launch("German");
  EXPECT_EQ(KPDataManager::GetLanguage(), "ES") << "a stored language is kept";

  struct Case {
    const char* device;
    const char* code;
  };
  // The mapping works from the name alone, with no table needed. Languages outside it, such as
  // Hindi, end at EN just like names that mean nothing.
  for (Case c : {Case{"Basque", "ES"}, Case{"Ukrainian", "RU"}, Case{"Chinese (Traditional)", "ZH"},
                 Case{"Hebrew", "IW"}, Case{"Serbo-Croatian", "SH"}, Case{"Hindi", "EN"},
                 Case{"Unknown", "EN"}, Case{"Klingon", "EN"}})
    EXPECT_EQ(I18nManager::LanguageCodeFor(c.device), c.code) << c.device;
}

TEST_F(LocalisationTest, BaseTablesFillWhatTheGameLacksAndTheGameWins) {
  Table("I18n/EN", R"({"play": "PLAY"})");
  // The two tables merge key by key: "play" is in both and the game's text wins, while "settings"
  // exists only in the base.
  Table("I18nBase/EN", R"({"play": "BASE PLAY", "settings": "SETTINGS"})");
  I18nManager* i18n = Launch();
  ASSERT_NE(i18n, nullptr);
  EXPECT_EQ(i18n->GetString("play"), "PLAY");
  EXPECT_EQ(i18n->GetString("settings"), "SETTINGS");
}

TEST_F(LocalisationTest, AStoredLanguageWithoutATableReadsAsEnglishNeverAsKeys) {
  Table("I18n/EN", kEn);
  Table("I18n/FR", kFr);
  // Stored before the launch, so the device's English has no say in the choice.
  KPDataManager::SetLanguage("IT");
  I18nManager* i18n = Launch();
  ASSERT_NE(i18n, nullptr);
  EXPECT_EQ(KPDataManager::GetLanguage(), "IT") << "the stored code is not rewritten";
  EXPECT_EQ(i18n->GetLanguage(), "EN");
  EXPECT_EQ(i18n->GetCurrentSprite(), "Sprites/I18n/EN");
  EXPECT_EQ(i18n->GetString("play"), "PLAY");
}

TEST_F(LocalisationTest, AMissingKeyIsLoggedAndShownInEnglishOrAsTheKey) {
  Table("I18n/EN", kEn);
  Table("I18n/FR", R"({"play": "JOUER"})");
  Table("I18n/DE", "{}");
  KPDataManager::SetLanguage("FR");
  I18nManager* i18n = Launch();
  ASSERT_NE(i18n, nullptr);
  // Made after the launch, so it holds only what the lookups below log.
  LogCapture log;
  EXPECT_EQ(i18n->GetString("quit"), "QUIT");
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                           "[KPManager.i18nManager] Couldn't find the FR translation for \"quit\""));
  EXPECT_EQ(i18n->GetString("nowhere"), "nowhere");
  // Cleared so that the last check sees only the lookup in DE. FR has some texts and logs a
  // missing key, while DE is an empty object and must stay silent.
  log.Clear();
  i18n->SetLanguage("DE");
  EXPECT_EQ(i18n->GetString("play"), "PLAY") << "an empty table says nothing and falls back";
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(LocalisationTest, BadFilesAndEntriesAreLeftOutWithAnError) {
  // Three kinds of damage: a value that is no text costs only its own entry, while a file that is
  // no object or doesn't parse costs the whole language. So EN stays, with "play" but without
  // "count".
  Table("I18n/EN", R"({"play": "PLAY", "count": 3})");
  Table("I18n/FR", R"(["not", "an", "object"])");
  Table("I18n/DE", "{ broken");
  LogCapture log;
  I18nManager* i18n = Launch();
  ASSERT_NE(i18n, nullptr);
  I18nResourcesManager* tables = i18n->resources();
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(tables->Languages(), std::vector<std::string>{"EN"});
  EXPECT_EQ(i18n->GetString("play"), "PLAY");
  EXPECT_TRUE(log.ContainsFragment("\"count\" is not a text"));
  EXPECT_TRUE(log.ContainsFragment("I18n/FR.json is not a JSON object"));
}

TEST_F(LocalisationTest, LabelsTranslateWhenMadeAndFollowEveryChange) {
  Table("I18n/EN", kEn);
  Table("I18n/FR", kFr);
  I18nManager* i18n = Launch();
  ASSERT_NE(i18n, nullptr);
  int changes = 0;
  // Subscribed after the launch, so the count of 1 below comes from the one switch to FR.
  Engine::Subscription s = i18n->onChange().Subscribe([&] { ++changes; });
  Engine::Text* play = Label("play");
  Engine::Text* quit = Label("quit");
  world().RunFrames(1);
  EXPECT_EQ(play->text(), "PLAY");
  i18n->SetLanguage("FR");
  // No frame runs between the switch and this check: labels must change within SetLanguage itself.
  EXPECT_EQ(play->text(), "JOUER");
  EXPECT_EQ(quit->text(), "QUITTER");
  EXPECT_EQ(KPDataManager::GetLanguage(), "FR");
  EXPECT_EQ(changes, 1);

  // Compared as a difference, so elements elsewhere in the world don't disturb the check.
  const size_t before = i18n->ElementCount();
  world().DestroyImmediate(&quit->gameObject());
  EXPECT_EQ(i18n->ElementCount(), before - 1) << "a destroyed label unregisters";
  // Another switch after the removal: an entry left behind for the destroyed label would be
  // reached here.
  i18n->SetLanguage("EN");
  EXPECT_EQ(play->text(), "PLAY");

  LogCapture log;
  world().CreateObject("NoText")->AddComponent<I18nElement>();
  world().RunFrames(1);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Text component not found for translation"));
}

}  // namespace
}  // namespace Tarvio::Thornbell
