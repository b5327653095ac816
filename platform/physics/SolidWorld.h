#pragma once
// The rigid-body simulation behind Physics: static, kinematic and dynamic solids with their
// shapes, stepped by Bullet. Triggers never come here. Physics decides what each solid is and
// where it stands; this only hands those facts to Bullet and reads poses and velocities back.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/Shapes.h"

namespace Tarvio::Engine {

/// One piece of a solid's shape, in the solid's own space, scale applied.
struct SolidPart {
  ShapeKind kind = ShapeKind::Sphere;
  Vec3 position;
  Quat rotation;
  float radius = 0;  // sphere, capsule
  Vec3 half;         // box half extents
  float height = 0;  // capsule: full length including caps
  int axis = 1;      // capsule: 0 = x, 1 = y, 2 = z
  bool operator==(const SolidPart&) const = default;
};

enum class SolidType : uint8_t { Static, Kinematic, Dynamic };

struct SolidParams {
  SolidType type = SolidType::Static;
  float mass = 1;
  float drag = 0;
  float angularDrag = 0;
  bool useGravity = true;
  Vec3 linearFactor{1, 1, 1};
  Vec3 angularFactor{1, 1, 1};
  bool operator==(const SolidParams&) const = default;
};

class SolidWorld {
 public:
  SolidWorld();
  ~SolidWorld();
  SolidWorld(const SolidWorld&) = delete;
  SolidWorld& operator=(const SolidWorld&) = delete;

  void gravity(Vec3 g);

  /// A new solid, outside the simulation until it has parameters and a pose.
  int Create();
  void Destroy(int id);
  /// Rebuilds the shape; an empty list leaves a solid that meets nothing (a body with only
  /// triggers still falls).
  void SetShape(int id, const std::vector<SolidPart>& parts);
  void SetParams(int id, const SolidParams& params);
  /// Layer bit of the solid and the layers it meets.
  void SetFilter(int id, uint32_t group, uint32_t mask);
  /// Places the solid. A kinematic solid moved this way carries the velocity of the move into the
  /// step; `teleport` places it without one.
  void SetPose(int id, Vec3 position, const Quat& rotation, bool teleport);
  void GetPose(int id, Vec3& position, Quat& rotation) const;
  void SetVelocity(int id, Vec3 linear, Vec3 angular);
  void GetVelocity(int id, Vec3& linear, Vec3& angular) const;
  /// Force and torque for the next step; the torque impulse acts at once.
  void Push(int id, Vec3 force, Vec3 torque, Vec3 torqueImpulse);

  /// A parked solid stays out of the simulation, keeping its shape and settings, until unparked;
  /// its pose is then as last set.
  void SetParked(int id, bool parked);
  /// One fixed step of `dt` seconds.
  void Step(float dt);
  int solidCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Tarvio::Engine
