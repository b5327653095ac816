/*
 * Loads text, JSON and object templates by path and checks what comes back: the values read, the
 * references between objects, the cache, and the exact words of each error. The fixture registers
 * two component types, then gives each test a fresh world and a loader rooted at the fixture
 * folder; tests needing generated files write them to a scratch folder and point a loader there. A
 * load reports through three channels that the tests compare: its return value, the errors kept
 * from the latest call, and the log. The world's template list is the fourth witness, showing
 * whether a failed load left objects behind.
 */
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {
namespace {

namespace fs = std::filesystem;

// The default is Calm and the Grunt fixture expects Angry, so a mood the loader skipped would
// show.
enum class Mood { Calm = 0, Wary = 1, Angry = 2 };

// Carries one field for each kind of value the loader has to read: numbers, text, vector, colour,
// enum, list, and references to a transform, an object and a component. The defaults differ from
// what the Grunt file is expected to give, so a field left unread fails its check instead of
// passing by luck.
class ResProbe : public Component {
  TARVIO_COMPONENT(ResProbe)
 public:
  int count = 0;
  float speed = 0;
  std::string label;
  Vec3 offset{};
  Color tint = Color::White();
  Mood mood = Mood::Calm;
  std::vector<int> steps;
  // A reference is written in JSON as an object path, as {"template": "..."} or as null. A path is
  // looked up from the template root; a named template is loaded through the loader's cache. For a
  // component type such as ResProbe, the object reached must carry that component, or the load
  // fails.
  Ref<Transform> target;
  Ref<GameObject> spawn;
  Ref<ResProbe> peer;
  std::vector<Ref<GameObject>> parts;

  // These strings are the JSON keys and also appear in error messages, as in "components[0]
  // (ResProbe).count". Renaming one breaks the fixture files and the expected error texts
  // together.
  void VisitFields(FieldVisitor& v) override {
    v("count", count);
    v("speed", speed);
    v("label", label);
    v("offset", offset);
    v("tint", tint);
    v("mood", mood);
    v("steps", steps);
    v("target", target);
    v("spawn", spawn);
    v("peer", peer);
    v("parts", parts);
  }
};

// A component with a single number, used to tell which template or which copy a lookup reached. It
// also serves as a component that is not a ResProbe where a test adds something to a copy.
class ResMarker : public Component {
  TARVIO_COMPONENT(ResMarker)
 public:
  int id = 0;
  void VisitFields(FieldVisitor& v) override { v("id", id); }
};

// Locate is expected to return paths built on this root, so the comparison in the lookup test
// depends on the same spelling of it.
const fs::path kRoot = fs::path(TARVIO_TEST_FIXTURES_DIR) / "resources";

class ResourcesTest : public ::testing::Test {
 protected:
  // Runs before each test, so in one process the same two types are registered again and again,
  // and Register has to accept that. It must come before a load, since a "type" that is not
  // registered is an error.
  void SetUp() override {
    ComponentRegistry::Register<ResProbe>();
    ComponentRegistry::Register<ResMarker>();
  }

  // Matches the start of a message only, which leaves the parser's own wording after the position
  // free to differ. It sees the errors of the latest call, because the next load replaces them.
  bool HasError(const std::string& prefix) const {
    for (const std::string& e : res.errors())
      if (e.starts_with(prefix)) return true;
    return false;
  }

  // Declared before the loader because the loader is built on it. Members are destroyed in reverse
  // order, so the loader goes first and the world is still alive while it does.
  World world;
  Resources res{world, kRoot};
};

// Writes files of a scratch assets folder that the fixtures can't hold (generated, oversized).
class ScratchAssets {
 public:
  // The process id keeps test processes running side by side out of each other's folder, and the
  // removal clears what an earlier process with the same id left. Two of these alive at once in
  // one process would share a folder, and the first to go would delete it, so a test keeps to one.
  ScratchAssets() : dir_(fs::temp_directory_path() / ("tarvio-res-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~ScratchAssets() { fs::remove_all(dir_); }
  // Replaces a file that already exists, which some tests rely on to change content between loads.
  // Binary mode keeps the byte count exact for the size limit. The stream is a temporary, so the
  // file is closed before the next statement reads it. Only the top folder is created, so names
  // have no subfolder.
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Follows one file through to a finished tree: root values first, then children, then component
// fields, and last the references, which need the whole tree to exist.
TEST_F(ResourcesTest, TemplateFromFileHasItsTreeValuesAndReferences) {
  GameObject* grunt = res.LoadTemplate("Units/Grunt");
  ASSERT_NE(grunt, nullptr) << res.lastError();
  EXPECT_TRUE(res.errors().empty());
  EXPECT_TRUE(grunt->isTemplate());
  EXPECT_EQ(grunt->name(), "Grunt");
  EXPECT_EQ(grunt->tag(), "Monster");
  EXPECT_EQ(grunt->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_NEAR(grunt->transform().localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(grunt->transform().localScale(), Vec3(2, 2, 2));

  Transform* body = grunt->transform().Find("Body");
  Transform* head = grunt->transform().Find("Body/Head");
  ASSERT_TRUE(body && head);
  // Checks the object's own flag, and the inactive object is still found by path.
  EXPECT_FALSE(body->gameObject().activeSelf());
  EXPECT_EQ(body->localPosition(), Vec3(0, 1, 0));
  // Children are counted from 0 in order, and error messages use the same index, as in
  // "children[1]".
  EXPECT_EQ(grunt->transform().GetChild(1)->gameObject().name(), "Shadow");
  ASSERT_NE(head->gameObject().GetComponent<ResMarker>(), nullptr);
  EXPECT_EQ(head->gameObject().GetComponent<ResMarker>()->id, 5);

  auto* p = grunt->GetComponent<ResProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->enabled());
  EXPECT_EQ(p->count, 7);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->label, "grunt");
  EXPECT_EQ(p->offset, Vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
  // A channel of 128 out of 255 is about 0.502. Green and blue both differ from the default white,
  // so the colour must have come from the file.
  EXPECT_NEAR(p->tint.g, 128 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(p->tint.b, 0.0f);
  EXPECT_EQ(p->mood, Mood::Angry);
  EXPECT_EQ(p->steps, (std::vector<int>{3, 1, 2}));

  auto* bodyProbe = body->gameObject().GetComponent<ResProbe>();
  ASSERT_NE(bodyProbe, nullptr);
  EXPECT_FALSE(bodyProbe->enabled());
  EXPECT_EQ(p->target.Get(), head);
  EXPECT_EQ(p->peer.Get(), bodyProbe);
  EXPECT_EQ(bodyProbe->peer.Get(), p) << "paths start at the template root, not at the object";
  // The three entries are the root itself, a nested object and a null. The null keeps its place as
  // an empty reference; dropping it would shift the entries after it and give a size of 2.
  ASSERT_EQ(p->parts.size(), 3u);
  EXPECT_EQ(p->parts[0].Get(), grunt);
  EXPECT_EQ(p->parts[1].Get(), &head->gameObject());
  EXPECT_EQ(p->parts[2].Get(), nullptr);

  GameObject* fire = res.LoadTemplate("Spells/Fire");
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->name(), "Fire");
  EXPECT_EQ(p->spawn.Get(), fire) << "a named template comes from the same cache";
}

// Copying must redirect references that point inside the template to the matching objects of the
// copy, and leave alone those that point outside. A plain copy of the fields would leave the new
// object steering the template's parts.
TEST_F(ResourcesTest, InstantiatedCopyPointsIntoItselfAndTemplateStaysUntouched) {
  GameObject* grunt = res.LoadTemplate("Units/Grunt");
  ASSERT_NE(grunt, nullptr) << res.lastError();
  GameObject* copy = world.Instantiate(*grunt, Vec3(10, 0, 0), Quat());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isTemplate());

  auto* p = copy->GetComponent<ResProbe>();
  Transform* head = copy->transform().Find("Body/Head");
  Transform* body = copy->transform().Find("Body");
  ASSERT_TRUE(p && head && body);
  EXPECT_FALSE(body->gameObject().activeSelf());
  EXPECT_EQ(p->count, 7);
  EXPECT_EQ(p->steps, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(p->target.Get(), head);
  EXPECT_EQ(p->peer.Get(), body->gameObject().GetComponent<ResProbe>());
  EXPECT_EQ(body->gameObject().GetComponent<ResProbe>()->peer.Get(), p);
  EXPECT_EQ(p->parts[0].Get(), copy);
  EXPECT_EQ(p->parts[1].Get(), &head->gameObject());
  EXPECT_EQ(p->spawn.Get(), res.LoadTemplate("Spells/Fire")) << "templates outside the tree stay";

  // Redirecting must happen on the copy's fields, so the template's own reference still has to
  // lead to its own head afterwards.
  EXPECT_EQ(grunt->GetComponent<ResProbe>()->target.Get(), grunt->transform().Find("Body/Head"));
}

// Single loads and folder loads share one cache, so the same path gives the same object until
// UnloadAll.
TEST_F(ResourcesTest, TemplatesAreCachedUntilUnloaded) {
  GameObject* first = res.LoadTemplate("Units/Grunt");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(res.LoadTemplate("Units/Grunt"), first);
  EXPECT_EQ(res.LoadAllTemplates("Units").at("Grunt"), first);
  EXPECT_EQ(world.templates().size(), 2u) << "Grunt and the Fire it names";

  // A reference held from outside turns false after the unload, which shows that the templates are
  // destroyed and not just forgotten by the cache.
  Ref<GameObject> old(first);
  res.UnloadAll();
  EXPECT_TRUE(world.templates().empty());
  EXPECT_FALSE(old);
  GameObject* again = res.LoadTemplate("Units/Grunt");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(world.templates().size(), 2u);

  // A cached template destroyed by someone else is read again, not handed out dead.
  world.DestroyImmediate(again);
  GameObject* third = res.LoadTemplate("Units/Grunt");
  ASSERT_NE(third, nullptr);
  // Asks the object whether it is destroyed instead of comparing it with the old pointer, because
  // a new object may be given the same address.
  EXPECT_FALSE(third->destroyed());
}

// Ping names Pong and Pong names Ping, so a template has to be findable before its own references
// are finished; otherwise the two loads would call each other without end. A count of 2 shows that
// neither was built twice. This holds for references only: a cycle of nested copies is an error,
// as a later test checks.
TEST_F(ResourcesTest, TemplatesNamingEachOtherInACycleLoad) {
  GameObject* ping = res.LoadTemplate("Spells/Ping");
  ASSERT_NE(ping, nullptr) << res.lastError();
  GameObject* pong = res.LoadTemplate("Spells/Pong");
  ASSERT_NE(pong, nullptr);
  EXPECT_EQ(ping->GetComponent<ResProbe>()->spawn.Get(), pong);
  EXPECT_EQ(pong->GetComponent<ResProbe>()->spawn.Get(), ping);
  EXPECT_EQ(world.templates().size(), 2u);
}

// A template can be registered as a finished object or as a factory. Both answer to a path like a
// file does, so files can name them and folder loads include them.
TEST_F(ResourcesTest, CodeRegisteredTemplates) {
  GameObject* totem = world.CreateTemplate("Totem");
  totem->AddComponent<ResMarker>()->id = 9;
  ASSERT_TRUE(res.RegisterTemplate("Coded/Totem", totem));
  EXPECT_EQ(res.LoadTemplate("Coded/Totem"), totem);

  GameObject* user = res.LoadTemplate("Coded/UsesCoded");
  ASSERT_NE(user, nullptr) << res.lastError();
  EXPECT_EQ(user->GetComponent<ResProbe>()->spawn.Get(), totem);
  // The folder load joins the registered Totem with the file UsesCoded, which makes 2. The key is
  // the last part of the path, not the whole of it.
  auto all = res.LoadAllTemplates("Coded");
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all.at("Totem"), totem);

  {
    LogCapture log;
    EXPECT_FALSE(res.RegisterTemplate("Coded/Totem", world.CreateTemplate("Other")));
    EXPECT_EQ(res.lastError(), "template \"Coded/Totem\" is already registered");
    // Refused because the load above already handed out an object for this path, and a second one
    // would split its users. Spells/Fire can still be registered further down, since nothing in
    // this test has loaded it by then.
    EXPECT_FALSE(res.RegisterTemplate("Coded/UsesCoded", world.CreateTemplate("Other")));
    EXPECT_EQ(res.lastError(),
              "template \"Coded/UsesCoded\" was already loaded from Coded/UsesCoded.json");
    // A child of a template and a plain scene object are both refused: what is registered has to
    // be the root of a template tree.
    GameObject* child = world.CreateObject("Child", &totem->transform());
    EXPECT_FALSE(res.RegisterTemplate("Coded/Child", child));
    EXPECT_FALSE(res.RegisterTemplate("Coded/Scene", world.CreateObject("InScene")));
    EXPECT_EQ(res.lastError(),
              "template \"Coded/Scene\" registered by code: the object is not a template root");
  }

  // Code wins over a file at the same path, and says so.
  int built = 0;
  LogCapture log;
  // The lambda keeps a reference to the local counter and runs only inside a later load, so the
  // counter has to outlive the loads that follow.
  ASSERT_TRUE(res.RegisterTemplate("Spells/Fire", [&built](World& w) {
    ++built;
    return w.CreateTemplate("CodeFire");
  }));
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "template \"Spells/Fire\" registered by code hides Spells/Fire.json"));
  EXPECT_EQ(built, 0) << "factories run on first load";
  GameObject* fire = res.LoadTemplate("Spells/Fire");
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->name(), "CodeFire");
  EXPECT_EQ(res.LoadTemplate("Spells/Fire"), fire);
  // Two loads and one call of the factory: its result is cached like a template read from a file.
  EXPECT_EQ(built, 1);
}

TEST_F(ResourcesTest, TextJsonAndFileLookup) {
  auto sword = res.LoadJson("Items/Sword");
  ASSERT_TRUE(sword);
  EXPECT_EQ((*sword)["damage"], 12);
  auto readme = res.LoadText("Items/readme");
  ASSERT_TRUE(readme);
  EXPECT_EQ(*readme, "Keep it sharp.\n") << "byte-order mark removed";

  // Extensions may be given with or without the leading dot. Nothing is found with .ogg alone, so
  // this call passes over the first entry and matches the second.
  auto wav = res.Locate("Sounds/Hit", {".ogg", "wav"});
  ASSERT_TRUE(wav);
  EXPECT_EQ(*wav, kRoot / "Sounds/Hit.wav");
  EXPECT_FALSE(res.Locate("Sounds/Hit", {".ogg"}));
}

// One bad file costs only itself: Broken.json is reported and left out, while Shield and Sword
// still arrive. Keys are file names without extension, and they come out sorted.
TEST_F(ResourcesTest, FoldersAreKeyedByNameAndSkipBadFiles) {
  auto json = res.LoadAllJson("Items");
  std::vector<std::string> keys;
  for (auto& [k, v] : json) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Shield", "Sword"})) << "not the subfolder's Axe";
  EXPECT_EQ(json.at("Shield")["armor"], 4);
  ASSERT_EQ(res.errors().size(), 1u);
  EXPECT_TRUE(HasError("Items/Broken.json: parse error at line 2")) << res.lastError();

  auto text = res.LoadAllText("Items");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text.at("readme"), "Keep it sharp.\n");
  EXPECT_TRUE(res.errors().empty()) << "errors belong to the latest call";

  auto templates = res.LoadAllTemplates("Maps");
  // The folder holds Map0, Map1, Map2 and Map4. A folder load takes the four, where a series would
  // stop before Map4.
  EXPECT_EQ(templates.size(), 4u) << "a folder has no gaps";
  EXPECT_EQ(templates.at("Map4")->name(), "Level 4");
}

// A series counts up from 0, or from the number given, until a file is missing. With Map3 absent
// it yields Map0 to Map2, so 3 entries; started at 1 it yields Map1 and Map2, so 2.
TEST_F(ResourcesTest, SeriesStopsAtTheFirstGap) {
  auto maps = res.LoadJsonSeries("Maps/Map");
  ASSERT_EQ(maps.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(maps[i]["name"], "Level " + std::to_string(i));
  EXPECT_EQ(res.LoadJsonSeries("Maps/Map", 1).size(), 2u);

  auto templates = res.LoadTemplateSeries("Maps/Map");
  ASSERT_EQ(templates.size(), 3u);
  EXPECT_EQ(templates[2]->GetComponent<ResMarker>()->id, 2);
  // Series loads go through the same cache as single loads, so both give the same object.
  EXPECT_EQ(templates[1], res.LoadTemplate("Maps/Map1"));
  EXPECT_TRUE(res.LoadJsonSeries("Maps/Nothing").empty());
}

// Absence is an ordinary answer: the result is empty, with no error and no log line, so callers
// may probe for optional files. A path that is refused or a file that is broken does report, as
// the next tests show.
TEST_F(ResourcesTest, MissingResourcesGiveNoneAndLogNothing) {
  LogCapture log;
  EXPECT_FALSE(res.LoadText("Items/Nope"));
  EXPECT_FALSE(res.LoadJson("Items/readme")) << "text is not JSON";
  EXPECT_FALSE(res.LoadJson("Items/Old")) << "a folder is not a file";
  EXPECT_EQ(res.LoadTemplate("Units/Nope"), nullptr);
  EXPECT_FALSE(res.Locate("Sounds/Nope", {".wav"}));
  EXPECT_TRUE(res.LoadAllJson("NoFolder").empty());
  EXPECT_TRUE(res.LoadAllTemplates("Units/Grunt").empty()) << "a file is not a folder";
  EXPECT_TRUE(res.LoadTemplateSeries("NoFolder/Map").empty());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(res.errors().empty());
  EXPECT_TRUE(world.templates().empty());
}

TEST_F(ResourcesTest, PathsThatLeaveTheAssetsFolderAreRefused) {
  // Shows that the first path below really leads to an existing file. Without this, the refusals
  // could be mistaken for files that are not there.
  ASSERT_TRUE(fs::exists(kRoot / "../resources/Items/Sword.json"));
  struct Case {
    const char* path;
    const char* error;
  };
  // The path decides, not the place it ends up in: "Items/../../resources/Items/Sword" goes down
  // one folder and up two, so it steps outside the root and is refused even though it returns to a
  // file inside. Empty parts, "." and backslashes get the other message, "is not valid".
  const Case cases[] = {
      {"../resources/Items/Sword",
       "resource path \"../resources/Items/Sword\" leaves the assets folder"},
      {"Items/../../resources/Items/Sword",
       "resource path \"Items/../../resources/Items/Sword\" leaves the assets folder"},
      {"/etc/passwd", "resource path \"/etc/passwd\" leaves the assets folder"},
      {"Items//Sword", "resource path \"Items//Sword\" is not valid"},
      {"./Items/Sword", "resource path \"./Items/Sword\" is not valid"},
      {"Items\\Sword", "resource path \"Items\\\\Sword\" is not valid"},
      {"", "resource path \"\" is not valid"},
  };
  // Each path goes through the four single-resource calls, since each takes a path from the caller
  // and must refuse it with the same words.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LogCapture log;
    EXPECT_FALSE(res.LoadJson(c.path));
    EXPECT_EQ(res.lastError(), c.error);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    EXPECT_FALSE(res.LoadText(c.path));
    EXPECT_EQ(res.lastError(), c.error);
    EXPECT_FALSE(res.Locate(c.path, {".json"}));
    EXPECT_EQ(res.lastError(), c.error);
    EXPECT_EQ(res.LoadTemplate(c.path), nullptr);
    EXPECT_EQ(res.lastError(), c.error);
  }
  EXPECT_TRUE(res.LoadAllJson("../resources/Items").empty());
  EXPECT_EQ(res.lastError(), "resource path \"../resources/Items\" leaves the assets folder");
  EXPECT_TRUE(world.templates().empty());
}

// A load either gives a whole template or nothing. Messages name the file, then the way down to
// the field, so whoever edits the content can find the spot.
TEST_F(ResourcesTest, MalformedTemplatesNameFileAndFieldAndLeaveNothing) {
  struct Case {
    const char* path;
    std::vector<std::string> errors;  // each a prefix of one logged line, in order
  };
  // When a named template fails, its own error comes first and the file that named it adds one
  // after, as in Bad/NamesBad. CycleA fails on its scale and reports that once; loaded through
  // CycleB, the same error is followed by CycleB's. The number of errors is compared too, so a
  // fault must not bring extra messages with it.
  const Case cases[] = {
      {"Bad/Syntax", {"Bad/Syntax.json: parse error at line 2, column 35: syntax error"}},
      {"Bad/WrongType",
       {"Bad/WrongType.json: children[1].components[1] (ResProbe).count: expected integer, got "
        "\"three\""}},
      {"Bad/UnknownType", {"Bad/UnknownType.json: components[0]: unknown component type \"Nope\""}},
      {"Bad/UnknownField", {"Bad/UnknownField.json: components[0] (ResProbe).sped: no such field"}},
      {"Bad/UnknownKey", {"Bad/UnknownKey.json: children[0].colour: no such field"}},
      {"Bad/NoType", {"Bad/NoType.json: components[0]: missing \"type\""}},
      {"Bad/BadPath",
       {"Bad/BadPath.json: components[0] (ResProbe).target: no object at \"Body/Nose\" in this "
        "template"}},
      {"Bad/NoSuchComponent",
       {"Bad/NoSuchComponent.json: components[0] (ResProbe).peer: \"Body\" has no ResProbe"}},
      {"Bad/Ambiguous",
       {"Bad/Ambiguous.json: components[0] (ResProbe).target: \"Arm\" names 2 objects"}},
      {"Bad/RefNumber",
       {"Bad/RefNumber.json: components[0] (ResProbe).target: expected object path, "
        "{\"template\": \"...\"} or null, got 5"}},
      {"Bad/MissingTemplate",
       {"Bad/MissingTemplate.json: components[0] (ResProbe).spawn: template \"Spells/Nope\" not "
        "found"}},
      {"Bad/Escape",
       {"Bad/Escape.json: components[0] (ResProbe).spawn: resource path "
        "\"../resources/Spells/Fire\" "
        "leaves the assets folder"}},
      {"Bad/TemplateNoComponent",
       {"Bad/TemplateNoComponent.json: components[0] (ResProbe).peer: template \"Spells/Fire\" has "
        "no "
        "ResProbe on its root"}},
      {"Bad/NamesBad",
       {"Bad/WrongType.json: children[1].components[1] (ResProbe).count: expected integer",
        "Bad/NamesBad.json: components[0] (ResProbe).spawn: template \"Bad/WrongType\" failed to "
        "load"}},
      {"Bad/CycleA", {"Bad/CycleA.json: scale: expected [x, y, z], got [1,1]"}},
      {"Bad/CycleB",
       {"Bad/CycleA.json: scale: expected [x, y, z], got [1,1]",
        "Bad/CycleB.json: components[0] (ResProbe).spawn: template \"Bad/CycleA\" failed to load"}},
      {"Bad/SlashName", {"Bad/SlashName.json: name: object names cannot contain '/', got \"A/B\""}},
      {"Bad/ListElement",
       {"Bad/ListElement.json: components[0] (ResProbe).steps[1]: expected integer, got 2.5"}},
      {"Bad/Overflow", {"Bad/Overflow.json: number overflow parsing '1e400'"}},
      {"Bad/DuplicateKey", {"Bad/DuplicateKey.json: the key \"tag\" appears twice in one object"}},
      {"Bad/NotObject", {"Bad/NotObject.json: expected template object, got [1,2]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LogCapture log;
    EXPECT_EQ(res.LoadTemplate(c.path), nullptr);
    // Stops this test if the counts differ, because the loop below indexes both lists with the
    // same number.
    ASSERT_EQ(res.errors().size(), c.errors.size()) << res.lastError();
    for (size_t i = 0; i < c.errors.size(); ++i) {
      EXPECT_TRUE(res.errors()[i].starts_with(c.errors[i])) << res.errors()[i];
      EXPECT_TRUE(log.Contains(LogLevel::Error, res.errors()[i]));
    }
    // Neither the half-built tree nor any good template it brought in (Fire, CycleB) stays.
    EXPECT_TRUE(world.templates().empty());
  }
  // The good template a failed load brought in and dropped still loads on its own.
  EXPECT_NE(res.LoadTemplate("Spells/Fire"), nullptr);
}

// Keys count per object. In the first text "a" appears at three depths and "k" in two array items,
// yet no single object repeats a key. In the second, the outer object holds a, b, a, and the inner
// object closing in between must not wipe the memory of the first "a".
TEST_F(ResourcesTest, DuplicateKeysAreFoundPerObject) {
  ScratchAssets scratch;
  res.SetRoot(scratch.dir());
  struct Case {
    const char* text;
    const char* duplicate;  // null: the file is fine
  };
  const Case cases[] = {
      // Equal keys in sibling objects, in an object and the one inside it, across array items.
      {R"({"a": {"a": 1, "b": {"a": 2}}, "b": [{"k": 1}, {"k": 2}], "c": {"b": 3}})", nullptr},
      // The outer object's keys still count after an inner object closed.
      {R"({"a": {"x": 1}, "b": 2, "a": 3})", "a"},
      {R"([{"k": 1}, {"k": 2, "m": {"n": 1, "n": 2}}])", "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same file name is rewritten for each case, so LoadJson has to read the file anew each
    // time.
    scratch.Write("Dup.json", c.text);
    auto json = res.LoadJson("Dup");
    if (!c.duplicate) {
      ASSERT_TRUE(json) << res.lastError();
      EXPECT_EQ(*json, Json::parse(c.text));
    } else {
      EXPECT_FALSE(json);
      EXPECT_EQ(res.lastError(), std::string("Dup.json: the key \"") + c.duplicate +
                                     "\" appears twice in one object");
    }
  }
}

// Sets the limits low so that small generated files cross them, each file built to meet one limit.
// The nesting of raw JSON is not set here; its message gives 128 levels.
TEST_F(ResourcesTest, AbsurdInputHitsLimits) {
  ScratchAssets scratch;
  res.SetRoot(scratch.dir());
  ResourceLimits limits;
  limits.maxFileBytes = 4096;
  limits.maxObjectDepth = 3;
  limits.maxTemplateObjects = 5;
  limits.maxErrorsPerFile = 2;
  limits.maxTemplateNesting = 2;
  res.SetLimits(limits);

  // Two brackets and 5000 spaces make 5002 bytes, the number the error must give.
  scratch.Write("Huge.json", "[" + std::string(5000, ' ') + "]");
  scratch.Write("Deep.json", std::string(200, '[') + std::string(200, ']'));
  // Wrapping "{}" five times gives a root with five levels below it. The root is not counted as a
  // level, so three children deep is accepted and the fourth "children[0]" is reported.
  std::string tower = "{}";
  for (int i = 0; i < 5; ++i) tower = "{\"children\": [" + tower + "]}";
  scratch.Write("Tower.json", tower);
  // Here the root does count: with children 0 to 3 it makes 5 objects, so children[4] is the sixth
  // and the first one refused.
  scratch.Write("Crowd.json", R"({"children": [{}, {}, {}, {}, {}, {}, {}]})");
  scratch.Write("Noisy.json", R"({"a": 1, "b": 2, "c": 3, "d": 4})");
  // Each file names the next. Chain0 brings in Chain1 and that brings in Chain2, which is two
  // levels; naming Chain3 is one too many. The error arises in Chain2 and travels back out, so the
  // messages run from the innermost file to the outermost.
  for (int i = 0; i < 6; ++i)
    scratch.Write("Chain" + std::to_string(i) + ".json",
                  R"({"components": [{"type": "ResProbe", "spawn": {"template": "Chain)" +
                      std::to_string(i + 1) + R"("}}]})");

  struct Case {
    const char* path;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"Huge", {"Huge.json: the file is 5002 bytes, over the limit of 4096"}},
      {"Deep", {"Deep.json: nested deeper than 128 levels"}},
      {"Tower",
       {"Tower.json: children[0].children[0].children[0].children[0]: objects nest deeper "
        "than 3 levels"}},
      {"Crowd", {"Crowd.json: children[4]: more than 5 objects in one template"}},
      {"Chain0",
       {"Chain2.json: components[0] (ResProbe).spawn: templates name templates deeper than 2 "
        "levels at \"Chain3\"",
        "Chain1.json: components[0] (ResProbe).spawn: template \"Chain2\" failed to load",
        "Chain0.json: components[0] (ResProbe).spawn: template \"Chain1\" failed to load"}},
      {"Noisy",
       {"Noisy.json: a: no such field", "Noisy.json: b: no such field",
        "Noisy.json: 2 more errors"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(res.LoadTemplate(c.path), nullptr);
    // Compares whole messages and their number. Noisy has four unknown keys and a limit of two, so
    // two are spelled out and one closing line counts the other 2.
    EXPECT_EQ(res.errors(), c.errors);
    EXPECT_TRUE(world.templates().empty());
  }
}

