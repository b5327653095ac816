// The small health bar above a monster.

#include <gtest/gtest.h>

#include "game/core/Healthbar.h"
#include "platform/core/World.h"

namespace Tarvio::testing {
namespace {

TEST(HealthbarTest, InitFillsTheBarAndUpdatesSlideOverAFewFrames) {
  Engine::World world;
  Engine::GameObject* o = world.CreateObject("Bar");
  auto* bar = o->AddComponent<Healthbar>();
  auto* slider = world.CreateObject("Slider", &o->transform())->AddComponent<Engine::Slider>();
  bar->sliderHealth = slider;

  bar->Init(40);
  EXPECT_FLOAT_EQ(slider->maxValue(), 40.0f);
  EXPECT_FLOAT_EQ(slider->value(), 40.0f);

  bar->UpdateSlider(10);
  world.RunFrames(4, 1.0 / 60.0);
  EXPECT_GT(slider->value(), 10.0f);
  EXPECT_LT(slider->value(), 40.0f);
  world.RunFrames(5, 1.0 / 60.0);  // 0.15 s in all
  EXPECT_FLOAT_EQ(slider->value(), 10.0f);

  // The two-argument forms go by their first argument alone.
  bar->Init(0.5f, 999);
  EXPECT_FLOAT_EQ(slider->maxValue(), 0.5f);
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
  bar->UpdateSlider(0.25f, 999);
  world.RunFrames(10, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);

  // A bar without its slider reports it and carries on.
  bar->sliderHealth = nullptr;
  bar->UpdateSlider(5);
}

}  // namespace
}  // namespace Tarvio::testing
