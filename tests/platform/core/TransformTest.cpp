/*
 * Exercises the transform tree of a live World: how local poses compose into world poses, what
 * reparenting and sibling moves preserve, and how active state, kept world rotations and watched
 * moves spread between levels. The fixture gives each test a World of its own, so objects created
 * in one are not seen by another. Order matters inside a test, since a read can leave a kept value
 * behind that a later change above it must still reach. Poses are compared through two tolerance
 * helpers, and refused moves are checked by the unchanged parent together with the logged error.
 */
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {
namespace {

::testing::AssertionResult Near(Vec3 a, Vec3 b, float tol = 1e-4f) {
  // The tolerance bounds the largest difference on a single axis, not the distance between the
  // points.
  float d = std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult Same(const Quat& a, const Quat& b, float tol = 1e-4f) {
  // Compares what the rotations do to three axes instead of their components, because q and -q are
  // the same rotation with opposite signs. The first axis that differs supplies the failure
  // message.
  for (Vec3 axis : {Vec3::Right(), Vec3::Up(), Vec3::Forward()})
    if (auto r = Near(a * axis, b * axis, tol); !r) return r;
  return ::testing::AssertionSuccess();
}

class TransformTest : public ::testing::Test {
 protected:
  World world;
};

TEST_F(TransformTest, WorldPoseComposesThroughTheHierarchy) {
  Transform& parent = world.CreateObject("parent")->transform();
  parent.localPosition({1, 2, 3});
  parent.localEulerAngles({0, 90, 0});
  parent.localScale({2, 2, 2});
  Transform& child = world.CreateObject("child", &parent)->transform();
  // One unit forward in the parent's space: scaled by 2 to (0, 0, 2), yawed to (2, 0, 0), then
  // offset by (1, 2, 3) to give (3, 2, 3).
  child.localPosition({0, 0, 1});
  child.localEulerAngles({90, 0, 0});

  EXPECT_TRUE(Near(child.position(), {3, 2, 3}));  // yawed parent: local +Z is world +X, scaled
  EXPECT_TRUE(Same(child.rotation(), Quat::Euler(0, 90, 0) * Quat::Euler(90, 0, 0)));
  EXPECT_TRUE(Near(parent.forward(), Vec3::Right()));
  EXPECT_TRUE(Near(parent.right(), Vec3::Back()));
  EXPECT_TRUE(Near(parent.up(), Vec3::Up()));
  // The pitch turns forward to down, and the parent's yaw about the vertical leaves down where it
  // is.
  EXPECT_TRUE(Near(child.forward(), Vec3::Down()));
  EXPECT_TRUE(Near(child.lossyScale(), {2, 2, 2}));

  // Scale first, then rotation, then translation: (0, 1, 1) becomes (0, 2, 2), then (2, 2, 0),
  // then (3, 4, 3).
  EXPECT_TRUE(Near(parent.TransformPoint({0, 1, 1}), {3, 4, 3}));
  EXPECT_TRUE(Near(parent.InverseTransformPoint({3, 4, 3}), {0, 1, 1}));
  EXPECT_TRUE(Near(parent.TransformDirection({0, 0, 1}), {1, 0, 0}));  // no scale on directions
  // Unlike a direction, a vector keeps the scale, and unlike a point it ignores the parent's
  // position.
  EXPECT_TRUE(Near(parent.TransformVector({0, 0, 1}), {2, 0, 0}));
  EXPECT_TRUE(Near(parent.InverseTransformDirection({1, 0, 0}), {0, 0, 1}));
  EXPECT_TRUE(Near(child.localToWorldMatrix().MultiplyPoint({0, 0, 0}), child.position()));
  EXPECT_TRUE(
      Near(child.worldToLocalMatrix().MultiplyPoint(child.TransformPoint({1, 2, 3})), {1, 2, 3}));

  // Setting a world pose on a nested transform reads back unchanged.
  Transform& grandchild = world.CreateObject("grandchild", &child)->transform();
  // The setter has to undo two parents' positions, rotations and scales to find the local value.
  // Setting the rotation afterwards must not disturb the position.
  grandchild.position({-4, 5, 6});
  grandchild.rotation(Quat::Euler(10, 20, 30));
  EXPECT_TRUE(Near(grandchild.position(), {-4, 5, 6}));
  EXPECT_TRUE(Same(grandchild.rotation(), Quat::Euler(10, 20, 30)));
  // Angles are in degrees, so the tolerance is wider than for positions.
  EXPECT_TRUE(Near(grandchild.eulerAngles(), {10, 20, 30}, 1e-2f));
}

TEST_F(TransformTest, SetParentKeepsTheWorldOrTheLocalPose) {
  for (bool worldPositionStays : {true, false}) {
    SCOPED_TRACE(worldPositionStays ? "world pose stays" : "local pose stays");
    Transform& parent = world.CreateObject("parent")->transform();
    parent.SetPositionAndRotation({10, 0, 0}, Quat::Euler(0, 180, 0));
    // x and z are scaled alike, so a yawed child is not sheared and its world scale can be kept
    // exactly; the local scale that keeps 2 on every axis is (1, 0.5, 1).
    parent.localScale({2, 4, 2});
    Transform& t = world.CreateObject("t")->transform();
    t.SetPositionAndRotation({1, 2, 3}, Quat::Euler(0, 45, 0));
    t.localScale({2, 2, 2});

    t.SetParent(&parent, worldPositionStays);
    ASSERT_EQ(t.parent(), &parent);
    if (worldPositionStays) {
      EXPECT_TRUE(Near(t.position(), {1, 2, 3}));
      EXPECT_TRUE(Same(t.rotation(), Quat::Euler(0, 45, 0)));
      EXPECT_TRUE(Near(t.lossyScale(), {2, 2, 2}));
    } else {
      EXPECT_TRUE(Near(t.localPosition(), {1, 2, 3}));
      EXPECT_TRUE(Same(t.localRotation(), Quat::Euler(0, 45, 0)));
      EXPECT_TRUE(Near(t.localScale(), {2, 2, 2}));
    }
    // Differs by mode: with the local pose kept, (1, 2, 3) scales to (2, 8, 6), turns to (-2, 8,
    // -6) and lands at (8, 8, -6). Detaching must hold on to either position.
    Vec3 before = t.position();
    t.SetParent(nullptr, true);
    EXPECT_EQ(t.parent(), nullptr);
    EXPECT_TRUE(Near(t.position(), before));
  }
}

TEST_F(TransformTest, RotateInSelfOrWorldSpaceAndLookAt) {
  // Pitched down, then a yaw: about its own up it swings forward sideways; about world up the
  // downward forward stays put.
  Transform& self = world.CreateObject("self")->transform();
  Transform& global = world.CreateObject("global")->transform();
  for (Transform* t : {&self, &global}) t->localEulerAngles({90, 0, 0});
  // Both start out facing down with their own up along world forward, so the same 90 degrees gives
  // different results depending on the space.
  self.Rotate({0, 90, 0}, Space::Self);
  global.Rotate({0, 90, 0}, Space::World);
  EXPECT_TRUE(Near(self.forward(), Vec3::Right()));
  EXPECT_TRUE(Near(global.forward(), Vec3::Down()));
  EXPECT_TRUE(Near(global.right(), Vec3::Back()));
  self.Rotate(Vec3::Up(), -90, Space::Self);
  EXPECT_TRUE(Near(self.forward(), Vec3::Down()));

  // Space::Self is relative to the object, even under a rotated parent.
  Transform& parent = world.CreateObject("parent")->transform();
  // The roll puts the child's own up sideways in the world, so mixing up local, parent and world
  // axes would change the results below.
  parent.localEulerAngles({0, 0, 90});
  Transform& child = world.CreateObject("child", &parent)->transform();
  child.Rotate({0, 90, 0}, Space::World);
  EXPECT_TRUE(Near(child.forward(), Vec3::Right()));
  child.Translate({0, 0, 2}, Space::Self);
  EXPECT_TRUE(Near(child.position(), {2, 0, 0}));

  Transform& eye = world.CreateObject("eye", &parent)->transform();
  eye.position({1, 1, 1});
  // The target is a world point. The eye has to end up level with world up, although its parent is
  // rolled by 90 degrees.
  eye.LookAt(Vec3{1, 1, 11});
  EXPECT_TRUE(Near(eye.forward(), Vec3::Forward()));
  EXPECT_TRUE(Near(eye.up(), Vec3::Up()));
  // The direction is (-10, 0, 0), straight left, which reads as a yaw of 270 and not -90.
  eye.LookAt(Vec3{-9, 1, 1});
  EXPECT_TRUE(Near(eye.eulerAngles(), {0, 270, 0}, 1e-2f));
  eye.LookAt(eye.position());  // no direction: unchanged
  EXPECT_TRUE(Near(eye.forward(), Vec3::Left()));
  // At 1 a float still resolves a step of 5e-6, so the direction here is tiny but not zero, unlike
  // in the call before.
  eye.LookAt(eye.position() + Vec3{0, 0, 5e-6f});  // too close to tell a direction
  EXPECT_TRUE(Near(eye.forward(), Vec3::Left()));
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndRefuseCycles) {
  GameObject* root = world.CreateObject("root");
  Transform& r = root->transform();
  for (const char* n : {"a", "b", "c"}) world.CreateObject(n, &r);
  auto names = [&] {
    std::string s;
    for (Transform* c : r.children()) s += c->gameObject().name();
    return s;
  };
  EXPECT_EQ(names(), "abc");
  r.GetChild(2)->SetAsFirstSibling();
  EXPECT_EQ(names(), "cab");
  // The index is the place the child has after the move: c leaves slot 0 and a slides down, so c
  // at 1 gives "acb".
  r.GetChild(0)->SetSiblingIndex(1);
  EXPECT_EQ(names(), "acb");
  EXPECT_EQ(r.Find("b")->GetSiblingIndex(), 2);

  Transform& b = *r.Find("b");
  world.CreateObject("leaf", &b);
  // Find follows a slash-separated path of child names, while FindDescendant searches the levels
  // below for a single name.
  EXPECT_EQ(&r.Find("b/leaf")->gameObject(), root->FindDescendant("leaf"));
  EXPECT_EQ(r.Find("b/nothing"), nullptr);
  EXPECT_EQ(&r.Find("b/leaf")->root(), &r);

  // Must exist before the refused calls, since it can only hold lines logged while it is alive.
  LogCapture logs;
  // The leaf hangs under b, which hangs under root, so accepting this would close a loop and cut
  // the tree off from the scene.
  r.SetParent(r.Find("b/leaf"));
  EXPECT_EQ(r.parent(), nullptr);
  EXPECT_TRUE(logs.Contains(LogLevel::Error,
                            "SetParent: 'root' cannot become a child of its own descendant"));
  GameObject* tpl = world.CreateTemplate("tpl");
  r.SetParent(&tpl->transform());
  EXPECT_EQ(r.parent(), nullptr);
  EXPECT_TRUE(logs.Contains(LogLevel::Error,
                            "SetParent: 'root' cannot move between a template and the scene"));

  // Detached children join the end of the root list in sibling order. The leaf stays under b, and
  // the template is not among the roots.
  r.DetachChildren();
  EXPECT_EQ(r.childCount(), 0);
  std::vector<std::string> roots;
  for (GameObject* g : world.roots()) roots.push_back(g->name());
  EXPECT_EQ(roots, (std::vector<std::string>{"root", "a", "c", "b"}));
}

TEST_F(TransformTest, ActiveInHierarchyNeedsEveryParentActive) {
  GameObject* a = world.CreateObject("a");
  GameObject* b = world.CreateObject("b", &a->transform());
  GameObject* c = world.CreateObject("c", &b->transform());
  GameObject* tpl = world.CreateTemplate("tpl");
  GameObject* tplChild = world.CreateObject("tplChild", &tpl->transform());
  struct Step {
    GameObject* toggle;
    bool value;
    // Expected activeInHierarchy of the three nested objects after the step.
    bool a, b, c;
  } steps[] = {
      {nullptr, true, true, true, true}, {a, false, false, false, false},
      {c, false, false, false, false},   {a, true, true, true, false},
      {b, false, true, false, false},    {c, true, true, false, false},
      {b, true, true, true, true},
  };
  // The steps build on each other. Switching c off while a is off shows no change at first, but c
  // stays off when a returns, because each object remembers its own flag.
  for (const Step& s : steps) {
    if (s.toggle) s.toggle->SetActive(s.value);
    SCOPED_TRACE(::testing::Message() << (s.toggle ? s.toggle->name() : "-") << " -> " << s.value);
    EXPECT_EQ(a->activeInHierarchy(), s.a);
    EXPECT_EQ(b->activeInHierarchy(), s.b);
    EXPECT_EQ(c->activeInHierarchy(), s.c);
  }
  // A template's own flag is on, yet neither it nor anything below it counts as active in the
  // scene.
  EXPECT_TRUE(tpl->activeSelf());
  EXPECT_FALSE(tpl->activeInHierarchy());
  EXPECT_FALSE(tplChild->activeInHierarchy());
  EXPECT_TRUE(tplChild->isTemplate());
}

// activeInHierarchy is kept between changes: moves and destruction must reach what was read.
TEST_F(TransformTest, ActiveInHierarchyFollowsMovesAndDestruction) {
  GameObject* off = world.CreateObject("off");
  off->SetActive(false);
  GameObject* a = world.CreateObject("a");
  GameObject* b = world.CreateObject("b", &a->transform());
  GameObject* c = world.CreateObject("c", &b->transform());
  // This read leaves a kept value behind; without it the move below would have nothing stale to
  // expose.
  EXPECT_TRUE(c->activeInHierarchy());
  b->transform().SetParent(&off->transform());
  EXPECT_FALSE(c->activeInHierarchy());
  b->transform().SetParent(nullptr);
  EXPECT_TRUE(c->activeInHierarchy());
  // Takes c along as a child of b, while a, now unrelated to them, keeps its state.
  world.DestroyImmediate(b);
  EXPECT_FALSE(c->activeInHierarchy());  // still readable until the frame ends
  EXPECT_TRUE(a->activeInHierarchy());
}

// World rotations are kept between changes: every change above a kept one must reach it, in
// whatever order the levels were read.
TEST_F(TransformTest, KeptWorldRotationsFollowEveryChangeAbove) {
  Transform& a = world.CreateObject("a")->transform();
  Transform& b = world.CreateObject("b", &a)->transform();
  Transform& c = world.CreateObject("c", &b)->transform();
  Transform& d = world.CreateObject("d")->transform();
  b.localEulerAngles({0, 30, 0});
  c.localEulerAngles({20, 0, 0});
  d.localEulerAngles({0, 0, 45});
  // The caller passes the product of the rotations above c, built from local values alone, so a
  // stale world rotation cannot slip into the expectation.
  auto expectC = [&](const Quat& above, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(Same(c.rotation(), above * c.localRotation()));
  };
  expectC(a.localRotation() * b.localRotation(), "first read");
  a.localEulerAngles({0, 90, 0});
  EXPECT_TRUE(Same(b.rotation(), a.localRotation() * b.localRotation()));  // b read, c not
  // b was read since the last turn and c was not, so the two levels hold values of different ages
  // when this change arrives.
  a.localEulerAngles({0, 180, 0});
  expectC(a.localRotation() * b.localRotation(), "grandparent turned twice");
  // Keeping the local pose makes c's world rotation really change. Keeping the world pose would
  // leave it the same, and a stale value would pass.
  b.SetParent(&d, false);
  expectC(d.localRotation() * b.localRotation(), "parent moved under another");
  a.rotation(Quat::Euler(10, 0, 0));  // no longer above c
  expectC(d.localRotation() * b.localRotation(), "old grandparent turned");
  c.SetParent(nullptr, false);
  expectC(Quat::Identity(), "made a root");
  c.SetParent(&b, false);
  d.localEulerAngles({0, 0, -45});
  expectC(d.localRotation() * b.localRotation(), "back under b, root turned");
  // The copy hangs under a while its source hangs under d, so a world rotation carried over from
  // the source would be wrong here.
  GameObject* copy = world.Instantiate(b.gameObject(), &a);
  Transform& cc = *copy->transform().GetChild(0);
  EXPECT_TRUE(Same(cc.rotation(), a.localRotation() * b.localRotation() * c.localRotation()));
}

// A watched transform, or one above it, that changes is reported once per take; unwatched ones
// and ones whose watches are gone are not.
TEST_F(TransformTest, WatchedTransformsReportTheirMovesOnce) {
  Transform& root = world.CreateObject("root")->transform();
  Transform& child = world.CreateObject("child", &root)->transform();
  Transform& loose = world.CreateObject("loose")->transform();
  std::vector<Transform*> moved;
  auto take = [&] {
    // Replaces the contents of the vector, as the empty results after a filled one show, and
    // clears the world's list.
    world.TakeMovedTransforms(moved);
    return moved;
  };
  child.Watch(1);
  // Watches are counted on the transforms above, which is how a change to root is known to matter
  // to a watched child.
  EXPECT_EQ(root.watchedBelow(), 1u);
  root.localPosition({1, 0, 0});
  root.localPosition({2, 0, 0});
  child.localScale({2, 2, 2});
  loose.localPosition({3, 0, 0});
  root.localPosition({2, 0, 0});  // the value it has: no change
  // Listed in the order of their first change, once each however many changes followed. loose
  // moved too, but nothing on or below it was watched.
  EXPECT_EQ(take(), (std::vector<Transform*>{&root, &child}));
  EXPECT_TRUE(take().empty());

  child.SetParent(&loose, true);  // the watch moves along; the new parent reports a move
  EXPECT_EQ(root.watchedBelow(), 0u);
  EXPECT_EQ(loose.watchedBelow(), 1u);
  EXPECT_EQ(loose.watches(), 0u);  // the watch is the child's own
  EXPECT_EQ(child.watches(), 1u);
  // The earlier move of loose was made while it was unwatched, so it is not reported late.
  EXPECT_EQ(take(), (std::vector<Transform*>{&child}));
  root.localEulerAngles({0, 90, 0});
  loose.localEulerAngles({0, 90, 0});
  // root has no watch below it any more. The child moved in the world as well, but only the
  // transform that was changed is listed, so a reader has to treat everything below it as moved.
  EXPECT_EQ(take(), (std::vector<Transform*>{&loose}));

  loose.localPosition({5, 0, 0});
  child.Watch(-1);  // nothing left to tell: out of the list
  EXPECT_TRUE(take().empty());
  child.Watch(1);
  child.localPosition({1, 1, 1});
  world.DestroyImmediate(&child.gameObject());  // gone: never reported, whatever its watches
  EXPECT_TRUE(take().empty());
  // Destroying the child also takes its watch out of the count above.
  EXPECT_EQ(loose.watchedBelow(), 0u);
}

}  // namespace
}  // namespace Tarvio::Engine
