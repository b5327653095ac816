#pragma once
// The physics of one world: rigid bodies and solid colliders simulated by Bullet, trigger contacts,
// sphere queries and the layer matrix. It runs in the engine's fixed loop, after every
// OnFixedUpdate of the step:
//
//   transforms → bodies (an object moved by its transform is where it was put) → one simulation
//   step of fixed time → bodies → transforms → trigger contacts → OnTriggerExit, OnTriggerEnter.
//
// Trigger contacts are found here, not by Bullet: per layer, colliders are swept along x, pairs of
// layers that do not meet are never looked at, two solids are never paired, and every candidate is
// an exact shape test. So many triggers crowding over many bodies they do not care about cost
// nothing. A trigger reports every collider it touches, static ones too, except colliders of its
// own rigid body (or of its own object when it has none).
//
// A collider's shape is read again only when its settings, its transform or a parent's changed
// since (the transforms' change stamps tell), and only the lists holding such a collider are
// sorted and cut into stripes again: a crowd that stands still, or only turns about its spheres'
// centres, costs one look at its stamps per step. Settings of colliders and bodies report their
// own changes as they are made, so a step never reads a component to learn that nothing changed:
// only static solids are synced with Bullet, only changed bodies' settings are handed over, and
// only bodies that simulation or a move target placed are written back.
//
// Only pairs with a dynamic body matter to Bullet. A kinematic body that no dynamic one can reach
// within the step (with a metre to spare, more to leave) or whose layers meet none of theirs is
// parked: out of Bullet's world, so a crowd far from the player costs Bullet nothing. It comes
// back, placed where its transform has it, before any dynamic body could touch it.
//
// Contacts are delivered to every component of both objects, and of the object of each side's
// rigid body when that is another object; disabled components hear them too, so one may enable
// itself in response. A contact whose collider was disabled or destroyed in the meantime is not
// reported, and such a collider leaves every contact at once without an exit.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PairTracker.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Shapes.h"
#include "platform/physics/SolidWorld.h"

namespace Tarvio::Engine {

class World;

class Physics final : public WorldSystem {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr uint32_t kAllLayers = ~0u;

  explicit Physics(World& world);
  ~Physics() override;

  /// The world's physics, added on first use.
  static Physics& Of(World& world);

  /// Metres per second²; default (0, -9.81, 0).
  Vec3 gravity() const { return gravity_; }
  void gravity(Vec3 value);

  /// Whether colliders of the two layers meet (both solid contact and triggers). Symmetric; every
  /// pair meets by default.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  /// The layers that meet `layer`, as bits.
  uint32_t LayerMask(int layer) const;

  /// Every enabled collider touching the sphere, triggers included, each once, in a stable order.
  /// Shapes are as of the last step; those of colliders enabled since are taken as they are now.
  /// After moving objects between steps, SyncTransforms brings the rest up to date.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers);
  /// The same into `out` (cleared first); returns the count.
  int OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                    uint32_t layerMask = kAllLayers);
  /// Takes every collider's shape from its transform now, for queries after objects moved.
  void SyncTransforms();

  /// Touching trigger pairs as of the last step.
  size_t contactCount() const { return pairs_.size(); }
  int colliderCount() const { return liveColliders_; }
  int rigidbodyCount() const { return liveBodies_; }

  /// Wall-clock seconds the last step took, for profiling: moving bodies and finding contacts,
  /// then delivering OnTriggerExit/OnTriggerEnter (the callbacks' own time included).
  struct StepTimes {
    double step = 0;
    double dispatch = 0;
  };
  const StepTimes& lastStepTimes() const { return lastStepTimes_; }

  void OnFixedStep(World& world, float dt) override;

 private:
  friend class Collider;
  friend class Rigidbody;

