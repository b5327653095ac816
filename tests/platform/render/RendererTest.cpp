#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/sdk/SdkServices.h"
#include "platform/sdk/ads/AdMediationSimulator.h"
#include "platform/ui/Button.h"
#include "tests/platform/render/RenderTestSupport.h"
#include "tests/support/ScratchDir.h"

namespace Tarvio::Engine::testing {
namespace {

TEST_F(RenderTest, ASmallSceneShowsTheBoxTheImageAndTheText) {
  AddMesh("box", {0, 0, 0}, Color::Red());
  Canvas* canvas = AddCanvas();
  Image* image = AddRect(*canvas, "Panel", {20, 400}, {80, 60})->AddComponent<Image>();
  image->color(Color::Blue());
  auto* label = AddRect(*canvas, "Label", {10, 40}, {220, 60})->AddComponent<Text>();
  label->text("Hello");
  label->fontSize(40);
  label->color(Color::White());
  world.Step(1.0 / 60.0);

  RenderedImage img = renderer->ReadPixels();
  ASSERT_EQ(img.width, kTestWidth);
  ASSERT_EQ(img.height, kTestHeight);

  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < img.pixels.size(); i += 4)
    colours.insert(img.pixels[i] | img.pixels[i + 1] << 8 | img.pixels[i + 2] << 16);
  EXPECT_GT(colours.size(), 4u) << "the frame is blank";

  // The box's face towards the camera, lit by sun and ambient light: clearly red.
  Vec2 c = Project({0, 0, 0});
  Color box = img.At(static_cast<int>(c.x), static_cast<int>(c.y));
  EXPECT_GT(box.r, 0.5f);
  EXPECT_LT(box.g, 0.1f);
  EXPECT_LT(box.b, 0.1f);

  // The image sits where the layout puts it, and nowhere beside it.
  Rect panel = image->rectTransform()->screenRect();
  EXPECT_TRUE(Near(img.At(static_cast<int>(panel.center().x), static_cast<int>(panel.center().y)),
                   Color::Blue()));
  EXPECT_TRUE(Near(img.At(static_cast<int>(panel.xMax()) + 3, static_cast<int>(panel.center().y)),
                   Color::Black()));

