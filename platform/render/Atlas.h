#pragma once
// One RGBA texture that holds every sprite and every glyph the UI draws, so a whole canvas goes
// out in one draw call. Space is handed out in shelves (rows of the height of their tallest
// item). The atlas keeps no picture of its own: what was placed since the last upload waits as
// a list of small images, which the renderer copies into the texture and lets go.

#include <vector>

#include "platform/render/ProceduralImages.h"

namespace Tarvio::Engine {

/// A rectangle of the atlas in normalised coordinates (u over the width, v over the most rows
/// it may fill); (u0, v0) is its top-left texel corner (rows count down from the first row).
struct AtlasRect {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

/// Pixels waiting to be copied into the atlas texture at (x, y), padding included (clear).
struct AtlasUpload {
  int x = 0, y = 0;
  ImageRgba image;
};

class Atlas {
 public:
  /// A square atlas of `size` pixels a side.
  explicit Atlas(int size = 2048) : Atlas(size, size) {}
  /// An atlas `width` pixels wide that fills up to `maxRows` rows.
  Atlas(int width, int maxRows);

  int width() const { return width_; }
  int maxRows() const { return maxRows_; }
  /// Reserves w × h pixels with `padding` clear pixels around; false when the atlas is full.
  bool Place(const ImageRgba& image, int padding, AtlasRect& out);
  /// A texel-centred point of solid white, for plain coloured shapes.
  float whiteU() const { return whiteU_; }
  float whiteV() const { return whiteV_; }

  /// What was placed since the last call, oldest first; texels no upload covers are never
  /// sampled, so the texture may start undefined.
  std::vector<AtlasUpload> TakeUploads() { return std::move(uploads_); }
  bool hasUploads() const { return !uploads_.empty(); }
  /// Rows in use from the top: the shelves so far.
  int usedRows() const { return shelfY_ + shelfHeight_; }

 private:
  int width_, maxRows_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  float whiteU_ = 0, whiteV_ = 0;
  std::vector<AtlasUpload> uploads_;
};

}  // namespace Tarvio::Engine
