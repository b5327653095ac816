#pragma once
// Geometry of the 2-D layer: UI elements, 3-D text and the overlays become textured, coloured
// triangles over the one UI atlas, collected in draw order into a vertex list that goes to the
// GPU in one buffer.

#include <cstdint>
#include <vector>

#include "platform/render/Atlas.h"
#include "platform/render/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Tarvio::Engine {

inline constexpr uint8_t kImageMode = 0;
inline constexpr uint8_t kGlyphMode = 255;  // read as a normalised byte: 1.0

struct UiVertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
  /// kImageMode: the atlas colour times the vertex colour; kGlyphMode: a glyph's distance field.
  uint8_t mode;
  /// Glyphs: 0 regular, 255 bold.
  uint8_t weight;
  uint8_t pad0 = 0, pad1 = 0;
};

/// Where an element's own 2-D space is drawn: screen pixels as they are, or a rectangle of that
/// space spread over a parallelogram in the world (world-space canvases, 3-D text).
struct UiPlane {
  bool world = false;
  Rect local;
  Vec3 origin, axisX, axisY;

  static UiPlane Screen() { return {}; }
  /// `local` maps onto corners bottom-left, bottom-right, (top-right), top-left.
  static UiPlane World(const Rect& local, const Vec3 corners[4]);
  Vec3 Map(Vec2 p) const;
};

/// A sprite's place in the atlas.
struct SpriteRegion {
  AtlasRect uv;
  int width = 0, height = 0;
  /// Nine-slice border in sprite pixels; 0 when it stretches whole.
  int border = 0;
};

/// How an Image draws its sprite.
struct ImageStyle {
  Image::Type type = Image::Type::Simple;
  Image::FillMethod fillMethod = Image::FillMethod::Radial360;
  float fillAmount = 1;
  bool fillClockwise = true;
  int fillOrigin = 2;
  bool preserveAspect = false;
  /// Screen (or canvas) units per sprite pixel for nine-slice borders.
  float borderScale = 1;
};

/// The parts of the unit square (0..1, y up) that a filled image shows, as convex polygons.
std::vector<std::vector<Vec2>> FillPolygons(Image::FillMethod method, float amount, bool clockwise,
                                            int origin);

class UiMesh {
 public:
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  /// A convex polygon (a fan from its first point).
  void Polygon(const UiPlane& plane, const Vec2* points, const Vec2* uvs, size_t count, Color color,
               uint8_t mode = 0, uint8_t weight = 0);
  void Quad(const UiPlane& plane, const Vec2 corners[4], const Vec2 uvs[4], Color color,
            uint8_t mode = 0, uint8_t weight = 0) {
    Polygon(plane, corners, uvs, 4, color, mode, weight);
  }
  /// A plain coloured rectangle.
  void Solid(const UiPlane& plane, const Rect& r, Color color, const Atlas& atlas);
  /// A sprite in `r` as `style` says (stretched, nine-sliced, filled, aspect kept).
  void Sprite(const UiPlane& plane, const Rect& r, const SpriteRegion& sprite, Color color,
              const ImageStyle& style);
  /// Laid-out text.
  void Text(const UiPlane& plane, const TextBlock& block, const Atlas& atlas);
};

}  // namespace Tarvio::Engine
