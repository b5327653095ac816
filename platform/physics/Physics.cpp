#include "platform/physics/Physics.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/SolidWorld.h"

namespace Tarvio::Engine {

namespace {

// Wider than this along x, a collider is checked by every query rather than found through the
// sweep order, so that one ground plane does not widen every query's window.
constexpr float kLargeWidth = 16.0f;

uint32_t Bit(int layer) {
  return uint32_t{1} << layer;
}

SolidPart PartOf(const WorldShape& shape, Vec3 position, const Quat& rotation) {
  SolidPart p;
  p.kind = shape.kind;
  p.position = position;
  p.rotation = rotation;
  p.radius = shape.radius;
  p.half = shape.half;
  if (shape.kind == ShapeKind::Capsule) {
    p.height = shape.capsuleHeight();
    p.axis = shape.capsuleAxis;
  }
  return p;
}

// A free slot of `slots`, reset, or a new one at the end.
template <class Slot, class Index>
Index TakeSlot(std::vector<Slot>& slots, std::vector<Index>& spare) {
  if (spare.empty()) {
    slots.emplace_back();
    return static_cast<Index>(slots.size() - 1);
  }
  Index i = spare.back();
  spare.pop_back();
  slots[static_cast<size_t>(i)] = Slot{};
  return i;
}

}  // namespace

Physics::Physics(World& world) : world_(world), solids_(std::make_unique<SolidWorld>()) {
  std::fill(std::begin(layerMasks_), std::end(layerMasks_), kAllLayers);
}

Physics::~Physics() {
  // Colliders and bodies outlive their world's systems only during teardown; forget this one.
  for (ColliderSlot& s : colliders_)
    if (s.collider) {
      s.collider->physics_ = nullptr;
      s.collider->slot_ = -1;
      s.transform->watchLink = -1;
      s.transform->Watch(-1);
    }
  for (BodySlot& b : bodies_)
    if (b.body) {
      b.body->physics_ = nullptr;
      b.body->slot_ = -1;
    }
}

Physics& Physics::Of(World& world) {
  return world.GetOrAddSystem<Physics>(world);
}

void Physics::gravity(Vec3 value) {
  gravity_ = value;
  solids_->gravity(value);
}

// ---- layers ---------------------------------------------------------------------------------

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    Log::Error("IgnoreLayerCollision: layers " + std::to_string(a) + " and " + std::to_string(b) +
               " must be within 0..31");
    return;
  }
  ++layersVersion_;
  if (ignore) {
    layerMasks_[a] &= ~Bit(b);
    layerMasks_[b] &= ~Bit(a);
  } else {
    layerMasks_[a] |= Bit(b);
    layerMasks_[b] |= Bit(a);
  }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return true;
  return (layerMasks_[a] & Bit(b)) == 0;
}

uint32_t Physics::LayerMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? layerMasks_[layer] : 0;
}

// ---- registration ---------------------------------------------------------------------------

void Physics::AddCollider(Collider& c) {
  if (c.physics_) return;
  if (c.layer_ < 0 || c.layer_ >= kLayerCount) {
    Log::Error("Collider on '" + c.gameObject().name() + "': layer " + std::to_string(c.layer_) +
               " is outside 0..31; using layer 0");
    c.layer_ = 0;
  }
  uint32_t slot = TakeSlot(colliders_, freeColliders_);
  colliders_[slot].collider = &c;
  colliders_[slot].transform = &c.transform();
  // Moves of this transform and of those above it reach the slot through the moved list.
  colliders_[slot].nextOnTransform = c.transform().watchLink;
  c.transform().watchLink = static_cast<int32_t>(slot);
  c.transform().Watch(1);
  c.physics_ = this;
  c.slot_ = static_cast<int>(slot);
  Attach(static_cast<int>(slot));
  if (colliders_[slot].body < 0) NoteStatic(slot);
  RefreshShape(colliders_[slot]);
  unlisted_.push_back(slot);
  ++liveColliders_;
}

void Physics::RemoveCollider(Collider& c) {
  if (c.physics_ != this) return;
  int slot = c.slot_;
  Detach(slot);
  ColliderSlot& s = colliders_[static_cast<size_t>(slot)];
  if (s.solid >= 0) solids_->Destroy(s.solid);
  if (s.listed) ListOf(s.listLayer, s.listTrigger).changed = true;
  for (int32_t* link = &s.transform->watchLink; *link >= 0;
       link = &colliders_[static_cast<size_t>(*link)].nextOnTransform)
    if (*link == slot) {
      *link = s.nextOnTransform;
      break;
    }
  s.transform->Watch(-1);
  if (s.staticIndex >= 0) {
    uint32_t last = staticSlots_.back();
    staticSlots_.pop_back();
    if (last != static_cast<uint32_t>(slot)) {
      staticSlots_[static_cast<size_t>(s.staticIndex)] = last;
      colliders_[last].staticIndex = s.staticIndex;
    }
  }
  s = ColliderSlot{};
  quarantine_.push_back(static_cast<uint32_t>(slot));
  c.physics_ = nullptr;
  c.slot_ = -1;
  --liveColliders_;
}

