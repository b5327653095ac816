// A second world (a tool, a benchmark, another test) made and dropped while the game's world
// lives must leave that world's save store, clocks, random source and hub alone.

#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace Tarvio::Thornbell {
namespace {

using testing::KitTest;

// What game code inside a component sees of the clocks and the random source.
class ClockProbe : public Engine::Component {
  TARVIO_COMPONENT(ClockProbe)
 public:
  void OnUpdate() override {
    delta = Engine::Time::deltaTime();
    time = Engine::Time::timeAsDouble();
    random = &Engine::Random::Current();
  }
  float delta = -1;
  double time = -1;
  Engine::Random* random = nullptr;
};

TEST_F(KitTest, ASecondWorldLeavesTheFirstWorldsStoreClockAndHubAlone) {
  KPManager* hub = Boot();
  ASSERT_NE(hub, nullptr);
  auto* probe = world().CreateObject("Probe")->AddComponent<ClockProbe>();
  Engine::LogCapture logs;
  {
    Engine::World second(Engine::WorldConfig{99});
    auto* other = second.CreateObject("Other")->AddComponent<ClockProbe>();
    second.RunFrames(4, 0.25);
    // The second world is the newest, yet the first world's components meet their own world.
    world().Step(0.02);
    EXPECT_FLOAT_EQ(probe->delta, 0.02f);
    EXPECT_EQ(probe->random, &world().random());
    EXPECT_FLOAT_EQ(other->delta, 0.25f);
    EXPECT_DOUBLE_EQ(other->time, 1.0);
    EXPECT_EQ(other->random, &second.random());
  }
  EXPECT_EQ(KPManager::instance(), hub);
  EXPECT_EQ(BaseManager::kpManager(), hub);
  EXPECT_EQ(ADataManager::store(), &store());
  EXPECT_TRUE(ADataManager::SetInt("second_world", 7));
  EXPECT_EQ(ADataManager::GetInt("second_world"), 7);
  world().Step(0.04);
  EXPECT_FLOAT_EQ(probe->delta, 0.04f);
  EXPECT_EQ(Engine::World::Current(), &world());
  for (const auto& line : logs.lines()) EXPECT_NE(line.level, Engine::LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace Tarvio::Thornbell
