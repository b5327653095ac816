/*
 * Holds the settings and requested motion of one rigid body between physics steps. Setters store
 * values and raise `paramsChanged_` or `velocityChanged_`, so a step can tell what to hand to the
 * simulation. Forces and torques either add up in accumulators or change the stored velocities at
 * once, depending on the mode. Enabling registers the body with its world's physics, and a change
 * of kind marks that physics' list of dynamic bodies stale.
 */
#include "platform/physics/Rigidbody.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace Tarvio::Engine {

namespace {
float Free(int constraints, int bit) {
  return (constraints & bit) ? 0.0f : 1.0f;
}
}  // namespace

void Rigidbody::mass(float value) {
  // Written as a negated test so that NaN is refused too: `value <= 0` would let it through.
  // AddForce divides by the mass.
  if (!(value > 0) || !std::isfinite(value)) {
    Log::Error("Rigidbody on '" + gameObject().name() + "': mass " + std::to_string(value) +
               " must be above zero; it stays " + std::to_string(mass_));
    return;
  }
  mass_ = value;
  paramsChanged_ = true;
}

void Rigidbody::drag(float value) {
  // Negative values and NaN both become 0.
  drag_ = value > 0 ? value : 0.0f;
  paramsChanged_ = true;
}

void Rigidbody::angularDrag(float value) {
  angularDrag_ = value > 0 ? value : 0.0f;
  paramsChanged_ = true;
}

void Rigidbody::useGravity(bool value) {
  useGravity_ = value;
  paramsChanged_ = true;
}

void Rigidbody::isKinematic(bool value) {
  if (value == isKinematic_) return;
  KinematicChanged(value);
  if (value) {
    // Motion and pending forces are dropped, so none of them resurface when the body turns dynamic
    // again.
    velocity_ = angularVelocity_ = force_ = torque_ = torqueImpulse_ = Vec3{};
  }
  velocityChanged_ = true;
}

void Rigidbody::constraints(int value) {
  constraints_ = value & kFreezeAll;
  paramsChanged_ = true;
}

void Rigidbody::freezeRotation(bool value) {
  constraints(value ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation));
}

// One factor per axis: with only Y frozen this is (1, 0, 1), so AddForce turns (3, 5, 2) into (3,
// 0, 2).
Vec3 Rigidbody::LinearFactor() const {
  return {Free(constraints_, kFreezePositionX), Free(constraints_, kFreezePositionY),
          Free(constraints_, kFreezePositionZ)};
}

Vec3 Rigidbody::AngularFactor() const {
  return {Free(constraints_, kFreezeRotationX), Free(constraints_, kFreezeRotationY),
          Free(constraints_, kFreezeRotationZ)};
}

void Rigidbody::velocity(Vec3 value) {
  if (isKinematic_) return;
  velocity_ = value;
  velocityChanged_ = true;
}

void Rigidbody::angularVelocity(Vec3 value) {
  if (isKinematic_) return;
  angularVelocity_ = value;
  velocityChanged_ = true;
}

Vec3 Rigidbody::position() const {
  return transform().position();
}

void Rigidbody::position(Vec3 value) {
  transform().position(value);
}

Quat Rigidbody::rotation() const {
  return transform().rotation();
}

void Rigidbody::rotation(const Quat& value) {
  transform().rotation(value);
}

void Rigidbody::MovePosition(Vec3 target) {
  // Only recorded here, the transform stays put; a later call replaces the target.
  moveTarget_ = target;
  hasMoveTarget_ = true;
}

void Rigidbody::MoveRotation(const Quat& target) {
  rotateTarget_ = target.Normalized();
  hasRotateTarget_ = true;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (isKinematic_) return;
  Vec3 f = Vec3::Scale(force, LinearFactor());
  switch (mode) {
    case ForceMode::Force:
      force_ += f;
      break;
    case ForceMode::Acceleration:
      // Uses the mass at the time of the call: 3 m/s² on 2 kg adds 6 N.
      force_ += f * mass_;
      break;
    case ForceMode::Impulse:
      velocity_ += f / mass_;
      velocityChanged_ = true;
      break;
    case ForceMode::VelocityChange:
      velocity_ += f;
      velocityChanged_ = true;
      break;
  }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (isKinematic_) return;
  Vec3 t = Vec3::Scale(torque, AngularFactor());
  switch (mode) {
    case ForceMode::Force:
      torque_ += t;
      break;
    case ForceMode::Acceleration:
      // Needs no inertia: 10 rad/s² over a 0.02 s step adds 0.2 rad/s at once.
      angularVelocity_ += t * world().time().fixedDeltaTime;
      velocityChanged_ = true;
      break;
    case ForceMode::Impulse:
      // Kept apart from the angular velocity, since turning it into one takes the inertia, which
      // is not held here.
      torqueImpulse_ += t;
      break;
    case ForceMode::VelocityChange:
      angularVelocity_ += t;
      velocityChanged_ = true;
      break;
  }
}

void Rigidbody::KinematicChanged(bool value) {
  isKinematic_ = value;
  paramsChanged_ = true;
  if (physics_) physics_->dynamicStale_ = true;
}

void Rigidbody::VisitFields(FieldVisitor& v) {
  // A visitor may write any field below; the next step lists the dynamic bodies afresh.
  paramsChanged_ = true;
  if (physics_) physics_->dynamicStale_ = true;
  v("mass", mass_);
  v("drag", drag_);
  v("angularDrag", angularDrag_);
  v("useGravity", useGravity_);
  v("isKinematic", isKinematic_);
  v("constraints", constraints_);
}

void Rigidbody::OnEnable() {
  Physics::Of(world()).AddBody(*this);
}

void Rigidbody::OnDisable() {
  // Goes through `physics_` rather than Physics::Of, which would create the physics just to leave
  // it.
  if (physics_) physics_->RemoveBody(*this);
}

}  // namespace Tarvio::Engine