void Physics::AddBody(Rigidbody& rb) {
  if (rb.physics_) return;
  if (!(rb.mass_ > 0) || !std::isfinite(rb.mass_)) {
    Log::Error("Rigidbody on '" + rb.gameObject().name() + "': mass " + std::to_string(rb.mass_) +
               " must be above zero; using 1");
    rb.mass_ = 1;
  }
  int slot = TakeSlot(bodies_, freeBodies_);
  bodies_[static_cast<size_t>(slot)].body = &rb;
  rb.physics_ = this;
  rb.slot_ = slot;
  rb.paramsChanged_ = true;
  ++liveBodies_;
  if (!rb.isKinematic_) dynamicStale_ = true;
  // Colliders below that belonged to a body higher up, or to none, now move with this one.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
    if (c->physics_ == this) {
      Detach(c->slot_);
      Attach(c->slot_);
    }
}

void Physics::RemoveBody(Rigidbody& rb) {
  if (rb.physics_ != this) return;
  BodySlot& b = bodies_[static_cast<size_t>(rb.slot_)];
  std::vector<int> attached = std::move(b.colliders);
  if (b.solid >= 0) solids_->Destroy(b.solid);
  int slot = rb.slot_;
  bodies_[static_cast<size_t>(slot)] = BodySlot{};
  freeBodies_.push_back(slot);
  rb.physics_ = nullptr;
  rb.slot_ = -1;
  --liveBodies_;
  if (!rb.isKinematic_) dynamicStale_ = true;
  for (int c : attached) {
    colliders_[static_cast<size_t>(c)].body = -1;
    colliders_[static_cast<size_t>(c)].dirty = true;  // another owner, or none
    Mark(static_cast<uint32_t>(c));
    Attach(c);
    if (colliders_[static_cast<size_t>(c)].body < 0) NoteStatic(static_cast<uint32_t>(c));
  }
}

void Physics::Attach(int slot) {
  ColliderSlot& s = colliders_[static_cast<size_t>(slot)];
  for (Transform* t = &s.collider->transform(); t; t = t->parent()) {
    Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
    if (!rb || rb->physics_ != this) continue;
    s.body = rb->slot_;
    s.dirty = true;  // another owner
    Mark(static_cast<uint32_t>(slot));
    bodies_[static_cast<size_t>(rb->slot_)].colliders.push_back(slot);
    bodies_[static_cast<size_t>(rb->slot_)].partsStale = true;
    if (s.solid >= 0) {
      solids_->Destroy(s.solid);
      s.solid = -1;
    }
    return;
  }
}

void Physics::Detach(int slot) {
  ColliderSlot& s = colliders_[static_cast<size_t>(slot)];
  if (s.body < 0) return;
  std::erase(bodies_[static_cast<size_t>(s.body)].colliders, slot);
  bodies_[static_cast<size_t>(s.body)].partsStale = true;
  s.body = -1;
  s.dirty = true;
  Mark(static_cast<uint32_t>(slot));
  NoteStatic(static_cast<uint32_t>(slot));
}

void Physics::ColliderChanged(int slot) {
  ColliderSlot& s = colliders_[static_cast<size_t>(slot)];
  s.dirty = true;
  Mark(static_cast<uint32_t>(slot));
  s.solidStale = true;
  if (s.body >= 0)
    bodies_[static_cast<size_t>(s.body)].partsStale = true;
  else
    NoteStatic(static_cast<uint32_t>(slot));
}

void Physics::NoteStatic(uint32_t slot) {
  ColliderSlot& s = colliders_[slot];
  if (s.staticIndex >= 0) return;
  s.staticIndex = static_cast<int>(staticSlots_.size());
  staticSlots_.push_back(slot);
}

Rigidbody* Physics::BodyOf(const Collider& c) const {
  int body = colliders_[static_cast<size_t>(c.slot_)].body;
  return body >= 0 ? bodies_[static_cast<size_t>(body)].body : nullptr;
}

Aabb Physics::BoundsOf(const Collider& c) const {
  return colliders_[static_cast<size_t>(c.slot_)].box;
}

void Physics::RefreshShape(ColliderSlot& s) {
  s.seen = Transform::ChangeClock();
  if (s.collider->shapeChanged_) {
    // The solid side keeps its own account of what changed.
    s.solidStale = true;
    if (s.body >= 0) bodies_[static_cast<size_t>(s.body)].partsStale = true;
  }
  s.collider->shapeChanged_ = false;
  s.shape = s.collider->ComputeWorldShape();
  s.box = s.shape.Bounds();
  s.layer = static_cast<uint8_t>(s.collider->layer_);
  s.trigger = s.collider->isTrigger_;
  s.offset = s.shape.kind != ShapeKind::Sphere || !(s.collider->center_ == Vec3{});
  // The owner changes only with the body it belongs to, which marks the slot dirty.
  if (s.dirty) s.owner = OwnerOf(s);
}