  // Text: white pixels inside the label's box, none of them above it.
  Rect text = label->rectTransform()->screenRect();
  int white = CountNear(img, text, Color::White(), 0.2f);
  EXPECT_GT(white, 80);
  EXPECT_EQ(CountNear(img, {text.x, text.yMax() + 2, text.width, 30}, Color::White(), 0.2f), 0);
}

TEST_F(RenderTest, SpritesDrawTheSameOnceTheAtlasHasGrownPastItsFirstRows) {
  Canvas* canvas = AddCanvas();
  auto image = [&](const std::string& sprite, Vec2 at, Vec2 size, Color color) {
    auto* img = AddRect(*canvas, sprite, at, size)->AddComponent<Image>();
    img->sprite(sprite);
    img->color(color);
    return img;
  };
  Image* first = image("Sprites/Square", {10, 10}, {60, 60}, Color::Red());
  world.Step(1.0 / 60.0);
  (void)renderer->ReadPixels();
  // Every other sprite, in specks: together they take far more rows than the texture starts with.
  for (std::string_view name : SpriteNames())
    if (name != "Sprites/Square" && name != "Sprites/Circle")
      image(std::string(name), {200, 500}, {2, 2}, Color::White());
  world.Step(1.0 / 60.0);
  (void)renderer->ReadPixels();
  Image* last = image("Sprites/Circle", {100, 200}, {120, 120}, Color::Green());
  world.Step(1.0 / 60.0);
  RenderedImage img = renderer->ReadPixels();

  Rect a = first->rectTransform()->screenRect(), b = last->rectTransform()->screenRect();
  EXPECT_TRUE(Near(img.At(static_cast<int>(a.center().x), static_cast<int>(a.center().y)),
                   Color::Red()))
      << "a sprite placed before the atlas grew";
  EXPECT_TRUE(Near(img.At(static_cast<int>(b.center().x), static_cast<int>(b.center().y)),
                   Color::Green()))
      << "a sprite placed after";
  // The circle stays round: its bounding box's corners are clear.
  EXPECT_TRUE(Near(img.At(static_cast<int>(b.x) + 4, static_cast<int>(b.y) + 4), Color::Black()));
  EXPECT_EQ(CountNear(img, {b.x + 20, b.y + 50, 80, 20}, Color::Green()), 80 * 20);
}

TEST_F(RenderTest, OneSidedShapesShowTheirFrontAndCullTheirBack) {
  // A plane faces +y: seen from above it covers the centre, seen from below it is culled.
  AddMesh("plane", {0, 0, 0}, Color::Green(), {4, 1, 4});
  camera->transform().position({0, 5, 0});
  camera->transform().rotation(Quat::Euler(90, 0, 0));  // looking down
  RenderedImage above = renderer->ReadPixels();
  EXPECT_GT(above.At(kTestWidth / 2, kTestHeight / 2).g, 0.4f);

  camera->transform().position({0, -5, 0});
  camera->transform().rotation(Quat::Euler(-90, 0, 0));  // looking up
  RenderedImage below = renderer->ReadPixels();
  EXPECT_TRUE(Near(below.At(kTestWidth / 2, kTestHeight / 2), Color::Black()));
}

TEST_F(RenderTest, SunlitFacesAreBrighterThanShadedOnes) {
  // Seen from above and in front, the top of a white box faces the sun, its front faces away.
  MeshRenderer* box = AddMesh("box", {0, 0, 0}, Color::White(), {2, 2, 2});
  renderer->config().sunDirection = {0, -1, 0.2f};
  camera->transform().position({0, 6, -6});
  camera->transform().rotation(Quat::Euler(45, 0, 0));
  RenderedImage img = renderer->ReadPixels();
  Vec2 top = Project({0, 1, 0.5f}), front = Project({0, 0, -1});
  float topLight = img.At(static_cast<int>(top.x), static_cast<int>(top.y)).r;
  float frontLight = img.At(static_cast<int>(front.x), static_cast<int>(front.y)).r;
  EXPECT_GT(topLight, frontLight + 0.2f);

  // Unlit ignores the sun: both faces show the plain colour.
  box->materials[0].shading = "Unlit";
  box->materials[0].color = {0.5f, 0.5f, 0.5f, 1};
  img = renderer->ReadPixels();
  EXPECT_NEAR(img.At(static_cast<int>(top.x), static_cast<int>(top.y)).r, 0.5f, 0.02f);
  EXPECT_NEAR(img.At(static_cast<int>(front.x), static_cast<int>(front.y)).r, 0.5f, 0.02f);
}

TEST_F(RenderTest, TransparentMaterialsBlendBackToFront) {
  // The near quad is created first: drawn in creation order, the far one would cover it.
  MeshRenderer* nearQuad = AddMesh("quad", {0, 0, -2}, {1, 0, 0, 0.8f}, {3, 3, 1});
  MeshRenderer* farQuad = AddMesh("quad", {0, 0, 2}, {0, 1, 0, 0.8f}, {3, 3, 1});
  nearQuad->materials[0].shading = farQuad->materials[0].shading = "Unlit";
  RenderedImage img = renderer->ReadPixels();
  Color c = img.At(kTestWidth / 2, kTestHeight / 2);
  EXPECT_GT(c.r, 0.7f);
  EXPECT_LT(c.g, 0.3f);
  EXPECT_GT(c.g, 0.05f) << "the far quad shows through the near one";
}

TEST_F(RenderTest, ScrollingTheTextureOffsetMovesTheStripes) {
  MeshRenderer* quad = AddMesh("quad", {0, 0, 0}, Color::White(), {6, 6, 1});
  quad->materials[0].texture = "Textures/Stripes";
  quad->materials[0].shading = "Unlit";
  auto column = [&] {
    RenderedImage img = renderer->ReadPixels();
    std::vector<float> v;
    for (int y = kTestHeight / 2 - 40; y < kTestHeight / 2 + 40; ++y)
      v.push_back(img.At(kTestWidth / 2, y).r);
    return v;
  };
  std::vector<float> before = column();
  float spread = *std::max_element(before.begin(), before.end()) -
                 *std::min_element(before.begin(), before.end());
  EXPECT_GT(spread, 0.15f) << "no stripes visible";
  // Half a stripe period (six stripes per texture) swaps light and dark.
  ASSERT_TRUE(quad->materials[0].SetTextureOffset("_MainTex", {0, 1.0f / 12.0f}));
  std::vector<float> after = column();
  float changed = 0;
  for (size_t i = 0; i < before.size(); ++i)
    changed = std::max(changed, std::fabs(before[i] - after[i]));
  EXPECT_GT(changed, 0.15f);
}

TEST_F(RenderTest, BlobShadowsDarkenTheGroundUnderObjects) {
  MeshRenderer* ground = AddMesh("plane", {0, 0, 0}, Color::White(), {20, 1, 20});
  ground->materials[0].shading = "Unlit";
  MeshRenderer* ball = AddMesh("sphere", {0, 0.5f, 0}, Color::Red());
  camera->transform().position({0, 8, 0});
  camera->transform().rotation(Quat::Euler(90, 0, 0));
  // Look beside the ball, inside its shadow's rim.
  Vec2 rim = Project({0.55f, 0, 0});
  RenderedImage lit = renderer->ReadPixels();
  ball->castShadows = true;
  RenderedImage shaded = renderer->ReadPixels();
  float before = lit.At(static_cast<int>(rim.x), static_cast<int>(rim.y)).r;
  float after = shaded.At(static_cast<int>(rim.x), static_cast<int>(rim.y)).r;
  EXPECT_NEAR(before, 1.0f, 0.02f);
  EXPECT_LT(after, before - 0.05f);
}

TEST_F(RenderTest, SpritesDrawTheirShapeAndUnknownOnesARoundedRectangle) {
  Canvas* canvas = AddCanvas();
  Image* circle = AddRect(*canvas, "Circle", {20, 300}, {100, 100})->AddComponent<Image>();
  circle->sprite("Sprites/Circle");
  circle->color(Color::Green());
  Image* unknown = AddRect(*canvas, "Unknown", {20, 100}, {200, 100})->AddComponent<Image>();
  unknown->color(Color::Red());
  LogCapture log;
  unknown->sprite("Sprites/NoSuchIcon");
  RenderedImage img = renderer->ReadPixels();
  renderer->ReadPixels();
  EXPECT_EQ(log.Count("Unknown sprite \"Sprites/NoSuchIcon\": drawn as a rounded rectangle"), 1);

  // Disc: the centre is filled, the corners of its square are not.
  EXPECT_TRUE(Near(img.At(70, 350), Color::Green()));
  EXPECT_TRUE(Near(img.At(22, 302), Color::Black()));
  // Rounded rectangle: filled along its edges' middles, tinted, corners cut.
  EXPECT_TRUE(Near(img.At(120, 150), Color::Red()));
  EXPECT_TRUE(Near(img.At(22, 150), Color::Red()));
  EXPECT_TRUE(Near(img.At(21, 101), Color::Black()));
  EXPECT_TRUE(Near(img.At(218, 198), Color::Black()));
}

TEST_F(RenderTest, RadialFillShowsOnlyItsShareOfTheImage) {
  Canvas* canvas = AddCanvas();
  Image* mask = AddRect(*canvas, "Mask", {20, 200}, {200, 200})->AddComponent<Image>();
  mask->type(Image::Type::Filled);
  mask->fillMethod(Image::FillMethod::Radial360);
  mask->fillOrigin(2);  // top, clockwise: a quarter is the top-right quadrant
  mask->fillAmount(0.25f);
  mask->color(Color::White());
  RenderedImage img = renderer->ReadPixels();
  EXPECT_TRUE(Near(img.At(170, 350), Color::White()));  // top right
  EXPECT_TRUE(Near(img.At(70, 350), Color::Black()));   // top left
  EXPECT_TRUE(Near(img.At(70, 250), Color::Black()));   // bottom left
  EXPECT_TRUE(Near(img.At(170, 250), Color::Black()));  // bottom right
}

TEST_F(RenderTest, TextMeshFacesTheCamera) {
  GameObject* go = world.CreateObject("Damage");
  auto* tm = go->AddComponent<TextMesh>();
  tm->text = "123";
  tm->color = Color::Green();
  tm->characterSize = 2;
  // Seen from the side, text that stayed in the xy plane would be a sliver; turned to the
  // camera it stays readable.
  camera->transform().position({-10, 0, 0});
  camera->transform().rotation(Quat::Euler(0, 90, 0));
  RenderedImage img = renderer->ReadPixels();
  Vec2 c = Project({0, 0, 0});
  int green = CountNear(img, {c.x - 60, c.y - 30, 120, 60}, Color::Green(), 0.25f);
  EXPECT_GT(green, 150);
}

TEST_F(RenderTest, WorldSpaceCanvasIsDrawnInPerspective) {
  GameObject* go = world.CreateObject("Bar");
  auto* rt = go->AddComponent<RectTransform>();
  rt->sizeDelta({100, 20});
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode(RenderMode::WorldSpace);
  go->transform().position({0, 2, 0});
  go->transform().localScale({0.02f, 0.02f, 0.02f});  // 2 × 0.4 world units
  Image* fill = AddRect(*canvas, "Fill", {0, 0}, {100, 20})->AddComponent<Image>();
  fill->rectTransform()->anchorMin({0, 0});
  fill->rectTransform()->anchorMax({1, 1});
  fill->rectTransform()->sizeDelta({0, 0});
  fill->color(Color::Red());
  world.Step(1.0 / 60.0);
  RenderedImage img = renderer->ReadPixels();
  Vec2 c = Project({0, 2, 0});
  EXPECT_TRUE(Near(img.At(static_cast<int>(c.x), static_cast<int>(c.y)), Color::Red()));
  Vec2 outside = Project({0, 2.5f, 0});
  EXPECT_TRUE(
      Near(img.At(static_cast<int>(outside.x), static_cast<int>(outside.y)), Color::Black()));
}

// Whatever the world holds in front of the camera (an opaque box, a glowing see-through quad,
// a world-space canvas), the screen's UI draws over it.
TEST_F(RenderTest, ScreenUiDrawsOverEveryPassOfTheWorld) {
  AddMesh("box", {0, 0, -6}, Color::Red(), {2, 2, 2});
  MeshRenderer* glow = AddMesh("quad", {0, 0, -8}, {1, 0.9f, 0.4f, 0.95f}, {2, 2, 1});
  glow->materials[0].shading = "Unlit";
  glow->materials[0].emission = 1;
  GameObject* bar = world.CreateObject("Bar");
  bar->AddComponent<RectTransform>()->sizeDelta({100, 100});
  bar->AddComponent<Canvas>()->renderMode(RenderMode::WorldSpace);
  bar->transform().position({0, 0, -9});
  bar->transform().localScale({0.02f, 0.02f, 0.02f});
  Image* barFill = AddRect(*bar->GetComponent<Canvas>(), "Fill", {0, 0}, {100, 100})
                       ->AddComponent<Image>();
  barFill->color(Color::White());
  // A screen panel, drawn last in the hierarchy's creation order too, over the middle.
  Canvas* canvas = AddCanvas();
  Image* panel = AddRect(*canvas, "Panel", {kTestWidth / 2 - 20, kTestHeight / 2 - 20}, {40, 40})
                     ->AddComponent<Image>();
  panel->color({0.1f, 0.1f, 0.5f, 1});
  world.Step(1.0 / 60.0);
  RenderedImage img = renderer->ReadPixels();
  EXPECT_TRUE(Near(img.At(kTestWidth / 2, kTestHeight / 2), panel->color(), 0.03f));
  // Beside the panel the world-space canvas shows, over the meshes behind it.
  EXPECT_TRUE(Near(img.At(kTestWidth / 2 + 30, kTestHeight / 2), Color::White(), 0.05f));
}

TEST_F(RenderTest, ScreenshotWritesThePictureAsAPng) {
  Canvas* canvas = AddCanvas();
  Image* corner =
      AddRect(*canvas, "Corner", {0, kTestHeight - 40}, {40, 40})->AddComponent<Image>();
  corner->color(Color::Red());
  Testing::ScratchDir dir("render");
  std::filesystem::path file = dir.path() / "shots" / "frame.png";
  ASSERT_TRUE(renderer->Screenshot(file));
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, kTestWidth);
  EXPECT_EQ(h, kTestHeight);
  // The red square is at the top-left of the screen, so in the file's first rows.
  EXPECT_EQ(data[(5 * w + 5) * 4 + 0], 255);
  EXPECT_EQ(data[(5 * w + 5) * 4 + 3], 255);
  EXPECT_EQ(data[((h - 5) * w + 5) * 4 + 0], 0);
  stbi_image_free(data);

