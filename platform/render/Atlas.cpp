#include "platform/render/Atlas.h"

#include <algorithm>
#include <cstring>

namespace Tarvio::Engine {

Atlas::Atlas(int size) : size_(size), image_(size, size) {
  ImageRgba white(4, 4);
  std::fill(white.pixels.begin(), white.pixels.end(), uint8_t{255});
  AtlasRect r;
  Place(white, 1, r);
  whiteU_ = (r.u0 + r.u1) * 0.5f;
  whiteV_ = (r.v0 + r.v1) * 0.5f;
}

bool Atlas::Place(const ImageRgba& image, int padding, AtlasRect& out) {
  int w = image.width + 2 * padding, h = image.height + 2 * padding;
  if (w > size_ || h > size_) return false;
  if (shelfX_ + w > size_) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > size_) return false;
  int x = shelfX_ + padding, y = shelfY_ + padding;
  for (int row = 0; row < image.height; ++row)
    std::memcpy(image_.at(x, y + row), image.at(0, row), static_cast<size_t>(image.width) * 4);
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  MarkDirty(y, y + image.height);
  float s = static_cast<float>(size_);
  out = {static_cast<float>(x) / s, static_cast<float>(y) / s,
         static_cast<float>(x + image.width) / s, static_cast<float>(y + image.height) / s};
  return true;
}

void Atlas::MarkDirty(int y0, int y1) {
  if (dirtyBegin_ == dirtyEnd_) {
    dirtyBegin_ = y0;
    dirtyEnd_ = y1;
  } else {
    dirtyBegin_ = std::min(dirtyBegin_, y0);
    dirtyEnd_ = std::max(dirtyEnd_, y1);
  }
}

}  // namespace Tarvio::Engine