uint32_t Physics::OwnerOf(const ColliderSlot& s) const {
  // Bodies and objects get disjoint keys: bodies have the top bit set.
  if (s.body >= 0) return 0x80000000u | static_cast<uint32_t>(s.body);
  return s.collider->gameObject().handle().index;
}

// ---- the step -------------------------------------------------------------------------------

void Physics::OnFixedStep(World&, float dt) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point begin = Clock::now();
  if (dynamicStale_) {
    dynamicSlots_.clear();
    for (size_t i = 0; i < bodies_.size(); ++i)
      if (bodies_[i].body && !bodies_[i].body->isKinematic_)
        dynamicSlots_.push_back(static_cast<int>(i));
    dynamicStale_ = false;
  }
  const bool anyDynamic = !dynamicSlots_.empty();
  // With nothing dynamic there is nothing to simulate: kinematic bodies and statics only matter
  // to triggers, which are found below without Bullet.
  if (anyDynamic)
    StepSolids(dt);
  else
    MoveKinematicWithoutSimulation();
  BuildLists();
  FindContacts();
  const Clock::time_point found = Clock::now();
  Deliver(ended_, false);
  Deliver(began_, true);
  lastStepTimes_.step = std::chrono::duration<double>(found - begin).count();
  lastStepTimes_.dispatch = std::chrono::duration<double>(Clock::now() - found).count();
  // Every contact of these slots' old colliders has now been dropped: they may serve again.
  freeColliders_.insert(freeColliders_.end(), releasing_.begin(), releasing_.end());
  releasing_.clear();
}

void Physics::MoveKinematicWithoutSimulation() {
  for (BodySlot& b : bodies_) {
    if (!b.body) continue;
    Rigidbody& rb = *b.body;
    Transform& t = rb.transform();
    if (rb.hasMoveTarget_) t.position(rb.moveTarget_);
    if (rb.hasRotateTarget_) t.rotation(rb.rotateTarget_);
    rb.hasMoveTarget_ = rb.hasRotateTarget_ = false;
    rb.force_ = rb.torque_ = rb.torqueImpulse_ = Vec3{};
    // The Bullet solid, if any, was not moved along: place it afresh when simulation resumes.
    b.poseKnown = false;
  }
}

void Physics::PartsOf(const BodySlot& b, Vec3 position, const Quat& rotation,
                      std::vector<SolidPart>& out, uint32_t& group, uint32_t& mask, bool& nested,
                      float& reach) const {
  out.clear();
  group = 0;
  mask = 0;
  nested = false;
  reach = 0;
  Quat inv = rotation.Inverse();
  for (int c : b.colliders) {
    const ColliderSlot& s = colliders_[static_cast<size_t>(c)];
    if (s.collider->isTrigger_) continue;
    if (s.transform != &b.body->transform()) nested = true;
    WorldShape shape = s.collider->ComputeWorldShape();
    out.push_back(PartOf(shape, inv * (shape.center - position), inv * shape.rotation));
    const SolidPart& part = out.back();
    float extent = part.kind == ShapeKind::Box       ? part.half.Magnitude()
                   : part.kind == ShapeKind::Capsule ? std::max(part.radius, 0.5f * part.height)
                                                     : part.radius;
    reach = std::max(reach, part.position.Magnitude() + extent);
    group |= Bit(s.collider->layer_);
    mask |= layerMasks_[s.collider->layer_];
  }
}

void Physics::SyncStatic(ColliderSlot& s) {
  if (s.body >= 0 || s.collider->isTrigger_) {
    if (s.solid >= 0) solids_->Destroy(s.solid);
    s.solid = -1;
    return;
  }
  int layer = s.collider->layer_;
  if (s.solid >= 0 && !s.solidStale && !s.collider->shapeChanged_) {
    bool moved = false;
    for (const Transform* t = s.transform; t && !moved; t = t->parent())
      moved = t->positionStamp() > s.solidSeen || t->rotationStamp() > s.solidSeen ||
              t->scaleStamp() > s.solidSeen;
    if (!moved) {
      solids_->SetFilter(s.solid, Bit(layer), layerMasks_[layer]);
      return;
    }
  }
  s.solidSeen = Transform::ChangeClock();
  s.solidStale = false;
  WorldShape shape = s.collider->ComputeWorldShape();
  SolidPart part = PartOf(shape, Vec3{}, Quat::Identity());
  bool fresh = s.solid < 0;
  if (fresh) {
    s.solid = solids_->Create();
    solids_->SetParams(s.solid, SolidParams{});
    if (statics_.size() <= static_cast<size_t>(s.solid)) statics_.resize(s.solid + 1);
  }
  StaticState& last = statics_[static_cast<size_t>(s.solid)];
  if (fresh || !(part == last.part)) {
    solids_->SetShape(s.solid, {part});
    last.part = part;
  }
  solids_->SetFilter(s.solid, Bit(layer), layerMasks_[layer]);
  if (fresh || !(shape.center == last.position) || !(shape.rotation == last.rotation)) {
    solids_->SetPose(s.solid, shape.center, shape.rotation, true);
    last.position = shape.center;
    last.rotation = shape.rotation;
  }
}