  LogCapture log;
  EXPECT_FALSE(renderer->Screenshot(file / "x.png"));  // below a file
  EXPECT_TRUE(log.ContainsFragment("Screenshot failed: "));
}

TEST_F(RenderTest, FrameCounterTogglesWithF3) {
  EXPECT_FALSE(renderer->frameCounterVisible());
  // At the left edge below the middle, clear of the corners where the game keeps its buttons.
  Rect corner{0, kTestHeight * 0.3f, 120, 60};
  int lit = CountNear(renderer->ReadPixels(), corner, Color::Black(), 0.02f);
  InputInjector(world).TapKey(Key::F3);
  world.Step(1.0 / 60.0);
  EXPECT_TRUE(renderer->frameCounterVisible());
  EXPECT_LT(CountNear(renderer->ReadPixels(), corner, Color::Black(), 0.02f), lit - 200);
  // It shows the last finished frame's figures, not the zeros of the frame being counted.
  EXPECT_GT(renderer->shownStats().drawCalls, 0);
  InputInjector(world).TapKey(Key::F3);
  world.Step(1.0 / 60.0);
  EXPECT_FALSE(renderer->frameCounterVisible());
}

TEST_F(RenderTest, RepeatedMeshesGoOutAsFewInstancedDraws) {
  for (int i = 0; i < 60; ++i) {
    const char* shape = i % 3 == 0 ? "box" : i % 3 == 1 ? "sphere" : "cylinder";
    AddMesh(shape,
            {0.4f * static_cast<float>(i % 10) - 2, 0.5f * static_cast<float>(i / 10) - 1.5f, 0},
            {0.2f + 0.01f * static_cast<float>(i), 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f});
  }
  world.Step(1.0 / 60.0);
  // Three shapes, one material kind: three draws for the scene, no UI.
  EXPECT_EQ(renderer->stats().drawCalls, 3);
  EXPECT_EQ(renderer->stats().instances, 60);
}

