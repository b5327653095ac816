/*
 * Checks how assets are loaded by path without extension: numbered series, whole folders keyed by
 * name, and JSON files read into C++ types. The fixture writes its files before calling Boot, and
 * the tests then compare results and log lines. Failed loads shorten or empty the result instead
 * of throwing.
 */
#include "kit/core/AResourcesManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KitTestSupport.h"

namespace Tarvio::Thornbell {
namespace {

using Engine::LogCapture;
using testing::KitTest;
using testing::WriteFile;

class AResourcesManagerTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // X2 is left out on purpose, so that X3 lies beyond a gap.
    for (const char* n : {"X0", "X1", "X3"})
      WriteFile(assets() / "Series" / (std::string(n) + ".json"),
                std::string("{\"name\": \"") + n + "\"}");
    WriteFile(assets() / "Series/Y0.json", "{}");
    WriteFile(assets() / "Series/Y1.json", "{broken");
    WriteFile(assets() / "Series/Y2.json", "{}");
    WriteFile(assets() / "Levels.json", R"({"Map0": 3, "Map1": 5})");
    Boot();
  }
  // Replaces the whole set of active log categories, so switching the loader's logs on leaves no
  // other category active.
  void LoaderLogs(bool on) {
    config().activeLogs = on ? KPLogCategories::TBResourceLoad : KPLogCategories::None;
  }
};

TEST_F(AResourcesManagerTest, ASeriesStopsAtTheFirstMissingOrBadNumber) {
  LoaderLogs(true);
  LogCapture log;
  auto xs = AResourcesManager::LoadIterator<Engine::GameObject>("Series/X", 0);
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_EQ(xs[0]->name(), "X0");
  EXPECT_EQ(xs[1]->name(), "X1");
  EXPECT_TRUE(log.Contains("[Thornbell - Ressource Loader] [Series/X] : 2 GameObject load !"));
  // Starting at 1 finds X1 and stops at the missing X2. The Y series gives only Y0, because the
  // broken Y1 ends it before the valid Y2.
  EXPECT_EQ(AResourcesManager::LoadIterator<Engine::Json>("Series/X", 1).size(), 1u);
  EXPECT_EQ(AResourcesManager::LoadIterator<Engine::Json>("Series/Y", 0).size(), 1u);
  EXPECT_TRUE(log.ContainsFragment("Series/Y1.json")) << "the bad file is named";
}

TEST_F(AResourcesManagerTest, AFolderLoadsByNameAndLogsOnlyWhenAsked) {
  LogCapture log;
  auto clips = AResourcesManager::LoadDictionary<Engine::AudioClip>("Sounds/Effects");
  EXPECT_EQ(clips.size(), 4u);
  // This must stop the test if "Coin" is missing, since the next line looks it up and dereferences
  // the result.
  ASSERT_TRUE(clips.count("Coin"));
  EXPECT_EQ(clips["Coin"]->name(), "Coin");
  EXPECT_FALSE(log.ContainsFragment("Ressource Loader")) << "loader logs are off by default";

  LoaderLogs(true);
  AResourcesManager::LoadDictionary<Engine::AudioClip>("Sounds/Musics");
  EXPECT_TRUE(log.Contains("[Thornbell - Ressource Loader] [Sounds/Musics] : 1 AudioClip load !"));
}

TEST_F(AResourcesManagerTest, JsonFilesReadIntoTypesAndMissingOnesAreNamed) {
  auto levels = AResourcesManager::LoadJson<std::map<std::string, int>>("Levels");
  EXPECT_EQ(levels, (std::map<std::string, int>{{"Map0", 3}, {"Map1", 5}}));

  LogCapture log;
  EXPECT_TRUE((AResourcesManager::LoadJson<std::map<std::string, int>>("Nowhere")).empty());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "[JSON]: Nowhere not found !"));
  // Levels.json holds an object, so reading it as a list fails and gives an empty vector.
  EXPECT_TRUE(AResourcesManager::LoadJson<std::vector<int>>("Levels").empty());
  EXPECT_TRUE(log.ContainsFragment("[JSON]: Levels")) << "a wrong shape is reported too";
}

}  // namespace
}  // namespace Tarvio::Thornbell