bool Physics::PartsStale(const BodySlot& b) const {
  if (b.partsStale || b.solid < 0 || b.partsLayers != layersVersion_) return true;
  // The body's own pose and those above it cancel out of its parts, unless a scale above it
  // is uneven: then turning the body changes how its parts are stretched.
  const Transform* top = &b.body->transform();
  for (const Transform* t = top; t; t = t->parent()) {
    if (t->scaleStamp() > b.partsSeen) return true;
    Vec3 ls = t->localScale();
    if (t != top && !(ls.x == ls.y && ls.y == ls.z)) return true;
  }
  // Settings of the colliders report themselves (see ColliderChanged); what is left is how the
  // solid ones sit below the body, which only matters when one sits below its object.
  if (!b.nested) return false;
  for (int c : b.colliders) {
    const ColliderSlot& s = colliders_[static_cast<size_t>(c)];
    // A trigger has no part; turning into one or out of one marks the parts stale.
    if (s.trigger) continue;
    for (const Transform* t = s.transform; t && t != top; t = t->parent())
      if (t->positionStamp() > b.partsSeen || t->rotationStamp() > b.partsSeen ||
          t->scaleStamp() > b.partsSeen)
        return true;
  }
  return false;
}

void Physics::SyncBody(int slot, float dt) {
  BodySlot& b = bodies_[static_cast<size_t>(slot)];
  Rigidbody& rb = *b.body;
  Transform& t = rb.transform();
  bool dynamic = !rb.isKinematic_;
  bool fresh = b.solid < 0;
  if (fresh) b.solid = solids_->Create();

  Vec3 p = t.position();
  Quat q = t.rotation();
  if (fresh || PartsStale(b)) {
    b.partsSeen = Transform::ChangeClock();
    b.partsLayers = layersVersion_;
    b.partsStale = false;
    std::vector<SolidPart>& parts = partsScratch_;
    PartsOf(b, p, q, parts, b.group, b.mask, b.nested, b.reach);
    if (fresh || parts != b.parts) {
      solids_->SetShape(b.solid, parts);
      b.parts = parts;
    }
    // The filter follows the parts and the layer matrix, which make the parts stale. Set
    // before a new solid's parameters, it is added to the simulation once, not twice.
    solids_->SetFilter(b.solid, b.group, b.mask);
  }

  bool targeted = rb.hasMoveTarget_ || rb.hasRotateTarget_;
  Vec3 to = rb.hasMoveTarget_ ? rb.moveTarget_ : p;
  if (dynamic) {
    // How far it may get in the step: its own speed, what the pushes and gravity add, and a
    // metre for Bullet's margins and what the solver adds on the way.
    float speed =
        rb.velocity_.Magnitude() + (rb.force_.Magnitude() / rb.mass_ + gravity_.Magnitude()) * dt;
    reaches_.push_back({p, b.reach + speed * dt + 1.0f});
    dynamicGroups_ |= b.group;
    dynamicMasks_ |= b.mask;
  }
  {
    bool wanted = dynamic || ((b.group & dynamicMasks_) && (b.mask & dynamicGroups_));
    if (wanted && !dynamic) {
      // Leaving takes a metre more than coming back, so a body on the edge does not go in and
      // out every step.
      float reach = b.reach + (to - p).Magnitude() + (b.parked ? 0.0f : 1.0f);
      wanted = false;
      for (const Reach& r : reaches_) {
        float d = reach + r.radius;
        if ((to - r.center).SqrMagnitude() <= d * d) {
          wanted = true;
          break;
        }
      }
    }
    if (wanted == b.parked) {
      b.parked = !wanted;
      solids_->SetParked(b.solid, b.parked);
      if (wanted) {
        // Back in the simulation where its transform has it; a move target then carries its
        // velocity into the step as usual.
        solids_->SetPose(b.solid, p, q, true);
        b.position = p;
        b.rotation = q;
        b.poseKnown = true;
      }
    }
  }

  if (fresh || rb.paramsChanged_) {
    SolidParams params;
    params.type = dynamic ? SolidType::Dynamic : SolidType::Kinematic;
    params.mass = rb.mass_;
    params.drag = std::max(0.0f, rb.drag_);
    params.angularDrag = std::max(0.0f, rb.angularDrag_);
    params.useGravity = rb.useGravity_;
    params.linearFactor = rb.LinearFactor();
    params.angularFactor = rb.AngularFactor();
    solids_->SetParams(b.solid, params);
    rb.paramsChanged_ = false;
  }

  if (rb.hasMoveTarget_) p = rb.moveTarget_;
  if (rb.hasRotateTarget_) q = rb.rotateTarget_;
  if (b.parked) {
    // Placed afresh when it comes back.
    b.poseKnown = false;
  } else {
    // Moved by its transform since the last step (or never placed): the body is put there, a
    // teleport. A kinematic MovePosition/MoveRotation instead carries the move's velocity into
    // the step, so the body pushes what it meets on the way.
    bool moved = !b.poseKnown || !(p == b.position) || !(q == b.rotation);
    if (moved || targeted) solids_->SetPose(b.solid, p, q, dynamic || !b.poseKnown || !targeted);
    b.poseKnown = true;
  }
  b.position = p;
  b.rotation = q;

  if (dynamic) {
    if (rb.velocityChanged_ || fresh)
      solids_->SetVelocity(b.solid, rb.velocity_, rb.angularVelocity_);
    solids_->Push(b.solid, rb.force_, rb.torque_, rb.torqueImpulse_);
  }
  rb.velocityChanged_ = false;
  rb.force_ = rb.torque_ = rb.torqueImpulse_ = Vec3{};
  // A kinematic body left where its transform put it keeps that pose: nothing to write back.
  if (dynamic || targeted) writeBack_.push_back(slot);
}

