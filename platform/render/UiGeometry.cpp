/*
 * Turns rectangles, sprites and laid-out text into triangles appended to one vertex list and one
 * index list. Solid, Sprite and Text work out corners and texture coordinates in the element's own
 * 2-D space, then hand them to Polygon, directly or through Quad. Polygon places each point with
 * UiPlane::Map and writes a triangle fan, so the order of calls is the order of drawing. Partly
 * filled sprites first go through FillPolygons, which cuts the unit square into convex pieces that
 * Sprite scales to its rectangle.
 */
#include "platform/render/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace Tarvio::Engine {

namespace {

// Clamping comes first, so a colour above 1 or below 0 cannot wrap around in the byte; 0.5 gives
// 127.5, which rounds to 128.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}

// Keeps the part of a convex polygon on the left of the line through `p` along `d`
// (cross(d, q − p) ≥ 0).
std::vector<Vec2> ClipLeft(const std::vector<Vec2>& poly, Vec2 p, Vec2 d) {
  std::vector<Vec2> out;
  auto side = [&](Vec2 q) { return d.x * (q.y - p.y) - d.y * (q.x - p.x); };
  // Walks the edges a to b, the last one closing back to the first point; an empty polygon stays
  // empty.
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    float sa = side(a), sb = side(b);
    if (sa >= 0) out.push_back(a);
    // The edge crosses the line. The two distances lie on different sides of the test, so their
    // difference is not zero: sa = 1 and sb = -3 put the crossing at t = 0.25. A corner exactly on
    // the line may come out twice, which adds only a triangle without area.
    if ((sa >= 0) != (sb >= 0)) {
      float t = sa / (sa - sb);
      out.push_back(a + (b - a) * t);
    }
  }
  return out;
}

Vec2 Direction(float degrees) {
  return {std::cos(degrees * kDeg2Rad), std::sin(degrees * kDeg2Rad)};
}

// The unit square's part within the counter-clockwise sweep [from, from + sweep] about `pivot`.
void AddSector(std::vector<std::vector<Vec2>>& out, Vec2 pivot, float from, float sweep) {
  const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Two half-plane cuts can describe a wedge of at most 180 degrees, so a wider sweep is split:
  // 270 becomes 180 and then 90. The small threshold ends the loop on rounding leftovers.
  while (sweep > 1e-4f) {
    float part = std::min(sweep, 180.0f);
    std::vector<Vec2> poly = ClipLeft(square, pivot, Direction(from));
    // The reversed direction keeps the other side of the end ray, so what remains lies between
    // both rays.
    poly = ClipLeft(poly, pivot, -Direction(from + part));
    if (poly.size() >= 3) out.push_back(std::move(poly));
    from += part;
    sweep -= part;
  }
}

}  // namespace

// The top-right corner is not read: it follows as origin + axisX + axisY, so the corners have to
// form a parallelogram.
UiPlane UiPlane::World(const Rect& local, const Vec3 corners[4]) {
  UiPlane p;
  p.world = true;
  p.local = local;
  p.origin = corners[0];
  p.axisX = corners[1] - corners[0];
  p.axisY = corners[3] - corners[0];
  return p;
}

Vec3 UiPlane::Map(Vec2 q) const {
  if (!world) return {q.x, q.y, 0};
  // Position as a fraction of the local rectangle: with x = 10 and width = 20, a point at 15 gives
  // 0.25. A rectangle without width or height maps to the origin's side instead of dividing by
  // zero. Points outside the rectangle carry on past the corners.
  float s = local.width != 0 ? (q.x - local.x) / local.width : 0;
  float t = local.height != 0 ? (q.y - local.y) / local.height : 0;
  return origin + axisX * s + axisY * t;
}