// Asking twice for one world gives the same loader. It starts at the default assets folder, so the
// root must be changed before fixture files can be loaded through it.
TEST_F(ResourcesTest, OneLoaderPerWorld) {
  Resources& r = Resources::Of(world);
  EXPECT_EQ(&Resources::Of(world), &r);
  EXPECT_EQ(r.root(), fs::path(TARVIO_DEFAULT_ASSETS_DIR));
  r.SetRoot(kRoot);
  EXPECT_NE(r.LoadTemplate("Spells/Fire"), nullptr);
}

}  // namespace
}  // namespace Tarvio::Engine

namespace Tarvio::Engine {
namespace {

// A child with "prefab" is a copy of another template. Keys beside it replace what the copy
// brought, such as name and position, while components and children are added to the copy's own.
TEST_F(ResourcesTest, NestedTemplateCopiesTakeOverridesAndKeepTheirInsides) {
  ScratchAssets assets;
  // The enemy points into itself (its eye) and out to a shared spell template.
  assets.Write("Enemy.json", R"({"tag": "Monster", "position": [9, 9, 9],
    "components": [{"type": "ResProbe", "count": 3, "target": "Eye", "spawn": {"template": "Spell"}}],
    "children": [{"name": "Eye", "position": [0, 1, 0]}]})");
  assets.Write("Spell.json", R"({"components": [{"type": "ResMarker", "id": 7}]})");
  assets.Write("Map.json", R"({"components": [{"type": "ResProbe", "peer": "Second"}],
    "children": [
      {"prefab": "Enemy", "name": "First", "position": [1, 0, 2]},
      {"prefab": "Enemy", "name": "Second", "active": false,
       "components": [{"type": "ResMarker", "id": 2}], "children": [{"name": "Hat"}]}]})");
  // A second loader on the fixture's world, so the templates it builds belong to the same world
  // the fixture checks.
  Resources scratch(world, assets.dir());
  GameObject* map = scratch.LoadTemplate("Map");
  ASSERT_NE(map, nullptr) << scratch.lastError();
  ASSERT_EQ(map->transform().childCount(), 2);
  GameObject& first = map->transform().GetChild(0)->gameObject();
  GameObject& second = map->transform().GetChild(1)->gameObject();
  EXPECT_EQ(first.name(), "First");
  EXPECT_EQ(first.tag(), "Monster");  // kept from the copied template
  EXPECT_TRUE(first.isTemplate());
  EXPECT_EQ(first.transform().localPosition(), Vec3(1, 0, 2));
  ResProbe* probe = first.GetComponent<ResProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 3);
  // Inside references point into this copy; outside ones stay on the shared template.
  ASSERT_NE(probe->target.Get(), nullptr);
  // The copy has its own Eye: climbing from the target to its parent must arrive at this copy, not
  // at Enemy or at the second copy.
  EXPECT_EQ(&probe->target->gameObject().transform().parent()->gameObject(), &first);
  EXPECT_EQ(probe->spawn.Get(), scratch.LoadTemplate("Spell"));
  EXPECT_FALSE(second.activeSelf());
  EXPECT_NE(second.GetComponent<ResMarker>(), nullptr);
  EXPECT_EQ(second.transform().childCount(), 2);  // Eye, then the added Hat
  // The map's own reference reaches into a copy by the copy's name.
  EXPECT_EQ(map->GetComponent<ResProbe>()->peer.Get(), second.GetComponent<ResProbe>());
  // The copied template itself is untouched.
  EXPECT_EQ(scratch.LoadTemplate("Enemy")->transform().localPosition(), Vec3(9, 9, 9));
}

