/*
 * Builds world-space spheres, boxes and capsules and tests pairs of them for contact. The
 * factories derive the axes or core segment once, and Bounds() and the tests read those derived
 * fields. Overlap() sorts a pair by kind and picks a test: round shapes shrink to a point or a
 * segment whose squared distance is held against squared radii, while two boxes go through
 * separating axes. Nothing is kept between calls.
 */
#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace Tarvio::Engine {

namespace {

Vec3 Abs(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Projects p onto the line and clamps to the segment. With a = (0,0,0), b = (4,0,0), p = (6,3,0),
// t is 24/16, clamped to 1, and the result is 4 + 9 = 13. A segment of no length keeps t at 0,
// which avoids a division by zero.
float SqrDistancePointSegment(Vec3 p, Vec3 a, Vec3 b) {
  Vec3 ab = b - a;
  float len2 = ab.SqrMagnitude();
  float t = len2 > 0 ? Mathf::Clamp01(Vec3::Dot(p - a, ab) / len2) : 0.0f;
  return (a + ab * t - p).SqrMagnitude();
}

// Closest points of two segments [p1, q1] and [p2, q2]; returns their squared distance.
float SqrDistanceSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
  // Compared with squared lengths, so a segment up to 1e-6 long counts as a point.
  constexpr float kTiny = 1e-12f;
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = Vec3::Dot(d1, d1), e = Vec3::Dot(d2, d2), f = Vec3::Dot(d2, r);
  float s = 0, t = 0;
  if (a <= kTiny && e <= kTiny) return r.SqrMagnitude();
  if (a <= kTiny) {
    t = Mathf::Clamp01(f / e);
  } else {
    float c = Vec3::Dot(d1, r);
    if (e <= kTiny) {
      s = Mathf::Clamp01(-c / a);
    } else {
      float b = Vec3::Dot(d1, d2);
      float denom = a * e - b * b;
      // The denominator nears zero for parallel segments; any s will do then, and t is fitted to
      // it below.
      s = denom > kTiny ? Mathf::Clamp01((b * f - c * e) / denom) : 0.0f;
      // The best t for this s. If it falls outside the segment, t is pinned to that end and s is
      // solved again for it, since the first s belonged to another point.
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = Mathf::Clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = Mathf::Clamp01((b - c) / a);
      }
    }
  }
  return (p1 + d1 * s - (p2 + d2 * t)).SqrMagnitude();
}

// Separating-axis test of two oriented boxes: the three face normals of each, then the nine
// edge-edge cross products. Touching counts as overlapping.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
  float R[3][3], AbsR[3][3];
  // Near-parallel edges make a cross product almost zero; the epsilon keeps those axes from
  // reporting a false separation.
  constexpr float kEps = 1e-6f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cosines between the axes: R turns b's axes into a's frame, where the remaining tests run.
      R[i][j] = Vec3::Dot(a.axis[i], b.axis[j]);
      AbsR[i][j] = std::fabs(R[i][j]) + kEps;
    }
  Vec3 d = b.center - a.center;
  float t[3] = {Vec3::Dot(d, a.axis[0]), Vec3::Dot(d, a.axis[1]), Vec3::Dot(d, a.axis[2])};
  const float ea[3] = {a.half.x, a.half.y, a.half.z};
  const float eb[3] = {b.half.x, b.half.y, b.half.z};
  for (int i = 0; i < 3; ++i) {
    float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  // Column j of R projects the centre offset, already in a's frame, onto b's axis j.
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
    float dist = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(dist) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The cross axis is not unit length, but both radii and the distance carry the same scale,
      // so the comparison holds.
      float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
      float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
      float dist = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::fabs(dist) > ra + rb) return false;
    }
  }
  return true;
}

// The squared distance from a point moving along a segment to a convex box is convex in the
// segment parameter, so a golden-section search finds its minimum.
bool CapsuleBox(const WorldShape& cap, const WorldShape& box) {
  Vec3 a = cap.center - cap.segment, b = cap.center + cap.segment;
  float r2 = cap.radius * cap.radius;
  auto f = [&](float t) { return SqrDistancePointBox(a + (b - a) * t, box); };
  constexpr float kInvPhi = 0.6180339887f;
  float lo = 0, hi = 1;
  float x1 = hi - (hi - lo) * kInvPhi, x2 = lo + (hi - lo) * kInvPhi;
  float f1 = f(x1), f2 = f(x2);
  // The search samples only inside the range, so contact at an end is tested here.
  if (f(0) <= r2 || f(1) <= r2) return true;
  // Each round keeps 0.618 of the range and reuses one sample, so it costs one new distance; 32
  // rounds leave about 2e-7 of the segment.
  for (int i = 0; i < 32; ++i) {
    if (f1 <= r2 || f2 <= r2) return true;
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - (hi - lo) * kInvPhi;
      f1 = f(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + (hi - lo) * kInvPhi;
      f2 = f(x2);
    }
  }
  return std::min(f1, f2) <= r2;
}

}  // namespace