std::vector<std::vector<Vec2>> FillPolygons(Image::FillMethod method, float amount, bool clockwise,
                                            int origin) {
  std::vector<std::vector<Vec2>> out;
  amount = Mathf::Clamp01(amount);
  if (amount <= 0) return out;
  // The remainder of a negative number is negative in C++, so it is shifted into 0..3 before it
  // indexes the tables below: -1 becomes 3.
  origin = ((origin % 4) + 4) % 4;
  using M = Image::FillMethod;
  if (method == M::Horizontal || method == M::Vertical) {
    bool fromEnd = (origin % 2) == 1;  // right, or top
    // The filled span along the axis: an amount of 0.25 covers 0 to 0.25, or 0.75 to 1 when it
    // grows from the far end.
    float a = fromEnd ? 1 - amount : 0, b = fromEnd ? 1 : amount;
    if (method == M::Horizontal)
      out.push_back({{a, 0}, {b, 0}, {b, 1}, {a, 1}});
    else
      out.push_back({{0, a}, {1, a}, {1, b}, {0, b}});
    return out;
  }
  // A full radial fill is the whole square whatever its pivot, so it needs no cutting.
  if (amount >= 1) {
    out.push_back({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    return out;
  }
  // Each method: the pivot, where a clockwise fill starts (degrees, counter-clockwise from +x)
  // and how far a full fill goes.
  Vec2 pivot;
  float cwStart = 0, total = 360;
  if (method == M::Radial360) {
    static constexpr float kStart[] = {-90, 0, 90, 180};  // bottom, right, top, left
    pivot = {0.5f, 0.5f};
    cwStart = kStart[origin];
  } else if (method == M::Radial180) {
    // The pivot is the middle of an edge, from which the square spans half a turn.
    static constexpr Vec2 kPivot[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    static constexpr float kStart[] = {180, 90, 0, -90};  // bottom, left, top, right edge
    pivot = kPivot[origin];
    cwStart = kStart[origin];
    total = 180;
  } else {
    // The remaining method turns about a corner, from which the square spans a quarter turn.
    static constexpr Vec2 kPivot[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static constexpr float kStart[] = {90, 0, -90, 180};  // corner: BL, TL, TR, BR
    pivot = kPivot[origin];
    cwStart = kStart[origin];
    total = 90;
  }
  // With Radial360 from the top (start 90) and an amount of 0.25, the sweep is 90 degrees:
  // clockwise it covers 0 to 90, the top right quarter; otherwise it begins at 90 - 360 = -270,
  // the same as 90, and covers the top left one.
  float sweep = total * amount;
  // A clockwise fill from cwStart is the counter-clockwise sector ending there.
  float from = clockwise ? cwStart - sweep : cwStart - total;
  AddSector(out, pivot, from, sweep);
  return out;
}

void UiMesh::Polygon(const UiPlane& plane, const Vec2* points, const Vec2* uvs, size_t count,
                     Color color, uint8_t mode, uint8_t weight) {
  if (count < 3) return;
  // Indices count from the start of the whole mesh, so shapes added earlier stay valid.
  uint32_t first = static_cast<uint32_t>(vertices.size());
  uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
  for (size_t i = 0; i < count; ++i) {
    Vec3 p = plane.Map(points[i]);
    vertices.push_back({p.x, p.y, p.z, uvs[i].x, uvs[i].y, r, g, b, a, mode, weight});
  }
  // A fan of count - 2 triangles: a quad gives 0, 1, 2 and 0, 2, 3. This covers the shape properly
  // only when it is convex.
  for (uint32_t i = 1; i + 1 < count; ++i)
    indices.insert(indices.end(), {first, first + i, first + i + 1});
}

void UiMesh::Solid(const UiPlane& plane, const Rect& r, Color color, const Atlas& atlas) {
  if (color.a <= 0 || r.width <= 0 || r.height <= 0) return;
  Vec2 w{atlas.whiteU(), atlas.whiteV()};
  Vec2 p[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
  // The corners share one atlas point, so the texture is constant over the rectangle and the
  // vertex colour decides the look.
  Vec2 uv[4] = {w, w, w, w};
  Quad(plane, p, uv, color);
}

void UiMesh::Sprite(const UiPlane& plane, const Rect& rect, const SpriteRegion& sprite, Color color,
                    const ImageStyle& style) {
  // Rejecting empty rectangles here also keeps the aspect division below away from a zero height.
  if (color.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
  Rect r = rect;
  const AtlasRect& a = sprite.uv;
  if (style.preserveAspect && sprite.width > 0 && sprite.height > 0 &&
      style.type != Image::Type::Sliced) {
    float aspect = static_cast<float>(sprite.width) / static_cast<float>(sprite.height);
    // The rectangle is too wide, so it is narrowed and centred: a square sprite in 200 x 100
    // becomes 100 wide and moves right by 50. Otherwise the height shrinks in the same way.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  // Texture coordinates of a point of the unit square (y up) over the sprite (rows down).
  auto uvAt = [&](Vec2 t) { return Vec2{a.u0 + (a.u1 - a.u0) * t.x, a.v1 + (a.v0 - a.v1) * t.y}; };

  // The same unit-square points give both position and texture coordinates, so a partial fill cuts
  // the picture off rather than squeezing it. Borders play no part here.
  if (style.type == Image::Type::Filled) {
    for (const std::vector<Vec2>& poly :
         FillPolygons(style.fillMethod, style.fillAmount, style.fillClockwise, style.fillOrigin)) {
      std::vector<Vec2> pts, uvs;
      for (Vec2 t : poly) {
        pts.push_back({r.x + r.width * t.x, r.y + r.height * t.y});
        uvs.push_back(uvAt(t));
      }
      Polygon(plane, pts.data(), uvs.data(), pts.size(), color);
    }
    return;
  }

  // A Simple image with a border is sliced too, after any aspect correction above.
  bool sliced = sprite.border > 0 && sprite.width > 0 && sprite.height > 0 &&
                (style.type == Image::Type::Sliced || style.type == Image::Type::Simple);
  if (!sliced) {
    Vec2 p[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    Vec2 uv[4] = {uvAt({0, 0}), uvAt({1, 0}), uvAt({1, 1}), uvAt({0, 1})};
    Quad(plane, p, uv, color);
    return;
  }
  // Nine slices: the corners keep their size (shrunk to fit a small rectangle), the edges and
  // the middle stretch.
  float bx = static_cast<float>(sprite.border) * style.borderScale;
  float by = bx;
  // Capped at half the rectangle, so opposite borders meet but never overlap.
  bx = std::min(bx, r.width * 0.5f);
  by = std::min(by, r.height * 0.5f);
  // Texture borders are fractions of the sprite and do not shrink with the drawn ones: a border of
  // 16 on a sprite 64 wide is 0.25, even when a rectangle 20 wide limits the drawn border to 10.
  float tx = static_cast<float>(sprite.border) / static_cast<float>(sprite.width);
  float ty = static_cast<float>(sprite.border) / static_cast<float>(sprite.height);
  const float xs[4] = {r.x, r.x + bx, r.xMax() - bx, r.xMax()};
  const float ys[4] = {r.y, r.y + by, r.yMax() - by, r.yMax()};
  const float us[4] = {0, tx, 1 - tx, 1};
  const float vs[4] = {0, ty, 1 - ty, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // When the borders use up the full width or height, the middle column or row has no size and
      // is left out.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      Vec2 p[4] = {{xs[i], ys[j]}, {xs[i + 1], ys[j]}, {xs[i + 1], ys[j + 1]}, {xs[i], ys[j + 1]}};
      Vec2 uv[4] = {uvAt({us[i], vs[j]}), uvAt({us[i + 1], vs[j]}), uvAt({us[i + 1], vs[j + 1]}),
                    uvAt({us[i], vs[j + 1]})};
      Quad(plane, p, uv, color);
    }
}

void UiMesh::Text(const UiPlane& plane, const TextBlock& block, const Atlas& atlas) {
  Vec2 w{atlas.whiteU(), atlas.whiteV()};
  for (const TextQuad& q : block.quads) {
    if (q.color.a <= 0) continue;
    // Solid quads keep their place among the glyphs, but use the default image mode with the
    // single atlas point, not the distance field.
    if (q.solid) {
      Vec2 uv[4] = {w, w, w, w};
      Quad(plane, q.corners, uv, q.color);
      continue;
    }
    // Glyph bitmaps are stored with their first row at the top.
    Vec2 uv[4] = {{q.uv.u0, q.uv.v1}, {q.uv.u1, q.uv.v1}, {q.uv.u1, q.uv.v0}, {q.uv.u0, q.uv.v0}};
    Quad(plane, q.corners, uv, q.color, kGlyphMode, q.bold ? 255 : 0);
  }
}

}  // namespace Tarvio::Engine
