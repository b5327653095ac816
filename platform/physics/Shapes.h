#pragma once
// Collider shapes placed in the world, and exact overlap tests between them. Trigger contacts and
// sphere queries use these directly, so they never wait on the rigid-body simulation.

#include <cstdint>

#include "platform/math/Math.h"

namespace Tarvio::Engine {

enum class ShapeKind : uint8_t { Sphere, Box, Capsule };

struct Aabb {
  Vec3 min, max;
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
           min.z <= o.max.z && o.min.z <= max.z;
  }
};

/// A shape in world space, scale applied.
struct WorldShape {
  ShapeKind kind = ShapeKind::Sphere;
  Vec3 center;       // sphere and box centre; capsule segment midpoint
  float radius = 0;  // sphere and capsule
  Vec3 segment;      // capsule: from the midpoint to one end of the core segment
  Vec3 half;         // box half extents along its axes
  Vec3 axis[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};  // box axes, unit length
  Quat rotation;        // world rotation of the collider (box axes, capsule frame)
  int capsuleAxis = 1;  // capsule: its local axis, 0 = x, 1 = y, 2 = z

  Aabb Bounds() const;

  static WorldShape Sphere(Vec3 center, float radius);
  static WorldShape Box(Vec3 center, Vec3 halfExtents, const Quat& rotation);
  /// `axis` is the capsule's local axis in `rotation`, `height` its full length including the caps.
  static WorldShape Capsule(Vec3 center, const Quat& rotation, int axis, float radius,
                            float height);
  /// Full length including the caps.
  float capsuleHeight() const { return 2 * (segment.Magnitude() + radius); }
};

/// True when the two shapes touch or intersect.
bool Overlap(const WorldShape& a, const WorldShape& b);

/// Squared distance from a point to a box (zero inside).
float SqrDistancePointBox(Vec3 p, const WorldShape& box);

}  // namespace Tarvio::Engine