  // One registered collider. Slots are reused only after a step has dropped every contact of
  // their previous collider, so a contact key never names the wrong collider.
  struct alignas(64) ColliderSlot {
    // What every step reads of every slot comes first, within one cache line; the shape, read
    // only when the collider moved, after it.
    Collider* collider = nullptr;  // null when free
    Transform* transform = nullptr;
    uint64_t seen = 0;  // Transform::ChangeClock() at the last refresh
    int body = -1;      // slot of the attached body
    int solid = -1;     // Bullet solid of a static solid collider
    uint32_t owner = 0;  // OwnerOf, as of the last refresh (attaching marks the slot dirty)
    int staticIndex = -1;  // in staticSlots_, or -1
    uint8_t layer = 0;
    bool trigger = false;
    bool dirty = true;    // refresh and rewrite the entry at the next list build regardless
    bool listed = false;  // an entry for it is in the list of (listLayer, listTrigger)
    uint8_t listLayer = 0;
    bool listTrigger = false;
    bool rewrite = false;  // its entry is stale: the list build writes it afresh
    // Whether turning a transform on the way up can move the shape: anything but a sphere at
    // its object's origin, as of the last refresh.
    bool offset = true;
    // A static solid collider's Bullet solid is taken afresh only when this is set or a
    // transform on the way up changed after `solidSeen`.
    bool solidStale = true;
    uint64_t solidSeen = 0;  // Transform::ChangeClock() when the solid was last synced
    // As of the last refresh. A sphere's rotation is not kept up to date: nothing reads it.
    WorldShape shape;
    Aabb box;
    // The next collider slot on the same transform (the list starts at its watchLink), or -1.
    int32_t nextOnTransform = -1;
    bool candidate = false;  // in candidates_: the next list build looks at it
  };
  // What a static solid collider last handed to Bullet, by solid id; kept out of the slots,
  // which every step walks.
  struct StaticState {
    SolidPart part;
    Vec3 position;
    Quat rotation;
  };
  struct alignas(64) BodySlot {
    // What every step reads comes first, within one cache line.
    Rigidbody* body = nullptr;  // null when free
    int solid = -1;
    // The parts are worked out again only when this is set, or the layer matrix, a scale on the
    // way up or a transform between the body and one of its colliders changed since `partsSeen`:
    // moving or turning the body itself leaves them as they are.
    bool partsStale = true;
    bool nested = false;     // a solid collider sits below the body's own object
    bool poseKnown = false;
    bool parked = false;  // kept out of the simulation while no dynamic body can reach it
    float reach = 0;      // how far its parts reach from its origin
    uint64_t partsSeen = 0;    // Transform::ChangeClock() when the parts were last worked out
    uint64_t partsLayers = 0;  // layersVersion_ then
    Vec3 position;             // the pose last written to or read from the transform
    Quat rotation;
    uint32_t group = 0, mask = 0;  // its filter, worked out with the parts
    std::vector<int> colliders;    // attached collider slots
    std::vector<SolidPart> parts;  // last shape handed to Bullet
  };
  // Sweep entry: the bounds of one collider, kept apart from the slots so sweeps stay in cache.
  struct Entry {
    float minX, maxX, minY, maxY, minZ, maxZ;
    uint32_t slot;
    uint32_t owner;
    Vec3 center;   // spheres, the common case, are tested from here
    float radius;  // below zero for other shapes
  };
  // A list cut into stripes along z: each entry sits in every stripe its z extent touches, and
  // each stripe stays sorted by minX. A pair is tested only in the stripe where the later of the
  // two z starts falls, so it is met once however many stripes both span.
  struct Striped {
    std::vector<Entry> items;
    std::vector<uint32_t> start;  // stripe s is items[start[s], start[s + 1])
  };
  // The colliders of one layer that are triggers (k = 0) or solids (k = 1). Everything but the
  // entries is worked out again only when `changed` says one of them moved, came or went.
  struct List {
    std::vector<Entry> entries;  // sorted by minX
    Striped striped;
    bool changed = false;                 // since the entries were last sorted
    bool stripesStale = true;             // since `striped` was last cut
    float maxWidth = 0;                   // widest entry not in `large`, for queries
    std::vector<uint32_t> large;          // slots too wide for a query's x window
    float minZ = 0, maxZ = 0, depth = 0;  // z range and summed (capped) z extent
  };
  struct LayerLists {
    List lists[2];  // triggers, solids
  };

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  /// Attaches the collider to the nearest registered body above it, or leaves it static.
  void Attach(int slot);
  void Detach(int slot);
  /// A setting of the collider in `slot` changed: its shape, solid and body are taken afresh.
  void ColliderChanged(int slot);
  /// The collider in `slot` may need a static solid: the next simulated step syncs it.
  void NoteStatic(uint32_t slot);
  Rigidbody* BodyOf(const Collider& c) const;
  Aabb BoundsOf(const Collider& c) const;
  void RefreshShape(ColliderSlot& s);