// Sums the squared excess beyond the faces along each box axis. With a half extent of 1, a
// coordinate of 3 adds 4 and one of 0.5 adds nothing. The axes must be unit length.
float SqrDistancePointBox(Vec3 p, const WorldShape& box) {
  Vec3 d = p - box.center;
  const float e[3] = {box.half.x, box.half.y, box.half.z};
  float sum = 0;
  for (int i = 0; i < 3; ++i) {
    float x = Vec3::Dot(d, box.axis[i]);
    float excess = x > e[i] ? x - e[i] : (x < -e[i] ? x + e[i] : 0.0f);
    sum += excess * excess;
  }
  return sum;
}

WorldShape WorldShape::Sphere(Vec3 center, float radius) {
  WorldShape s;
  s.kind = ShapeKind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

// The tests read `axis`, not `rotation`, so both must change together.
WorldShape WorldShape::Box(Vec3 center, Vec3 halfExtents, const Quat& rotation) {
  WorldShape s;
  s.kind = ShapeKind::Box;
  s.center = center;
  s.half = halfExtents;
  s.rotation = rotation;
  s.axis[0] = rotation * Vec3::Right();
  s.axis[1] = rotation * Vec3::Up();
  s.axis[2] = rotation * Vec3::Forward();
  return s;
}

WorldShape WorldShape::Capsule(Vec3 center, const Quat& rotation, int axis, float radius,
                               float height) {
  WorldShape s;
  s.kind = ShapeKind::Capsule;
  s.center = center;
  s.radius = radius;
  s.rotation = rotation;
  s.capsuleAxis = axis;
  Vec3 local = axis == 0 ? Vec3::Right() : (axis == 2 ? Vec3::Forward() : Vec3::Up());
  Vec3 direction = rotation * local;
  // A capsule shorter than its two caps is a sphere.
  s.segment = direction * std::max(0.0f, height * 0.5f - radius);
  return s;
}

Aabb WorldShape::Bounds() const {
  Vec3 ext;
  switch (kind) {
    case ShapeKind::Sphere:
      ext = {radius, radius, radius};
      break;
    case ShapeKind::Capsule:
      ext = Abs(segment) + Vec3{radius, radius, radius};
      break;
    case ShapeKind::Box:
      // Each world extent sums the projected half extents: a square of half size 1 turned by 45°
      // reaches 1.414.
      ext = Abs(axis[0]) * half.x + Abs(axis[1]) * half.y + Abs(axis[2]) * half.z;
      break;
  }
  return {center - ext, center + ext};
}

// The swap relies on the enum order Sphere, Box, Capsule; equal kinds are not swapped, so the
// recursion ends after one call.
bool Overlap(const WorldShape& a, const WorldShape& b) {
  // Order the pair so that each combination is handled once below.
  if (static_cast<int>(a.kind) > static_cast<int>(b.kind)) return Overlap(b, a);
  float rs = a.radius + b.radius;
  switch (a.kind) {
    case ShapeKind::Sphere:
      if (b.kind == ShapeKind::Sphere) return (a.center - b.center).SqrMagnitude() <= rs * rs;
      if (b.kind == ShapeKind::Box) return SqrDistancePointBox(a.center, b) <= a.radius * a.radius;
      return SqrDistancePointSegment(a.center, b.center - b.segment, b.center + b.segment) <=
             rs * rs;
    case ShapeKind::Box:
      if (b.kind == ShapeKind::Box) return BoxBox(a, b);
      return CapsuleBox(b, a);
    case ShapeKind::Capsule:
      return SqrDistanceSegmentSegment(a.center - a.segment, a.center + a.segment,
                                       b.center - b.segment, b.center + b.segment) <= rs * rs;
  }
  return false;
}

}  // namespace Tarvio::Engine
