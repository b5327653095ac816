#include "platform/physics/SolidWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/DynamicPairBroadphase.h"

namespace Tarvio::Engine {

namespace {

btVector3 Bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
btQuaternion Bt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
Vec3 Ours(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Quat Ours(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

std::unique_ptr<btCollisionShape> MakeShape(const SolidPart& p) {
  switch (p.kind) {
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(std::max(p.radius, 1e-4f));
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(Bt(p.half));
      // The margin lies inside the box; a thin box needs a thinner one.
      float thinnest = std::min({p.half.x, p.half.y, p.half.z});
      if (thinnest < 2 * box->getMargin()) box->setMargin(std::max(thinnest * 0.5f, 1e-4f));
      return box;
    }
    case ShapeKind::Capsule: {
      float r = std::max(p.radius, 1e-4f);
      float core = std::max(0.0f, p.height - 2 * r);
      if (p.axis == 0) return std::make_unique<btCapsuleShapeX>(r, core);
      if (p.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, core);
      return std::make_unique<btCapsuleShape>(r, core);
    }
  }
  return nullptr;
}

// Bullet's pools hold 4,096 contact manifolds and 4,096 collision algorithms by default, 4.4 MB
// touched at start. Only pairs with a dynamic body get either, and a level has a handful (under
// ten manifolds in play); past these sizes Bullet takes more from the heap.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 128;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

}  // namespace

struct SolidWorld::Impl {
  struct Solid {
    bool alive = false;
    bool inWorld = false;
    bool hasParams = false;
    bool hasShape = false;
    bool parked = false;
    SolidParams params;
    uint32_t group = 1, mask = ~0u;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::unique_ptr<btRigidBody> body;
  };

  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  // Only pairs with a dynamic solid can matter (statics and kinematics never push each other),
  // so the broadphase searches from the few dynamic solids only; the crowd of kinematic ones
  // moving every step costs it nothing more than a grid cell each. It drops the other pairs and
  // applies the layer filter itself. The limit keeps a runaway scene from growing without end.
  static constexpr int kMaxSolids = 65536;
  DynamicPairBroadphase broadphase;
  int linked = 0;
  bool warnedFull = false;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btSphereShape placeholder{0.5f};  // the shape of a solid with no parts
  std::vector<Solid> solids;
  std::vector<int> freeIds;
  Vec3 gravity{0, -9.81f, 0};
  float dt = 0.02f;
  int live = 0;

  Impl() {
    // Only moving solids need their bounds refreshed every step; moved statics are refreshed
    // where they are moved.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(Bt(gravity));
  }
  ~Impl() {
    for (Solid& s : solids)
      if (s.inWorld) world.removeRigidBody(s.body.get());
  }

  Solid& At(int id) { return solids[static_cast<size_t>(id)]; }

  void Unlink(Solid& s) {
    if (!s.inWorld) return;
    world.removeRigidBody(s.body.get());
    s.inWorld = false;
    --linked;
  }
  void Link(Solid& s) {
    if (s.inWorld || !s.hasParams || s.parked) return;
    if (linked >= kMaxSolids - 1) {
      if (!warnedFull)
        Log::Error(
            "Physics: more than 65,535 rigid bodies and solid colliders; the rest are left "
            "out of the simulation (triggers and queries still see them)");
      warnedFull = true;
      return;
    }
    ++linked;
    bool empty = !s.compound || s.compound->getNumChildShapes() == 0;
    int group = empty ? 0 : static_cast<int>(s.group);
    int mask = empty ? 0 : static_cast<int>(s.mask);
    world.addRigidBody(s.body.get(), group, mask);
    if (!s.params.useGravity) s.body->setGravity(btVector3(0, 0, 0));
    s.inWorld = true;
  }

  static float Damping(float drag, float step) {
    // Bullet scales velocity by (1 - d)^dt per step; this d makes that 1 / (1 + drag·dt).
    if (drag <= 0 || step <= 0) return 0;
    return 1.0f - std::pow(1.0f / (1.0f + drag * step), 1.0f / step);
  }

