#pragma once
// Position, rotation and scale of a game object, relative to its parent, with ordered children.

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class GameObject;

enum class Space { Self, World };

class Transform final : public Object {
 public:
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}

  GameObject& gameObject() const { return *gameObject_; }

  Vec3 localPosition() const { return localPosition_; }
  void localPosition(Vec3 p) { StorePosition(p); }
  Quat localRotation() const { return localRotation_; }
  void localRotation(const Quat& q) {
    // Already-unit rotations are kept bit for bit, so tweened end values land exactly.
    float n = Quat::Dot(q, q);
    StoreRotation(std::fabs(n - 1.0f) < 1e-6f ? q : q.Normalized());
  }
  Vec3 localScale() const { return localScale_; }
  void localScale(Vec3 s) { StoreScale(s); }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void localEulerAngles(Vec3 e) { StoreRotation(Quat::Euler(e)); }

  Vec3 position() const { return parent_ ? ParentedPosition() : localPosition_; }
  void position(Vec3 worldPosition) {
    if (parent_)
      SetParentedPosition(worldPosition);
    else
      StorePosition(worldPosition);
  }
  Quat rotation() const;
  void rotation(const Quat& worldRotation);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void eulerAngles(Vec3 e) { rotation(Quat::Euler(e)); }
  /// World scale, ignoring any skew from rotated non-uniform parents.
  Vec3 lossyScale() const;
  void SetPositionAndRotation(Vec3 p, const Quat& q);

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  /// Turns the object so its forward points along `direction` (world up kept as up).
  void forward(Vec3 direction) { rotation(Quat::LookRotation(direction, Vec3::Up())); }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().InverseAffine(); }
  Vec3 TransformPoint(Vec3 localPoint) const;
  Vec3 InverseTransformPoint(Vec3 worldPoint) const;
  /// Rotates a direction from local to world space (scale ignored).
  Vec3 TransformDirection(Vec3 localDirection) const { return rotation() * localDirection; }
  Vec3 InverseTransformDirection(Vec3 worldDirection) const {
    return rotation().Inverse() * worldDirection;
  }
  /// Local to world for a vector (scale applied, position ignored).
  Vec3 TransformVector(Vec3 v) const;

  void Translate(Vec3 delta, Space relativeTo = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space relativeTo = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::Up());
  void LookAt(const Transform& target, Vec3 worldUp = Vec3::Up()) {
    LookAt(target.position(), worldUp);
  }

  Transform* parent() const { return parent_; }
  /// Reparents; with `worldPositionStays` the world pose is kept, otherwise the local one.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(settled().size()); }
  Transform* GetChild(int index) const { return settled().at(static_cast<size_t>(index)); }
  const std::vector<Transform*>& children() const { return settled(); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;
  /// Child by name, or by a slash-separated path of names ("Body/Head").
  Transform* Find(std::string_view path) const;
  void DetachChildren();

  // Change stamps, for caches of world poses (physics skips colliders that did not move). Each
  // says when that part of the local pose last changed, on a clock shared by every transform
  // that only runs forward; a new parent counts as a change of all three. Writing the value a
  // part already has changes nothing. Main thread only, like the rest of the scene.
  uint64_t positionStamp() const { return positionStamp_; }
  uint64_t rotationStamp() const { return rotationStamp_; }
  uint64_t scaleStamp() const { return scaleStamp_; }
  /// The clock now: every change made after this call carries a later stamp.
  static uint64_t ChangeClock() { return changeClock_; }

  // Watching moves, for a cache of world poses (physics) that would rather hear of a move than
  // look at every transform it depends on. A transform with a watch on it or below it that
  // changes (any part of its local pose, or its parent) is queued once in its world's moved list
  // (World::TakeMovedTransforms); the watcher then looks below it. Main thread only.
  /// Adds (`delta` > 0) or drops watches on this transform.
  void Watch(int delta);
  /// Watches on this transform and every one below it.
  uint32_t watchedBelow() const { return watchedBelow_; }
  /// Watches on this transform itself.
  uint32_t watches() const { return watches_; }
  /// Free for the watcher to keep its own link in (physics: the first of its colliders here).
  int32_t watchLink = -1;

 private:
  friend class GameObject;
  friend class World;
  friend class Instantiator;

  // The children list without the destroyed ones whose removal is still deferred (see
  // World::DetachFromParent); every reader goes through this, so the deferral is never seen.
  const std::vector<Transform*>& settled() const {
    if (pendingRemovals_ != 0) SettleChildren();
    return children_;
  }
  void SettleChildren() const;
  Vec3 ParentedPosition() const;
  void SetParentedPosition(Vec3 worldPosition);
  void StorePosition(Vec3 p) {
    if (!(p == localPosition_)) {
      positionStamp_ = ++changeClock_;
      PoseChanged();
    }
    localPosition_ = p;
  }
  void StoreRotation(const Quat& q) {
    if (!(q == localRotation_)) {
      rotationStamp_ = ++changeClock_;
      InvalidateWorldRotation();
      PoseChanged();
    }
    localRotation_ = q;
  }
  /// Part of the local pose changed: a watcher hears of it.
  void PoseChanged() {
    if (watchedBelow_ != 0 && movedIndex_ < 0) QueueMoved();
  }
  void QueueMoved();
  /// Adds `delta` to the watches counted on this transform and every one above it.
  void CountWatchesUp(int delta);
  /// Before parent_ changes: the watches here leave the parents above.
  void LeaveParentWatches();
  /// After parent_ changed: the watches here join the new parents.
  void JoinParentWatches();
  /// The kept world rotations of this transform (unless a root) and of every one below it are
  /// out of date. A kept one is only ever computed from its parent's, made current first; so a
  /// transform already marked has all of its descendants marked and the walk stops there.
  /// Children are visited only when one of them kept a rotation since the last such walk.
  void InvalidateWorldRotation() {
    if (parent_) {
      if (worldRotationStale_) return;
      worldRotationStale_ = true;
    }
    InvalidateChildRotations();
  }
  /// After parent_ changed: a root keeps nothing, so below it the rule above may not hold.
  void ParentChanged() {
    worldRotationStale_ = true;
    InvalidateChildRotations();
    PoseChanged();
  }
  void InvalidateChildRotations() {
    if (!childKeptRotation_) return;
    childKeptRotation_ = false;
    for (Transform* c : children_) c->InvalidateWorldRotation();
  }
  void StoreScale(Vec3 s) {
    if (!(s == localScale_)) {
      scaleStamp_ = ++changeClock_;
      PoseChanged();
    }
    localScale_ = s;
  }

  static inline uint64_t changeClock_ = 0;

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  // Mutable for the deferred removals only: settling them changes no observable state.
  mutable std::vector<Transform*> children_;
  mutable uint32_t pendingRemovals_ = 0;  // destroyed children still in children_
  bool detachPending_ = false;            // this one is such a child
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  uint64_t positionStamp_ = 0;
  uint64_t rotationStamp_ = 0;
  uint64_t scaleStamp_ = 0;
  // rotation() of a transform with a parent, kept: it is read far more often than it changes.
  mutable Quat worldRotation_{};
  mutable bool worldRotationStale_ = true;
  mutable bool childKeptRotation_ = false;  // a child computed its kept rotation from this one
  uint32_t watchedBelow_ = 0;  // see Watch
  uint32_t watches_ = 0;       // of those, on this transform itself
  int32_t movedIndex_ = -1;    // place in the world's moved list, or -1
};

}  // namespace Tarvio::Engine
