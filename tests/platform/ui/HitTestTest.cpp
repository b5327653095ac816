// Which element a pointer reaches: draw order across canvases and siblings, inactive and
// non-interactable elements, raycast blockers, and the rectangle arithmetic behind it at a
// screen that is not the reference one.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

class HitTest : public UiTest {
 protected:
  Button* AddButton(GameObject& parent, const std::string& name, const RectLayout& s) {
    Image* image = MakeImage(parent, name, s);
    auto* b = image->gameObject().AddComponent<Button>();
    b->targetGraphic(image);
    (void)b->onClick().AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  static RectLayout BottomLeft(Vec2 pos, Vec2 size) { return {{0, 0}, {0, 0}, {0, 0}, pos, size}; }
  // The main camera, 10 units back from the origin and looking along +z.
  GameObject* MakeCameraTenBack() {
    GameObject* cam = world.CreateObject("Camera");
    cam->transform().position({0, 0, -10});
    cam->AddComponent<Camera>();
    return cam;
  }
  // A world-space canvas of 200 × 100 units scaled to 2 × 1 world units, centred on `enemy`.
  GameObject* MakeHealthBar(GameObject& enemy) {
    GameObject* bar = world.CreateObject("Bar", &enemy.transform());
    bar->AddComponent<RectTransform>()->sizeDelta({200, 100});
    bar->transform().localScale({0.01f, 0.01f, 0.01f});
    bar->AddComponent<Canvas>()->renderMode(RenderMode::WorldSpace);
    return bar;
  }

  std::vector<std::string> clicks;
};

TEST_F(HitTest, ClickReachesTopMostInteractableElement) {
  // The high canvas is created first: its sort order, not the hierarchy, puts it on top.
  Canvas* high = MakeCanvas("High", 5);
  Canvas* low = MakeCanvas("Low", 0);
  GameObject& L = low->gameObject();

  AddButton(L, "Overlap1", BottomLeft({400, 1000}, {400, 400}));  // x 400..800
  AddButton(L, "Overlap2", BottomLeft({600, 1000}, {400, 400}));  // x 600..1000, later: on top
  AddButton(high->gameObject(), "Popup", BottomLeft({750, 1100}, {200, 200}));  // x 750..950

  AddButton(L, "UnderDisabled", BottomLeft({0, 2000}, {300, 300}));
  AddButton(L, "Disabled", BottomLeft({0, 2000}, {300, 300}))->interactable(false);
  Button* off = AddButton(L, "DisabledComponent", BottomLeft({0, 1600}, {300, 300}));
  off->enabled(false);

  AddButton(L, "UnderInactive", BottomLeft({900, 2000}, {300, 300}));
  AddButton(L, "Inactive", BottomLeft({900, 2000}, {300, 300}))->gameObject().SetActive(false);

  AddButton(L, "Covered", BottomLeft({0, 100}, {300, 300}));
  MakeImage(L, "Blocker", BottomLeft({0, 100}, {300, 300}));  // a panel: no handler, blocks

  AddButton(L, "Visible", BottomLeft({900, 100}, {300, 300}));
  MakeImage(L, "Decoration", BottomLeft({900, 100}, {300, 300}), /*raycastTarget=*/false);

  // The label inside a button clicks the button.
  Button* parent = AddButton(L, "Parent", BottomLeft({400, 400}, {400, 200}));
  MakeImage(parent->gameObject(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});

  struct Case {
    Vec2 point;
    const char* expected;  // "" = no click
  } cases[] = {
      {{450, 1200}, "Overlap1"},       {{700, 1200}, "Overlap2"}, {{850, 1200}, "Popup"},
      {{980, 1200}, "Overlap2"},       {{100, 2100}, ""},         {{100, 1700}, ""},
      {{1000, 2100}, "UnderInactive"}, {{100, 200}, ""},          {{1000, 200}, "Visible"},
      {{600, 500}, "Parent"},          {{1240, 10}, ""},          {{610, 1010}, "Overlap2"},
  };
  for (const Case& c : cases) {
    clicks.clear();
    ClickAt(c.point);
    std::vector<std::string> want;
    if (*c.expected) want.push_back(c.expected);
    EXPECT_EQ(clicks, want) << "at " << c.point.x << ", " << c.point.y;
  }
}

TEST_F(HitTest, ClickNeedsPressAndReleaseOnTheSameElement) {
  Canvas* c = MakeCanvas("C");
  AddButton(c->gameObject(), "A", BottomLeft({0, 0}, {200, 200}));
  AddButton(c->gameObject(), "B", BottomLeft({400, 0}, {200, 200}));
  InputInjector in(world);

  in.PointerDown({100, 100});  // press on A, let go on B
  Frame();
  in.PointerMove({500, 100});
  in.PointerUp({500, 100});
  Frame();
  in.PointerDown({700, 100});  // press on nothing, let go on A
  Frame();
  in.PointerUp({100, 100});
  Frame();
  EXPECT_TRUE(clicks.empty());

  in.PointerDown({100, 100});  // held over two frames, wandering inside A
  Frame();
  in.PointerMove({150, 20});
  Frame();
  in.PointerUp({150, 20});
  Frame();
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

// Two taps inside one frame: the first opens a popup over the button, the second lands on it.
TEST_F(HitTest, PopupOpenedByAClickTakesTheNextClickOfTheSameFrame) {
  Canvas* c = MakeCanvas("C");
  Button* open = AddButton(c->gameObject(), "Open", BottomLeft({0, 0}, {200, 200}));
  Button* popup = AddButton(c->gameObject(), "Popup", BottomLeft({0, 0}, {300, 300}));
  popup->gameObject().SetActive(false);
  (void)open->onClick().AddListener([&] { popup->gameObject().SetActive(true); });
  InputInjector in(world);
  in.Click({100, 100});
  in.Click({100, 100});
  Frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Open", "Popup"}));
}

TEST_F(HitTest, PressedStateFollowsThePointerForDrawing) {
  Canvas* c = MakeCanvas("C");
  Button* a = AddButton(c->gameObject(), "A", BottomLeft({0, 0}, {200, 200}));
  InputInjector in(world);
  in.PointerDown({100, 100});
  Frame();
  EXPECT_TRUE(a->isPressed());
  ui().Rebuild();
  const UiDrawItem& item = ui().drawList().back();
  EXPECT_EQ(item.graphic, a->targetGraphic());
  EXPECT_EQ(item.color, a->pressedColor());
  in.PointerUp({100, 100});
  Frame();
  EXPECT_FALSE(a->isPressed());
}

// Nested anchors and pivots on a 720 × 1280 screen: the rectangle follows the layout rules with
// the scaler's factor (width-led at match 0, height-led at match 1), and hit-testing uses it.
TEST_F(HitTest, NestedRectanglesAtAnotherResolution) {
  SetScreen(720, 1280);
  for (float match : {0.0f, 1.0f}) {
    SCOPED_TRACE(match);
    Canvas* canvas = MakeCanvas("C", 0, match);
    const float k = match == 0 ? 720.0f / 1248.0f : 1280.0f / 2688.0f;
    EXPECT_NEAR(canvas->scaleFactor(), k, 1e-5f);
    const float W = 720 / k, H = 1280 / k;  // the canvas in canvas units

    // Parent pinned to the top-right corner by its own top-right corner.
    GameObject* parent =
        MakeRect(*canvas, "Parent", {{1, 1}, {1, 1}, {1, 1}, {-20, -40}, {300, 200}});
    // Child stretched over the lower half of the parent, inset 10 left and right, lifted 5.
    GameObject* child = MakeRect(*parent, "Child", {{0, 0}, {1, 0.5f}, {0, 0}, {10, 5}, {-20, 0}});
    auto* image = child->AddComponent<Image>();
    auto* button = child->AddComponent<Button>();
    int clicked = 0;
    (void)button->onClick().AddListener([&] { ++clicked; });

    const float px = W - 20 - 300, py = H - 40 - 200;  // parent's bottom-left, canvas units
    Rect want{(px + 10) * k, (py + 5) * k, 280 * k, 100 * k};
    Rect got = child->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(got.x, want.x, 1e-2f);
    EXPECT_NEAR(got.y, want.y, 1e-2f);
    EXPECT_NEAR(got.width, want.width, 1e-2f);
    EXPECT_NEAR(got.height, want.height, 1e-2f);
    EXPECT_FLOAT_EQ(child->GetComponent<RectTransform>()->rect().width, 280);

    ClickAt({want.x + 1, want.y + 1});
    ClickAt({want.x - 2, want.y + 1});            // just left of it
    ClickAt({want.xMax() - 1, want.yMax() + 2});  // just above it
    EXPECT_EQ(clicked, 1);

    // The transform's scale shrinks the element about its pivot (its bottom-left corner).
    child->transform().localScale({0.5f, 0.5f, 1});
    got = child->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(got.x, want.x, 1e-2f);
    EXPECT_NEAR(got.width, want.width * 0.5f, 1e-2f);
    ClickAt({want.x + want.width * 0.75f, want.y + 1});  // now outside
    EXPECT_EQ(clicked, 1);
    ASSERT_NE(image, nullptr);
    world.DestroyImmediate(&canvas->gameObject());
  }
}

TEST_F(HitTest, MatchBlendsWidthAndHeightInLogSpace) {
  CanvasScaler s;
  s.matchWidthOrHeight(0.5f);
  // Twice as wide and half as tall as the reference: the two ratios cancel.
  EXPECT_NEAR(s.FactorFor({2496, 1344}), 1.0f, 1e-5f);
  s.matchWidthOrHeight(0);
  EXPECT_NEAR(s.FactorFor({2496, 1344}), 2.0f, 1e-5f);
  s.matchWidthOrHeight(1);
  EXPECT_NEAR(s.FactorFor({2496, 1344}), 0.5f, 1e-5f);
}

TEST_F(HitTest, WorldSpaceCanvasIsHitThroughItsCamera) {
  GameObject* camObject = MakeCameraTenBack();

  GameObject* go = world.CreateObject("WorldCanvas");
  auto* rt = go->AddComponent<RectTransform>();
  rt->sizeDelta({400, 200});
  go->transform().localScale({0.01f, 0.01f, 0.01f});  // 4 × 2 world units
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode(RenderMode::WorldSpace);
  Button* b = AddButton(*go, "Sign", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100}});

