/*
 * Packs images left to right into shelves and turns their pixel positions into texture
 * coordinates. Place queues a padded copy in uploads_ for the renderer; the constructor calls it
 * first, so the white block sits at the top left.
 */
#include "platform/render/Atlas.h"

#include <algorithm>
#include <cstring>

namespace Tarvio::Engine {

Atlas::Atlas(int width, int maxRows) : width_(width), maxRows_(maxRows) {
  ImageRgba white(4, 4);
  std::fill(white.pixels.begin(), white.pixels.end(), uint8_t{255});
  AtlasRect r;
  Place(white, 1, r);
  // The block fills texels 1 to 5 each way, so the average lands at 3, with white on every side
  // for filtering.
  whiteU_ = (r.u0 + r.u1) * 0.5f;
  whiteV_ = (r.v0 + r.v1) * 0.5f;
}

bool Atlas::Place(const ImageRgba& image, int padding, AtlasRect& out) {
  int w = image.width + 2 * padding, h = image.height + 2 * padding;
  // Tested before the shelf moves, so an image that can never fit does not close the current one.
  if (w > width_ || h > maxRows_) return false;
  if (shelfX_ + w > width_) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > maxRows_) return false;
  // The padding goes up with the image, so filtering at its edges reads clear texels.
  AtlasUpload up{shelfX_, shelfY_, ImageRgba(w, h)};
  for (int row = 0; row < image.height; ++row)
    std::memcpy(up.image.at(padding, padding + row), image.at(0, row),
                static_cast<size_t>(image.width) * 4);
  uploads_.push_back(std::move(up));
  int x = shelfX_ + padding, y = shelfY_ + padding;
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  float sx = static_cast<float>(width_), sy = static_cast<float>(maxRows_);
  out = {static_cast<float>(x) / sx, static_cast<float>(y) / sy,
         static_cast<float>(x + image.width) / sx, static_cast<float>(y + image.height) / sy};
  return true;
}

}  // namespace Tarvio::Engine