// A full-screen ad covers the game and takes the clicks: the button under it is not pressed.
TEST_F(RenderTest, TheAdOverlayCoversTheGameAndTakesItsClicks) {
  AdSimulatorConfig ads;
  ads.headless = false;
  ads.initDelaySeconds = 0;
  ads.loadDelayMinSeconds = ads.loadDelayMaxSeconds = 0;
  ads.failureRate = 0;
  ads.fillRate = 1;
  auto& sim = SdkServices::Of(world).Install<AdMediationSimulator>(ads);
  sim.InitializeSdk();
  for (int i = 0; i < 10 && !sim.IsInitialized(); ++i) world.Step(0.1);
  sim.LoadInterstitial("inter");
  for (int i = 0; i < 10 && !sim.IsInterstitialReady("inter"); ++i) world.Step(0.1);
  ASSERT_TRUE(sim.IsInterstitialReady("inter"));

  Canvas* canvas = AddCanvas();
  GameObject* buttonObject = AddRect(*canvas, "Button", {0, 0}, {kTestWidth, kTestHeight});
  Image* bg = buttonObject->AddComponent<Image>();
  bg->color(Color::Green());
  auto* button = buttonObject->AddComponent<Button>();
  button->targetGraphic(bg);
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });

  sim.ShowInterstitial("inter");
  world.Step(0.1);
  ASSERT_TRUE(sim.overlay().fullscreenShowing);
  RenderedImage img = renderer->ReadPixels();
  EXPECT_LT(CountNear(img, {0, 0, kTestWidth, kTestHeight}, Color::Green(), 0.3f),
            kTestWidth * kTestHeight / 20);

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = kTestWidth / 2;
  e.button.y = kTestHeight / 2;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  renderer->PollEvents();
  world.Step(0.1);
  world.Step(0.1);
  EXPECT_EQ(clicks, 0);

  // With the ad gone, the same click reaches the button.
  for (int i = 0; i < 100 && sim.overlay().fullscreenShowing; ++i) {
    world.Step(0.1);
    sim.ClickClose();
  }
  ASSERT_FALSE(sim.overlay().fullscreenShowing);
  world.Step(0.1);
  e.type = SDL_MOUSEBUTTONDOWN;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  renderer->PollEvents();
  world.Step(0.1);
  EXPECT_EQ(clicks, 1);
}

