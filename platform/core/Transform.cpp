/*
 * Turns local poses into world poses by walking up the parents, and world-space writes back into
 * local values through the parent's inverse. Only the world rotation is kept between reads;
 * positions, scales and matrices are worked out afresh on each call. The pose setters end in the
 * Store functions, which stamp a change and queue a watched transform in the world's moved list.
 * Child lists may still hold destroyed entries, so they are settled before they are read or
 * reordered.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

Vec3 Transform::ParentedPosition() const {
  return parent_->TransformPoint(localPosition_);
}

void Transform::SetParentedPosition(Vec3 p) {
  StorePosition(parent_->InverseTransformPoint(p));
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  if (worldRotationStale_) {
    // The recursion makes the parent's rotation current first, which is what lets an invalidation
    // stop at a transform already marked stale.
    worldRotation_ = (parent_->rotation() * localRotation_).Normalized();
    worldRotationStale_ = false;
    // Tells the parent's next invalidation to visit its children; without it this kept value would
    // outlive a turn of the parent.
    parent_->childKeptRotation_ = true;
  }
  return worldRotation_;
}

void Transform::rotation(const Quat& q) {
  // World is parent times local, so the parent is undone from the left: under a parent yawed 90
  // degrees, a world yaw of 120 is stored as a local 30.
  localRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

Vec3 Transform::lossyScale() const {
  return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPositionAndRotation(Vec3 p, const Quat& q) {
  position(p);
  rotation(q);
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vec3 Transform::TransformPoint(Vec3 p) const {
  // Walk up without building matrices: scale, rotate, translate at each level.
  Vec3 r = localPosition_ + localRotation_ * Vec3::Scale(localScale_, p);
  return parent_ ? parent_->TransformPoint(r) : r;
}

Vec3 Transform::InverseTransformPoint(Vec3 worldPoint) const {
  // Undoes the levels from the root down, each in the order translate, rotate, scale: at position
  // 10 with scale 2 and no rotation, x = 14 gives (14 - 10) / 2 = 2. An axis scaled to 0 has no
  // inverse and gives 0.
  Vec3 p = parent_ ? parent_->InverseTransformPoint(worldPoint) : worldPoint;
  Vec3 unrotated = localRotation_.Inverse() * (p - localPosition_);
  auto safeDiv = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

Vec3 Transform::TransformVector(Vec3 v) const {
  Vec3 r = localRotation_ * Vec3::Scale(localScale_, v);
  return parent_ ? parent_->TransformVector(r) : r;
}

void Transform::Translate(Vec3 delta, Space relativeTo) {
  // Self turns delta without scaling it, so its length is in world units even under scaled
  // parents.
  position(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vec3 euler, Space relativeTo) {
  Quat q = Quat::Euler(euler);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (relativeTo == Space::Self)
    localRotation(localRotation_ * q);
  else
    rotation(q * rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space relativeTo) {
  Quat q = Quat::AngleAxis(degrees, axis);
  if (relativeTo == Space::Self)
    localRotation(localRotation_ * q);
  else
    rotation(q * rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::AngleAxis(degrees, axis);
  position(point + q * (position() - point));
  rotation(q * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 d = target - position();
  if (d.Magnitude() <= kEpsilon) return;  // too close to give a direction: Normalized() is zero
  rotation(Quat::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  Transform* before = parent_;
  gameObject_->world().Reparent(*this, newParent, worldPositionStays);
  // The world pose now hangs on other parents, and the scale may have been rewritten directly.
  if (parent_ != before) positionStamp_ = rotationStamp_ = scaleStamp_ = ++changeClock_;
}

void Transform::Watch(int delta) {
  watches_ = static_cast<uint32_t>(static_cast<int64_t>(watches_) + delta);
  CountWatchesUp(delta);
}

void Transform::CountWatchesUp(int delta) {
  for (Transform* t = this; t; t = t->parent_) {
    t->watchedBelow_ = static_cast<uint32_t>(static_cast<int64_t>(t->watchedBelow_) + delta);
    // The slot is nulled rather than erased because the movedIndex_ of other transforms are
    // positions in the same list.
    if (t->watchedBelow_ == 0 && t->movedIndex_ >= 0) {
      // Nothing left to tell anyone: out of the moved list, so it never points at a freed one.
      gameObject_->world().movedTransforms_[static_cast<size_t>(t->movedIndex_)] = nullptr;
      t->movedIndex_ = -1;
    }
  }
}

void Transform::QueueMoved() {
  if (gameObject_->destroyed()) return;  // on its way out: its watchers are leaving too
  auto& moved = gameObject_->world().movedTransforms_;
  movedIndex_ = static_cast<int32_t>(moved.size());
  moved.push_back(this);
}

void Transform::LeaveParentWatches() {
  if (watchedBelow_ != 0 && parent_) parent_->CountWatchesUp(-static_cast<int>(watchedBelow_));
}

void Transform::JoinParentWatches() {
  if (watchedBelow_ != 0 && parent_) parent_->CountWatchesUp(static_cast<int>(watchedBelow_));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

void Transform::SettleChildren() const {
  std::erase_if(children_, [](Transform* c) {
    if (!c->detachPending_) return false;
    c->detachPending_ = false;
    return true;
  });
  pendingRemovals_ = 0;
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->settled()
                             : (gameObject_->isTemplate() ? gameObject_->world().templateRoots_
                                                          : gameObject_->world().sceneRootList());
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  // Settled first because the raw lists are edited below, where a destroyed entry would shift the
  // index.
  if (parent_) parent_->settled();
  gameObject_->world().SettleRoots();
  auto& list = parent_ ? parent_->children_
                       : (gameObject_->isTemplate() ? gameObject_->world().templateRoots_
                                                    : gameObject_->world().sceneRoots_);
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the erase: of 3 siblings 2 remain, so 1 << 30 becomes 2 and the insert lands at
  // the end.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(1 << 30);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    // For "Body/Head" the slash is at 4, so "Body" is matched and 5 characters are dropped. The
    // first live match is final, with no return to a later sibling of the same name. An empty path
    // gives this transform itself.
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->settled())
      if (!c->gameObject_->destroyed() && c->gameObject_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

void Transform::DetachChildren() {
  // A copy, since each SetParent takes a child out of the list being walked.
  auto kids = settled();
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

}  // namespace Tarvio::Engine
