// The broadphase inside a real Bullet collision world: the pairs it keeps are compared with every
// pair a brute-force search over all objects finds.
#include <btBulletCollisionCommon.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/physics/DynamicPairBroadphase.h"

namespace Tarvio::Engine::testing {
namespace {

enum class Kind { Static, Kinematic, Dynamic };

using PairSet = std::set<std::pair<int, int>>;

class BroadphaseWorld : public ::testing::Test {
 protected:
  ~BroadphaseWorld() override {
    for (auto& o : objects)
      if (o->getBroadphaseHandle()) world.removeCollisionObject(o.get());
  }

  /// A box of half size `half` at `at`; its index is its user index.
  int Add(Kind kind, btVector3 at, btVector3 half, int group = 1, int mask = -1) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setUserIndex(static_cast<int>(objects.size()));
    SetKind(*o, kind);
    world.addCollisionObject(o.get(), group, mask);
    objects.push_back(std::move(o));
    return static_cast<int>(objects.size()) - 1;
  }
  static void SetKind(btCollisionObject& o, Kind kind) {
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kind == Kind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (kind == Kind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o.setCollisionFlags(flags);
  }
  void Move(int id, btVector3 at) {
    objects[static_cast<size_t>(id)]->setWorldTransform(
        btTransform(btQuaternion::getIdentity(), at));
  }
  void Step() { world.performDiscreteCollisionDetection(); }

  PairSet Pairs() {
    PairSet out;
    btOverlappingPairCache* cache = world.getPairCache();
    for (int i = 0; i < cache->getNumOverlappingPairs(); ++i) {
      const btBroadphasePair& p = cache->getOverlappingPairArray()[i];
      int a = static_cast<btCollisionObject*>(p.m_pProxy0->m_clientObject)->getUserIndex();
      int b = static_cast<btCollisionObject*>(p.m_pProxy1->m_clientObject)->getUserIndex();
      EXPECT_TRUE(out.insert({std::min(a, b), std::max(a, b)}).second) << a << "-" << b;
    }
    return out;
  }
  /// Every pair that should meet: one member dynamic, filters agreeing, boxes touching.
  PairSet Expected() {
    PairSet out;
    for (size_t i = 0; i < objects.size(); ++i)
      for (size_t j = i + 1; j < objects.size(); ++j) {
        const btCollisionObject& a = *objects[i];
        const btCollisionObject& b = *objects[j];
        const btBroadphaseProxy* pa = a.getBroadphaseHandle();
        const btBroadphaseProxy* pb = b.getBroadphaseHandle();
        if (!pa || !pb) continue;
        if (a.isStaticOrKinematicObject() && b.isStaticOrKinematicObject()) continue;
        if (!(pa->m_collisionFilterGroup & pb->m_collisionFilterMask) ||
            !(pb->m_collisionFilterGroup & pa->m_collisionFilterMask))
          continue;
        if (!TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
          continue;
        out.insert({static_cast<int>(i), static_cast<int>(j)});
      }
    return out;
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  DynamicPairBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

// A crowd of kinematic boxes of many sizes wandering around a few dynamic ones, on statics from
// pebbles to a ground far wider than any cell and a plane-like slab, with mixed layers; now and
// then a body changes type in place. Every step the pairs must be exactly the brute-force ones.
TEST_F(BroadphaseWorld, PairsMatchABruteForceSearchAsEverythingMoves) {
  std::mt19937 rng(5);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
  };
  auto spot = [&](float r) { return btVector3(uniform(-r, r), uniform(-2, 2), uniform(-r, r)); };
  auto size = [&] {
    float s = std::pow(2.0f, uniform(-3, 3));  // 0.125 m to 8 m
    return btVector3(s * uniform(0.3f, 1), s * uniform(0.3f, 1), s * uniform(0.3f, 1));
  };
  auto layer = [&] { return 1 << static_cast<int>(uniform(0, 3)); };  // three layers

  Add(Kind::Static, {0, -3, 0}, {200, 1, 200});
  Add(Kind::Static, {0, -5, 0}, {1e17f, 1, 1e17f});  // as wide as Bullet's infinite shapes
  for (int i = 0; i < 40; ++i) Add(Kind::Static, spot(15), size(), layer());
  std::vector<int> movers;
  for (int i = 0; i < 300; ++i)
    movers.push_back(Add(Kind::Kinematic, spot(15), size(), layer(), -1));
  for (int i = 0; i < 6; ++i) {
    int mask = i == 0 ? ~2 : -1;  // one dynamic ignores layer 2
    movers.push_back(Add(Kind::Dynamic, spot(10), size(), i < 2 ? 1 : layer(), mask));
  }
  // Everything bunched: movers orbit the middle at varied speeds and cross cells all the time.
  std::vector<btVector3> anchors;
  for (int id : movers)
    anchors.push_back(objects[static_cast<size_t>(id)]->getWorldTransform().getOrigin());

  size_t most = 0;
  for (int step = 0; step < 120; ++step) {
    for (size_t k = 0; k < movers.size(); ++k) {
      float a = 0.05f * static_cast<float>(step) * (1 + static_cast<float>(k % 7)) +
                static_cast<float>(k);
      Move(movers[k],
           anchors[k] * (0.6f + 0.4f * std::cos(a)) + btVector3(std::sin(a), 0, std::cos(a)));
    }
    if (step % 25 == 10) {  // a kinematic turns dynamic, a dynamic turns kinematic
      SetKind(*objects[static_cast<size_t>(movers[static_cast<size_t>(step)])], Kind::Dynamic);
      SetKind(
          *objects[static_cast<size_t>(movers[movers.size() - 1 - static_cast<size_t>(step % 3)])],
          Kind::Kinematic);
    }
    Step();
    PairSet expected = Expected();
    ASSERT_EQ(Pairs(), expected) << "step " << step;
    most = std::max(most, expected.size());
  }
  EXPECT_GT(most, 40u);  // the crowd really meets the dynamic bodies
}

// One dynamic box and its neighbours, case by case.
TEST_F(BroadphaseWorld, PairsFollowMovesTypesFiltersAndRemoval) {
  int ball = Add(Kind::Dynamic, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  int enemy = Add(Kind::Kinematic, {0.9f, 0, 0}, {0.5f, 0.5f, 0.5f});
  int crowd = Add(Kind::Kinematic, {1.8f, 0, 0}, {0.5f, 0.5f, 0.5f});  // touches enemy only
  int ground = Add(Kind::Static, {0, -1, 0}, {50, 0.5f, 50});
  int ghost = Add(Kind::Kinematic, {0, 0, 0.5f}, {0.5f, 0.5f, 0.5f}, 4, ~1);  // ignores layer 1
  int broken = Add(Kind::Static, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  broadphase.setAabb(objects[static_cast<size_t>(broken)]->getBroadphaseHandle(),
                     btVector3(nan, nan, nan), btVector3(nan, nan, nan), &dispatcher);
  world.setForceUpdateAllAabbs(false);  // keep the broken box as it is
  objects[static_cast<size_t>(broken)]->setActivationState(ISLAND_SLEEPING);
  for (auto& o : objects)
    if (!o->isStaticObject()) o->setActivationState(DISABLE_DEACTIVATION);

  Step();
  EXPECT_EQ(Pairs(), (PairSet{{ball, enemy}, {ball, ground}}));

  Move(ball, {0, 5, 0});  // leaves them all
  Step();
  EXPECT_EQ(Pairs(), PairSet{});
  Move(ball, {0, 0, 0});
  Step();
  EXPECT_EQ(Pairs(), (PairSet{{ball, enemy}, {ball, ground}}));

  // Turned kinematic in place: it meets nothing still or kinematic any more; and back.
  SetKind(*objects[static_cast<size_t>(ball)], Kind::Kinematic);
  Step();
  EXPECT_EQ(Pairs(), PairSet{});
  SetKind(*objects[static_cast<size_t>(ball)], Kind::Dynamic);
  Step();
  EXPECT_EQ(Pairs(), (PairSet{{ball, enemy}, {ball, ground}}));

  // The ghost lets layer 1 in once its mask does; a filter changed on a live proxy counts.
  objects[static_cast<size_t>(ghost)]->getBroadphaseHandle()->m_collisionFilterMask = -1;
  Step();
  EXPECT_EQ(Pairs(), (PairSet{{ball, enemy}, {ball, ground}, {ball, ghost}}));
  objects[static_cast<size_t>(ghost)]->getBroadphaseHandle()->m_collisionFilterMask = ~1;
  Step();
  EXPECT_EQ(Pairs(), (PairSet{{ball, enemy}, {ball, ground}}));

  // A proxy destroyed takes its pairs along; a new one in its slot starts clean.
  world.removeCollisionObject(objects[static_cast<size_t>(enemy)].get());
  EXPECT_EQ(Pairs(), (PairSet{{ball, ground}}));
  int newcomer = Add(Kind::Kinematic, {0, 0, -0.9f}, {0.5f, 0.5f, 0.5f});
  objects[static_cast<size_t>(newcomer)]->setActivationState(DISABLE_DEACTIVATION);
  Step();
  EXPECT_EQ(Pairs(), (PairSet{{ball, ground}, {ball, newcomer}}));
  EXPECT_EQ(broadphase.proxyCount(), 6);
  EXPECT_EQ(broadphase.dynamicCount(), 1);
  (void)crowd;
}

// Bullet's own queries go through aabbTest (contact tests) and rayTest (ray casts).
TEST_F(BroadphaseWorld, RaysAndContactTestsFindEveryKindOfProxy) {
  int wall = Add(Kind::Static, {10, 0, 0}, {0.5f, 3, 3});
  int enemy = Add(Kind::Kinematic, {5, 0, 0}, {0.5f, 0.5f, 0.5f});
  int ball = Add(Kind::Dynamic, {2, 0, 0}, {0.5f, 0.5f, 0.5f});
  int above = Add(Kind::Kinematic, {5, 3, 0}, {0.5f, 0.5f, 0.5f});  // beside the first ray
  int floor = Add(Kind::Static, {0, -1, 0}, {1e3f, 0.5f, 1e3f});
  Step();

  struct AllHits : btCollisionWorld::AllHitsRayResultCallback {
    using AllHitsRayResultCallback::AllHitsRayResultCallback;
    std::set<int> ids() const {
      std::set<int> out;
      for (int i = 0; i < m_collisionObjects.size(); ++i)
        out.insert(m_collisionObjects[i]->getUserIndex());
      return out;
    }
  };
  AllHits along({-1, 0, 0}, {20, 0, 0});
  world.rayTest({-1, 0, 0}, {20, 0, 0}, along);
  EXPECT_EQ(along.ids(), (std::set<int>{ball, enemy, wall}));
  AllHits down({5, 10, 0}, {5, -10, 0});  // a kinematic on the way down to the wide floor
  world.rayTest({5, 10, 0}, {5, -10, 0}, down);
  EXPECT_EQ(down.ids(), (std::set<int>{above, enemy, floor}));
  btCollisionWorld::ClosestRayResultCallback closest({20, 0, 0}, {-1, 0, 0});
  world.rayTest({20, 0, 0}, {-1, 0, 0}, closest);
  ASSERT_TRUE(closest.hasHit());
  EXPECT_EQ(closest.m_collisionObject->getUserIndex(), wall);

  // A probe touching the ball, the enemy and the floor, not the wall.
  struct Touched : btCollisionWorld::ContactResultCallback {
    std::set<int> ids;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
      ids.insert(a->getCollisionObject()->getUserIndex());
      ids.insert(b->getCollisionObject()->getUserIndex());
      return 0;
    }
  };
  btBoxShape probeShape({2, 0.6f, 0.6f});
  btCollisionObject probe;
  probe.setCollisionShape(&probeShape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), {3.6f, -0.3f, 0}));
  probe.setUserIndex(-1);
  Touched touched;
  world.contactTest(&probe, touched);
  EXPECT_EQ(touched.ids, (std::set<int>{-1, ball, enemy, floor}));
}

}  // namespace
}  // namespace Tarvio::Engine::testing
