// The map loader against map files on disk: index by modulo, one load per template, and the
// faults a bad map count or a missing file give.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "game/core/SceneLoader.h"
#include "game/core/Map.h"
#include "game/core/ResourcesManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "tests/support/ScratchDir.h"

namespace Tarvio {
namespace {

// Writes small map files to a scratch folder, points the world's Resources at it and asks a
// ResourcesManager for templates by index. Maps 0, 1 and 3 exist and 2 is left out, so one set of
// files serves both the lookups and the missing-file case. Each map's timer field is 10 plus its
// index, which shows that the right file was read. The members are destroyed in reverse order, so
// the world goes before the log capture and the folder.
class ResourcesManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "Maps");
    for (int i : {0, 1, 3})
      std::ofstream(dir.path() / "Maps" / ("Map" + std::to_string(i) + ".json"))
          << R"({"components": [{"type": "Map", "_ABShortSessionTimerBase": )" << 10 + i << "}]}";
    world = std::make_unique<Engine::World>();
    Engine::Resources::Of(*world).SetRoot(dir.path());
  }
  // Created inactive so that numberMaps is in place before the manager becomes active.
  ResourcesManager* Make(int numberMaps) {
    Engine::GameObject* go = world->CreateObject("ResourcesManager");
    go->SetActive(false);
    auto* m = go->AddComponent<ResourcesManager>();
    m->numberMaps = numberMaps;
    go->SetActive(true);
    return m;
  }
  static std::string Name(Engine::GameObject* t) { return t ? t->name() : "(none)"; }

  Testing::ScratchDir dir;
  Engine::LogCapture logs;
  std::unique_ptr<Engine::World> world;
};

TEST_F(ResourcesManagerTest, TemplatesLoadByIndexModuloTheCountAndOnlyOnce) {
  ResourcesManager* m = Make(2);
  Engine::GameObject* map1 = m->_GetMap(1);
  ASSERT_NE(map1, nullptr);
  EXPECT_EQ(map1->name(), "Map1");
  ASSERT_NE(map1->GetComponent<Map>(), nullptr);
  EXPECT_FLOAT_EQ(map1->GetComponent<Map>()->_ABShortSessionTimerBase, 11.0f);
  EXPECT_TRUE(map1->isTemplate());
  // 5 modulo 2 is 1, so this is the same template; the equal pointer shows that it was not loaded
  // a second time.
  EXPECT_EQ(m->_GetMap(5), map1);
  // In C++ -1 % 2 is -1, so a plain remainder would not name a map; the index has to wrap to 1.
  EXPECT_EQ(m->_GetMap(-1), map1) << "a level below 1 still names a template";
  EXPECT_EQ(Name(m->_GetMap(4)), "Map0");
  EXPECT_EQ(m->mapLast(), nullptr) << "only GetMap chooses";
}

TEST_F(ResourcesManagerTest, AMissingTemplateOrABadCountGivesNoneAndSaysWhy) {
  ResourcesManager* m = Make(4);
  EXPECT_EQ(m->_GetMap(2), nullptr);
  EXPECT_TRUE(logs.Contains(Engine::LogLevel::Error, "Map template Maps/Map2 not found"));
  EXPECT_EQ(Name(m->_GetMap(3)), "Map3") << "the gap does not hide later maps";

  // A modulo by zero is undefined, so this count must be caught before the index is computed.
  m->numberMaps = 0;
  EXPECT_EQ(m->_GetMap(0), nullptr);
  EXPECT_TRUE(logs.ContainsFragment("numberMaps is 0"));
  m->numberMaps = 1;  // a count changed after creation is followed
  EXPECT_EQ(Name(m->_GetMap(7)), "Map0");
}

}  // namespace
}  // namespace Tarvio
