#pragma once
// A Bullet broadphase for worlds where only a few bodies are dynamic and the many others are
// static or kinematic. Only pairs with a dynamic member can ever reach the narrow phase, so only
// dynamic proxies search: each asks a hashed grid of the others for what lies around it. The
// others never search and never sort; moving one costs O(1) (a new cell at most).
//
// Non-dynamic proxies sit in a hierarchical grid: a proxy goes into one cell, the one holding its
// centre, on the level whose cells are at least as wide as the proxy, so a query visits a few
// cells per occupied level. Proxies too large or too far out for any level (infinite planes,
// broken poses) go into a list every query checks. Dynamic proxies meet each other by a sort
// and sweep along x among themselves.
//
// A proxy is dynamic when its client btCollisionObject is neither static nor kinematic, checked
// at every pair search, so switching a body's type needs no re-adding. A proxy without a client
// object counts as dynamic. Pairs also honour the proxies' filter groups and masks both ways.

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Tarvio::Engine {

class DynamicPairBroadphase final : public btBroadphaseInterface {
 public:
  DynamicPairBroadphase();
  ~DynamicPairBroadphase() override;
  DynamicPairBroadphase(const DynamicPairBroadphase&) = delete;
  DynamicPairBroadphase& operator=(const DynamicPairBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                 btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  /// Every proxy whose box, grown by the swept box [aabbMin, aabbMax], the ray crosses within
  /// the callback's m_lambda_max.
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo,
               btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin = btVector3(0, 0, 0),
               const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  /// Every proxy whose box touches [aabbMin, aabbMax], dynamic or not.
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                btBroadphaseAabbCallback& callback) override;
  /// Adds a pair for every touching pair with a dynamic member that the filters allow, and
  /// removes every pair that no longer touches or is no longer allowed.
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override;

  int proxyCount() const { return static_cast<int>(live_.size()); }
  int dynamicCount() const { return static_cast<int>(dynamic_.size()); }

 private:
  struct Proxy;
  struct Level {
    std::vector<Proxy*> members;
  };

  static bool IsDynamic(const Proxy& p);
  static bool Touch(const btBroadphaseProxy& a, const btBroadphaseProxy& b);
  static bool Touch(const btBroadphaseProxy& a, const btVector3& min, const btVector3& max);
  static bool Allowed(const Proxy& a, const Proxy& b);

  void MakeDynamic(Proxy& p);
  void MakeStill(Proxy& p);
  void Bin(Proxy& p);
  void Unbin(Proxy& p);
  /// Calls `visit` for every non-dynamic proxy that may touch the box (a superset).
  template <class Visit>
  void VisitStill(const btVector3& min, const btVector3& max, Visit&& visit) const;

  btHashedOverlappingPairCache pairs_;

  std::vector<std::unique_ptr<Proxy>> pool_;  // index + 1 is the proxy's unique id
  std::vector<int> freeIds_;
  std::vector<Proxy*> live_;
  std::vector<Proxy*> dynamic_;
  std::vector<Proxy*> oversize_;  // non-dynamic proxies no grid level holds
  std::vector<Level> levels_;
  std::unordered_map<uint64_t, Proxy*> cells_;  // first proxy of each occupied cell
  std::vector<Proxy*> sweep_;                   // scratch: dynamic proxies sorted by min x
};

}  // namespace Tarvio::Engine
