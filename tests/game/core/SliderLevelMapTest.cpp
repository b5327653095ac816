// The level progress map: slider, icons and level numbers for each place in a block of five,
// the animated step on the win screen, and the icon layout.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/SliderLevelMap.h"
#include "platform/core/World.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

using States = Game::States;
// Runs SliderLevelMap against a real Game and DataManager: Reach brings the game to a state and
// level, UpdateSlider is called, and the slider, icons, numbers and icon scales are read back
// while frames pass. Levels are grouped in blocks of five, so level 8 is the third place of the
// block 6 to 10. After a win the slider moves for 60 frames before the icons settle and the pulse
// starts; in the other states the pulse starts at once.
constexpr double kFrame = 1.0 / 60.0;

// The store fixture is declared before the world, so it is there before any component is created
// and outlives them all.
class SliderLevelMapTest : public ::testing::Test {
 protected:
  SliderLevelMapTest() {
    world.CreateObject("DataManager")->AddComponent<DataManager>();
    game = world.CreateObject("Game")->AddComponent<Game>();
    Engine::GameObject* root = world.CreateObject("LevelMap");
    map = root->AddComponent<SliderLevelMap>();
    slider = world.CreateObject("Slider", &root->transform())->AddComponent<Engine::Slider>();
    slider->maxValue(5);
    map->sliderLevel = slider;
    map->iconEmpty = "Sprites/LevelEmpty";
    map->iconFull = "Sprites/LevelFull";
    for (int i = 0; i < 5; ++i) {
      auto* icon = world.CreateObject("Icon" + std::to_string(i), &root->transform())
                       ->AddComponent<Engine::Image>();
      auto* text = world.CreateObject("Text" + std::to_string(i), &root->transform())
                       ->AddComponent<Engine::Text>();
      // A marker, so that a test can tell a label that was left alone from one that was written.
      text->text("?");
      map->iconSlider.emplace_back(icon);
      map->textIconSlider.emplace_back(text);
    }
    world.RunFrames(1, kFrame);  // enters Home
  }

  void SetLevel(int level) { s.store->SetInt("LEVEL1", level); }
  /// Reaches `state` with `level` as the current level (a win advances it by one).
  void Reach(States state, int level) {
    // Winning with 7 stored makes 8 the current level, so the stored value has to start one below
    // the level asked for.
    SetLevel(state == States::Win ? level - 1 : level);
    // Win and Lose are entered from Playing, as in a real level.
    if (state != States::Home) game->state(States::Playing);
    game->state(state);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(KPBehaviour::DATAMANAGER->GetLevel(), level);
  }

  // Gives one character per icon, 'F' for the full sprite and '.' for anything else, so "FFF.."
  // means that the first three are full.
  std::string Full() {
    std::string out;
    for (auto& icon : map->iconSlider) out += icon->sprite() == map->iconFull ? 'F' : '.';
    return out;
  }
  std::vector<float> Scales() {
    std::vector<float> out;
    for (auto& icon : map->iconSlider) out.push_back(icon->transform().localScale().x);
    return out;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (auto& t : map->textIconSlider) out.push_back(t->text());
    return out;
  }

  StoreFixture s;
  Engine::World world;
  Game* game = nullptr;
  SliderLevelMap* map = nullptr;
  Engine::Slider* slider = nullptr;
};