void Physics::StepSolids(float dt) {
  for (size_t i = 0; i < staticSlots_.size();) {
    const uint32_t slot = staticSlots_[i];
    ColliderSlot& s = colliders_[slot];
    SyncStatic(s);
    if (s.solid >= 0) {
      ++i;
      continue;
    }
    // A trigger now, or moving with a body: it needs no solid until a change says otherwise.
    const uint32_t last = staticSlots_.back();
    staticSlots_.pop_back();
    if (last != slot) {
      staticSlots_[i] = last;
      colliders_[last].staticIndex = static_cast<int>(i);
    }
    s.staticIndex = -1;
  }

  // Dynamic bodies first: where they may reach in this step decides which kinematic bodies
  // Bullet needs.
  writeBack_.clear();
  reaches_.clear();
  dynamicGroups_ = dynamicMasks_ = 0;
  for (int i : dynamicSlots_) SyncBody(i, dt);
  for (size_t i = 0; i < bodies_.size(); ++i)
    if (bodies_[i].body && bodies_[i].body->isKinematic_) SyncBody(static_cast<int>(i), dt);

  solids_->Step(dt);

  for (int i : writeBack_) {
    BodySlot& b = bodies_[static_cast<size_t>(i)];
    Rigidbody& rb = *b.body;
    Transform& t = rb.transform();
    Vec3 p = b.position;
    Quat q = b.rotation;
    if (!rb.isKinematic_) {
      solids_->GetPose(b.solid, p, q);
      solids_->GetVelocity(b.solid, rb.velocity_, rb.angularVelocity_);
    }
    t.SetPositionAndRotation(p, q);
    rb.hasMoveTarget_ = rb.hasRotateTarget_ = false;
    // What the transform reads back, so that only a real move counts as one next step.
    b.position = t.position();
    b.rotation = t.rotation();
  }
}

// ---- contacts -------------------------------------------------------------------------------

bool Physics::ShapeStale(const ColliderSlot& s) const {
  // Changed settings mark the slot dirty as they are made (see ColliderChanged).
  if (s.dirty) return true;
  // A sphere ignores rotations until some offset lies below them: its own centre, or the local
  // position of an object on the way up. Turning an object whose collider sits at its origin,
  // the usual case, moves nothing.
  bool offset = s.offset;
  for (const Transform* t = s.transform; t; t = t->parent()) {
    if (t->positionStamp() > s.seen || t->scaleStamp() > s.seen) return true;
    if (offset && t->rotationStamp() > s.seen) return true;
    offset = offset || !(t->localPosition() == Vec3{});
  }
  return false;
}

Physics::Entry Physics::EntryOf(uint32_t slot) const {
  const ColliderSlot& s = colliders_[slot];
  bool sphere = s.shape.kind == ShapeKind::Sphere;
  return Entry{
      s.box.min.x, s.box.max.x, s.box.min.y, s.box.max.y,    s.box.min.z,
      s.box.max.z, slot,        s.owner,     s.shape.center, sphere ? s.shape.radius : -1.0f};
}

void Physics::MarkBelow(const Transform& t) {
  for (int32_t i = t.watchLink; i >= 0; i = colliders_[static_cast<size_t>(i)].nextOnTransform)
    Mark(static_cast<uint32_t>(i));
  if (t.watchedBelow() == t.watches()) return;  // none below: the children stay unread
  for (const Transform* c : t.children())
    if (c->watchedBelow() != 0) MarkBelow(*c);
}

