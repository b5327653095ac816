#pragma once
// One RGBA texture that holds every sprite and every glyph the UI draws, so a whole canvas goes
// out in one draw call. Space is handed out in shelves (rows of the height of their tallest
// item); what changed since the last upload is tracked as a band of rows.

#include "platform/render/ProceduralImages.h"

namespace Tarvio::Engine {

/// A rectangle of the atlas in normalised texture coordinates; (u0, v0) is its top-left texel
/// corner (rows count down from the atlas's first row).
struct AtlasRect {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class Atlas {
 public:
  explicit Atlas(int size = 2048);

  int size() const { return size_; }
  /// Reserves w × h pixels with `padding` clear pixels around; false when the atlas is full.
  bool Place(const ImageRgba& image, int padding, AtlasRect& out);
  /// A texel-centred point of solid white, for plain coloured shapes.
  float whiteU() const { return whiteU_; }
  float whiteV() const { return whiteV_; }

  const ImageRgba& image() const { return image_; }
  /// Rows [dirtyBegin, dirtyEnd) changed since ClearDirty; empty when begin == end.
  int dirtyBegin() const { return dirtyBegin_; }
  int dirtyEnd() const { return dirtyEnd_; }
  void ClearDirty() { dirtyBegin_ = dirtyEnd_ = 0; }

 private:
  void MarkDirty(int y0, int y1);

  int size_;
  ImageRgba image_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  float whiteU_ = 0, whiteV_ = 0;
  int dirtyBegin_ = 0, dirtyEnd_ = 0;
};

}  // namespace Tarvio::Engine