  Rect r = b->gameObject().GetComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(r.center().x, 624, 0.5f);  // the camera looks straight at its centre
  EXPECT_NEAR(r.center().y, 1344, 0.5f);
  EXPECT_GT(r.width, 10);

  ClickAt({624, 1344});
  ClickAt({624 + r.width, 1344});
  EXPECT_EQ(clicks, std::vector<std::string>{"Sign"});

  camObject->transform().position({0, 0, 10});  // now behind the camera: not hit
  ClickAt({624, 1344});
  EXPECT_EQ(clicks.size(), 1u);

  // A camera of its own takes over from the main camera.
  EXPECT_EQ(canvas->worldCamera(), nullptr);
  GameObject* uiCam = world.CreateObject("UiCamera");
  uiCam->transform().position({0, 0, -10});
  canvas->worldCamera(uiCam->AddComponent<Camera>());
  ClickAt({624, 1344});
  EXPECT_EQ(clicks.size(), 2u);
}

// A health bar over a walking enemy: the canvas is placed once per rebuild from its parents, so
// a parent moved or turned since must show in the next list, and an element whose RectTransform
// was disabled leaves it until enabled again.
TEST_F(HitTest, WorldSpaceElementsFollowTheirParentsAndTheirRectTransform) {
  MakeCameraTenBack();
  GameObject* enemy = world.CreateObject("Enemy");
  GameObject* bar = MakeHealthBar(*enemy);
  Image* fill = MakeImage(*bar, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});

  auto corners = [&] {
    ui().Rebuild();
    for (const UiDrawItem& item : ui().drawList())
      if (item.graphic == fill) return std::vector<Vec3>(item.worldCorners, item.worldCorners + 4);
    return std::vector<Vec3>{};
  };
  auto near = [](const std::vector<Vec3>& got, std::vector<Vec3> want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if ((got[i] - want[i]).Magnitude() > 1e-4f) return false;
    return true;
  };
  EXPECT_TRUE(near(corners(), {{-1, -0.5f, 0}, {1, -0.5f, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}}));
  enemy->transform().position({3, 0, 0});
  EXPECT_TRUE(near(corners(), {{2, -0.5f, 0}, {4, -0.5f, 0}, {4, 0.5f, 0}, {2, 0.5f, 0}}));
  enemy->transform().localEulerAngles({0, 0, 90});  // turned a quarter about the view axis
  EXPECT_TRUE(near(corners(), {{3.5f, -1, 0}, {3.5f, 1, 0}, {2.5f, 1, 0}, {2.5f, -1, 0}}));

  auto* rt = fill->gameObject().GetComponent<RectTransform>();
  rt->enabled(false);
  EXPECT_TRUE(corners().empty());
  rt->enabled(true);
  EXPECT_EQ(corners().size(), 4u);
}

