// The real game drawn offscreen, looked at as a person would: the home screen and a frame of a
// level are not blank, the buttons and bars are drawn where the layout puts them, and the
// player's monster is on screen.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "game/collection/CharacterSelectionUI.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuGame.h"
#include "game/core/MenuHome.h"
#include "game/core/PlayerUI.h"
#include "game/core/SliderLevelMap.h"
#include "game/core/VisualBehaviours.h"
#include "kit/core/KPManager.h"
#include "kit/i18n/I18nManager.h"
#include "kit/settings/LangSelector.h"
#include "kit/settings/SettingManager.h"
#include "kit/settings/SettingsDebugWindow.h"
#include "kit/settings/SettingsWindow.h"
#include "platform/camera/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/render/OffscreenShot.h"

namespace Tarvio::testing {
namespace {

using Engine::Color;
using Engine::RenderedImage;

constexpr int kWidth = 360;
constexpr int kHeight = 780;

float Distance(Color a, Color b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

class GameScreenshotTest : public GameWorldTest {
 protected:
  void SetUp() override {
    Build();
    std::string skip;
    renderer = Testing::OpenOffscreenRenderer(*world, kWidth, kHeight, skip);
    if (!renderer) {
      if (!skip.empty()) GTEST_SKIP() << skip;
      FAIL() << "the renderer failed on a working GL context";
    }
    // A player past the first launch: a starter chosen and shown on the stand.
    KPBehaviour::DATAMANAGER->SetMonsterSelected(0);
    KPBehaviour::DATAMANAGER->SaveMonster(
        "Sproutle", {.level = 2, .levelEvolution = 1, .xp = 0, .hp = 60, .isUnlocked = true});
    Frames(30);  // Home, its tweens settled
  }

  /// Distinct colours over a coarse grid: a blank or single-colour frame has one or two.
  static size_t Variety(const RenderedImage& image) {
    std::set<int> seen;
    for (int y = 0; y < image.height; y += 13)
      for (int x = 0; x < image.width; x += 13) {
        Color c = image.At(x, y);
        seen.insert(static_cast<int>(c.r * 15) * 256 + static_cast<int>(c.g * 15) * 16 +
                    static_cast<int>(c.b * 15));
      }
    return seen.size();
  }

  /// A good share of the pixels inside `image`'s rectangle show its tint (over a white sprite;
  /// icons and labels on top cover the rest).
  static void ExpectDrawnAt(const RenderedImage& shot, Engine::Image* image, const char* what) {
    ASSERT_NE(image, nullptr) << what;
    auto* rt = image->gameObject().GetComponent<Engine::RectTransform>();
    ASSERT_NE(rt, nullptr) << what;
    Engine::Rect r = rt->screenRect();
    ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= kWidth && r.yMax() <= kHeight)
        << what << " is off screen";
    int match = 0, total = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x, ++total)
        match += Distance(shot.At(x, y), image->color()) < 0.2f;
    ASSERT_GT(total, 0) << what << " has no area";
    EXPECT_GT(static_cast<float>(match) / static_cast<float>(total), 0.2f)
        << what << ": only " << match << " of " << total << " pixels show its colour";
  }

  Engine::Renderer* renderer = nullptr;
};

TEST_F(GameScreenshotTest, TheHomeScreenShowsItsPlayButtonOverTheStand) {
  RenderedImage shot = renderer->ReadPixels();
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);
  EXPECT_GT(Variety(shot), 20u) << "the home screen looks blank";
  Game& game = *KPBehaviour::GAME;
  ASSERT_TRUE(game.menuHome && game.menuHome->bPlay);
  ExpectDrawnAt(shot, game.menuHome->bPlay->gameObject().GetComponent<Engine::Image>(),
                "the Play button");
}

// Set TARVIO_SHOTS to a folder to keep the pictures of these screens.
void Keep(Engine::Renderer& renderer, const char* name) {
  if (const char* dir = std::getenv("TARVIO_SHOTS"))
    renderer.Screenshot(std::string(dir) + "/" + name);
}

// The screen's menus cover the world: a sky lantern of the home backdrop right behind the level
// map's track shows around the track, never through or over it.
TEST_F(GameScreenshotTest, TheLevelMapCoversTheLanternBehindIt) {
  Game& game = *KPBehaviour::GAME;
  ASSERT_TRUE(game.menuHome && game.menuHome->sliderLevelMap);
  Engine::Slider* track = game.menuHome->sliderLevelMap->sliderLevel.Get();
  ASSERT_NE(track, nullptr);
  Engine::Rect r = track->gameObject().GetComponent<Engine::RectTransform>()->screenRect();
  // Between the second and third icons, past the fill of level 1.
  Engine::Vec2 at{r.x + r.width * 0.39f, r.center().y};
  Floating* lantern = nullptr;
  for (Floating* f : world->FindObjectsOfType<Floating>())
    if (f->gameObject().name().rfind("HomeLantern", 0) == 0 && f->gameObject().activeInHierarchy())
      lantern = f;
  ASSERT_NE(lantern, nullptr) << "no sky lantern behind the home screen";
  lantern->enabled(false);  // held still, in front of the wall, right behind that point
  Engine::Camera* camera = Engine::Camera::main(*world);
  ASSERT_NE(camera, nullptr);
  lantern->transform().position(camera->ScreenPointToRay(at).GetPoint(4));
  Frames(2);
  RenderedImage shot = renderer->ReadPixels();
  Keep(*renderer, "lantern_behind_track.png");

  const Color trackColor = track->gameObject().GetComponent<Engine::Image>()->color();
  // Just above the track the lantern's glowing paper shows...
  Color above = shot.At(static_cast<int>(at.x), static_cast<int>(r.yMax() + 12));
  EXPECT_TRUE(above.r > 0.8f && above.g > 0.7f) << "the lantern is not behind the track";
  // ...and on the track only the track.
  int shows = 0;
  Color seen = trackColor;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -6; dx <= 6; dx += 3) {
      Color c = shot.At(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
      if (Distance(c, trackColor) >= 0.1f) ++shows, seen = c;
    }
  EXPECT_EQ(shows, 0) << "the lantern shows on the track, e.g. as " << seen.r << " " << seen.g
                      << " " << seen.b;
}

