// Menus as content: a UI template read from JSON, copied by Instantiate with its references
// pointing into the copy and no listeners, and driven by the tween shortcuts.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// Gives each test its own directory on disk and makes it the resource root, so a test writes JSON
// files there and loads them by their path under that root.
class UiContentTest : public UiTest {
 protected:
  UiContentTest() {
    // The test's name is part of the path, which keeps tests of this fixture apart when they run
    // at the same time.
    dir = std::filesystem::temp_directory_path() /
          ("tarvio_ui_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Makes the root and its Menus folder in one call; writing a file later would not create a
    // missing folder.
    std::filesystem::create_directories(dir / "Menus");
    Resources::Of(world).SetRoot(dir);
  }
  ~UiContentTest() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before a test loads it.
    std::ofstream(dir / path) << text;
  }
  std::filesystem::path dir;
};

// References are written as object names or paths, such as "bBack" and "sliderHP/Fill". The
// slider's value of 500 lies above its maximum of 120 on purpose, to show that loading brings it
// into range.
constexpr const char* kMenu = R"({
  "name": "MenuGame",
  "components": [
    {"type": "RectTransform"},
    {"type": "CanvasScaler", "matchWidthOrHeight": 1},
    {"type": "Canvas", "sortingOrder": 3}
  ],
  "children": [
    {"name": "bBack", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
       "anchoredPosition": [20, -20], "sizeDelta": [200, 100]},
      {"type": "Image", "sprite": "Sprites/Back", "color": "#FF000080"},
      {"type": "Button", "targetGraphic": "bBack"}
    ]},
    {"name": "sliderHP", "components": [
      {"type": "RectTransform", "sizeDelta": [600, 40]},
      {"type": "Slider", "maxValue": 120, "value": 500, "fillRect": "sliderHP/Fill"}
    ], "children": [
      {"name": "Fill", "components": [
        {"type": "RectTransform"}, {"type": "Image", "imageType": 3, "fillAmount": 0.5}]}
    ]},
    {"name": "textHP", "components": [
      {"type": "RectTransform"}, {"type": "TextLabel", "text": "<b>120</b> / 120", "fontSize": 48}
    ]}
  ]
})";

TEST_F(UiContentTest, MenuTemplateLoadsAndCopiesWithReferencesIntoTheCopy) {
  Write("Menus/MenuGame.json", kMenu);
  // The path is given without its extension; the file written above ends in .json.
  GameObject* tpl = Resources::Of(world).LoadTemplate("Menus/MenuGame");
  ASSERT_NE(tpl, nullptr) << Resources::Of(world).lastError();
  auto* tplButton = tpl->FindDescendant("bBack")->GetComponent<Button>();
  // Added before the copy is made, so the test can tell that a listener on the template neither
  // carries over nor fires.
  int templateClicks = 0;
  (void)tplButton->onClick().AddListener([&] { ++templateClicks; });

  GameObject* menu = Instantiate(*tpl);
  auto* back = menu->FindDescendant("bBack")->GetComponent<Button>();
  auto* backImage = menu->FindDescendant("bBack")->GetComponent<Image>();
  auto* slider = menu->FindDescendant("sliderHP")->GetComponent<Slider>();
  auto* label = menu->FindDescendant("textHP")->GetComponent<TextLabel>();
  EXPECT_EQ(back->targetGraphic(), backImage);  // inside the copy, not the template
  EXPECT_EQ(slider->fillRect(), menu->FindDescendant("Fill")->GetComponent<RectTransform>());
  EXPECT_EQ(backImage->sprite(), "Sprites/Back");
  EXPECT_EQ(backImage->color().a, 0x80 / 255.0f);
  EXPECT_FLOAT_EQ(slider->value(), 120);  // the loaded value is brought into the range
  EXPECT_EQ(label->text(), "<b>120</b> / 120");
  auto* fill = menu->FindDescendant("Fill")->GetComponent<Image>();
  EXPECT_EQ(fill->type(), Image::Type::Filled);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
  EXPECT_EQ(back->onClick().listenerCount(), 0u);  // listeners are run-time only

  int clicks = 0;
  (void)back->onClick().AddListener([&] { ++clicks; });
  // The button hangs from the top left corner by (20, -20) and measures 200 by 100. Its centre is
  // therefore at x = 20 + 100 = 120 and 20 + 50 = 70 below the top edge, which is at 2688.
  ClickAt({120, 2688 - 70});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(templateClicks, 0);  // templates are never drawn or hit
}

TEST_F(UiContentTest, BadFieldNamesTheFileAndField) {
  Write("Menus/Bad.json", R"({"components": [{"type": "Slider", "maxValue": "lots"}]})");
  // Must exist before the load, so that the messages logged during it are captured.
  LogCapture logs;
  EXPECT_EQ(Resources::Of(world).LoadTemplate("Menus/Bad"), nullptr);
  EXPECT_TRUE(logs.ContainsFragment("Menus/Bad.json"));
  EXPECT_TRUE(logs.ContainsFragment("maxValue"));
}

TEST_F(UiContentTest, TweenShortcutsDriveImageSliderAndLabel) {
  Canvas* canvas = MakeCanvas("C");
  Image* mask = MakeImage(canvas->gameObject(), "mask", {});
  auto* slider = MakeRect(*canvas, "slider", {})->AddComponent<Slider>();
  // Set before the tween starts, so its target of 80 lies inside the slider's range.
  slider->maxValue(100);
  auto* label = MakeRect(*canvas, "label", {})->AddComponent<TextLabel>();
  int changes = 0;
  (void)slider->onValueChanged().AddListener([&](float) { ++changes; });

  Tweens::FillAmountTo(*mask, 0, 0.5f);
  Tweens::ValueTo(*slider, 80, 0.5f);
  Tweens::CountTo(*label, 0, 1500, 0.5f);
  // At 60 frames a second the half-second tweens take 30 frames, so 40 leave room for all three to
  // reach their end values.
  world.RunFrames(40);
  EXPECT_FLOAT_EQ(mask->fillAmount(), 0);
  EXPECT_FLOAT_EQ(slider->value(), 80);
  EXPECT_EQ(label->text(), "1500");
  // More than one change shows that the slider passed through values in between instead of jumping
  // to 80.
  EXPECT_GT(changes, 1);
}

}  // namespace
}  // namespace Tarvio::Engine::testing
