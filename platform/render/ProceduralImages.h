#pragma once
// Textures and sprites generated in code, so the game draws without image files.
//
// Textures ("Textures/Checker", ...) are tileable grey-scale patterns that the material colour
// tints. Sprites ("Sprites/Coin", ...) are icons with their own colours (tinted by the image's
// colour, white by default) or white shapes meant to be tinted ("Sprites/Circle",
// "Sprites/RoundedRect"). The rounded rectangle stretches by its nine slices.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace Tarvio::Engine {

/// RGBA8 pixels, the first row at the top.
struct ImageRgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  ImageRgba() = default;
  ImageRgba(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
  uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * 4];
  }
};

struct SpriteImage {
  ImageRgba image;
  /// Nine-slice border in pixels on every side; 0 stretches the whole sprite.
  int border = 0;
  /// Where the image's top-left pixel sits from its anchor, x right, y down (a glyph's: from
  /// the pen on the baseline); 0 for sprites.
  int originX = 0, originY = 0;
};

/// Every texture name MakeTexture knows, and every sprite name MakeSprite knows.
const std::vector<std::string_view>& TextureNames();
const std::vector<std::string_view>& SpriteNames();

/// False (and `out` untouched) for a name not in the list.
bool MakeTexture(std::string_view name, ImageRgba& out);
bool MakeSprite(std::string_view name, SpriteImage& out);
/// MakeSprite's result, made once per process; null for an unknown name.
const SpriteImage* BuiltSprite(std::string_view name);

/// The sprite drawn for an unknown sprite name: a white rounded rectangle, nine-sliced.
inline constexpr std::string_view kFallbackSprite = "Sprites/RoundedRect";
/// A soft round shadow: white, its alpha falling from the centre to the edge.
ImageRgba MakeShadowBlob();

/// The next mipmap level of `image`: half its size (at least 1 pixel a side), each pixel the
/// average of the 2 × 2 (or, at an odd edge, fewer) it covers.
ImageRgba HalfSize(const ImageRgba& image);

}  // namespace Tarvio::Engine
