#include "platform/input/ScreenArea.h"

#include <algorithm>
#include <cmath>

namespace Tarvio::Engine {

ScreenArea ScreenArea::Fit(int windowWidth, int windowHeight, float widestAspect) {
  ScreenArea a;
  a.windowWidth = std::max(windowWidth, 0);
  a.windowHeight = std::max(windowHeight, 0);
  a.width = a.windowWidth;
  a.height = a.windowHeight;
  if (!(widestAspect > 0) || !std::isfinite(widestAspect) || a.windowHeight == 0) return a;
  // Wider than the game is drawn at: as tall as the window, as wide as the aspect allows, and
  // centred (an odd pixel left over goes to the right bar).
  const double widest = static_cast<double>(a.windowHeight) * widestAspect;
  if (static_cast<double>(a.windowWidth) <= widest + 0.5) return a;
  a.width = std::clamp(static_cast<int>(std::lround(widest)), 1, a.windowWidth);
  a.x = (a.windowWidth - a.width) / 2;
  return a;
}

Vec2 ScreenArea::FromWindow(float windowX, float windowY) const {
  return {windowX - static_cast<float>(x),
          static_cast<float>(windowHeight) - windowY - static_cast<float>(y)};
}

bool ScreenArea::Contains(float windowX, float windowY) const {
  Vec2 p = FromWindow(windowX, windowY);
  return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(width) &&
         p.y < static_cast<float>(height);
}

}  // namespace Tarvio::Engine