  void StepSolids(float dt);
  /// Hands one body's changes and pose to Bullet; a kinematic body out of every dynamic one's
  /// reach is parked instead.
  void SyncBody(int slot, float dt);
  void MoveKinematicWithoutSimulation();
  void PartsOf(const BodySlot& b, Vec3 position, const Quat& rotation, std::vector<SolidPart>& out,
               uint32_t& group, uint32_t& mask, bool& nested, float& reach) const;
  void SyncStatic(ColliderSlot& s);
  /// Whether the body's parts, in its own space, may differ from the ones last handed to Bullet.
  bool PartsStale(const BodySlot& b) const;
  /// Whether the collider's world shape may differ from the one its slot holds.
  bool ShapeStale(const ColliderSlot& s) const;
  /// Puts the slot among those the next list build looks at.
  void Mark(uint32_t slot) {
    ColliderSlot& s = colliders_[slot];
    if (s.candidate) return;
    s.candidate = true;
    candidates_.push_back(slot);
  }
  /// Marks every collider on `t` and below it.
  void MarkBelow(const Transform& t);
  List& ListOf(int layer, bool trigger) { return layers_[layer].lists[trigger ? 0 : 1]; }
  Entry EntryOf(uint32_t slot) const;
  void BuildLists();
  /// Drops the list's stale entries, rewrites the moved ones and sorts it.
  void SortList(List& list, int layer, bool trigger);
  void FindContacts();
  void BuildStripes();
  void Stripe(const std::vector<Entry>& list, Striped& out);
  int StripeOf(float z) const;
  template <class Test>
  void SweepStriped(const Striped& a, const Striped& b, bool same, Test&& test);
  void Deliver(const std::vector<PairTracker::Pair>& pairs, bool enter);
  void Notify(uint32_t self, uint32_t other, bool enter);
  bool Alive(uint32_t slot) const { return colliders_[slot].collider != nullptr; }
  uint32_t OwnerOf(const ColliderSlot& s) const;

  World& world_;
  Vec3 gravity_{0, -9.81f, 0};
  uint32_t layerMasks_[kLayerCount];
  uint64_t layersVersion_ = 0;  // counts changes of layerMasks_
  std::unique_ptr<SolidWorld> solids_;

  std::vector<ColliderSlot> colliders_;
  std::vector<uint32_t> freeColliders_;
  std::vector<uint32_t> quarantine_;  // freed since the last contact diff
  std::vector<uint32_t> releasing_;   // freed before it, free again once its contacts are out
  std::vector<StaticState> statics_;
  std::vector<BodySlot> bodies_;
  std::vector<int> freeBodies_;
  int liveColliders_ = 0;
  int liveBodies_ = 0;
  std::vector<int> dynamicSlots_;  // bodies that are not kinematic
  bool dynamicStale_ = false;      // a body came, went or changed kind: list them again
  // Where each dynamic body may reach during the coming step, for parking kinematic ones.
  struct Reach {
    Vec3 center;
    float radius;
  };
  std::vector<Reach> reaches_;
  uint32_t dynamicGroups_ = 0, dynamicMasks_ = 0;  // of the dynamic bodies' parts, all together
  // Colliders that own a static solid, or may need one: the only ones a step syncs with Bullet.
  std::vector<uint32_t> staticSlots_;
  std::vector<int> writeBack_;  // bodies whose transform the step writes after simulating
  std::vector<SolidPart> partsScratch_;
  std::vector<uint32_t> foundScratch_;

  LayerLists layers_[kLayerCount];
  uint32_t usedLayers_ = 0;         // layers with at least one entry in the lists
  std::vector<uint32_t> unlisted_;  // slots enabled since the lists were built
  // Slots whose shape may have changed since the lists were built: settings changed, a
  // transform on the way up moved (the world's moved list tells), or new.
  std::vector<uint32_t> candidates_;
  std::vector<Transform*> movedScratch_;
  float stripeZ0_ = 0, stripeInvWidth_ = 0, stripeWidth_ = 0;
  int stripeCount_ = 0;  // none cut yet
  std::vector<uint32_t> stripeFill_;

  PairTracker pairs_;
  StepTimes lastStepTimes_;
  std::vector<PairTracker::Pair> began_, ended_;
  std::vector<HandleId> deliverScratch_;
};

}  // namespace Tarvio::Engine