// Health bars outside the main camera's view are left out of the list, and come back the
// rebuild they reach it: judged by what their elements cover, not by the canvas's own rectangle.
TEST_F(HitTest, WorldSpaceCanvasesOutOfViewAreLeftOut) {
  GameObject* camObject = MakeCameraTenBack();
  GameObject* enemy = world.CreateObject("Enemy");
  GameObject* bar = MakeHealthBar(*enemy);
  Image* fill = MakeImage(*bar, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}}, false);
  auto drawn = [&](const Graphic* g) {
    ui().Rebuild();
    for (const UiDrawItem& item : ui().drawList())
      if (item.graphic == g) return true;
    return false;
  };
  // At 10 units the view reaches about 2.7 units to each side and 5.8 up and down.
  struct Case {
    Vec3 at;
    bool shown;
  } cases[] = {
      {{0, 0, 0}, true},    {{100, 0, 0}, false}, {{-100, 0, 0}, false},
      {{0, 50, 0}, false},  {{0, 0, -30}, false},  // behind the camera
      {{3.5f, 0, 0}, true},                        // half of it still in view
      {{0, 0, 0}, true},                           // walked back in
  };
  for (const Case& c : cases) {
    enemy->transform().position(c.at);
    EXPECT_EQ(drawn(fill), c.shown) << c.at.x << " " << c.at.y << " " << c.at.z;
  }

  // A child reaching far beyond the canvas's own rectangle keeps it in while the child shows.
  enemy->transform().position({10, 0, 0});
  auto* fillRect = fill->gameObject().GetComponent<RectTransform>();
  fillRect->anchoredPosition({-1000, 0});  // 10 units left: back over the middle
  EXPECT_TRUE(drawn(fill));
  fillRect->anchoredPosition({0, 0});
  EXPECT_FALSE(drawn(fill));

  // Text may spill over its box and a pointer target is hit-tested wherever it lies: both stay.
  auto* label = MakeRect(*bar, "Label", {})->AddComponent<Text>();
  label->text("12");
  EXPECT_TRUE(drawn(label));
  EXPECT_TRUE(drawn(fill));
  label->enabled(false);
  fill->raycastTarget(true);
  EXPECT_TRUE(drawn(fill));
  fill->raycastTarget(false);
  EXPECT_FALSE(drawn(fill));

  // Without a camera to draw through, nothing is judged out.
  world.DestroyImmediate(camObject);
  EXPECT_TRUE(drawn(fill));
}

