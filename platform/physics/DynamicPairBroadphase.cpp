#include "platform/physics/DynamicPairBroadphase.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace Tarvio::Engine {

namespace {

// Level k of the grid has cells kBaseCell · 2^k wide. A proxy wider than the widest level, or
// centred beyond kFarthest, lives in the oversize list.
constexpr double kBaseCell = 0.5;
constexpr int kLevels = 32;
constexpr double kFarthest = 1e12;
constexpr int kOversize = kLevels;
constexpr int kUnbinned = -1;

// A cell's key: the level in the top bits, then 19 bits of each cell coordinate. Coordinates
// that wrap make far cells share a key, which only puts extra candidates in front of the exact
// box test.
constexpr uint64_t kCoordMask = (uint64_t{1} << 19) - 1;

uint64_t CellKey(int level, int64_t x, int64_t y, int64_t z) {
  return (static_cast<uint64_t>(level) << 57) | ((static_cast<uint64_t>(x) & kCoordMask) << 38) |
         ((static_cast<uint64_t>(y) & kCoordMask) << 19) | (static_cast<uint64_t>(z) & kCoordMask);
}

double CellSize(int level) {
  return std::ldexp(kBaseCell, level);
}

// Where a non-dynamic proxy with this box belongs: a level and the cell holding the box's centre.
void Place(const btVector3& min, const btVector3& max, int& level, uint64_t& key) {
  double cx = 0.5 * (double{min.x()} + max.x());
  double cy = 0.5 * (double{min.y()} + max.y());
  double cz = 0.5 * (double{min.z()} + max.z());
  double extent = std::max(
      {0.0, double{max.x()} - min.x(), double{max.y()} - min.y(), double{max.z()} - min.z()});
  // The negated tests also send NaN to the oversize list.
  if (!(std::fabs(cx) <= kFarthest && std::fabs(cy) <= kFarthest && std::fabs(cz) <= kFarthest &&
        extent <= CellSize(kLevels - 1))) {
    level = kOversize;
    key = 0;
    return;
  }
  level = 0;
  while (CellSize(level) < extent) ++level;
  double size = CellSize(level);
  key = CellKey(level, static_cast<int64_t>(std::floor(cx / size)),
                static_cast<int64_t>(std::floor(cy / size)),
                static_cast<int64_t>(std::floor(cz / size)));
}

template <class T>
void SwapRemove(std::vector<T*>& list, int& slot, int T::*slotOf) {
  T* last = list.back();
  list[static_cast<size_t>(slot)] = last;
  last->*slotOf = slot;
  list.pop_back();
  slot = -1;
}

}  // namespace

struct DynamicPairBroadphase::Proxy : btBroadphaseProxy {
  int liveSlot = -1;
  bool dynamic = false;
  int dynamicSlot = -1;
  // Non-dynamic proxies only: the grid level (or kOversize), the slot in that level's member
  // list (or the oversize list), and the cell with its list links.
  int level = kUnbinned;
  int levelSlot = -1;
  uint64_t cell = 0;
  Proxy* next = nullptr;
  Proxy* prev = nullptr;
};

DynamicPairBroadphase::DynamicPairBroadphase() : levels_(kLevels) {}

DynamicPairBroadphase::~DynamicPairBroadphase() = default;

bool DynamicPairBroadphase::IsDynamic(const Proxy& p) {
  auto* object = static_cast<const btCollisionObject*>(p.m_clientObject);
  return !object || !object->isStaticOrKinematicObject();
}

bool DynamicPairBroadphase::Touch(const btBroadphaseProxy& a, const btVector3& min,
                                  const btVector3& max) {
  return a.m_aabbMin.x() <= max.x() && a.m_aabbMax.x() >= min.x() && a.m_aabbMin.y() <= max.y() &&
         a.m_aabbMax.y() >= min.y() && a.m_aabbMin.z() <= max.z() && a.m_aabbMax.z() >= min.z();
}

bool DynamicPairBroadphase::Touch(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
  return Touch(a, b.m_aabbMin, b.m_aabbMax);
}

bool DynamicPairBroadphase::Allowed(const Proxy& a, const Proxy& b) {
  return (a.dynamic || b.dynamic) && (a.m_collisionFilterGroup & b.m_collisionFilterMask) &&
         (b.m_collisionFilterGroup & a.m_collisionFilterMask);
}

// ---- where proxies live ------------------------------------------------------------------------

