// Destruction: timing, callbacks, handles that read null, and destruction from inside callbacks.
// The hostile cases are meant to run under the sanitizer build too.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/platform/core/CoreTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

class DestroyTest : public CoreTest {};

TEST_F(DestroyTest, DestroyWaitsForTheEndOfTheFrameOrItsDelay) {
  GameObject* now = world.CreateObject("now");
  GameObject* later = world.CreateObject("later");
  AddRecorder(later, "later");
  Ref<GameObject> nowRef = now, laterRef = later;
  Ref<Transform> laterTransform = &later->transform();
  world.Destroy(now);
  // Due at t = 0.05, so with steps of 0.02 it outlives the frames ending at 0.02 and 0.04 and goes
  // in the one ending at 0.06.
  world.Destroy(later, 0.05f);
  EXPECT_TRUE(nowRef);  // still there for the rest of the frame
  EXPECT_EQ(world.Find("now"), now);
  world.Step(0.02);
  EXPECT_FALSE(nowRef);
  EXPECT_EQ(world.Find("now"), nullptr);

  world.time().timeScale = 0;  // delays count game time
  // These frames would add 0.2 s at normal scale, well past the delay. At scale 0 they add
  // nothing, so the object must survive them.
  world.RunFrames(10, 0.02);
  EXPECT_TRUE(laterRef);
  world.time().timeScale = 1;
  world.Step(0.02);  // t = 0.04
  EXPECT_TRUE(laterRef);
  world.Step(0.02);  // t = 0.06
  EXPECT_FALSE(laterRef);
  EXPECT_FALSE(laterTransform);
  EXPECT_EQ(laterRef, nullptr);
  EXPECT_EQ(Events(), (CallLog{"later.Create", "later.Enable", "later.Start", "later.Disable",
                               "later.Destroy"}));
  EXPECT_EQ(world.objectCount(), 0u);
}

// Delays asked out of order: each object goes in the frame its delay ends, and those ending in
// the same frame go in the order they were asked for.
TEST_F(DestroyTest, DelayedDestroysGoWhenDueInTheOrderAsked) {
  struct Ask {
    const char* name;
    float delay;
  } asks[] = {{"c", 0.05f}, {"a", 0.01f}, {"d", 0.05f}, {"b", 0.01f}, {"e", 0.09f}, {"f", 0}};
  // The objects carry recorders because the order of the OnDestroy callbacks in the log is what
  // shows the order of destruction.
  for (const Ask& a : asks) AddRecorder(world.CreateObject(a.name), a.name);
  for (const Ask& a : asks) world.Destroy(world.Find(a.name), a.delay);
  std::vector<std::string> gone;
  for (int frame = 0; frame < 6; ++frame) {
    // Empties the log so that the names gathered below belong to this frame alone.
    Take();
    world.Step(0.02);
    std::string names;
    for (const std::string& e : log)
      if (EndsWith(e, ".Destroy")) names += e.substr(0, e.find('.'));
    gone.push_back(names);
  }
  // Frames end at 0.02, 0.04, 0.06 and so on. The first takes the delays 0.01, 0.01 and 0, the
  // third both 0.05s, the fifth 0.09. Sorting by delay inside a frame would give "fab" rather than
  // "abf".
  EXPECT_EQ(gone, (std::vector<std::string>{"abf", "", "cd", "", "e", ""}));
}