void Physics::BuildLists() {
  // Only colliders whose shape may have changed are read again, and only lists with such a
  // collider are gone through: the transforms report their moves, so a crowd standing still
  // costs nothing, and one on the move a look at each collider's stamps. The lists' order is by position and slot alone, whatever order the
  // colliders are looked at in.
  for (uint32_t slot : unlisted_) Mark(slot);
  unlisted_.clear();
  world_.TakeMovedTransforms(movedScratch_);
  if (movedScratch_.size() * 3 > static_cast<size_t>(liveColliders_)) {
    // A crowd on the move: finding the colliders below every moved transform would read more
    // than one look at each slot's stamps does.
    for (uint32_t slot = 0; slot < colliders_.size(); ++slot)
      if (colliders_[slot].collider) Mark(slot);
  } else {
    for (const Transform* t : movedScratch_) MarkBelow(*t);
  }
  for (size_t i = 0; i < candidates_.size(); ++i) {
    const uint32_t slot = candidates_[i];
    ColliderSlot& s = colliders_[slot];
    s.candidate = false;
    if (!s.collider || (s.listed && !ShapeStale(s))) continue;
    RefreshShape(s);
    s.dirty = false;
    if (s.listed && (s.listLayer != s.layer || s.listTrigger != s.trigger)) {
      ListOf(s.listLayer, s.listTrigger).changed = true;  // drops the old entry
      s.listed = false;
    }
    List& list = ListOf(s.layer, s.trigger);
    list.changed = true;
    if (s.listed) {
      s.rewrite = true;
    } else {
      list.entries.push_back(EntryOf(slot));
      s.listed = true;
      s.listLayer = s.layer;
      s.listTrigger = s.trigger;
    }
  }
  candidates_.clear();
  usedLayers_ = 0;
  for (int l = 0; l < kLayerCount; ++l)
    for (int k = 0; k < 2; ++k) {
      List& list = layers_[l].lists[k];
      if (list.changed) SortList(list, l, k == 0);
      if (!list.entries.empty()) usedLayers_ |= Bit(l);
    }
}

