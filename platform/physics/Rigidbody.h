#pragma once
// A body that moves under physics: gravity, forces, collisions with solid colliders. Its shape is
// every solid collider on its object and below it (down to another Rigidbody). A kinematic body
// is moved only by its transform (a teleport) or by MovePosition/MoveRotation (a move that pushes
// dynamic bodies on the way); it sets off triggers, but forces do not act on it.
//
// The transform is the body's pose between steps: moving the transform moves the body (a
// teleport), and after each step the body writes its pose back to the transform.

#include <cmath>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class Physics;

enum class ForceMode : uint8_t {
  Force,          // newtons, spread over the next step
  Acceleration,   // metres per second², over the next step, whatever the mass
  Impulse,        // newton-seconds, at once
  VelocityChange  // metres per second, at once, whatever the mass
};

/// Bits of Rigidbody::constraints. Frozen axes are world axes.
enum RigidbodyConstraints : int {
  kFreezeNone = 0,
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezePosition = 14,
  kFreezeRotation = 112,
  kFreezeAll = 126,
};

class Rigidbody final : public Component {
  TARVIO_COMPONENT(Rigidbody)
 public:
  /// Kilograms; a value of zero or less is refused.
  float mass() const { return mass_; }
  void mass(float value);
  /// Linear damping per second: each step the velocity is divided by (1 + drag · dt).
  float drag() const { return drag_; }
  void drag(float value);
  float angularDrag() const { return angularDrag_; }
  void angularDrag(float value);
  bool useGravity() const { return useGravity_; }
  void useGravity(bool value);
  bool isKinematic() const { return isKinematic_; }
  void isKinematic(bool value);
  /// RigidbodyConstraints bits.
  int constraints() const { return constraints_; }
  void constraints(int value);
  bool freezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
  void freezeRotation(bool value);

  /// Metres per second, world space.
  Vec3 velocity() const { return velocity_; }
  void velocity(Vec3 value);
  /// Radians per second about each world axis.
  Vec3 angularVelocity() const { return angularVelocity_; }
  void angularVelocity(Vec3 value);

  /// The body's pose: its transform's world pose. Setting it teleports the body.
  Vec3 position() const;
  void position(Vec3 value);
  Quat rotation() const;
  void rotation(const Quat& value);
  /// Moves the body to `target` during the next step; a kinematic body pushes what it meets on
  /// the way. The last call before a step wins.
  void MovePosition(Vec3 target);
  void MoveRotation(const Quat& target);

  /// No effect on a kinematic body.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  /// Torque in newton-metres (or the angular counterparts of the other modes).
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  /// Scales each axis of a world vector by whether position (or rotation) may move along it.
  Vec3 LinearFactor() const;
  Vec3 AngularFactor() const;
  /// Sets isKinematic_ and has physics list its dynamic bodies afresh.
  void KinematicChanged(bool value);

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  int constraints_ = kFreezeNone;

  Vec3 velocity_{};
  Vec3 angularVelocity_{};
  Vec3 force_{};  // accumulated until the next step
  Vec3 torque_{};
  Vec3 torqueImpulse_{};
  Vec3 moveTarget_{};
  Quat rotateTarget_{};
  bool hasMoveTarget_ = false;
  bool hasRotateTarget_ = false;
  bool velocityChanged_ = false;  // set from game code; the next step hands it to the simulation
  bool paramsChanged_ = true;     // mass, drag, gravity, kind or constraints since the last step
  Physics* physics_ = nullptr;    // set while registered
  int slot_ = -1;
};

}  // namespace Tarvio::Engine