TEST_F(DestroyTest, DestroyImmediateTakesTheWholeTreeAtOnce) {
  GameObject* root = world.CreateObject("root");
  GameObject* child = world.CreateObject("child", &root->transform());
  GameObject* sleeping = world.CreateObject("sleeping", &child->transform());
  // Deactivated before its recorder is added, so that recorder never gets OnCreate and therefore
  // must get neither OnDisable nor OnDestroy.
  sleeping->SetActive(false);
  AddRecorder(root, "root");
  AddRecorder(child, "child");
  // Created while the object is active, then disabled. It has had its OnDisable already, so the
  // teardown below owes it OnDestroy alone.
  AddRecorder(child, "off")->enabled(false);
  Recorder* neverCreated = AddRecorder(sleeping, "never");
  GameObject* other = world.CreateObject("other");
  Ref<Recorder> neverRef = neverCreated;
  Ref<Transform> childTransform = &child->transform();
  Ref<GameObject> sleepingRef = sleeping;
  Take();

  world.DestroyImmediate(root);
  // OnDisable for what was live, then OnDestroy for what was created.
  EXPECT_EQ(Take(), (CallLog{"root.Disable", "child.Disable", "root.Destroy", "child.Destroy",
                             "off.Destroy"}));
  EXPECT_FALSE(neverRef);
  EXPECT_FALSE(childTransform);
  EXPECT_FALSE(sleepingRef);
  EXPECT_EQ(world.roots(), std::vector<GameObject*>{other});
  world.DestroyImmediate(root);  // a second call on the dying object is harmless
  world.RunFrames(2, 0.02);
  EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(DestroyTest, DestroyingAComponentLeavesItsSiblings) {
  GameObject* go = world.CreateObject("go");
  Recorder* a = AddRecorder(go, "a");
  Recorder* b = AddRecorder(go, "b");
  Ref<Recorder> aRef = a;
  world.Step(0.02);
  Take();
  // A deferred destroy leaves the component in place and running: it is still found by
  // GetComponent and gets the whole next frame, LateUpdate included, before its OnDisable and
  // OnDestroy.
  world.Destroy(a);
  EXPECT_EQ(go->GetComponent<Recorder>(), a);
  world.Step(0.02);
  EXPECT_EQ(Take(), (CallLog{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                             "a.LateUpdate", "b.LateUpdate", "a.Disable", "a.Destroy"}));
  EXPECT_FALSE(aRef);
  EXPECT_EQ(go->GetComponent<Recorder>(), b);
  world.DestroyImmediate(b);
  EXPECT_EQ(Take(), (CallLog{"b.Disable", "b.Destroy"}));
  EXPECT_TRUE(go->components().empty());
  world.Step(0.02);
  EXPECT_TRUE(log.empty());
}

TEST_F(DestroyTest, NothingAttachesToAnObjectThatIsGone) {
  // A raw pointer to a destroyed object stays readable until the frame ends; attaching to it
  // would leave the new object pointing at freed memory afterwards.
  GameObject* dead = world.CreateObject("dead");
  GameObject* dying = world.CreateObject("dying");
  GameObject* mover = world.CreateObject("mover");
  GameObject* tpl = world.CreateTemplate("tpl");
  AddRecorder(tpl, "t");
  AddRecorder(mover, "m");
  // Taken while the object is alive; the pointer is then used on purpose after the destruction,
  // within the same frame.
  Transform* deadTransform = &dead->transform();
  world.DestroyImmediate(dead);
  LogCapture logs;
  GameObject* a = world.CreateObject("a", deadTransform);
  GameObject* b = world.Instantiate(*tpl, {1, 0, 0}, Quat::Identity(), deadTransform);
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_EQ(b->transform().parent(), nullptr);
  EXPECT_TRUE(logs.Contains(
      LogLevel::Error,
      "CreateObject: the parent of 'a' was destroyed; it goes to the scene root instead"));
  EXPECT_TRUE(logs.Contains(
      LogLevel::Error,
      "Instantiate: the parent of 'tpl' was destroyed; it goes to the scene root instead"));

  // Moving a live object under one that is being destroyed would skip its OnDestroy.
  AddRecorder(dying, "d")->hooks["Destroy"] = [mover](Recorder& r) {
    mover->transform().SetParent(&r.transform());
  };
  Take();
  world.DestroyImmediate(dying);
  EXPECT_EQ(Take(), (CallLog{"d.Disable", "d.Destroy"}));
  EXPECT_TRUE(logs.Contains(
      LogLevel::Error, "SetParent: 'mover' cannot move under 'dying', which is being destroyed"));
  world.RunFrames(2, 0.02);
  std::vector<std::string> names;
  for (GameObject* go : world.roots()) names.push_back(go->name());
  // 'tpl' is the instance made above, which keeps the template's name; the template itself is not
  // among the roots. 'mover' kept its place because the refused SetParent changed nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"mover", "a", "tpl"}));
  Take();
  world.DestroyImmediate(mover);
  // Shows that 'mover' still gets its full teardown after the refused move.
  EXPECT_EQ(Take(), (CallLog{"m.Disable", "m.Destroy"}));
}

// Holds the only pointer to something else and takes it down when freed.
class Warden final : public Component {
  TARVIO_COMPONENT(Warden)
 public:
  std::vector<GameObject*> wards;
  // Runs when the component's memory is released, which is later than its OnDestroy. The wards are
  // raw pointers, so they must still be allocated at that point.
  ~Warden() override {
    for (GameObject* g : wards) g->world().DestroyImmediate(g);
  }
};

// Builds a chain: first's warden holds ward0, ward0's holds ward1, and so on to ward39, which has
// none. Freeing one link destroys the next, so emptying the graveyard keeps adding to it until the
// chain ends.
TEST_F(DestroyTest, FreeingMayDestroyMore) {
  // Each freed warden destroys more objects from its destructor, while the graveyard is emptied.
  GameObject* first = world.CreateObject("first");
  GameObject* prev = first;
  for (int i = 0; i < 40; ++i) {
    GameObject* next = world.CreateObject("ward" + std::to_string(i));
    AddRecorder(next, "w");
    prev->AddComponent<Warden>()->wards = {next};
    prev = next;
  }
  GameObject* sibling = world.CreateObject("sibling");
  auto* warden = sibling->AddComponent<Warden>();
  warden->wards = {world.CreateObject("x"), world.CreateObject("y")};
  // Destroys the component and not its object, so 'sibling' stays while the freed warden takes 'x'
  // and 'y' with it.
  world.Destroy(warden);
  world.DestroyImmediate(first);
  Take();
  world.Step(0.02);
  // 'first' is already destroyed when the step begins, but its warden is not freed until after the
  // wards have started, hence 40 Start entries ahead of any teardown. The Disable and Destroy
  // entries then alternate, since each ward goes in a DestroyImmediate call of its own.
  CallLog expected(40, "w.Start");
  for (int i = 0; i < 40; ++i) expected.insert(expected.end(), {"w.Disable", "w.Destroy"});
  EXPECT_EQ(Events(), expected);
  std::vector<std::string> names;
  for (GameObject* go : world.roots()) names.push_back(go->name());
  EXPECT_EQ(names, std::vector<std::string>{"sibling"});
  EXPECT_EQ(world.objectCount(), 1u);
}

// Each case builds a small scene whose callbacks destroy, create or add things, runs one frame
// (one fixed step), and lists the whole call log and the roots left standing.
struct HostileCase {
  const char* name;
  // Runs before the step, and whatever its callbacks log is part of the expected list.
  std::function<void(World&)> build;
  CallLog expected;
  // Names of the roots after the one step, in root order.
  std::vector<std::string> survivors;
};

TEST_F(DestroyTest, CallbacksMayDestroyCreateAndAddAnything) {
  auto self = [](Recorder& r) { r.world().DestroyImmediate(&r.gameObject()); };
  const HostileCase cases[] = {
      {"own object, at once, in OnUpdate",
       [&](World& w) {
         // 'a' gets no LateUpdate, and removing it in the middle of the update pass must not make
         // the pass skip 'b'.
         AddRecorder(w.CreateObject("a"), "a")->hooks["Update"] = self;
         AddRecorder(w.CreateObject("b"), "b");
       },
       {"a.Create", "a.Enable", "b.Create", "b.Enable", "a.Start", "b.Start", "a.FixedUpdate",
        "b.FixedUpdate", "a.Update", "a.Disable", "a.Destroy", "b.Update", "b.LateUpdate"},
       {"b"}},
      {"own object, deferred, in OnUpdate",
       [&](World& w) {
         AddRecorder(w.CreateObject("a"), "a")->hooks["Update"] = [](Recorder& r) {
           r.world().Destroy(&r.gameObject());
           // The log must show one Disable and one Destroy for the two requests, after a
           // LateUpdate that still runs.
           r.world().Destroy(&r.gameObject());  // twice is harmless
         };
       },
       {"a.Create", "a.Enable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.Disable",
        "a.Destroy"},
       {}},
      {"a later object, mid-iteration",
       [&](World& w) {
         Recorder* a = AddRecorder(w.CreateObject("a"), "a");
         GameObject* b = w.CreateObject("b");
         AddRecorder(b, "b");
         // Holds a Ref because the hook fires again in the extra frames run later. By then 'b' is
         // gone, so Get() gives null and DestroyImmediate is called with null.
         a->hooks["Update"] = [target = Ref<GameObject>(b)](Recorder& r) {
           r.world().DestroyImmediate(target.Get());
         };
       },
       {"a.Create", "a.Enable", "b.Create", "b.Enable", "a.Start", "b.Start", "a.FixedUpdate",
        "b.FixedUpdate", "a.Update", "b.Disable", "b.Destroy", "a.LateUpdate"},
       {"a"}},
      {"own object in OnCreate",
       [&](World& w) {
         GameObject* a = w.CreateObject("a");
         // Built by hand because AddRecorder returns after OnCreate has run, too late to set a
         // Create hook. Since the object dies inside OnCreate, the component is never enabled and
         // so logs no Disable either.
         auto* r = new Recorder();
         r->label = "a";
         r->hooks["Create"] = self;
         a->AddComponent(std::unique_ptr<Component>(r));
         AddRecorder(a, "late");  // added to an object that is gone: never created
       },
       {"a.Create", "a.Destroy"},
       {}},
      {"own object in OnEnable",
       [&](World& w) {
         GameObject* a = w.CreateObject("a");
         // Keeps OnCreate and OnEnable back until SetActive(true), which leaves time to set the
         // Enable hook. 'second' is never created, because activation stops once the first
         // component has destroyed the object.
         a->SetActive(false);
         AddRecorder(a, "a")->hooks["Enable"] = self;
         AddRecorder(a, "second");
         a->SetActive(true);
       },
       {"a.Create", "a.Enable", "a.Disable", "a.Destroy"},
       {}},
      {"own object in OnStart, before any update",
       [&](World& w) {
         // 'a' dies during the start pass, so it must not reach any update pass, while 'b' still
         // gets its Start in the same pass.
         AddRecorder(w.CreateObject("a"), "a")->hooks["Start"] = self;
         AddRecorder(w.CreateObject("b"), "b");
       },
       {"a.Create", "a.Enable", "b.Create", "b.Enable", "a.Start", "a.Disable", "a.Destroy",
        "b.Start", "b.FixedUpdate", "b.Update", "b.LateUpdate"},
       {"b"}},
      {"own object in OnFixedUpdate",
       [&](World& w) { AddRecorder(w.CreateObject("a"), "a")->hooks["FixedUpdate"] = self; },
       {"a.Create", "a.Enable", "a.Start", "a.FixedUpdate", "a.Disable", "a.Destroy"},
       {}},
      {"own component at once, sibling carries on",
       [&](World& w) {
         GameObject* go = w.CreateObject("go");
         AddRecorder(go, "a")->hooks["Update"] = [](Recorder& r) {
           r.world().DestroyImmediate(&r);
         };
         AddRecorder(go, "b");
       },
       {"a.Create", "a.Enable", "b.Create", "b.Enable", "a.Start", "b.Start", "a.FixedUpdate",
        "b.FixedUpdate", "a.Update", "a.Disable", "a.Destroy", "b.Update", "b.LateUpdate"},
       {"go"}},
      {"a child destroys its parent",
       [&](World& w) {
         GameObject* parent = w.CreateObject("parent");
         AddRecorder(parent, "p");
         // The parent has had its Update when the child destroys it, so p.Update is logged but
         // neither of them gets LateUpdate. The teardown still runs from the parent down, although
         // the child asked for it.
         AddRecorder(w.CreateObject("child", &parent->transform()), "c")->hooks["Update"] =
             [](Recorder& r) { r.world().DestroyImmediate(&r.transform().parent()->gameObject()); };
       },
       {"p.Create", "p.Enable", "c.Create", "c.Enable", "p.Start", "c.Start", "p.FixedUpdate",
        "c.FixedUpdate", "p.Update", "c.Update", "p.Disable", "c.Disable", "p.Destroy",
        "c.Destroy"},
       {}},
      {"spawns, adds, then destroys itself",
       [&](World& w) {
         AddRecorder(w.CreateObject("a"), "a")->hooks["Update"] = [](Recorder& r) {
           World& rw = r.world();
           // 's' and 'a2' are created and enabled at once, but what is added during the update
           // pass gets no Start or Update in this frame. 'a2' therefore goes from Enable straight
           // to Disable, and 's' survives without having started.
           AddRecorder(rw.CreateObject("spawn"), "s");
           AddRecorder(&r.gameObject(), "a2");
           rw.CreateObject("kid", &r.transform());
           rw.DestroyImmediate(&r.gameObject());
         };
       },
       {"a.Create", "a.Enable", "a.Start", "a.FixedUpdate", "a.Update", "s.Create", "s.Enable",
        "a2.Create", "a2.Enable", "a.Disable", "a2.Disable", "a.Destroy", "a2.Destroy"},
       {"spawn"}},
      {"OnDestroy instantiates and destroys others",
       [&](World& w) {
         GameObject* tpl = w.CreateTemplate("debris");
         // A component on a template logs nothing; the t entries come from the instance made in
         // the hook.
         AddRecorder(tpl, "t");
         GameObject* b = w.CreateObject("b");
         AddRecorder(b, "b");
         GameObject* a = w.CreateObject("a");
         AddRecorder(a, "a")->hooks["Destroy"] = [tpl, b](Recorder& r) {
           r.world().Instantiate(*tpl, r.transform().position(), Quat::Identity());
           r.world().DestroyImmediate(b);
           r.world().CreateObject("orphan", &r.transform());  // goes down with its parent
         };
         // Destroyed while the scene is being built, so the debris exists before the step and gets
         // a complete frame in it. The teardown of 'b' is nested inside the OnDestroy of 'a'.
         w.DestroyImmediate(a);
       },
       {"b.Create", "b.Enable", "a.Create", "a.Enable", "a.Disable", "a.Destroy", "t.Create",
        "t.Enable", "b.Disable", "b.Destroy", "t.Start", "t.FixedUpdate", "t.Update",
        "t.LateUpdate"},
       {"debris"}},
      {"OnDisable of a dying parent destroys its child and deactivates others",
       [&](World& w) {
         GameObject* a = w.CreateObject("a");
         GameObject* kid = w.CreateObject("kid", &a->transform());
         GameObject* other = w.CreateObject("other");
         // The recorders are added in the order o, k, a, a2, and the frame callbacks follow that
         // order, not the hierarchy. The teardown follows the tree instead: both components of 'a'
         // come before 'k'.
         AddRecorder(other, "o");
         AddRecorder(kid, "k");
         AddRecorder(a, "a")->hooks["Disable"] = [kid, other](Recorder& r) {
           // Must neither repeat nor bring forward the child's callbacks: k.Disable still comes
           // after a2.Disable. Deactivating 'other', which is not dying, does take effect at once,
           // so o.Disable appears between the two.
           r.world().DestroyImmediate(kid);  // already going down with its parent
           other->SetActive(false);
         };
         AddRecorder(a, "a2")->hooks["Update"] = [](Recorder& r) {
           r.world().Destroy(&r.gameObject());
         };
       },
       {"o.Create",       "o.Enable",     "k.Create",      "k.Enable",      "a.Create",
        "a.Enable",       "a2.Create",    "a2.Enable",     "o.Start",       "k.Start",
        "a.Start",        "a2.Start",     "o.FixedUpdate", "k.FixedUpdate", "a.FixedUpdate",
        "a2.FixedUpdate", "o.Update",     "k.Update",      "a.Update",      "a2.Update",
        "o.LateUpdate",   "k.LateUpdate", "a.LateUpdate",  "a2.LateUpdate", "a.Disable",
        "o.Disable",      "a2.Disable",   "k.Disable",     "a.Destroy",     "a2.Destroy",
        "k.Destroy"},
       {"other"}},
      {"deactivation in OnUpdate, destruction from OnDisable",
       [&](World& w) {
         Recorder* a = AddRecorder(w.CreateObject("a"), "a");
         a->hooks["Update"] = [](Recorder& r) { r.gameObject().SetActive(false); };
         // The destroy arrives while the deactivation is still delivering OnDisable, so a second
         // Disable entry must not follow.
         a->hooks["Disable"] = self;
         AddRecorder(w.CreateObject("b"), "b");
       },
       {"a.Create", "a.Enable", "b.Create", "b.Enable", "a.Start", "b.Start", "a.FixedUpdate",
        "b.FixedUpdate", "a.Update", "a.Disable", "a.Destroy", "b.Update", "b.LateUpdate"},
       {"b"}},
  };
  // Every object, transform and component reachable from the roots.
  auto reachable = [](World& w) {
    std::vector<Object*> out;
    // A lambda cannot name itself, so it receives itself as the first argument to recurse.
    auto walk = [&](auto& recurse, GameObject& go) -> void {
      out.push_back(&go);
      out.push_back(&go.transform());
      for (Component* comp : go.components()) out.push_back(comp);
      for (Transform* t : go.transform().children()) recurse(recurse, t->gameObject());
    };
    for (GameObject* go : w.roots()) walk(walk, *go);
    return out;
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before the world is built, which also drops what the teardown of the previous case's
    // world logged.
    log.clear();
    auto scene = std::make_unique<World>();
    c.build(*scene);
    // Kept as Refs, because a raw pointer could not tell afterwards whether its object is gone.
    std::vector<Ref<Object>> before;
    for (Object* o : reachable(*scene)) before.push_back(o);

    scene->Step(0.02);
    EXPECT_EQ(log, c.expected);
    std::vector<std::string> names;
    for (GameObject* go : scene->roots()) names.push_back(go->name());
    EXPECT_EQ(names, c.survivors);
    // What is gone reads null; what is left is still reachable and keeps running.
    std::vector<Object*> after = reachable(*scene);
    // A handle must be set exactly when its object is still reachable. This catches both a dead
    // object that still reads as alive and a live one lost from the tree.
    for (const Ref<Object>& ref : before)
      EXPECT_EQ(static_cast<bool>(ref),
                std::find(after.begin(), after.end(), ref.Get()) != after.end());
    // 'after' is read again below, so its pointers have to outlive these frames: no case may
    // destroy anything after its first frame.
    scene->RunFrames(3, 0.02);
    size_t objects = 0;
    for (Object* o : after) objects += dynamic_cast<GameObject*>(o) ? 1 : 0;
    // objectCount() includes templates, which cannot be reached from the roots. The debris case
    // has one of each, so it expects 2.
    EXPECT_EQ(scene->objectCount(), objects + scene->templates().size());
    // The fixture's destructor clears hooks in its own world only. This world is torn down at the
    // end of the iteration, and a hook left in place could run then.
    for (Recorder* r : scene->FindObjectsOfType<Recorder>(true)) r->hooks.clear();
  }
}

// A destroy batch closes up its parents' children lists only when it ends; callbacks inside the
// batch, and a parent destroyed in the same batch as its children, must never see the gaps.
TEST_F(DestroyTest, ABatchOfDestroysKeepsChildrenListsExactForItsCallbacks) {
  GameObject* map = world.CreateObject("map");
  std::vector<GameObject*> kids;
  for (int i = 0; i < 6; ++i)
    kids.push_back(world.CreateObject("k" + std::to_string(i), &map->transform()));
  GameObject* root = world.CreateObject("rootGoes");
  std::vector<std::string> seen;
  // Lists the child names, then the child count, then the root count, so a gap in the list or a
  // count that disagrees with it changes the string.
  auto names = [&] {
    std::string out;
    for (Transform* t : map->transform().children()) out += t->gameObject().name() + " ";
    return out + std::to_string(map->transform().childCount()) + " " +
           std::to_string(world.roots().size());
  };
  AddRecorder(kids[4], "k4")->hooks["Destroy"] = [&](Recorder&) { seen.push_back(names()); };
  AddRecorder(root, "root")->hooks["Destroy"] = [&](Recorder&) { seen.push_back(names()); };
  world.Destroy(kids[1]);
  world.Destroy(kids[3]);
  world.Destroy(kids[4]);
  world.Destroy(root);
  world.Step(0.02);
  // In its own OnDestroy an object is still listed, while those destroyed before it in the batch
  // are not. k4 thus sees itself but not k1 or k3. When rootGoes has its turn k4 is gone too, and
  // the root count is still 2 because rootGoes counts itself.
  EXPECT_EQ(seen, (std::vector<std::string>{"k0 k2 k4 k5 4 2", "k0 k2 k5 3 2"}));
  EXPECT_EQ(names(), "k0 k2 k5 3 1");
  // Was 5 before k1, k3 and k4 went, so the stored position has to be renumbered along with the
  // list.
  EXPECT_EQ(kids[5]->transform().GetSiblingIndex(), 2);

  // Children and their parent in one batch: each object is destroyed exactly once.
  GameObject* more = world.CreateObject("more", &map->transform());
  // Covers both orders: k0 is destroyed ahead of its parent, while 'more' comes up after 'map' has
  // already taken it down. k2 and k5 were not asked for and go with 'map', which brings the count
  // to 0.
  world.Destroy(kids[0]);
  world.Destroy(map);
  world.Destroy(more);
  world.Step(0.02);
  EXPECT_EQ(world.Find("map"), nullptr);
  EXPECT_EQ(world.roots().size(), 0u);
  EXPECT_EQ(world.objectCount(), 0u);
}

}  // namespace
}  // namespace Tarvio::Engine::testing