// A window wider than the game is drawn at: the game in a centred column, black bars beside it,
// the read-back picture the game's own size, and clicks mapped into the column.
class LetterboxTest : public RenderTest {
 protected:
  RendererConfig Config() const override {
    RendererConfig config = OffscreenConfig();
    config.window.width = 600;
    config.window.height = 240;
    config.widestAspect = 0.5f;  // a 120 x 240 column at x 240
    return config;
  }
};

TEST_F(LetterboxTest, AWideWindowShowsTheGameBetweenBlackBarsAndMapsClicksIntoIt) {
  ASSERT_EQ(renderer->window().width(), 600);
  const ScreenArea& area = renderer->screenArea();
  EXPECT_EQ(area.x, 240);
  EXPECT_EQ(area.width, 120);
  EXPECT_EQ(area.height, 240);
  EXPECT_EQ(Input::Of(world).screenSize(), (Vec2{120, 240}));

  camera->backgroundColor({0, 0, 1, 1});
  Canvas* canvas = AddCanvas();
  // Green over the game's left half, which a click there presses.
  GameObject* left = AddRect(*canvas, "Left", {0, 0}, {60, 240});
  Image* leftImage = left->AddComponent<Image>();
  leftImage->color(Color::Green());
  auto* button = left->AddComponent<Button>();
  button->targetGraphic(leftImage);
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  world.Step(1.0 / 60);

  RenderedImage img = renderer->ReadPixels();
  ASSERT_EQ(img.width, 120);
  ASSERT_EQ(img.height, 240);
  EXPECT_TRUE(Near(img.At(1, 120), Color::Green()));
  EXPECT_TRUE(Near(img.At(58, 238), Color::Green()));
  EXPECT_TRUE(Near(img.At(62, 120), Color::Blue()));  // the camera's sky
  EXPECT_TRUE(Near(img.At(118, 1), Color::Blue()));
  // The frame just drawn is still in the window's buffer: black bars either side.
  uint8_t px[4] = {};
  for (int x : {0, 239, 360, 599}) {
    glReadPixels(x, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_LT(px[0] + px[1] + px[2], 6) << "the bar at x " << x << " is not black";
  }
  glReadPixels(240, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_GT(px[1], 200) << "the game's column does not start at x 240";

  auto click = [&](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    renderer->PollEvents();
    world.Step(0.1);
    world.Step(0.1);
  };
  click(10, 120);  // the left bar, where a whole-window mapping would find the button
  EXPECT_EQ(clicks, 0);
  click(330, 120);  // the game's right half
  EXPECT_EQ(clicks, 0);
  click(250, 120);  // 10 pixels into the game: the button
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace Tarvio::Engine::testing