void Physics::SortList(List& list, int layer, bool trigger) {
  size_t w = 0;
  for (const Entry& e : list.entries) {
    ColliderSlot& s = colliders_[e.slot];
    if (!s.collider || !s.listed || s.listLayer != layer || s.listTrigger != trigger) continue;
    if (s.rewrite) {
      s.rewrite = false;
      list.entries[w++] = EntryOf(e.slot);
    } else {
      list.entries[w++] = e;
    }
  }
  list.entries.resize(w);

  // The list keeps last step's order: objects move little between steps, so an insertion sort
  // from there is nearly linear.
  auto before = [](const Entry& a, const Entry& b) {
    return a.minX < b.minX || (a.minX == b.minX && a.slot < b.slot);
  };
  std::vector<Entry>& v = list.entries;
  size_t shifts = 0;
  const size_t budget = 8 * v.size() + 64;
  for (size_t i = 1; i < v.size() && shifts <= budget; ++i) {
    Entry e = v[i];
    size_t j = i;
    for (; j > 0 && before(e, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = e;
    shifts += i - j;
  }
  // Far from last step's order (many teleports, the first build): sort outright.
  if (shifts > budget) std::sort(v.begin(), v.end(), before);

  list.maxWidth = 0;
  list.large.clear();
  list.minZ = list.maxZ = list.depth = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const Entry& e = v[i];
    float width = e.maxX - e.minX;
    if (width > kLargeWidth)
      list.large.push_back(e.slot);
    else
      list.maxWidth = std::max(list.maxWidth, width);
    list.minZ = i == 0 ? e.minZ : std::min(list.minZ, e.minZ);
    list.maxZ = i == 0 ? e.maxZ : std::max(list.maxZ, e.maxZ);
    list.depth += std::min(e.maxZ - e.minZ, kLargeWidth);
  }
  list.changed = false;
  list.stripesStale = true;
}

int Physics::StripeOf(float z) const {
  float f = (z - stripeZ0_) * stripeInvWidth_;
  if (!(f > 0)) return 0;
  return std::min(static_cast<int>(f), stripeCount_ - 1);
}

void Physics::BuildStripes() {
  // Stripes about twice as wide as a typical collider is deep: most colliders sit in one or two.
  float z0 = 0, z1 = 0, depth = 0;
  size_t n = 0;
  for (int l = 0; l < kLayerCount; ++l) {
    if (!(usedLayers_ & Bit(l))) continue;
    for (const List& list : layers_[l].lists) {
      if (list.entries.empty()) continue;
      z0 = n == 0 ? list.minZ : std::min(z0, list.minZ);
      z1 = n == 0 ? list.maxZ : std::max(z1, list.maxZ);
      depth += list.depth;
      n += list.entries.size();
    }
  }
  constexpr int kMaxStripes = 1024;
  float width = n ? 2.0f * depth / static_cast<float>(n) : 1.0f;
  width = std::max({width, (z1 - z0) / kMaxStripes, 1e-3f});
  // The stripes stay as they are while they still fit: a few movers must not make every list be
  // cut again. Entries beyond the ends fall into the end stripes, which only costs tests.
  bool keep = stripeCount_ > 0 && width >= 0.8f * stripeWidth_ && width <= 1.25f * stripeWidth_ &&
              z0 >= stripeZ0_ - stripeWidth_ &&
              z1 <= stripeZ0_ + static_cast<float>(stripeCount_ + 1) * stripeWidth_ &&
              2.0f * (z1 - z0) >= static_cast<float>(stripeCount_) * stripeWidth_;
  if (!keep) {
    stripeZ0_ = z0;
    stripeWidth_ = width;
    stripeInvWidth_ = 1.0f / width;
    stripeCount_ = std::clamp(static_cast<int>((z1 - z0) / width) + 1, 1, kMaxStripes);
  }
  for (int l = 0; l < kLayerCount; ++l)
    for (List& list : layers_[l].lists) {
      if (keep && !list.stripesStale) continue;
      Stripe(list.entries, list.striped);
      list.stripesStale = false;
    }
}

void Physics::Stripe(const std::vector<Entry>& list, Striped& out) {
  out.start.assign(static_cast<size_t>(stripeCount_) + 1, 0);
  for (const Entry& e : list)
    for (int s = StripeOf(e.minZ), last = StripeOf(e.maxZ); s <= last; ++s) ++out.start[s + 1];
  for (int s = 0; s < stripeCount_; ++s) out.start[s + 1] += out.start[s];
  out.items.resize(out.start.back());
  std::vector<uint32_t>& fill = stripeFill_;
  fill.assign(out.start.begin(), out.start.end() - 1);
  // In minX order, so every stripe comes out sorted.
  for (const Entry& e : list)
    for (int s = StripeOf(e.minZ), last = StripeOf(e.maxZ); s <= last; ++s)
      out.items[fill[s]++] = e;
}

// Within a stripe both ranges are sorted by minX: each pair overlapping along x is met exactly
// once, from whichever member starts first. With `same`, a and b are one list.
template <class Test>
void Physics::SweepStriped(const Striped& sa, const Striped& sb, bool same, Test&& test) {
  if (sa.items.empty() || sb.items.empty()) return;
  for (int s = 0; s < stripeCount_; ++s) {
    const Entry* a = sa.items.data() + sa.start[s];
    const size_t na = sa.start[s + 1] - sa.start[s];
    auto inStripe = [&](const Entry& x, const Entry& y) {
      if (StripeOf(std::max(x.minZ, y.minZ)) == s) test(x, y);
    };
    if (same) {
      for (size_t i = 0; i < na; ++i)
        for (size_t k = i + 1; k < na && a[k].minX <= a[i].maxX; ++k) inStripe(a[i], a[k]);
      continue;
    }
    const Entry* b = sb.items.data() + sb.start[s];
    const size_t nb = sb.start[s + 1] - sb.start[s];
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
      if (a[i].minX <= b[j].minX) {
        const Entry& e = a[i++];
        for (size_t k = j; k < nb && b[k].minX <= e.maxX; ++k) inStripe(e, b[k]);
      } else {
        const Entry& e = b[j++];
        for (size_t k = i; k < na && a[k].minX <= e.maxX; ++k) inStripe(a[k], e);
      }
    }
  }
}

void Physics::FindContacts() {
  began_.clear();
  ended_.clear();
  // Slots freed before now have had their contacts in the last step's set; this diff drops them.
  releasing_.insert(releasing_.end(), quarantine_.begin(), quarantine_.end());
  quarantine_.clear();

  BuildStripes();
  pairs_.BeginStep();
  auto test = [this](const Entry& a, const Entry& b) {
    if (a.owner == b.owner) return;
    if (a.maxY < b.minY || b.maxY < a.minY || a.maxZ < b.minZ || b.maxZ < a.minZ) return;
    if (a.radius >= 0 && b.radius >= 0) {
      float r = a.radius + b.radius;
      if ((a.center - b.center).SqrMagnitude() > r * r) return;
    } else if (!Overlap(colliders_[a.slot].shape, colliders_[b.slot].shape)) {
      return;
    }
    pairs_.Add(a.slot, b.slot);
  };
  for (int la = 0; la < kLayerCount; ++la) {
    if (!(usedLayers_ & Bit(la))) continue;
    const Striped& aTriggers = layers_[la].lists[0].striped;
    const Striped& aSolids = layers_[la].lists[1].striped;
    for (int lb = la; lb < kLayerCount; ++lb) {
      if (!(usedLayers_ & Bit(lb)) || !(layerMasks_[la] & Bit(lb))) continue;
      const Striped& bTriggers = layers_[lb].lists[0].striped;
      const Striped& bSolids = layers_[lb].lists[1].striped;
      // Two solids never make a trigger contact: those sweeps are never run.
      if (la == lb) {
        SweepStriped(aTriggers, aTriggers, true, test);
        SweepStriped(aTriggers, aSolids, false, test);
      } else {
        SweepStriped(aTriggers, bTriggers, false, test);
        SweepStriped(aTriggers, bSolids, false, test);
        SweepStriped(aSolids, bTriggers, false, test);
      }
    }
  }
  pairs_.EndStep(static_cast<uint32_t>(colliders_.size()), began_, ended_);
}

