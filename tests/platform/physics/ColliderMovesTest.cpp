// Colliders learn of moves from their transforms: every way a transform on the way up can move
// a shape between steps must reach the contacts and the queries.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/physics/PhysicsTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

using Log_ = std::vector<std::string>;

// With a few colliders, or with many that stand still while a few move: physics finds the moved
// ones by a look at every collider in the first case and through the moved transforms in the
// second, and both must see every move.
class ColliderMovesTest : public PhysicsTest, public ::testing::WithParamInterface<int> {
 protected:
  // A zone trigger at the origin and a probe sphere three levels down a chain of plain objects,
  // far away (x = 10) until a test moves something; and GetParam() rocks far off that never move.
  ColliderMovesTest() {
    for (int i = 0; i < GetParam(); ++i)
      Sphere("Rock", {100.0f + 3.0f * static_cast<float>(i), 0, 0}, 0.5f, false);
    Sphere("Zone", {0, 0, 0}, 1.0f, true);
    top = &world.CreateObject("Top")->transform();
    top->position({10, 0, 0});
    mid = &world.CreateObject("Mid", top)->transform();
    probe = Sphere("Probe", {10, 0, 0}, 0.25f, false, mid);
    Steps(1);
    EXPECT_TRUE(Take().empty());
  }

  std::vector<std::string> StepAndTake() {
    Steps(1);
    return Take();
  }

  Transform* top = nullptr;
  Transform* mid = nullptr;
  GameObject* probe = nullptr;
  const Log_ enter{"Zone.Enter(Probe)", "Probe.Enter(Zone)"};
  const Log_ exit{"Zone.Exit(Probe)", "Probe.Exit(Zone)"};
};

TEST_P(ColliderMovesTest, EveryKindOfMoveUpTheChainReachesTheContacts) {
  // Each move is undone by the next row, so contacts must begin and end in turn.
  struct Move {
    const char* what;
    std::function<void()> apply;
    bool touching;
  };
  const std::vector<Move> moves = {
      {"the top object moves", [&] { top->position({0, 0, 0}); }, true},
      {"the middle object moves", [&] { mid->localPosition({5, 0, 0}); }, false},
      {"the middle object moves back", [&] { mid->localPosition({0, 0, 0}); }, true},
      // Turning the top about its origin swings the probe, which sits off it (at x = 0.5).
      {"the probe steps aside", [&] { probe->transform().localPosition({0.5f, 0, 0}); }, true},
      {"the top turns it away",
       [&] {
         top->position({1.5f, 0, 0});
         top->rotation(Quat::Identity());
       },
       false},
      {"the top turns it back", [&] { top->rotation(Quat::Euler(0, 180, 0)); }, true},
      {"the top turns it away again", [&] { top->rotation(Quat::Identity()); }, false},
      {"a scale on the way up grows it",
       [&] {
         probe->transform().localPosition({0, 0, 0});  // at x = 1.5, 0.25 short of the zone
         mid->localScale({3, 3, 3});
       },
       true},
      {"and shrinks it", [&] { mid->localScale({1, 1, 1}); }, false},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    m.apply();
    bool was = physics.contactCount() > 0;
    EXPECT_EQ(StepAndTake(), m.touching == was ? Log_{} : (m.touching ? enter : exit));
    EXPECT_EQ(physics.contactCount() > 0, m.touching);
  }
}

TEST_P(ColliderMovesTest, ReparentingMovesTheShape) {
  Transform& near = world.CreateObject("Near")->transform();
  probe->transform().SetParent(&near, false);  // the local pose stays: at the origin now
  EXPECT_EQ(StepAndTake(), enter);

  near.position({0, 4, 0});  // the new parent carries it away
  EXPECT_EQ(StepAndTake(), exit);

  probe->transform().SetParent(nullptr, false);  // a root at its local pose, the origin
  EXPECT_EQ(StepAndTake(), enter);
  top->position({0, 0, 0});
  Steps(1);
  probe->transform().SetParent(mid, true);  // the world pose stays: still inside
  EXPECT_EQ(StepAndTake(), Log_{});
  top->position({0, 5, 0});  // and the old parents move it again
  EXPECT_EQ(StepAndTake(), exit);
}

TEST_P(ColliderMovesTest, MovesWhileDisabledOrBetweenQueriesAreSeen) {
  auto* collider = probe->GetComponent<Collider>();
  collider->enabled(false);
  top->position({0, 0, 0});
  Steps(1);
  collider->enabled(true);
  EXPECT_EQ(StepAndTake(), enter);

  // A script moves it after the step: the query sees it once the transforms are synced.
  top->position({0, 30, 0});
  physics.SyncTransforms();
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 1.0f).size() == 1u);  // only the zone
  EXPECT_EQ(physics.OverlapSphere({0, 30, 0}, 0.5f).size(), 1u);
  EXPECT_EQ(StepAndTake(), exit);

  // Moved there and back before the step: nothing happened.
  top->position({0, 0, 0});
  top->position({0, 30, 0});
  EXPECT_EQ(StepAndTake(), Log_{});
}

TEST_P(ColliderMovesTest, DestroyingMovedObjectsLeavesNothingBehind) {
  // Moved (so waiting to be looked at by the next step) and destroyed in the same frame, in
  // both orders, and an object whose parent is destroyed after it moved.
  top->position({0, 0, 0});
  Destroy(probe);
  GameObject* other = Sphere("Other", {5, 0, 0}, 0.25f, false);
  Destroy(other);
  other->transform().position({0, 0, 0});
  Transform& parent = world.CreateObject("Parent")->transform();
  GameObject* child = Sphere("Child", {0, 9, 0}, 0.25f, false, &parent);
  Steps(1);
  Take();
  parent.position({0, -9, 0});
  Destroy(&parent.gameObject());
  GameObject* now = Sphere("Now", {0, 0, 0}, 0.25f, false);
  Steps(1);
  now->transform().position({3, 0, 0});
  world.DestroyImmediate(now);
  Steps(2);
  EXPECT_EQ(physics.colliderCount(), 1 + GetParam());
  EXPECT_EQ(physics.contactCount(), 0u);
  Log_ heard = Take();
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (Log_{"Child.Enter(Zone)", "Now.Enter(Zone)", "Zone.Enter(Child)",
                         "Zone.Enter(Now)"}));
  (void)child;
}

INSTANTIATE_TEST_SUITE_P(FewOrStandingCrowd, ColliderMovesTest, ::testing::Values(0, 24));

}  // namespace
}  // namespace Tarvio::Engine::testing