void DynamicPairBroadphase::Bin(Proxy& p) {
  Place(p.m_aabbMin, p.m_aabbMax, p.level, p.cell);
  if (p.level == kOversize) {
    p.levelSlot = static_cast<int>(oversize_.size());
    oversize_.push_back(&p);
    return;
  }
  std::vector<Proxy*>& members = levels_[static_cast<size_t>(p.level)].members;
  p.levelSlot = static_cast<int>(members.size());
  members.push_back(&p);
  Proxy*& head = cells_[p.cell];
  p.prev = nullptr;
  p.next = head;
  if (head) head->prev = &p;
  head = &p;
}

void DynamicPairBroadphase::Unbin(Proxy& p) {
  if (p.level == kUnbinned) return;
  if (p.level == kOversize) {
    SwapRemove(oversize_, p.levelSlot, &Proxy::levelSlot);
  } else {
    SwapRemove(levels_[static_cast<size_t>(p.level)].members, p.levelSlot, &Proxy::levelSlot);
    if (p.next) p.next->prev = p.prev;
    if (p.prev) {
      p.prev->next = p.next;
    } else if (p.next) {
      cells_[p.cell] = p.next;
    } else {
      cells_.erase(p.cell);
    }
    p.next = p.prev = nullptr;
  }
  p.level = kUnbinned;
}

void DynamicPairBroadphase::MakeDynamic(Proxy& p) {
  Unbin(p);
  p.dynamic = true;
  p.dynamicSlot = static_cast<int>(dynamic_.size());
  dynamic_.push_back(&p);
}

void DynamicPairBroadphase::MakeStill(Proxy& p) {
  if (p.dynamicSlot >= 0) SwapRemove(dynamic_, p.dynamicSlot, &Proxy::dynamicSlot);
  p.dynamic = false;
  Bin(p);
}

template <class Visit>
void DynamicPairBroadphase::VisitStill(const btVector3& min, const btVector3& max,
                                       Visit&& visit) const {
  for (int level = 0; level < kLevels; ++level) {
    const std::vector<Proxy*>& members = levels_[static_cast<size_t>(level)].members;
    if (members.empty()) continue;
    // A member's centre lies in its cell and its box within half a cell of that centre.
    double size = CellSize(level);
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::floor((double{min[a]} - 0.5 * size) / size);
      hi[a] = std::floor((double{max[a]} + 0.5 * size) / size);
    }
    double cells = (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
    // A box spanning more cells than the level has members (or a box of NaN) reads the members.
    if (!(cells <= static_cast<double>(members.size()))) {
      for (Proxy* p : members) visit(p);
      continue;
    }
    for (auto x = static_cast<int64_t>(lo[0]); x <= static_cast<int64_t>(hi[0]); ++x)
      for (auto y = static_cast<int64_t>(lo[1]); y <= static_cast<int64_t>(hi[1]); ++y)
        for (auto z = static_cast<int64_t>(lo[2]); z <= static_cast<int64_t>(hi[2]); ++z) {
          auto found = cells_.find(CellKey(level, x, y, z));
          if (found == cells_.end()) continue;
          for (Proxy* p = found->second; p; p = p->next) visit(p);
        }
  }
  for (Proxy* p : oversize_) visit(p);
}

// ---- the interface -----------------------------------------------------------------------------

btBroadphaseProxy* DynamicPairBroadphase::createProxy(const btVector3& aabbMin,
                                                      const btVector3& aabbMax, int /*shapeType*/,
                                                      void* userPtr, int collisionFilterGroup,
                                                      int collisionFilterMask,
                                                      btDispatcher* /*dispatcher*/) {
  int index;
  if (!freeIds_.empty()) {
    index = freeIds_.back();
    freeIds_.pop_back();
  } else {
    index = static_cast<int>(pool_.size());
    pool_.push_back(std::make_unique<Proxy>());
  }
  Proxy& p = *pool_[static_cast<size_t>(index)];
  p = Proxy{};
  p.m_clientObject = userPtr;
  p.m_collisionFilterGroup = collisionFilterGroup;
  p.m_collisionFilterMask = collisionFilterMask;
  p.m_aabbMin = aabbMin;
  p.m_aabbMax = aabbMax;
  p.m_uniqueId = index + 1;
  p.liveSlot = static_cast<int>(live_.size());
  live_.push_back(&p);
  if (IsDynamic(p))
    MakeDynamic(p);
  else
    MakeStill(p);
  return &p;
}

void DynamicPairBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto& p = *static_cast<Proxy*>(proxy);
  pairs_.removeOverlappingPairsContainingProxy(&p, dispatcher);
  if (p.dynamicSlot >= 0) SwapRemove(dynamic_, p.dynamicSlot, &Proxy::dynamicSlot);
  Unbin(p);
  SwapRemove(live_, p.liveSlot, &Proxy::liveSlot);
  p.m_clientObject = nullptr;
  freeIds_.push_back(p.m_uniqueId - 1);
}

void DynamicPairBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                    const btVector3& aabbMax, btDispatcher* /*dispatcher*/) {
  auto& p = *static_cast<Proxy*>(proxy);
  p.m_aabbMin = aabbMin;
  p.m_aabbMax = aabbMax;
  if (p.dynamic) return;
  int level;
  uint64_t cell;
  Place(aabbMin, aabbMax, level, cell);
  if (level == p.level && cell == p.cell) return;
  Unbin(p);
  Bin(p);
}

void DynamicPairBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                                    btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void DynamicPairBroadphase::rayTest(const btVector3& rayFrom, const btVector3& /*rayTo*/,
                                    btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                                    const btVector3& aabbMax) {
  // Every proxy, each with one slab test: nothing in the engine casts through Bullet often.
  btVector3 bounds[2];
  for (size_t i = 0; i < live_.size(); ++i) {
    Proxy* p = live_[i];
    bounds[0] = p->m_aabbMin - aabbMax;
    bounds[1] = p->m_aabbMax - aabbMin;
    btScalar enter = 1;
    if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, enter,
                   0, rayCallback.m_lambda_max))
      rayCallback.process(p);
  }
}

void DynamicPairBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                     btBroadphaseAabbCallback& callback) {
  for (size_t i = 0; i < dynamic_.size(); ++i)
    if (Touch(*dynamic_[i], aabbMin, aabbMax)) callback.process(dynamic_[i]);
  VisitStill(aabbMin, aabbMax, [&](Proxy* p) {
    if (Touch(*p, aabbMin, aabbMax)) callback.process(p);
  });
}

void DynamicPairBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // A body's type may have changed since its proxy was made.
  for (Proxy* p : live_) {
    bool dynamic = IsDynamic(*p);
    if (dynamic == p->dynamic) continue;
    if (dynamic)
      MakeDynamic(*p);
    else
      MakeStill(*p);
  }

  // Pairs that no longer touch, or may no longer meet. Removing one moves the last pair into its
  // place, which is looked at next.
  btBroadphasePairArray& existing = pairs_.getOverlappingPairArray();
  for (int i = 0; i < existing.size();) {
    auto* a = static_cast<Proxy*>(existing[i].m_pProxy0);
    auto* b = static_cast<Proxy*>(existing[i].m_pProxy1);
    if (Allowed(*a, *b) && Touch(*a, *b))
      ++i;
    else
      pairs_.removeOverlappingPair(a, b, dispatcher);
  }

  // Adding a pair that exists already finds and keeps it.
  auto meet = [&](Proxy* a, Proxy* b) {
    if (Allowed(*a, *b) && Touch(*a, *b)) pairs_.addOverlappingPair(a, b);
  };
  // Dynamic with dynamic: sweep along x. A box without an ordered x range meets nothing.
  sweep_.clear();
  for (Proxy* p : dynamic_)
    if (p->m_aabbMin.x() <= p->m_aabbMax.x()) sweep_.push_back(p);
  std::sort(sweep_.begin(), sweep_.end(), [](const Proxy* a, const Proxy* b) {
    return a->m_aabbMin.x() < b->m_aabbMin.x() ||
           (a->m_aabbMin.x() == b->m_aabbMin.x() && a->m_uniqueId < b->m_uniqueId);
  });
  for (size_t i = 0; i < sweep_.size(); ++i) {
    Proxy* a = sweep_[i];
    for (size_t j = i + 1; j < sweep_.size() && sweep_[j]->m_aabbMin.x() <= a->m_aabbMax.x(); ++j)
      meet(a, sweep_[j]);
  }
  // Dynamic with the rest: the grid around each.
  for (Proxy* d : dynamic_) VisitStill(d->m_aabbMin, d->m_aabbMax, [&](Proxy* s) { meet(d, s); });
}

void DynamicPairBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin.setValue(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
  aabbMax.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
}

void DynamicPairBroadphase::printStats() {
  Log::Info("Broadphase: " + std::to_string(live_.size()) + " proxies, " +
            std::to_string(dynamic_.size()) + " dynamic, " + std::to_string(oversize_.size()) +
            " oversize, " + std::to_string(cells_.size()) + " cells, " +
            std::to_string(pairs_.getNumOverlappingPairs()) + " pairs");
}

}  // namespace Tarvio::Engine