// A canvas whose walk met nothing to draw is skipped by later rebuilds: each way a part can
// appear below it must still show in the very next list.
TEST_F(HitTest, ACanvasThatDrewNothingShowsWhatAppearsBelowIt) {
  MakeCameraTenBack();
  struct Case {
    const char* name;
    // Builds the hidden part below `bar` and returns what makes it appear, and its graphic.
    std::function<std::function<void()>(GameObject& bar, Graphic*& shown)> setUp;
  } cases[] = {
      {"object activated",
       [&](GameObject& bar, Graphic*& shown) -> std::function<void()> {
         shown = MakeImage(bar, "Slider", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}}, false);
         shown->gameObject().SetActive(false);
         return [g = &shown->gameObject()] { g->SetActive(true); };
       }},
      {"parent of a group activated",
       [&](GameObject& bar, Graphic*& shown) -> std::function<void()> {
         GameObject* group = world.CreateObject("Group", &bar.transform());
         shown = MakeImage(*group, "Fill", {}, false);
         group->SetActive(false);
         return [group] { group->SetActive(true); };
       }},
      {"graphic enabled",
       [&](GameObject& bar, Graphic*& shown) -> std::function<void()> {
         shown = MakeImage(bar, "Fill", {}, false);
         shown->enabled(false);
         return [g = shown] { g->enabled(true); };
       }},
      {"graphic added",
       [&](GameObject& bar, Graphic*& shown) -> std::function<void()> {
         GameObject* fill = MakeRect(bar, "Fill", {});
         return [fill, &shown] {
           shown = fill->AddComponent<Image>();
           shown->raycastTarget(false);
         };
       }},
      {"rect transform enabled",
       [&](GameObject& bar, Graphic*& shown) -> std::function<void()> {
         shown = MakeImage(bar, "Fill", {}, false);
         auto* rt = shown->gameObject().GetComponent<RectTransform>();
         rt->enabled(false);
         return [rt] { rt->enabled(true); };
       }},
      {"moved in from elsewhere",
       [&](GameObject& bar, Graphic*& shown) -> std::function<void()> {
         GameObject* loose = world.CreateObject("Loose");
         shown = MakeImage(*loose, "Fill", {}, false);
         return [loose, &bar] { loose->transform().SetParent(&bar.transform(), false); };
       }},
  };
  for (const Case& c : cases) {
    GameObject* bar = world.CreateObject(std::string("Bar ") + c.name);
    bar->AddComponent<RectTransform>()->sizeDelta({200, 100});
    bar->transform().localScale({0.01f, 0.01f, 0.01f});
    bar->AddComponent<Canvas>()->renderMode(RenderMode::WorldSpace);
    Graphic* shown = nullptr;
    std::function<void()> appear = c.setUp(*bar, shown);
    auto drawn = [&] {
      ui().Rebuild();
      for (const UiDrawItem& item : ui().drawList())
        if (shown && item.graphic == shown) return true;
      return false;
    };
    EXPECT_FALSE(drawn()) << c.name;
    EXPECT_FALSE(drawn()) << c.name;  // skipped now
    appear();
    EXPECT_TRUE(drawn()) << c.name;
    world.DestroyImmediate(bar);
  }
}