// Preloading reports by its return value and keeps the errors, but writes nothing to the log. A
// failure is not remembered as an answer: the later real load fails again and logs it then, when
// someone needs the template.
TEST_F(ResourcesTest, PreloadingKeepsQuietAndLeavesFailuresToTheLoad) {
  ScratchAssets assets;
  assets.Write("Good.json", R"({"components": [{"type": "ResMarker", "id": 1}]})");
  assets.Write("Bad.json", R"({"components": [{"type": "NoSuchType"}]})");
  Resources r(world, assets.dir());
  LogCapture logs;
  EXPECT_TRUE(r.PreloadTemplate("Good"));
  EXPECT_FALSE(r.PreloadTemplate("Bad"));
  EXPECT_FALSE(r.errors().empty());  // kept for whoever asks
  EXPECT_FALSE(r.PreloadTemplate("Missing"));
  EXPECT_TRUE(logs.lines().empty());
  GameObject* good = r.LoadTemplate("Good");
  EXPECT_NE(good, nullptr);
  EXPECT_TRUE(logs.lines().empty());  // the cached template: nothing read, nothing to say
  EXPECT_EQ(r.LoadTemplate("Bad"), nullptr);
  EXPECT_TRUE(logs.ContainsFragment("Bad.json"));
}

// A worker parses files ahead, and the later load builds from what it parsed. The result, the
// errors and the limits must be the same as for a load straight from the file.
TEST_F(ResourcesTest, TemplatesParsedAheadBuildAsTheyWouldFromTheirFiles) {
  ScratchAssets assets;
  assets.Write("Outer.json", R"({"children": [{"prefab": "Inner", "name": "In"}],
    "components": [{"type": "ResProbe", "count": 3, "spawn": {"template": "Shot"}}]})");
  assets.Write("Inner.json", R"({"components": [{"type": "ResMarker", "id": 7}]})");
  assets.Write("Shot.json", R"({"components": [{"type": "ResMarker", "id": 9}]})");
  assets.Write("Broken.json", R"({"components": [{"type": "ResMarker", "id": }]})");
  assets.Write("Big.json", R"({"components": [{"type": "ResMarker", "id": 1}]})");
  {
    Resources r(world, assets.dir());
    r.PrefetchTemplates({"Outer", "Broken", "Big"});
    // Has to come before the files are removed, since the worker may still be reading until this
    // returns. Only Outer was asked for; Inner and Shot are fetched because Outer names them, one
    // as a copy and one as a reference.
    r.FinishPrefetch();
    // Taken from what the worker parsed, the templates each names included: the files are gone.
    for (const char* name : {"Outer.json", "Inner.json", "Shot.json"})
      fs::remove(assets.dir() / name);
    GameObject* outer = r.LoadTemplate("Outer");
    ASSERT_NE(outer, nullptr) << r.lastError();
    EXPECT_EQ(outer->GetComponent<ResProbe>()->count, 3);
    ASSERT_NE(outer->GetComponent<ResProbe>()->spawn.Get(), nullptr);
    EXPECT_EQ(outer->GetComponent<ResProbe>()->spawn->GetComponent<ResMarker>()->id, 9);
    ASSERT_EQ(outer->transform().childCount(), 1);
    EXPECT_EQ(outer->transform().GetChild(0)->gameObject().GetComponent<ResMarker>()->id, 7);
    // A broken file is left to the load, which reports it in its own words.
    EXPECT_EQ(r.LoadTemplate("Broken"), nullptr);
    EXPECT_TRUE(r.lastError().starts_with("Broken.json: parse error at line 1")) << r.lastError();
    // Limits set after the worker read a file still hold for it.
    ResourceLimits small = r.limits();
    // Big.json is 48 bytes and was parsed under the earlier limit. Lowering the limit to 10 must
    // still refuse it, so the size is checked again when the parsed file is used.
    small.maxFileBytes = 10;
    r.SetLimits(small);
    EXPECT_EQ(r.LoadTemplate("Big"), nullptr);
    EXPECT_NE(r.lastError().find("over the limit of 10"), std::string::npos) << r.lastError();
  }
  // A parsed file is used once: unloaded, the template is read from its file again.
  assets.Write("Outer.json", R"({"components": [{"type": "ResMarker", "id": 1}]})");
  Resources r(world, assets.dir());
  r.PrefetchTemplates({"Outer"});
  r.FinishPrefetch();
  ASSERT_NE(r.LoadTemplate("Outer"), nullptr);
  // Drops the template built from the parsed text with id 1. The file then changes to id 2, and
  // reading 2 below shows that the parsed text was not used a second time.
  r.UnloadAll();
  assets.Write("Outer.json", R"({"components": [{"type": "ResMarker", "id": 2}]})");
  ASSERT_NE(r.LoadTemplate("Outer"), nullptr);
  EXPECT_EQ(r.LoadTemplate("Outer")->GetComponent<ResMarker>()->id, 2);
}