TEST_F(GameScreenshotTest, TheHomeScreenInFrenchDiffersWhereThePlayLabelIs) {
  Game& game = *KPBehaviour::GAME;
  ASSERT_TRUE(game.menuHome && game.menuHome->bPlay);
  auto* label = game.menuHome->bPlay->gameObject().GetComponentInChildren<Engine::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "PLAY");
  RenderedImage english = renderer->ReadPixels();
  Thornbell::I18nManager* i18n = Thornbell::KPManager::instance()->i18nManager();
  ASSERT_NE(i18n, nullptr);
  i18n->SetLanguage("FR");
  Frames(2);
  EXPECT_EQ(label->text(), "JOUER");
  RenderedImage french = renderer->ReadPixels();
  Engine::Rect r = label->gameObject().GetComponent<Engine::RectTransform>()->screenRect();
  int changed = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      bool differs = Distance(english.At(x, y), french.At(x, y)) > 0.3f;
      bool inLabel = x >= r.x && x < r.xMax() && y >= r.y && y < r.yMax();
      (inLabel ? changed : outside) += differs;
    }
  EXPECT_GT(changed, 40) << "the Play label looks the same in French";
  EXPECT_LT(outside, changed * 20) << "far more than the labels changed";
}

TEST_F(GameScreenshotTest, TheSettingsButtonOpensTheWindowAndItsLanguagePage) {
  Game& game = *KPBehaviour::GAME;
  ASSERT_TRUE(game.menuHome && game.menuHome->bSetting);
  Keep(*renderer, "home_en.png");
  game.menuHome->bSetting->Press();
  Frames(3);
  Thornbell::SettingsWindow* window =
      Thornbell::KPManager::instance()->settingManager()->settingsWindow.Get();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->gameObject().activeInHierarchy()) << "the settings button shows it";
  RenderedImage shot = renderer->ReadPixels();
  Keep(*renderer, "settings_en.png");
  ExpectDrawnAt(shot, window->buttonsParent->GetComponent<Engine::Image>(), "the window's panel");
  ExpectDrawnAt(shot, window->bLang->gameObject().GetComponent<Engine::Image>(),
                "the language row");

  window->bLang->Press();
  Frames(2);
  shot = renderer->ReadPixels();
  Keep(*renderer, "languages.png");
  ASSERT_EQ(window->langSelectors.size(), 5u);
  ExpectDrawnAt(shot, window->langsContent->GetComponent<Engine::Image>(), "the language page");
  window->langSelectors[3]->bLang->Press();  // French
  Frames(2);
  Keep(*renderer, "settings_fr.png");
  // The version line's double tap brings up the debug window's password page (test builds).
  window->bVersion->Press();
  window->bVersion->Press();
  Frames(2);
  ASSERT_TRUE(window->debugWindow->gameObject().activeInHierarchy());
  Keep(*renderer, "debug_password.png");
  window->debugWindow->Hide();
  window->bClose->Press();
  Frames(2);
  EXPECT_FALSE(window->gameObject().activeInHierarchy());
  Keep(*renderer, "home_fr.png");
}

TEST_F(GameScreenshotTest, ALevelFrameShowsTheHudAndThePlayersMonster) {
  Game& game = *KPBehaviour::GAME;
  ASSERT_NE(CharacterSelectionUI::Current(), nullptr);
  CharacterSelectionUI::Current()->PlayCurrentMonster();
  game.state(Game::States::Playing);
  Frames(40);
  RenderedImage shot = renderer->ReadPixels();
  EXPECT_GT(Variety(shot), 20u) << "the level looks blank";

  PlayerUI* ui = game.menuGame ? game.menuGame->playerUI.Get() : nullptr;
  ASSERT_NE(ui, nullptr);
  ExpectDrawnAt(shot, ui->bg.Get(), "spell button 0");
  ExpectDrawnAt(shot, ui->sliderHPImage.Get(), "the health bar's fill");

  // The monster: where the camera projects it, the picture changes when it is hidden.
  Monster* monster = KPBehaviour::PLAYER->currentMonster.Get();
  ASSERT_NE(monster, nullptr);
  Engine::Camera* camera = Engine::Camera::main(*world);
  ASSERT_NE(camera, nullptr);
  Engine::Vec3 p =
      camera->WorldToScreenPoint(monster->transform().position() + Engine::Vec3{0, 0.5f, 0});
  ASSERT_GT(p.z, 0) << "the monster is behind the camera";
  ASSERT_TRUE(p.x > 0 && p.y > 0 && p.x < kWidth && p.y < kHeight)
      << "the monster projects off screen at (" << p.x << ", " << p.y << ")";
  auto patch = [&](const RenderedImage& img) {
    Color sum{0, 0, 0, 0};
    int n = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx, ++n) {
        Color c = img.At(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
        sum = sum + c;
      }
    return sum * (1.0f / static_cast<float>(n));
  };
  Color with = patch(shot);
  for (auto& skin : monster->skinEvolution)
    if (skin) skin->SetActive(false);
  Color without = patch(renderer->ReadPixels());
  EXPECT_GT(Distance(with, without), 0.15f) << "nothing of the monster is drawn where it stands";
}

}  // namespace
}  // namespace Tarvio::testing
