/*
 * Generates vertices and triangle indices for a fixed set of shapes centred on the origin, and
 * caches them by shape, faceting and, where it matters, size. Curved shapes are profiles revolved
 * about y, flat ones are single faces, and the rounded box is six projected grids; all of them add
 * triangles through AddTriangle, which settles the winding. MeshLibrary::Get looks up a key, and
 * on a miss runs BuildMesh, then Facet if asked, and stores the result. The returned id is the
 * mesh's position in meshes_, and the stretch flag tells the caller whether the mesh is unit-sized
 * and still has to be scaled.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace Tarvio::Engine {

namespace {

// Low-poly on purpose: the look, and a few hundred triangles per shape even on software GL.
constexpr int kSegments = 12;  // around the y axis
constexpr int kRings = 8;      // pole to pole on a sphere
constexpr int kCapRings = 3;   // per half-sphere of a capsule
// Steps per quarter-circle on a rounded box, which gives six grid lines along each side of a face.
constexpr int kCornerSteps = 2;

// Normalises `n`, so callers may pass a bare direction such as the cone's (1, 0.5, 1). Indices are
// 16-bit; the shapes here stay far below that limit, the largest being the rounded box with 6
// faces of 36 vertices, 216 in all.
uint16_t AddVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.vertices.push_back({p, n.Normalized(), uv});
  return static_cast<uint16_t>(m.vertices.size() - 1);
}

// Adds a triangle wound outwards (as the vertex normals say); degenerate ones are dropped.
void AddTriangle(MeshData& m, uint16_t a, uint16_t b, uint16_t c) {
  const MeshVertex &va = m.vertices[a], &vb = m.vertices[b], &vc = m.vertices[c];
  Vec3 n = Vec3::Cross(vb.position - va.position, vc.position - va.position);
  // The cross product's length is twice the area, so this drops triangles with a cross length
  // under 1e-7. Poles and the cone's tip rely on it: one half of each quad there has no area.
  if (n.SqrMagnitude() < 1e-14f) return;
  Vec3 outward = va.normal + vb.normal + vc.normal;
  if (Vec3::Dot(n, outward) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// The corners must run round the quad in order, since it is split along the a–c diagonal; either
// direction will do, as AddTriangle turns each half outwards.
void AddQuad(MeshData& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  AddTriangle(m, a, b, c);
  AddTriangle(m, a, c, d);
}

// A flat face: centre `c`, half-axes `u` and `v`, facing `n`.
void AddFace(MeshData& m, Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
  uint16_t a = AddVertex(m, c - u - v, n, {0, 0});
  uint16_t b = AddVertex(m, c + u - v, n, {1, 0});
  uint16_t d = AddVertex(m, c + u + v, n, {1, 1});
  uint16_t e = AddVertex(m, c - u + v, n, {0, 1});
  AddQuad(m, a, b, d, e);
}

MeshData Box(Vec3 h) {
  MeshData m;
  // On all six faces u × v points against the normal, so texture coordinates have the same
  // handedness on each and none is mirrored relative to the others.
  AddFace(m, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, Vec3::Right());
  AddFace(m, {-h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, Vec3::Left());
  AddFace(m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, Vec3::Up());
  AddFace(m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, Vec3::Down());
  AddFace(m, {0, 0, h.z}, {-h.x, 0, 0}, {0, h.y, 0}, Vec3::Forward());
  AddFace(m, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}, Vec3::Back());
  return m;
}

// Rows of (position, normal, v) revolved about y into a closed surface.
struct ProfilePoint {
  float radialX, radialZ;  // radius along x and z at this row
  float y;
  Vec3 normalScale;  // (nr, ny): normal = (nr cosφ / sx, ny, nr sinφ / sz) before normalising
};

// Rows run from top to bottom, so v falls from 1 to 0. At least two rows are needed, because v
// divides by rows.size() - 1.
void Revolve(MeshData& m, const std::vector<ProfilePoint>& rows) {
  // One column more than there are segments: the first and last share a position but carry u = 0
  // and u = 1, so the texture does not run backwards across the last segment.
  const int cols = kSegments + 1;
  uint16_t first = static_cast<uint16_t>(m.vertices.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    const ProfilePoint& p = rows[r];
    for (int j = 0; j < cols; ++j) {
      float phi = 2.0f * kPi * static_cast<float>(j) / kSegments;
      float c = std::cos(phi), s = std::sin(phi);
      Vec3 pos{p.radialX * c, p.y, p.radialZ * s};
      Vec3 n{p.normalScale.x * c, p.normalScale.y, p.normalScale.z * s};
      AddVertex(m, pos, n,
                {static_cast<float>(j) / kSegments,
                 1.0f - static_cast<float>(r) / static_cast<float>(rows.size() - 1)});
    }
  }
  for (size_t r = 0; r + 1 < rows.size(); ++r)
    for (int j = 0; j < kSegments; ++j) {
      auto at = [&](size_t row, int col) {
        return static_cast<uint16_t>(first + row * cols + static_cast<size_t>(col));
      };
      AddQuad(m, at(r, j), at(r + 1, j), at(r + 1, j + 1), at(r, j + 1));
    }
}

// A flat disc at height y facing `up` (+1) or down (−1).
void AddCap(MeshData& m, float rx, float rz, float y, float up) {
  Vec3 n{0, up, 0};
  // The cap has its own rim vertices rather than sharing the side's, because its normals point
  // along y; that keeps the edge sharp.
  uint16_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  uint16_t firstRim = static_cast<uint16_t>(m.vertices.size());
  for (int j = 0; j <= kSegments; ++j) {
    float phi = 2.0f * kPi * static_cast<float>(j) / kSegments;
    float c = std::cos(phi), s = std::sin(phi);
    AddVertex(m, {rx * c, y, rz * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
  }
  for (int j = 0; j < kSegments; ++j)
    AddTriangle(m, centre, static_cast<uint16_t>(firstRim + j),
                static_cast<uint16_t>(firstRim + j + 1));
}

MeshData Sphere() {
  MeshData m;
  std::vector<ProfilePoint> rows;
  for (int i = 0; i <= kRings; ++i) {
    float t = kPi * static_cast<float>(i) / kRings;
    float s = std::sin(t), c = std::cos(t);
    // Radius 0.5 from pole to pole: row 0 is y = 0.5, row 4 the equator, row 8 y = -0.5. On a
    // sphere the normal has the direction of the position, hence (s, c, s).
    rows.push_back({0.5f * s, 0.5f * s, 0.5f * c, {s, c, s}});
  }
  Revolve(m, rows);
  return m;
}

MeshData Cylinder() {
  MeshData m;
  Revolve(m, {{0.5f, 0.5f, 0.5f, {1, 0, 1}}, {0.5f, 0.5f, -0.5f, {1, 0, 1}}});
  AddCap(m, 0.5f, 0.5f, 0.5f, 1);
  AddCap(m, 0.5f, 0.5f, -0.5f, -1);
  return m;
}

MeshData Cone() {
  MeshData m;
  // Side normal of a cone of radius 0.5 and height 1: (h, r) turned outwards.
  Vec3 n{1.0f, 0.5f, 1.0f};
  // The side falls from (0, 0.5) to (0.5, -0.5), a direction of (0.5, -1), and (1, 0.5) is
  // perpendicular to it. The tip is a whole row of vertices at one point, so each column keeps its
  // own normal there.
  Revolve(m, {{0.0f, 0.0f, 0.5f, n}, {0.5f, 0.5f, -0.5f, n}});
  AddCap(m, 0.5f, 0.5f, -0.5f, -1);
  return m;
}

MeshData Capsule(Vec3 size) {
  MeshData m;
  float rx = size.x * 0.5f, rz = size.z * 0.5f;
  // Size (1, 2, 1) gives rc = 0.5 and hy = 0.5: caps of radius 0.5 around a straight part 1 high.
  // Size (2, 1, 2) gives rc = 0.5 and hy = 0, so the caps meet as a flattened ellipsoid.
  float rc = std::min({rx, rz, size.y * 0.5f});  // height of each cap
  float hy = size.y * 0.5f - rc;                 // half-height of the straight part
  auto ellipsoidNormal = [&](float s, float c) {
    // Gradient of the cap's ellipsoid, as (nr cosφ, ny, nr sinφ) scales.
    return Vec3{rx > 0 ? s / rx : 0, rc > 0 ? c / rc : 1, rz > 0 ? s / rz : 0};
  };
  std::vector<ProfilePoint> rows;
  for (int i = 0; i <= kCapRings; ++i) {
    float t = 0.5f * kPi * static_cast<float>(i) / kCapRings;
    float s = std::sin(t), c = std::cos(t);
    rows.push_back({rx * s, rz * s, hy + rc * c, ellipsoidNormal(s, c)});
  }
  // The equator is repeated at -hy, and the quads between the two equator rows form the straight
  // part. When hy is 0 those rows coincide and AddTriangle drops the quads.
  for (int i = 0; i <= kCapRings; ++i) {
    float t = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / kCapRings;
    float s = std::sin(t), c = std::cos(t);
    rows.push_back({rx * s, rz * s, -hy + rc * c, ellipsoidNormal(s, c)});
  }
  Revolve(m, rows);
  return m;
}

// A box whose edges and corners are quarter-circles of radius r: a grid on each face, pulled
// onto the rounded surface around the inner box.
MeshData RoundedBox(Vec3 size) {
  Vec3 h = size * 0.5f;
  float r = std::min({size.x, size.y, size.z}) * 0.2f;
  // Past this point every side is positive, so the texture divisions by h are valid, and each
  // inner half-side is at least 0.3 of the smallest side, which keeps the clamp ranges in order.
  if (r <= 1e-6f) return Box(h);
  Vec3 inner = h - Vec3{r, r, r};
  // Grid lines bunch up in the rounded margins and leave the flat middle as one cell. For half =
  // 0.5 and in = 0.3 they are about -0.5, -0.44, -0.3, 0.3, 0.44 and 0.5.
  auto coords = [&](float half, float in) {
    std::vector<float> c;
    for (int i = kCornerSteps; i >= 0; --i)
      c.push_back(-in - (half - in) * std::sin(0.5f * kPi * static_cast<float>(i) / kCornerSteps));
    for (int i = 0; i <= kCornerSteps; ++i)
      c.push_back(in + (half - in) * std::sin(0.5f * kPi * static_cast<float>(i) / kCornerSteps));
    return c;
  };
  const std::vector<float> cs[3] = {coords(h.x, inner.x), coords(h.y, inner.y),
                                    coords(h.z, inner.z)};
  MeshData m;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      const std::vector<float>& us = cs[ua];
      const std::vector<float>& vs = cs[va];
      uint16_t first = static_cast<uint16_t>(m.vertices.size());
      for (size_t j = 0; j < vs.size(); ++j)
        for (size_t i = 0; i < us.size(); ++i) {
          Vec3 p;
          p[axis] = sign * h[axis];
          p[ua] = us[i];
          p[va] = vs[j];
          // q is the point of the inner box nearest to p. p lies r beyond the inner box along
          // `axis`, so p - q is never zero. Neighbouring faces start from the same p along a
          // shared edge, so positions and normals agree there and no gap opens.
          Vec3 q{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                 std::clamp(p.z, -inner.z, inner.z)};
          Vec3 n = (p - q).Normalized();
          AddVertex(m, q + n * r, n,
                    {(us[i] + h[ua]) / (2 * h[ua]), (vs[j] + h[va]) / (2 * h[va])});
        }
      size_t w = us.size();
      for (size_t j = 0; j + 1 < vs.size(); ++j)
        for (size_t i = 0; i + 1 < w; ++i) {
          auto at = [&](size_t ii, size_t jj) {
            return static_cast<uint16_t>(first + jj * w + ii);
          };
          AddQuad(m, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
  return m;
}

// Whole millimetres make sizes comparable as cache keys: 0.5 becomes 500. Zero, negative and
// non-finite values all become 0, and the cap of 1e6 gives at most 1e9, which fits in 32 bits.
int32_t Millimetres(float v) {
  if (!std::isfinite(v) || v <= 0) return 0;
  return static_cast<int32_t>(std::lround(std::min(v, 1e6f) * 1000.0f));
}

}  // namespace

// The match is exact and case-sensitive; `out` is left untouched when the name is unknown.
bool ParseMeshShape(std::string_view name, MeshShape& out) {
  static constexpr std::pair<std::string_view, MeshShape> kNames[] = {
      {"box", MeshShape::Box},           {"rounded_box", MeshShape::RoundedBox},
      {"sphere", MeshShape::Sphere},     {"capsule", MeshShape::Capsule},
      {"cylinder", MeshShape::Cylinder}, {"cone", MeshShape::Cone},
      {"plane", MeshShape::Plane},       {"quad", MeshShape::Quad}};
  for (const auto& [n, s] : kNames)
    if (n == name) {
      out = s;
      return true;
    }
  return false;
}

// The two exceptions derive their rounding from the size itself, so stretching a unit mesh would
// distort their caps and corners; they are built for each size instead.
bool StretchesWithSize(MeshShape shape) {
  return shape != MeshShape::Capsule && shape != MeshShape::RoundedBox;
}

MeshData BuildMesh(MeshShape shape, Vec3 size) {
  MeshData m;
  switch (shape) {
    case MeshShape::Box:
      m = Box(size * 0.5f);
      break;
    case MeshShape::RoundedBox:
      m = RoundedBox(size);
      break;
    case MeshShape::Sphere:
      m = Sphere();
      break;
    case MeshShape::Capsule:
      m = Capsule(size);
      break;
    case MeshShape::Cylinder:
      m = Cylinder();
      break;
    case MeshShape::Cone:
      m = Cone();
      break;
    case MeshShape::Plane:
      AddFace(m, {}, {0.5f, 0, 0}, {0, 0, 0.5f}, Vec3::Up());
      break;
    case MeshShape::Quad:
      AddFace(m, {}, {0.5f, 0, 0}, {0, 0.5f, 0}, Vec3::Back());
      break;
  }
  if (shape == MeshShape::Sphere || shape == MeshShape::Cylinder || shape == MeshShape::Cone) {
    // Built at unit size; stretch the positions when a caller asks for another size.
    for (MeshVertex& v : m.vertices) v.position = Vec3::Scale(v.position, size);
  }
  if (shape == MeshShape::Plane || shape == MeshShape::Quad)
    for (MeshVertex& v : m.vertices) v.position = Vec3::Scale(v.position, size);
  // The shapes are centred on the origin, so the largest absolute coordinate on each axis is the
  // half-extent.
  Vec3 h;
  for (const MeshVertex& v : m.vertices)
    for (int a = 0; a < 3; ++a) h[a] = std::max(h[a], std::fabs(v.position[a]));
  m.halfExtent = h;
  return m;
}

// Gives each triangle three vertices of its own carrying the face normal, so shading no longer
// blends across edges. The cross product points outwards because AddTriangle already ordered the
// corners that way.
MeshData Facet(const MeshData& smooth) {
  MeshData m;
  m.halfExtent = smooth.halfExtent;
  m.vertices.reserve(smooth.indices.size());
  m.indices.reserve(smooth.indices.size());
  for (size_t i = 0; i + 2 < smooth.indices.size(); i += 3) {
    const MeshVertex& a = smooth.vertices[smooth.indices[i]];
    const MeshVertex& b = smooth.vertices[smooth.indices[i + 1]];
    const MeshVertex& c = smooth.vertices[smooth.indices[i + 2]];
    Vec3 n = Vec3::Cross(b.position - a.position, c.position - a.position).Normalized();
    for (const MeshVertex* v : {&a, &b, &c}) {
      m.indices.push_back(static_cast<uint16_t>(m.vertices.size()));
      m.vertices.push_back({v->position, n, v->uv});
    }
  }
  return m;
}

MeshLibrary::Entry MeshLibrary::Get(std::string_view shapeName, Vec3 size, bool faceted) {
  MeshShape shape;
  if (!ParseMeshShape(shapeName, shape)) {
    shape = MeshShape::Box;
    // Each unknown name is logged once, however often it is asked for.
    if (std::find(warned_.begin(), warned_.end(), shapeName) == warned_.end()) {
      warned_.emplace_back(shapeName);
      Log::Warning("Unknown mesh \"" + std::string(shapeName) + "\": drawn as a box");
    }
  }
  return Get(shape, size, faceted);
}

MeshLibrary::Entry MeshLibrary::Get(MeshShape shape, Vec3 size, bool faceted) {
  bool stretch = StretchesWithSize(shape);
  // Stretching shapes keep zeros for the size, so one unit mesh serves every size of that shape
  // and faceting.
  Key key{shape, faceted, 0, 0, 0};
  if (!stretch)
    key = {shape, faceted, Millimetres(size.x), Millimetres(size.y), Millimetres(size.z)};
  auto it = ids_.find(key);
  if (it != ids_.end()) return {it->second, stretch};
  // Built from the rounded key, not from `size`, so the mesh does not depend on which of several
  // nearly equal sizes came first: 0.5004 and 0.5 both build at 0.5.
  Vec3 built = stretch
                   ? Vec3::One()
                   : Vec3{static_cast<float>(key.x) / 1000.0f, static_cast<float>(key.y) / 1000.0f,
                          static_cast<float>(key.z) / 1000.0f};
  // Taken before the push, so it is the index the new mesh is about to get.
  uint32_t id = static_cast<uint32_t>(meshes_.size());
  MeshData mesh = BuildMesh(shape, built);
  meshes_.push_back(faceted ? Facet(mesh) : std::move(mesh));
  ids_.emplace(key, id);
  return {id, stretch};
}

}  // namespace Tarvio::Engine
