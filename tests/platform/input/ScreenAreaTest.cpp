// The game's screen inside its window: where a window of each shape puts it, and how window
// points map onto it (and off it, onto the bars).

#include <gtest/gtest.h>

#include "platform/input/ScreenArea.h"

namespace Tarvio::Engine::testing {
namespace {

constexpr float kPortrait = 1248.0f / 2688.0f;

TEST(ScreenAreaTest, WiderWindowsGetACentredPortraitColumnOthersTheWholeWindow) {
  struct Case {
    int w, h;
    float aspect;
    int x, width;  // the area always spans the window's height
  } cases[] = {
      {720, 1560, kPortrait, 0, 720},     // the default window: narrower than the layout
      {1248, 2688, kPortrait, 0, 1248},   // exactly the layout
      {721, 1552, kPortrait, 0, 721},     // within half a pixel of it: no one-pixel bars
      {720, 2000, kPortrait, 0, 720},     // a taller phone fills the window
      {1920, 1080, kPortrait, 709, 501},  // landscape: 1080 x 13/28 = 501.4 wide
      {1560, 720, kPortrait, 613, 334},
      {1000, 1000, kPortrait, 268, 464},
      {1920, 1080, 0, 0, 1920},           // no widest aspect: the whole window
      {3, 1, kPortrait, 1, 1},            // a sliver still keeps a pixel
  };
  for (const Case& c : cases) {
    ScreenArea a = ScreenArea::Fit(c.w, c.h, c.aspect);
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(a.windowWidth, c.w);
    EXPECT_EQ(a.windowHeight, c.h);
    EXPECT_EQ(a.x, c.x);
    EXPECT_EQ(a.width, c.width);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.height, c.h);
    EXPECT_EQ(a.letterboxed(), c.width < c.w);
  }
  ScreenArea none = ScreenArea::Fit(0, 0, kPortrait);
  EXPECT_FALSE(none.known());
  EXPECT_EQ(none.width, 0);
}

TEST(ScreenAreaTest, WindowPointsMapIntoTheColumnAndTheBarsLieOutside) {
  ScreenArea a = ScreenArea::Fit(1920, 1080, kPortrait);  // 501 wide at x 709
  struct Case {
    float wx, wy;  // window point, y down
    Vec2 screen;   // screen point, y up
    bool inside;
  } cases[] = {
      {709, 0, {0, 1080}, false},       // the column's top-left corner: just off its top edge
      {709, 1079, {0, 1}, true},        // its bottom-left pixel row
      {960, 540, {251, 540}, true},     // the window's middle
      {1209.5f, 540, {500.5f, 540}, true},
      {1210, 540, {501, 540}, false},   // the right bar starts
      {708.5f, 540, {-0.5f, 540}, false},
      {100, 540, {-609, 540}, false},   // deep in the left bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.wx << "," << c.wy);
    EXPECT_EQ(a.FromWindow(c.wx, c.wy), c.screen);
    EXPECT_EQ(a.Contains(c.wx, c.wy), c.inside);
  }
  // Without bars a window point is the screen point with y flipped, as before.
  ScreenArea whole = ScreenArea::Fit(720, 1560, kPortrait);
  EXPECT_EQ(whole.FromWindow(100, 280), (Vec2{100, 1280}));
}

}  // namespace
}  // namespace Tarvio::Engine::testing