  void ApplyParams(Solid& s) {
    btRigidBody& b = *s.body;
    const SolidParams& p = s.params;
    bool dynamic = p.type == SolidType::Dynamic;
    btVector3 inertia(0, 0, 0);
    if (dynamic) b.getCollisionShape()->calculateLocalInertia(p.mass, inertia);
    b.setMassProps(dynamic ? p.mass : 0.0f, inertia);
    int flags = b.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (p.type == SolidType::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (p.type == SolidType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.setCollisionFlags(flags);
    b.updateInertiaTensor();
    b.setDamping(Damping(p.drag, dt), Damping(p.angularDrag, dt));
    b.setLinearFactor(Bt(p.linearFactor));
    b.setAngularFactor(Bt(p.angularFactor));
    int bodyFlags = b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    if (!p.useGravity) bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
    b.setFlags(bodyFlags);
    b.setGravity(p.useGravity ? Bt(gravity) : btVector3(0, 0, 0));
    // Sleeping bodies would need waking by every kind of change made from game code.
    b.forceActivationState(p.type == SolidType::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    if (!dynamic) {
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
    }
  }
};

SolidWorld::SolidWorld() : impl_(std::make_unique<Impl>()) {}
SolidWorld::~SolidWorld() = default;

void SolidWorld::gravity(Vec3 g) {
  impl_->gravity = g;
  impl_->world.setGravity(Bt(g));
  for (auto& s : impl_->solids)
    if (s.alive && s.hasParams && s.params.useGravity) s.body->setGravity(Bt(g));
}

int SolidWorld::Create() {
  Impl& m = *impl_;
  int id;
  if (!m.freeIds.empty()) {
    id = m.freeIds.back();
    m.freeIds.pop_back();
  } else {
    id = static_cast<int>(m.solids.size());
    m.solids.emplace_back();
  }
  Impl::Solid& s = m.At(id);
  s = Impl::Solid{};
  s.alive = true;
  s.compound = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &m.placeholder);
  s.body = std::make_unique<btRigidBody>(info);
  s.body->setUserIndex(id);
  ++m.live;
  return id;
}

void SolidWorld::Destroy(int id) {
  Impl& m = *impl_;
  Impl::Solid& s = m.At(id);
  if (!s.alive) return;
  m.Unlink(s);
  s = Impl::Solid{};
  m.freeIds.push_back(id);
  --m.live;
}

void SolidWorld::SetShape(int id, const std::vector<SolidPart>& parts) {
  Impl& m = *impl_;
  Impl::Solid& s = m.At(id);
  bool wasIn = s.inWorld;
  m.Unlink(s);
  // The compound holds raw pointers to its children: replace it before freeing them.
  auto compound =
      std::make_unique<btCompoundShape>(parts.size() > 1, static_cast<int>(parts.size()));
  std::vector<std::unique_ptr<btCollisionShape>> children;
  for (const SolidPart& p : parts) {
    auto child = MakeShape(p);
    compound->addChildShape(btTransform(Bt(p.rotation), Bt(p.position)), child.get());
    children.push_back(std::move(child));
  }
  s.body->setCollisionShape(parts.empty() ? static_cast<btCollisionShape*>(&m.placeholder)
                                          : compound.get());
  s.compound = std::move(compound);
  s.children = std::move(children);
  s.hasShape = true;
  if (s.hasParams) m.ApplyParams(s);  // the inertia follows the shape
  if (wasIn || s.hasParams) m.Link(s);
}

void SolidWorld::SetParams(int id, const SolidParams& params) {
  Impl& m = *impl_;
  Impl::Solid& s = m.At(id);
  if (s.hasParams && s.params == params) return;
  m.Unlink(s);
  s.params = params;
  s.hasParams = true;
  m.ApplyParams(s);
  m.Link(s);
}

void SolidWorld::SetFilter(int id, uint32_t group, uint32_t mask) {
  Impl& m = *impl_;
  Impl::Solid& s = m.At(id);
  if (s.group == group && s.mask == mask) return;
  // A proxy keeps the filter it was added with: re-adding is how Bullet takes a new one.
  bool wasIn = s.inWorld;
  m.Unlink(s);
  s.group = group;
  s.mask = mask;
  if (wasIn) m.Link(s);
}

void SolidWorld::SetParked(int id, bool parked) {
  Impl& m = *impl_;
  Impl::Solid& s = m.At(id);
  if (s.parked == parked) return;
  s.parked = parked;
  if (parked)
    m.Unlink(s);
  else
    m.Link(s);
}

void SolidWorld::SetPose(int id, Vec3 position, const Quat& rotation, bool teleport) {
  Impl& m = *impl_;
  Impl::Solid& s = m.At(id);
  btTransform t(Bt(rotation), Bt(position));
  s.body->setWorldTransform(t);
  bool moving = !teleport && s.params.type == SolidType::Kinematic;
  // A kinematic solid's velocity comes from the interpolation pose it moved from.
  if (!moving) s.body->setInterpolationWorldTransform(t);
  if (s.inWorld && s.params.type == SolidType::Static) m.world.updateSingleAabb(s.body.get());
}

void SolidWorld::GetPose(int id, Vec3& position, Quat& rotation) const {
  const btTransform& t = impl_->At(id).body->getWorldTransform();
  position = Ours(t.getOrigin());
  rotation = Ours(t.getRotation());
}

void SolidWorld::SetVelocity(int id, Vec3 linear, Vec3 angular) {
  btRigidBody& b = *impl_->At(id).body;
  b.setLinearVelocity(Bt(linear));
  b.setAngularVelocity(Bt(angular));
}

void SolidWorld::GetVelocity(int id, Vec3& linear, Vec3& angular) const {
  const btRigidBody& b = *impl_->At(id).body;
  linear = Ours(b.getLinearVelocity());
  angular = Ours(b.getAngularVelocity());
}

void SolidWorld::Push(int id, Vec3 force, Vec3 torque, Vec3 torqueImpulse) {
  btRigidBody& b = *impl_->At(id).body;
  if (force != Vec3{}) b.applyCentralForce(Bt(force));
  if (torque != Vec3{}) b.applyTorque(Bt(torque));
  if (torqueImpulse != Vec3{}) b.applyTorqueImpulse(Bt(torqueImpulse));
}

void SolidWorld::Step(float dt) {
  Impl& m = *impl_;
  if (dt != m.dt) {
    m.dt = dt;
    for (auto& s : m.solids)
      if (s.alive && s.hasParams)
        s.body->setDamping(Impl::Damping(s.params.drag, dt),
                           Impl::Damping(s.params.angularDrag, dt));
  }
  // No substeps of Bullet's own: the engine's fixed loop already is the fixed step.
  m.world.stepSimulation(dt, 0, dt);
}

int SolidWorld::solidCount() const {
  return impl_->live;
}

}  // namespace Tarvio::Engine