// A copy needs the whole of its source, so a template that contains itself, directly as Loop does
// or through another as A and B do, can never be finished. References by "template" have no such
// bound, which is why Ping and Pong load. The root of a file cannot be a copy either.
TEST_F(ResourcesTest, NestedCopiesOfThemselvesOrOfNothingAreErrors) {
  ScratchAssets assets;
  assets.Write("Loop.json", R"({"children": [{"prefab": "Loop"}]})");
  assets.Write("A.json", R"({"children": [{"prefab": "B"}]})");
  assets.Write("B.json", R"({"children": [{"prefab": "A"}]})");
  assets.Write("Missing.json", R"({"children": [{"prefab": "Nowhere"}]})");
  assets.Write("RootCopy.json", R"({"prefab": "A"})");
  Resources scratch(world, assets.dir());
  struct Case {
    const char* path;
    const char* error;
  };
  for (const Case& c : {Case{"Loop", "contains a copy of itself"},
                        Case{"A", "contains a copy of itself"}, Case{"Missing", "not found"},
                        Case{"RootCopy", "cannot be a copy"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(scratch.LoadTemplate(c.path), nullptr);
    EXPECT_NE(scratch.lastError().find(c.error), std::string::npos) << scratch.lastError();
  }
  // The failed loads may have built part of a tree before stopping, and none of it may stay in the
  // world.
  EXPECT_TRUE(world.templates().empty());
}

}  // namespace
}  // namespace Tarvio::Engine