TEST_F(SliderLevelMapTest, EachPlaceInTheBlockShowsItsSliderIconsAndNumbers) {
  // sliderFrom is the value right after UpdateSlider and sliderTo the one it ends on; equal values
  // mean no movement. pulsing is the zero-based icon index: level 8 gives (8 - 1) % 5 = 2, and its
  // slider ends at 3. texts stay "?" when the current level is the fifth of its block, as the
  // labels are not written then.
  struct Case {
    const char* what;
    States state;
    int level;
    float sliderFrom, sliderTo;
    std::string iconsWhileMoving, iconsAfter;
    int pulsing;
    float pulse;
    std::vector<std::string> texts;
  };
  const std::vector<std::string> first = {"1", "2", "3", "4", "5"};
  const std::vector<std::string> second = {"6", "7", "8", "9", "10"};
  const std::vector<std::string> untouched(5, "?");
  const std::vector<Case> cases = {
      {"level 1 at home", States::Home, 1, 1, 1, "F....", "F....", 0, 1.5f, first},
      {"level 5 at home", States::Home, 5, 5, 5, "FFFFF", "FFFFF", 4, 3.0f, untouched},
      {"won level 7", States::Win, 8, 2, 3, "FF...", "FFF..", 2, 1.5f, second},
      {"won level 4", States::Win, 5, 4, 5, ".....", "FFFFF", 4, 3.0f, untouched},
      {"lost level 9", States::Lose, 9, 4, 4, "FFFF.", "FFFF.", 3, 1.5f, second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The marker is put back for each case, since an earlier case may have written the labels.
    for (auto& t : map->textIconSlider) t->text("?");
    game->state(States::Home);
    Reach(c.state, c.level);
    map->UpdateSlider();
    EXPECT_FLOAT_EQ(slider->value(), c.sliderFrom);
    EXPECT_EQ(Full(), c.iconsWhileMoving);
    EXPECT_EQ(Texts(), c.texts);
    if (c.sliderFrom != c.sliderTo) {
      world.RunFrames(30, kFrame);
      EXPECT_GT(slider->value(), c.sliderFrom);
      EXPECT_LT(slider->value(), c.sliderTo);
      EXPECT_EQ(Full(), c.iconsWhileMoving);
      // 30 + 30 frames make up the full second of the move, so the slider must land on this frame.
      // The pulse begins here too, which is why the next 15 frames reach its peak in moving and
      // still cases alike.
      world.RunFrames(30, kFrame);
      EXPECT_FLOAT_EQ(slider->value(), c.sliderTo);
    }
    EXPECT_EQ(Full(), c.iconsAfter);
    // The current level's icon pulses out and back; the boss icon rests at twice the size.
    world.RunFrames(15, kFrame);
    // The pulse is 1.5 times the resting size: 1 becomes 1.5, and the boss icon goes from 2 to 3.
    std::vector<float> peak = {1, 1, 1, 1, 2};
    peak[static_cast<size_t>(c.pulsing)] = c.pulse;
    EXPECT_EQ(Scales(), peak);
    world.RunFrames(15, kFrame);
    EXPECT_EQ(Scales(), (std::vector<float>{1, 1, 1, 1, 2}));
  }
}

TEST_F(SliderLevelMapTest, TheLayoutSpreadsTheIconsOverTheSliderLength) {
  Engine::GameObject* row = world.CreateObject("Row");
  auto* group = row->AddComponent<Engine::HorizontalLayoutGroup>();
  auto* length = world.CreateObject("Track")->AddComponent<Engine::RectTransform>();
  length->sizeDelta({900, 40});
  auto* layout = world.CreateObject("Layout")->AddComponent<UpdateIconSliderLevelMap>();
  layout->layoutGroup = group;
  layout->lengthRectTransform = length;
  layout->iconWidth = 100;

  // With one child the formula would divide by 1 - 1 = 0, so the spacing set below must stay as it
  // is.
  world.CreateObject("Only", &row->transform());
  group->spacing(7);
  world.RunFrames(1, kFrame);
  EXPECT_FLOAT_EQ(group->spacing(), 7.0f);  // one icon: no gap to spread

  // Starts at 1 because "Only" is already in the row, which makes five children in all.
  for (int i = 1; i < 5; ++i) world.CreateObject("Icon" + std::to_string(i), &row->transform());
  world.RunFrames(1, kFrame);
  EXPECT_FLOAT_EQ(group->spacing(), 100.0f);  // (900 - 5 × 100) / 4
}

}  // namespace
}  // namespace Tarvio::testing
