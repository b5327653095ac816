/*
 * Turns collider settings and the transform chain into world-space shapes, and keeps physics
 * informed of changes. Enabling registers a collider with the world's Physics; while registered,
 * changes are passed on by slot and body and bounds queries go to Physics. Each concrete shape
 * starts from WorldFrame and applies its own scaling rule.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace Tarvio::Engine {

namespace {
float MaxAbs(float a, float b) {
  return std::max(std::fabs(a), std::fabs(b));
}
}  // namespace

void Collider::layer(int value) {
  if (value < 0 || value >= Physics::kLayerCount) {
    Log::Error("Collider on '" + gameObject().name() + "': layer " + std::to_string(value) +
               " is outside 0..31; it stays on layer " + std::to_string(layer_));
    return;
  }
  layer_ = value;
  ShapeChanged();
}

// The flag is set even while unregistered; only the notification needs physics_ and a slot.
void Collider::ShapeChanged() {
  shapeChanged_ = true;
  if (physics_) physics_->ColliderChanged(slot_);
}

Rigidbody* Collider::attachedRigidbody() const {
  return physics_ ? physics_->BodyOf(*this) : nullptr;
}

// While unregistered, the bounds are computed from the current transform instead.
Aabb Collider::bounds() const {
  return physics_ ? physics_->BoundsOf(*this) : ComputeWorldShape().Bounds();
}

void Collider::VisitFields(FieldVisitor& v) {
  // A visitor may write any field below.
  ShapeChanged();
  v("isTrigger", isTrigger_);
  v("center", center_);
  v("layer", layer_);
}

void Collider::OnEnable() {
  Physics::Of(world()).AddCollider(*this);
}

void Collider::OnDisable() {
  if (physics_) physics_->RemoveCollider(*this);
}

Collider::Frame Collider::WorldFrame() const {
  // One walk up the parents for all three, where the transform's own accessors take one each:
  // this runs for every collider on every step.
  Vec3 p = center_, s = Vec3::One();
  Quat q = Quat::Identity();
  for (const Transform* t = &transform(); t; t = t->parent()) {
    Quat lr = t->localRotation();
    Vec3 ls = t->localScale();
    // Scale, then rotate, then translate, once per level. Without rotation, a centre at x = 1
    // under scale 2 and position 5 becomes 7; a parent with scale 3 at the origin makes it 21.
    p = t->localPosition() + lr * Vec3::Scale(ls, p);
    q = lr * q;
    s = Vec3::Scale(ls, s);
  }
  // Signs are dropped only here, after p has used them, so a negative scale still mirrors the
  // centre.
  return {p, q.Normalized(), {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}};
}

WorldShape SphereCollider::ComputeWorldShape() const {
  Frame f = WorldFrame();
  // Radius 0.5 under scale (1, 3, 2) gives 1.5.
  WorldShape shape = WorldShape::Sphere(
      f.center, std::fabs(radius_) * std::max({f.scale.x, f.scale.y, f.scale.z}));
  shape.rotation = f.rotation;
  return shape;
}

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("radius", radius_);
}

WorldShape BoxCollider::ComputeWorldShape() const {
  Frame f = WorldFrame();
  // Half extents, made absolute below because size_ may be negative.
  Vec3 half = Vec3::Scale(f.scale, size_) * 0.5f;
  return WorldShape::Box(f.center, {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)},
                         f.rotation);
}

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("size", size_);
}

WorldShape CapsuleCollider::ComputeWorldShape() const {
  Frame f = WorldFrame();
  const Vec3& s = f.scale;
  // Any int can be stored as direction, so it is clamped before indexing: 5 acts as 2.
  int axis = std::clamp(direction_, 0, 2);
  float length = s[axis];
  // With direction 1 and scale (1, 3, 2), length is 3 and across is 2, so radius 0.5 and height 2
  // become 1 and 6.
  float across = axis == 0 ? MaxAbs(s.y, s.z) : (axis == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y));
  return WorldShape::Capsule(f.center, f.rotation, axis, std::fabs(radius_) * across,
                             std::fabs(height_) * length);
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("radius", radius_);
  v("height", height_);
  v("direction", direction_);
}

}  // namespace Tarvio::Engine
