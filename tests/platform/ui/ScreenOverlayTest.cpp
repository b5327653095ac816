// How the pointer reaches the service kit's screens before the game's UI, and how the SDK layer
// publishes and withdraws its adapters' overlays.

#include "platform/ui/ScreenOverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/World.h"
#include "platform/sdk/SdkServices.h"
#include "platform/sdk/ads/AdMediationSimulator.h"
#include "tests/support/FakeAdMediationSdk.h"

namespace Tarvio::Engine::testing {
namespace {

/// Takes presses in the left half of the screen (or everywhere) and records them.
class HalfOverlay final : public ScreenOverlay {
 public:
  explicit HalfOverlay(std::string name, bool everywhere = false)
      : name_(std::move(name)), everywhere_(everywhere) {}
  void DrawOverlay(OverlayCanvas& canvas) const override {
    canvas.Text(name_, 10, Color::White(), {0, 0, canvas.width / 2, canvas.height},
                TextAnchor::MiddleCenter);
  }
  bool PressOverlay(float x, float) override {
    if (!everywhere_ && x >= 0.5f) return false;
    presses.push_back(name_);
    return true;
  }
  static inline std::vector<std::string> presses;

 private:
  std::string name_;
  bool everywhere_;
};

TEST(ScreenOverlayTest, ThePressGoesToTheTopmostOverlayThatTakesItAndKeepsThePointer) {
  using P = ScreenOverlays::Pointer;
  HalfOverlay::presses.clear();
  ScreenOverlays overlays;
  HalfOverlay below("below", true), above("above");
  overlays.Add(below);
  overlays.Add(above);
  overlays.Add(above);  // once only

  EXPECT_TRUE(overlays.Route(P::Down, 0.2f, 0.5f));
  EXPECT_TRUE(overlays.Route(P::Move, 0.9f, 0.5f));  // the drag stays with the overlay
  EXPECT_TRUE(overlays.Route(P::Up, 0.9f, 0.5f));
  EXPECT_FALSE(overlays.Route(P::Move, 0.9f, 0.5f));  // released: the game sees moves again

  EXPECT_TRUE(overlays.Route(P::Down, 0.8f, 0.5f));  // missed the top one, taken below
  EXPECT_TRUE(overlays.Route(P::Up, 0.8f, 0.5f));
  EXPECT_EQ(HalfOverlay::presses, (std::vector<std::string>{"above", "below"}));

  overlays.Remove(below);
  EXPECT_FALSE(overlays.Route(P::Down, 0.8f, 0.5f));  // nothing takes it: the game's UI does
  EXPECT_FALSE(overlays.Route(P::Up, 0.8f, 0.5f));

  OverlayCanvas canvas{100, 200, {}};
  overlays.Add(below);
  overlays.Draw(canvas);
  ASSERT_EQ(canvas.shapes.size(), 2u);
  EXPECT_EQ(canvas.shapes[0].text, "above");  // bottom to top
  EXPECT_EQ(canvas.shapes[1].text, "below");
  EXPECT_FLOAT_EQ(canvas.shapes[1].rect.height, 200);
}

TEST(ScreenOverlayTest, AnInstalledAdSimulatorIsPublishedUntilReplaced) {
  World world;
  auto& sdks = SdkServices::Of(world);
  auto& overlays = ScreenOverlays::Of(world);
  EXPECT_TRUE(overlays.overlays().empty());

  AdSimulatorConfig config;
  config.headless = false;
  config.initDelaySeconds = 0;
  config.geography = ConsentFlowUserGeography::Gdpr;
  auto& sim = sdks.Install<AdMediationSimulator>(config);
  sim.InitializeSdk();
  for (int i = 0; i < 10 && !sim.IsInitialized(); ++i) sdks.Update(0.1f);
  ASSERT_TRUE(sim.IsInitialized());
  ASSERT_EQ(overlays.overlays().size(), 1u);
  EXPECT_EQ(overlays.overlays()[0], static_cast<ScreenOverlay*>(&sim));

  // Nothing on screen yet: nothing drawn, and a press goes to the game.
  OverlayCanvas canvas{720, 1560, {}};
  overlays.Draw(canvas);
  EXPECT_TRUE(canvas.shapes.empty());
  EXPECT_FALSE(overlays.Route(ScreenOverlays::Pointer::Down, 0.5f, 0.5f));

  // A consent dialog takes every press and draws over the whole screen.
  sim.ShowCmpForExistingUser([](const std::optional<AdError>&) {});
  ASSERT_TRUE(sim.overlay().consentFlowShowing);
  EXPECT_TRUE(overlays.Route(ScreenOverlays::Pointer::Down, 0.5f, 0.5f));
  overlays.Draw(canvas);
  ASSERT_FALSE(canvas.shapes.empty());
  EXPECT_EQ(canvas.shapes[0].rect, (Rect{0, 0, 720, 1560}));

  // Replaced by an adapter without screens: the old one is withdrawn, not left dangling.
  sdks.Install<FakeAdMediationSdk>();
  EXPECT_TRUE(overlays.overlays().empty());
}

}  // namespace
}  // namespace Tarvio::Engine::testing
