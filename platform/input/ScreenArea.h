#pragma once
// Where the game's screen lies in its window. The layout is made for a portrait phone: a window
// wider than that shows the game in a centred column of the widest aspect it is made for, with
// black bars at the sides, instead of stretching the layout until its elements overlap. Any
// other window is the game's screen, whole.
//
//   ScreenArea a = ScreenArea::Fit(1920, 1080, 1248.0f / 2688.0f);  // 501 x 1080 at x 709
//   Vec2 p = a.FromWindow(960, 540);  // (251, 540): a window point as a screen point
//   a.Contains(100, 540);             // false: on the left bar

#include "platform/math/Math.h"

namespace Tarvio::Engine {

struct ScreenArea {
  int windowWidth = 0, windowHeight = 0;
  /// The game's screen in window pixels, counted from the window's bottom-left corner.
  int x = 0, y = 0, width = 0, height = 0;

  /// The area for a window of that size. `widestAspect` is the widest width / height the game
  /// is drawn at; 0 or less (or a window no wider) gives the whole window.
  static ScreenArea Fit(int windowWidth, int windowHeight, float widestAspect);

  /// Whether a window is known (a default area maps nothing).
  bool known() const { return windowWidth > 0 && windowHeight > 0; }
  bool letterboxed() const { return width < windowWidth || height < windowHeight; }
  /// A window point (pixels from the top-left corner, y down, as window systems count) as a
  /// screen point (pixels from the game screen's bottom-left corner, y up). Points on the bars
  /// fall outside 0..width.
  Vec2 FromWindow(float windowX, float windowY) const;
  /// Whether a window point (as FromWindow takes it) lies on the game's screen, not on a bar.
  bool Contains(float windowX, float windowY) const;

  bool operator==(const ScreenArea&) const = default;
};

}  // namespace Tarvio::Engine