TEST_F(HitTest, NestingChangesBetweenFramesAreSeen) {
  // Whether a canvas is a root, and the size of a world-space one, follow the tree as it is
  // now: reparenting, a canvas added or destroyed above, a RectTransform added later.
  Canvas* outer = MakeCanvas("Outer");
  Canvas* inner = MakeCanvas("Inner");
  GameObject* plain = world.CreateObject("Plain");
  auto roots = [&] {
    Frame();
    return ui().canvases().size();
  };
  EXPECT_TRUE(inner->isRootCanvas());
  EXPECT_EQ(roots(), 2u);

  inner->transform().SetParent(&plain->transform());
  EXPECT_TRUE(inner->isRootCanvas());
  Canvas* added = plain->AddComponent<Canvas>();
  EXPECT_FALSE(inner->isRootCanvas());
  EXPECT_EQ(roots(), 2u);  // Outer and Plain
  world.DestroyImmediate(added);
  EXPECT_TRUE(inner->isRootCanvas());
  EXPECT_EQ(roots(), 2u);  // Outer and Inner again
  EXPECT_NE(std::find(ui().canvases().begin(), ui().canvases().end(), inner),
            ui().canvases().end());
  added = plain->AddComponent<Canvas>();
  added->enabled(false);  // even a disabled canvas above makes Inner a nested one
  EXPECT_EQ(roots(), 1u);
  world.DestroyImmediate(added);
  EXPECT_EQ(roots(), 2u);

  inner->transform().SetParent(&outer->transform());
  EXPECT_FALSE(inner->isRootCanvas());
  EXPECT_EQ(roots(), 1u);
  inner->transform().SetParent(nullptr);
  EXPECT_TRUE(inner->isRootCanvas());
  EXPECT_EQ(roots(), 2u);

  GameObject* sign = world.CreateObject("Sign");
  auto* worldCanvas = sign->AddComponent<Canvas>();
  worldCanvas->renderMode(RenderMode::WorldSpace);
  EXPECT_EQ(detail::CanvasRootFrame(*worldCanvas).size, (Vec2{100, 100}));
  sign->AddComponent<RectTransform>()->sizeDelta({40, 20});
  EXPECT_EQ(detail::CanvasRootFrame(*worldCanvas).size, (Vec2{40, 20}));
}

}  // namespace
}  // namespace Tarvio::Engine::testing
