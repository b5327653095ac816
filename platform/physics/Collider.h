#pragma once
// Colliders: the shape of an object for physics. A solid collider blocks rigid bodies; a trigger
// blocks nothing and reports what enters and leaves it, through OnTriggerEnter/OnTriggerExit on the
// components of both objects (and of the rigid body each collider belongs to).
//
// A collider belongs to the nearest enabled Rigidbody on its object or above it; without one it
// is static (ground, walls, props), which may still be moved by its transform. The transform's
// scale scales the shape: a sphere by the largest axis, a box per axis, a capsule's length by its
// own axis and its radius by the largest of the other two.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/physics/Shapes.h"

namespace Tarvio::Engine {

class Physics;
class Rigidbody;

class Collider : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  void isTrigger(bool value) {
    isTrigger_ = value;
    ShapeChanged();
  }
  /// Centre of the shape in the object's local space (scaled with it).
  Vec3 center() const { return center_; }
  void center(Vec3 value) {
    center_ = value;
    ShapeChanged();
  }
  /// Collision layer, 0..31; which layers meet is set on Physics. Out of range is refused.
  int layer() const { return layer_; }
  void layer(int value);
  /// The rigid body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  /// World-space bounds as of the last physics step (or of when the collider was enabled).
  Aabb bounds() const;

  virtual ShapeKind shapeKind() const = 0;
  /// The shape in world space, from the transform as it is now.
  virtual WorldShape ComputeWorldShape() const = 0;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  struct Frame {
    Vec3 center;    // the collider's centre in world space
    Quat rotation;  // the transform's world rotation
    Vec3 scale;     // the transform's world scale, absolute
  };
  Frame WorldFrame() const;
  /// Every setter of the shape calls this: physics takes the shape afresh at its next step even
  /// when the transform did not move. Physics hears of it at once, so no step has to ask.
  void ShapeChanged();

 private:
  friend class Physics;
  bool isTrigger_ = false;
  bool shapeChanged_ = true;
  Vec3 center_{};
  int layer_ = 0;
  Physics* physics_ = nullptr;  // set while registered
  int slot_ = -1;
};

class SphereCollider final : public Collider {
  TARVIO_COMPONENT(SphereCollider)
 public:
  /// Radius before scale, in local units.
  float radius() const { return radius_; }
  void radius(float value) {
    radius_ = value;
    ShapeChanged();
  }

  ShapeKind shapeKind() const override { return ShapeKind::Sphere; }
  WorldShape ComputeWorldShape() const override;
  void VisitFields(FieldVisitor& v) override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
  TARVIO_COMPONENT(BoxCollider)
 public:
  /// Full edge lengths before scale.
  Vec3 size() const { return size_; }
  void size(Vec3 value) {
    size_ = value;
    ShapeChanged();
  }

  ShapeKind shapeKind() const override { return ShapeKind::Box; }
  WorldShape ComputeWorldShape() const override;
  void VisitFields(FieldVisitor& v) override;

 private:
  Vec3 size_{1, 1, 1};
};

class CapsuleCollider final : public Collider {
  TARVIO_COMPONENT(CapsuleCollider)
 public:
  float radius() const { return radius_; }
  void radius(float value) {
    radius_ = value;
    ShapeChanged();
  }
  /// Full length including both caps, before scale.
  float height() const { return height_; }
  void height(float value) {
    height_ = value;
    ShapeChanged();
  }
  /// Local axis of the capsule: 0 = x, 1 = y, 2 = z.
  int direction() const { return direction_; }
  void direction(int value) {
    direction_ = value;
    ShapeChanged();
  }

  ShapeKind shapeKind() const override { return ShapeKind::Capsule; }
  WorldShape ComputeWorldShape() const override;
  void VisitFields(FieldVisitor& v) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace Tarvio::Engine