void Physics::Deliver(const std::vector<PairTracker::Pair>& pairs, bool enter) {
  for (const PairTracker::Pair& p : pairs) {
    if (!Alive(p.a) || !Alive(p.b)) continue;
    // The trigger hears first; of two triggers, the one enabled first.
    bool aFirst = colliders_[p.a].collider->isTrigger_ || !colliders_[p.b].collider->isTrigger_;
    uint32_t first = aFirst ? p.a : p.b, second = aFirst ? p.b : p.a;
    Notify(first, second, enter);
    Notify(second, first, enter);
  }
}

void Physics::Notify(uint32_t self, uint32_t other, bool enter) {
  if (!Alive(self) || !Alive(other)) return;
  Collider* c = colliders_[self].collider;
  GameObject* targets[2] = {&c->gameObject(), nullptr};
  if (Rigidbody* rb = BodyOf(*c); rb && &rb->gameObject() != targets[0])
    targets[1] = &rb->gameObject();
  // Handles, not pointers: a callback may destroy any component of either object.
  size_t base = deliverScratch_.size();
  for (GameObject* go : targets)
    if (go)
      go->ForEachComponent([this](Component* comp) { deliverScratch_.push_back(comp->handle()); });
  size_t end = deliverScratch_.size();
  for (size_t i = base; i < end; ++i) {
    if (!Alive(self) || !Alive(other)) break;
    auto* comp = static_cast<Component*>(Object::Resolve(deliverScratch_[i]));
    if (!comp) continue;
    Collider& with = *colliders_[other].collider;
    if (enter)
      comp->OnTriggerEnter(with);
    else
      comp->OnTriggerExit(with);
  }
  deliverScratch_.resize(base);
}

// ---- queries --------------------------------------------------------------------------------

void Physics::SyncTransforms() {
  // Every collider that moved is read again, and the lists it sits in sorted afresh.
  BuildLists();
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, uint32_t layerMask) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, out, layerMask);
  return out;
}

int Physics::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                           uint32_t layerMask) {
  out.clear();
  if (!(radius >= 0)) return 0;
  WorldShape probe = WorldShape::Sphere(center, radius);
  Aabb box = probe.Bounds();
  std::vector<uint32_t>& found = foundScratch_;
  found.clear();
  auto consider = [&](uint32_t slot) {
    const ColliderSlot& s = colliders_[slot];
    if (!s.collider || !(layerMask & Bit(s.layer))) return;
    if (s.box.Overlaps(box) && Overlap(probe, s.shape)) found.push_back(slot);
  };
  for (int l = 0; l < kLayerCount; ++l) {
    if (!(usedLayers_ & Bit(l)) || !(layerMask & Bit(l))) continue;
    for (const List& list : layers_[l].lists) {
      // A listed entry holds its slot's bounds as of the last build: most are ruled out here,
      // without a look at the slot.
      auto scan = [&](const Entry* begin, const Entry* end) {
        const float from = box.min.x - list.maxWidth;
        const Entry* it =
            std::lower_bound(begin, end, from, [](const Entry& e, float x) { return e.minX < x; });
        for (; it != end && it->minX <= box.max.x; ++it)
          if (it->maxX >= box.min.x && it->maxY >= box.min.y && it->minY <= box.max.y &&
              it->maxZ >= box.min.z && it->minZ <= box.max.z && it->maxX - it->minX <= kLargeWidth)
            consider(it->slot);
      };
      if (!list.stripesStale && stripeCount_ > 0 && !list.striped.items.empty()) {
        // The stripes of the last step still match the entries: only those the sphere's z
        // range touches are looked at. An entry in several of them is found once per stripe.
        const Entry* items = list.striped.items.data();
        for (int st = StripeOf(box.min.z), last = StripeOf(box.max.z); st <= last; ++st)
          scan(items + list.striped.start[st], items + list.striped.start[st + 1]);
      } else {
        scan(list.entries.data(), list.entries.data() + list.entries.size());
      }
      for (uint32_t slot : list.large) consider(slot);
    }
  }
  // Colliders enabled since the step are few, and usually set up right after being enabled.
  for (uint32_t slot : unlisted_) {
    if (colliders_[slot].collider) RefreshShape(colliders_[slot]);
    consider(slot);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (uint32_t slot : found) out.push_back(colliders_[slot].collider);
  return static_cast<int>(out.size());
}

}  // namespace Tarvio::Engine
