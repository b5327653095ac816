// The unit content: collection monsters, enemies, spells, pickups, effects and the two model
// animators. Every template loads, the files are the generator's output, and the data keeps the
// rules the game relies on (stages, level locks, voices, side colliders, timings, balance).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TextDiff.h"

#include "game/combat/Monster.h"
#include "game/combat/MonsterAI.h"
#include "game/combat/MonsterAnimation.h"
#include "game/combat/Pickups.h"
#include "game/combat/Spell.h"
#include "game/combat/SpellKinds.h"
#include "game/core/EffectLifetime.h"
#include "game/core/FloatingText.h"
#include "game/core/SceneLoader.h"
#include "game/core/Healthbar.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Slider.h"
#include "tests/support/ScratchDir.h"

namespace Tarvio::testing {
namespace {

namespace fs = std::filesystem;
using Engine::GameObject;

// The assets root serves both as the resource root the tests load from and as the committed side
// of the file comparison. It is defined before kGenerator because constants in one source file are
// initialised from top to bottom.
const fs::path kAssets = TARVIO_DEFAULT_ASSETS_DIR;
// The generator is found relative to the assets folder: with assets at /repo/assets this becomes
// /repo/tools/content/units.py. A trailing slash in the macro would make parent_path return the
// assets folder itself, so the macro must not end in one.
const fs::path kGenerator = kAssets.parent_path() / "tools" / "content" / "units.py";

// Each name is both the file name under Monsters/ and the uniqueId stored in that template. Adding
// or removing one can also shift the totals checked at the end of the monster test: at least four
// with three stages, exactly two legendary.
const std::vector<std::string> kCollection = {"Sproutle",  "Emberpup", "Aquafin",
                                              "Voltmouse", "Pebblit",  "Galeowl",
                                              "Frostfang", "Solaris"};
// Weakest first.
const std::vector<std::string> kEnemies = {"Slime", "Mushroom", "Bat", "Wolf", "Golem"};

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened gives an empty string rather than an error, which is why existence is checked
// separately.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Single quotes make the shell take spaces and dollar signs in the path literally.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

/// Runs the generator into a fresh folder once; the resource paths it wrote, sorted.
class Generated {
 public:
  // The function-local static runs the generator on the first call, and later calls in the same
  // process reuse the result. The scratch folder therefore stays until the program exits, and the
  // tests can read from it in any order.
  static Generated& Get() {
    static Generated g;
    return g;
  }
  const fs::path& dir() const { return dir_.path(); }
  const std::vector<std::string>& paths() const { return paths_; }
  bool ok() const { return ok_; }

 private:
  // A failed run leaves ok_ false and paths_ empty. Loops over paths() would then pass without
  // checking anything, so a test should assert ok() before it relies on the list.
  Generated() : dir_("units-content") {
    std::string cmd = "python3 " + Quoted(kGenerator) + " --out " + Quoted(dir_.path());
    ok_ = std::system(cmd.c_str()) == 0;
    if (!ok_) return;
    for (const auto& e : fs::recursive_directory_iterator(dir_.path())) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      fs::path rel = fs::relative(e.path(), dir_.path());
      // With no argument replace_extension drops ".json", and generic_string uses forward slashes
      // on every platform. A file Monsters/Sproutle.json in the output folder becomes
      // "Monsters/Sproutle", the form that LoadTemplate takes.
      rel.replace_extension();
      paths_.push_back(rel.generic_string());
    }
    // Directory iteration has no fixed order. Sorting gives failures a stable order and is
    // required by the binary_search for the boss spells.
    std::sort(paths_.begin(), paths_.end());
  }
  Testing::ScratchDir dir_;
  std::vector<std::string> paths_;
  bool ok_ = false;
};

// Starting rfind at position 0 lets it match only at the very beginning, so this is a prefix test
// and not a search through the whole path.
bool IsAnimator(const std::string& path) { return path.rfind("Animators/", 0) == 0; }

class UnitsContentTest : public ::testing::Test {
 protected:
  // Every test gets a new world, so a template changed by one test, as SetHPMax does in the
  // balance test, is not handed on to the next. The root has to be set before the first load.
  void SetUp() override {
    world = std::make_unique<Engine::World>();
    Engine::Resources::Of(*world).SetRoot(kAssets);
  }
  void TearDown() override { world.reset(); }

  // The check is an EXPECT because gtest's ASSERT macros can only be used in functions returning
  // void. A failed load is recorded here but null still comes back, so a caller that dereferences
  // the result must assert it again.
  GameObject* Load(const std::string& path) {
    GameObject* t = Engine::Resources::Of(*world).LoadTemplate(path);
    EXPECT_NE(t, nullptr) << path << ": " << Engine::Resources::Of(*world).lastError();
    return t;
  }
  // Null can mean that the template did not load or that its root lacks the component. Only the
  // first case records a failure here, so callers assert the pointer themselves.
  template <class T>
  T* LoadComponent(const std::string& path) {
    GameObject* t = Load(path);
    return t ? t->GetComponent<T>() : nullptr;
  }
  // Every parse error becomes a test failure, even when a controller is still returned. A JSON
  // file that cannot be loaded returns null without recording anything, so the caller has to check
  // for null.
  std::shared_ptr<const Engine::AnimatorController> Controller(const std::string& path) {
    auto json = Engine::Resources::Of(*world).LoadJson(path);
    if (!json) return nullptr;
    std::vector<std::string> errors;
    auto c = Engine::AnimatorController::FromJson(*json, path, errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    return c;
  }
  // Takes the clip name as the content stores it, without folder or extension: "Monster7" is
  // looked up as Sounds/Effects/Monster7.wav.
  static bool ClipExists(const std::string& name) {
    return fs::exists(kAssets / "Sounds" / "Effects" / (name + ".wav"));
  }

  /// Records the clip events of an animator on its object, with the game time they came at.
  class ClipEventLog : public Engine::Component, public Engine::AnimationEventReceiver {
    TARVIO_COMPONENT(ClipEventLog)
   public:
    std::vector<std::pair<std::string, float>> events;
    bool OnAnimationEvent(std::string_view name) override {
      // The name is copied into an owned string because a string_view need not stay valid after
      // the call.
      events.emplace_back(std::string(name), Engine::Time::time());
      return true;
    }
  };

  std::unique_ptr<Engine::World> world;
};

// ---- files ------------------------------------------------------------------------------------

TEST_F(UnitsContentTest, CommittedFilesAreTheGeneratorsOutput) {
  Generated& g = Generated::Get();
  ASSERT_TRUE(g.ok()) << "the generator failed: " << kGenerator;
  ASSERT_FALSE(g.paths().empty());
  // The set serves the second half of the test. The first loop goes from generated files to
  // committed ones, and the second goes back from the folders on disk to the generated list, so
  // both a missing and a left-over file are found.
  std::set<std::string> written(g.paths().begin(), g.paths().end());
  for (const std::string& path : g.paths()) {
    fs::path committed = kAssets / (path + ".json");
    ASSERT_TRUE(fs::exists(committed)) << path << " is generated but not committed";
    const std::string have = ReadAll(committed), want = ReadAll(g.dir() / (path + ".json"));
    // Comparing inside EXPECT_TRUE keeps gtest from printing both files in full, as EXPECT_EQ
    // would. The message carries a diff instead.
    EXPECT_TRUE(have == want) << path
                              << " differs from the generator's output; run python3 "
                                 "tools/content/units.py\n"
                              << Tarvio::Testing::TextDiff(have, want);
  }
  // No stale file in the folders the generator owns.
  for (const char* folder : {"Monsters", "Enemies", "Spells", "Pickups"}) {
    // The iteration is not recursive and every entry counts, whatever its extension. Effects is
    // not among these folders, because the world content keeps templates such as Effects/TreeBreak
    // there.
    for (const auto& e : fs::directory_iterator(kAssets / folder)) {
      std::string path = std::string(folder) + "/" + e.path().stem().string();
      EXPECT_TRUE(written.count(path)) << path << " is not written by the generator";
    }
  }
}

// The generator's output supplies only the list of names. The files loaded are the committed ones,
// since the resource root is the assets folder. Controllers take a separate route because they are
// parsed as animator data and not as object templates.
TEST_F(UnitsContentTest, EveryTemplateAndControllerLoads) {
  Generated& g = Generated::Get();
  ASSERT_TRUE(g.ok());
  for (const std::string& path : g.paths()) {
    if (IsAnimator(path))
      EXPECT_NE(Controller(path), nullptr) << path;
    else
      Load(path);
  }
}

// ---- collection monsters ----------------------------------------------------------------------

TEST_F(UnitsContentTest, CollectionMonstersHaveStagesSpellsAndVoices) {
  int withEggAndThreeStages = 0, legendary = 0;
  for (const std::string& name : kCollection) {
    SCOPED_TRACE(name);
    GameObject* root = Load("Monsters/" + name);
    ASSERT_NE(root, nullptr);
    Monster* m = root->GetComponent<Monster>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->uniqueId, name);
    // The voice is tied to the monster by number: an IdNumber of 7 needs a clip named Monster7.
    EXPECT_TRUE(ClipExists("Monster" + std::to_string(m->IdNumber))) << m->IdNumber;
    legendary += m->isLegendary;
    ASSERT_GE(m->skinEvolution.size(), 1u);
    ASSERT_LE(m->skinEvolution.size(), 3u);
    // The two lists are parallel: entry k is the level at which skin k takes over. Entry 0 must be
    // 0 and the rest must rise strictly, so {0, 1, 16} passes while {0, 5, 5} fails. The size
    // check comes first because the following lines index the list.
    ASSERT_EQ(m->levelToEvolve.size(), m->skinEvolution.size());
    EXPECT_EQ(m->levelToEvolve[0], 0);
    for (size_t k = 1; k < m->levelToEvolve.size(); ++k)
      EXPECT_GT(m->levelToEvolve[k], m->levelToEvolve[k - 1]);
    if (m->skinEvolution.size() == 3) ++withEggAndThreeStages;
    // A legendary monster is bought whole and played at stage 0.
    if (m->isLegendary) {
      EXPECT_EQ(m->skinEvolution.size(), 1u);
    }
    EXPECT_NE(m->prefabPoof.Get(), nullptr);
    EXPECT_NE(m->prefabCurrency.Get(), nullptr);
    EXPECT_NE(m->healthbar.Get(), nullptr);
    EXPECT_FALSE(m->iconEgg.empty());
    EXPECT_FALSE(m->iconMonster.empty());
    // The body the enemies' aggro zones and spells meet.
    EXPECT_NE(root->GetComponent<Engine::Collider>(), nullptr);

    // Names go into a set, so its size equals the number of skins only when no two stages share a
    // name.
    std::set<std::string> stageNames;
    for (size_t k = 0; k < m->skinEvolution.size(); ++k) {
      SCOPED_TRACE("skin " + std::to_string(k));
      GameObject* skin = m->skinEvolution[k].Get();
      ASSERT_NE(skin, nullptr);
      // Only the first skin may be active in the template. With a second one switched on, two
      // bodies would show at once.
      EXPECT_EQ(skin->activeSelf(), k == 0);
      Monster* stage = skin->GetComponent<Monster>();
      ASSERT_NE(stage, nullptr);
      EXPECT_FALSE(stage->monsterName.empty());
      stageNames.insert(stage->monsterName);
      EXPECT_GT(stage->hpBase, 0);
      EXPECT_GT(stage->xpBase, 0);
      ASSERT_NE(skin->GetComponent<MonsterAnimation>(), nullptr);
      EXPECT_NE(skin->GetComponent<SoundMonster>(), nullptr);
      Engine::Animator* anim = skin->GetComponent<Engine::Animator>();
      ASSERT_NE(anim, nullptr);
      EXPECT_EQ(anim->controllerPath(), "Animators/Monster");
      // The true argument includes inactive objects. Skins after the first are inactive, so
      // without it their renderers could be missed.
      EXPECT_FALSE(skin->GetComponentsInChildren<Engine::MeshRenderer>(true).empty());
      // Three spells, locked by level in slot order.
      ASSERT_EQ(stage->spellList.size(), 3u);
      std::vector<Spell*> spells;
      for (const auto& s : stage->spellList) spells.push_back(s.Get());
      // The references are resolved once and asserted together, because the level checks and the
      // comparison with the previous stage dereference them.
      ASSERT_TRUE(spells[0] && spells[1] && spells[2]);
      // The first spell must be usable at level 1, so its restriction may be 0 or 1. The other two
      // must each unlock later than the one before, which rules out equal levels.
      EXPECT_LE(spells[0]->levelRestriction, 1);
      EXPECT_GT(spells[1]->levelRestriction, spells[0]->levelRestriction);
      EXPECT_GT(spells[2]->levelRestriction, spells[1]->levelRestriction);
      // Later stages grow.
      if (k > 0) {
        // Each stage is compared with the one just before it, which the previous round has already
        // asserted to be complete. Equal values pass: a stage may keep the hp, damage or part
        // count of its predecessor but not fall below it.
        Monster* before = m->skinEvolution[k - 1]->GetComponent<Monster>();
        EXPECT_GE(stage->hpBase, before->hpBase);
        EXPECT_GE(spells[0]->spellDamageBase,
                  before->spellList[0]->spellDamageBase);
        EXPECT_GE(skin->GetComponentsInChildren<Engine::MeshRenderer>(true).size(),
                  m->skinEvolution[k - 1]->GetComponentsInChildren<Engine::MeshRenderer>(true)
                      .size());
      }
    }
    EXPECT_EQ(stageNames.size(), m->skinEvolution.size()) << "stage names repeat";
    // The root starts with its first skin's values.
    Monster* first = m->skinEvolution[0]->GetComponent<Monster>();
    EXPECT_EQ(m->monsterName, first->monsterName);
    // This compares addresses: the root must refer to the very component on its first skin, not to
    // one on another skin or on a separate template.
    EXPECT_EQ(m->currentMonsterAnimation.Get(),
              m->skinEvolution[0]->GetComponent<MonsterAnimation>());
  }
  EXPECT_GE(withEggAndThreeStages, 4);
  EXPECT_EQ(legendary, 2);
}

// ---- enemies ----------------------------------------------------------------------------------

TEST_F(UnitsContentTest, EnemiesChaseStrikeAndDropAndGrowInStrength) {
  // Starting from zero makes the first enemy prove that its values are positive. From then on each
  // enemy is measured against the previous one, so the order of kEnemies is part of the test.
  int lastHp = 0, lastDamage = 0, lastXp = 0;
  for (const std::string& name : kEnemies) {
    SCOPED_TRACE(name);
    GameObject* root = Load("Enemies/" + name);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), "Monster");
    MonsterAI* ai = root->GetComponent<MonsterAI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ClipExists("Monster" + std::to_string(ai->IdNumber)));
    EXPECT_NE(ai->prefabPoof.Get(), nullptr);
    EXPECT_NE(ai->prefabCurrency.Get(), nullptr);
    EXPECT_NE(ai->_prefabSpiritPex.Get(), nullptr);
    ASSERT_FALSE(ai->spellList.empty());
    Spell* spell = ai->spellList[0].Get();
    ASSERT_NE(spell, nullptr);
    EXPECT_TRUE(spell->WorldSpell) << "enemy spells are cast where the enemy stands";
    // Strictly stronger down the list.
    EXPECT_GT(ai->hpBase, lastHp);
    EXPECT_GT(spell->spellDamageBase, lastDamage);
    EXPECT_GT(ai->xpIfDie, lastXp);
    lastHp = ai->hpBase, lastDamage = spell->spellDamageBase, lastXp = ai->xpIfDie;

    Engine::Animator* anim = root->GetComponent<Engine::Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->controllerPath(), "Animators/Enemy");
    Engine::Rigidbody* body = root->GetComponent<Engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    Engine::Collider* hull = root->GetComponent<Engine::Collider>();
    ASSERT_NE(hull, nullptr);
    EXPECT_FALSE(hull->isTrigger()) << "spells find the enemy by the tagged body collider";
    // One aggro trigger below, on an untagged object (spells must not hit it).
    int aggro = 0;
    // The search includes the root itself, whose own sphere, if it has one, is the body and is
    // skipped. Every other sphere below counts as an aggro zone, so adding an unrelated sphere
    // collider to an enemy breaks the count of one.
    for (auto* c : root->GetComponentsInChildren<Engine::SphereCollider>(true)) {
      if (&c->gameObject() == root) continue;
      EXPECT_TRUE(c->isTrigger());
      EXPECT_NE(c->gameObject().tag(), "Monster");
      EXPECT_GE(c->radius(), 6.0f);
      EXPECT_LE(c->radius(), 9.0f);
      ++aggro;
    }
    EXPECT_EQ(aggro, 1);
    // The health bar is active with its slider hidden until the first hit.
    Healthbar* bar = ai->healthbar.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->gameObject().activeSelf());
    ASSERT_NE(bar->sliderHealth.Get(), nullptr);
    // The bar's object and the slider's object are separate: the first is active while the second
    // is not.
    EXPECT_FALSE(bar->sliderHealth->gameObject().activeSelf());
    // The referenced bar must also be the first one a search through the hierarchy meets, so code
    // that finds it either way gets the same object.
    EXPECT_EQ(root->GetComponentsInChildren<Healthbar>(true).front(), bar);
  }
}

// ---- spells -----------------------------------------------------------------------------------

TEST_F(UnitsContentTest, SpellsUseEveryKindWithTriggersSoundsThatExistAndALifetime) {
  Generated& g = Generated::Get();
  ASSERT_TRUE(g.ok());
  std::set<std::string> kinds;
  for (const std::string& path : g.paths()) {
    if (path.rfind("Spells/", 0) != 0) continue;
    SCOPED_TRACE(path);
    GameObject* root = Load(path);
    ASSERT_NE(root, nullptr);
    Spell* s = root->GetComponent<Spell>();
    ASSERT_NE(s, nullptr);
    // The type name is recorded for each spell, so the check after the loop can tell whether a
    // kind has a spell of its own. A template of a derived kind does not stand in for its base.
    kinds.insert(std::string(s->TypeName()));
    EXPECT_GT(s->spellDamageBase, 0);
    EXPECT_GT(s->timeBeforeDie, 0.0f);
    EXPECT_GT(s->coolDown, 0.0f);
    Engine::Collider* c = root->GetComponent<Engine::Collider>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isTrigger());
    EXPECT_EQ(root->tag(), "Untagged") << "a tagged spell would be hit by spells";
    ASSERT_FALSE(s->structSounds.empty());
    for (const Spell::StructSounds& e : s->structSounds) {
      if (e.severalSound) {
        ASSERT_GE(e.numberSound, 1);
        // Numbered variants start at 1, not 0: a nameSound of "Hit" with a numberSound of 3 needs
        // the clips Hit1, Hit2 and Hit3.
        for (int i = 1; i <= e.numberSound; ++i)
          EXPECT_TRUE(ClipExists(e.nameSound + std::to_string(i))) << e.nameSound << i;
      } else {
        EXPECT_TRUE(ClipExists(e.nameSound)) << e.nameSound;
      }
      // Pitch and volume are checked only when the entry overrides them. Equal pitch limits are
      // allowed and mean a fixed pitch.
      if (e.overrideSound) {
        EXPECT_LE(e.minPitch, e.maxPitch);
        EXPECT_GT(e.volumeSound, 0.0f);
      }
    }
    // The cast also accepts classes derived from BaseProjectileSpell, so they are held to the same
    // rules. A spell that is neither a projectile nor a boomerang must name an effect prefab
    // instead.
    if (auto* p = dynamic_cast<BaseProjectileSpell*>(s)) {
      EXPECT_EQ(p->sphereCollider.Get(), root->GetComponent<Engine::SphereCollider>());
      EXPECT_GT(p->speed, 0.0f);
      EXPECT_NE(p->prefabFXExplosion.Get(), nullptr);
      EXPECT_FALSE(root->GetComponentsInChildren<Engine::MeshRenderer>(true).empty())
          << "a projectile carries its own look";
    } else if (auto* b = dynamic_cast<SpellBoomerang*>(s)) {
      EXPECT_GT(b->powerForward, 0.0f);
      EXPECT_GT(b->durationForward, 0.0f);
    } else {
      EXPECT_NE(s->prefabSpellFX.Get(), nullptr);
    }
    // The floating text is optional, but a prefab that is set must hold a FloatingText somewhere
    // in its hierarchy.
    if (s->_prefabTextFloat) {
      EXPECT_NE(s->_prefabTextFloat->GetComponentInChildren<FloatingText>(true), nullptr);
    }
  }
  for (const char* kind :
       {"BaseProjectileSpell", "BaseBlastSpell", "ChargeLighting", "BaseSpell", "SpellBoomerang",
        "ShockWave", "FireBreath", "HeadButt", "KnifeLeaf", "LightingFlip", "Whirlwind",
        "SpikeStone", "StoneHit"})
    EXPECT_TRUE(kinds.count(kind)) << kind << " is used by no spell";
  // These templates are looked up by path, because their kinds alone would not show that the boss
  // versions exist. The search relies on paths() being sorted.
  for (const char* boss : {"Spells/BossShockWave", "Spells/BossMeteor", "Spells/BossSpikes"})
    EXPECT_TRUE(std::binary_search(g.paths().begin(), g.paths().end(), std::string(boss)))
        << boss;
}

// ---- pickups and effects ----------------------------------------------------------------------

TEST_F(UnitsContentTest, PickupsAreCaughtOnlyAfterLandingAndShowTheirEffect) {
  Currency* coin = LoadComponent<Currency>("Pickups/Coin");
  SpiritPEX* spirit = LoadComponent<SpiritPEX>("Pickups/SpiritPEX");
  ASSERT_TRUE(coin && spirit);
  EXPECT_GT(coin->amount, 0);
  EXPECT_NE(coin->prefabFXCoin.Get(), nullptr);
  EXPECT_NE(spirit->prefabFXPEX.Get(), nullptr);
  for (PickUpBase* p : std::vector<PickUpBase*>{coin, spirit}) {
    SCOPED_TRACE(p->gameObject().name());
    EXPECT_TRUE(p->JumpOnStart);
    ASSERT_NE(p->visual.Get(), nullptr);
    Engine::Collider* c = p->collider.Get();
    ASSERT_NE(c, nullptr);
    // The collider must be off in the template. If it started enabled, a pickup could be caught
    // while it is still jumping out.
    EXPECT_FALSE(c->enabled());
    EXPECT_TRUE(c->isTrigger()) << "a solid pickup would block the player";
    EXPECT_EQ(c->gameObject().tag(), "PickUp");
    // From the collider's object the lookup must lead back to this same pickup. The cast turns p
    // into the interface pointer first, since with multiple inheritance the two addresses can
    // differ.
    EXPECT_EQ(c->gameObject().GetComponent<IPickUp>(), static_cast<IPickUp*>(p));
  }
}

TEST_F(UnitsContentTest, EffectsGrowFadeAndGoAway) {
  GameObject* puff = Load("Effects/Puff");
  ASSERT_NE(puff, nullptr);
  EffectLifetime* life = puff->GetComponent<EffectLifetime>();
  ASSERT_NE(life, nullptr);
  // The minimum keeps the halfway measurement meaningful: more than 0.2 s gives about six frames
  // or more before the first check.
  ASSERT_GT(life->lifeTime, 0.2f);
  GameObject* copy = world->Instantiate(*puff);
  ASSERT_NE(copy, nullptr);
  // The handle tells whether the object still exists after the frames have run. The raw pointers r
  // and copy must not be used once the lifetime is over.
  Engine::Ref<GameObject> handle = copy;
  Engine::MeshRenderer* r = copy->GetComponentInChildren<Engine::MeshRenderer>();
  ASSERT_NE(r, nullptr);
  const float alpha0 = r->materials[0].color.a;
  const float scale0 = copy->transform().localScale().x;

  // Runs to the middle of the life: a lifetime of 1 s gives 30 frames. By then the alpha must have
  // dropped below 70 percent of its start without reaching zero, and the scale must have grown.
  world->RunFrames(static_cast<int>(life->lifeTime * 60 * 0.5f), 1.0 / 60.0);
  ASSERT_TRUE(handle);
  EXPECT_LT(r->materials[0].color.a, alpha0 * 0.7f);
  EXPECT_GT(r->materials[0].color.a, 0.0f);
  EXPECT_GT(copy->transform().localScale().x, scale0);

  // The three extra frames make up for the fractions cut off by the two casts and carry the run
  // past the end. A lifetime of 1 s gets 30 + 33 frames, or 1.05 s.
  world->RunFrames(static_cast<int>(life->lifeTime * 60 * 0.5f) + 3, 1.0 / 60.0);
  EXPECT_FALSE(handle) << "the effect outlived its lifetime";

  // Every effect that is not destroyed by its owner ends by itself.
  Generated& g = Generated::Get();
  for (const std::string& path : g.paths()) {
    // FloatingText is exempt from the lifetime rule and gets its own check below.
    if (path.rfind("Effects/", 0) != 0 || path == "Effects/FloatingText") continue;
    GameObject* t = Load(path);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->GetComponent<EffectLifetime>(), nullptr) << path;
  }
  GameObject* text = Load("Effects/FloatingText");
  ASSERT_NE(text, nullptr);
  FloatingText* ft = text->GetComponentInChildren<FloatingText>(true);
  ASSERT_NE(ft, nullptr);
  EXPECT_NE(ft->textMesh.Get(), nullptr);
}

// ---- animators --------------------------------------------------------------------------------

TEST_F(UnitsContentTest, ModelAnimatorsHitOnTime) {
  auto monster = Controller("Animators/Monster");
  auto enemy = Controller("Animators/Enemy");
  ASSERT_TRUE(monster && enemy);
  for (const char* p : {"walk", "attack", "BigAttack", "AttackEvolve"})
    EXPECT_GE(monster->FindParameter(p), 0) << p;
  for (const char* p : {"walk", "attack"}) EXPECT_GE(enemy->FindParameter(p), 0) << p;

  // The player's basic attack lands about 0.25 s after its trigger; each attack trigger of the
  // model reaches a hit frame.
  GameObject* model = world->CreateObject("Model");
  auto* anim = model->AddComponent<Engine::Animator>();
  anim->controllerPath("Animators/Monster");
  auto* log = model->AddComponent<ClipEventLog>();
  world->RunFrames(2, 1.0 / 60.0);
  for (const char* trigger : {"attack", "BigAttack", "AttackEvolve"}) {
    SCOPED_TRACE(trigger);
    log->events.clear();
    // The start is read just before the trigger and later subtracted from the logged times, so
    // both must come from the same game clock.
    const float start = static_cast<float>(world->time().time);
    anim->SetTrigger(trigger);
    // Ninety frames are 1.5 s, long enough to catch an unwanted second hit as well as the first.
    world->RunFrames(90, 1.0 / 60.0);
    int hits = 0;
    float first = -1;
    for (const auto& [name, t] : log->events)
      if (name == "HitTarget") {
        // Only the first hit sets the time. When there is none, first stays at -1 and would pass
        // the upper limit below, so the count of exactly one is what catches a missing hit.
        if (hits++ == 0) first = t - start;
      }
    EXPECT_EQ(hits, 1);
    if (std::string(trigger) == "attack") {
      EXPECT_NEAR(first, 0.25f, 0.05f);
    }
    EXPECT_LT(first, 0.6f);
  }
  // Walking steps.
  log->events.clear();
  anim->SetBool("walk", true);
  // One second of walking must give at least two steps.
  world->RunFrames(60, 1.0 / 60.0);
  int steps = 0;
  for (const auto& e : log->events) steps += e.first == "SoundFootstep";
  EXPECT_GE(steps, 2);

  // An enemy kept in range re-triggers its attack as soon as a hit frame passed: it strikes
  // about once per 1.2 s.
  GameObject* foe = world->CreateObject("Foe");
  auto* foeAnim = foe->AddComponent<Engine::Animator>();
  foeAnim->controllerPath("Animators/Enemy");
  auto* foeLog = foe->AddComponent<ClipEventLog>();
  world->RunFrames(2, 1.0 / 60.0);
  // Seven seconds at one strike per 1.2 s leave room for five strikes, so requiring four allows
  // for a slow start.
  for (int frame = 0; frame < 60 * 7; ++frame) {
    foeAnim->SetTrigger("attack");  // what the chase does every frame once in range
    world->RunFrames(1, 1.0 / 60.0);
  }
  std::vector<float> hits;
  for (const auto& [name, t] : foeLog->events)
    if (name == "HitTarget") hits.push_back(t);
  ASSERT_GE(hits.size(), 4u);
  // The gaps between strikes are checked, not the absolute times, so a delay before the first
  // strike does not matter.
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_NEAR(hits[i] - hits[i - 1], 1.2f, 0.1f);
}

// ---- balance ----------------------------------------------------------------------------------

TEST_F(UnitsContentTest, AStarterSproutleBeatsThreeSlimesWithItsBasicAttack) {
  Monster* sproutle = LoadComponent<Monster>("Monsters/Sproutle");
  MonsterAI* slime = LoadComponent<MonsterAI>("Enemies/Slime");
  ASSERT_TRUE(sproutle && slime);
  ASSERT_GE(sproutle->skinEvolution.size(), 2u);
  // A starter plays its first skin after the egg, at level 1.
  Monster* stage = sproutle->skinEvolution[1]->GetComponent<Monster>();
  Spell* basic = stage->spellList[0].Get();
  Spell* slimeSpell = slime->spellList[0].Get();
  ASSERT_TRUE(basic && slimeSpell);
  EXPECT_LE(basic->levelRestriction, 1);

  // The maximum has to be set before hpMax() is read, since the template has not been played.
  slime->SetHPMax();
  const int slimeHp = slime->hpMax();
  ASSERT_GT(slimeHp, 0);
  const int level = 1;
  // Adding the damage minus one before dividing rounds up: 20 hp against 8 damage gives 27 / 8 = 3
  // hits. The spell's damage must be positive, or this divides by zero.
  const int hitsPerSlime = (slimeHp + level * basic->spellDamageBase - 1) /
                           (level * basic->spellDamageBase);
  // The button waits for the cooldown, the model for its hit frame.
  const float perHit = std::max(basic->coolDown, 0.25f);
  const float enemyPeriod = 1.2f;
  const int playerHp = stage->hpBase * level;
  // Worst case: all three strike from the start, each until it falls; one spare hit each.
  int taken = 0;
  for (int i = 1; i <= 3; ++i) {
    const float fallsAt = i * hitsPerSlime * perHit;
    // Slime i falls after the hits for all slimes up to it. With 3 hits at 0.5 s they fall at 1.5,
    // 3 and 4.5 s, which holds 1, 2 and 3 full periods. The two added strikes are the one at time
    // zero and the spare one, so the total is 3 + 4 + 5 = 12 strikes.
    taken += (static_cast<int>(fallsAt / enemyPeriod) + 2) * slimeSpell->spellDamageBase;
  }
  EXPECT_LT(taken, playerHp) << "slime hp " << slimeHp << ", hits " << hitsPerSlime;
  EXPECT_LE(hitsPerSlime, 3) << "the basic attack should fell a slime in a few hits";
  // Damage scales with level, so a stronger enemy later takes fewer hits from a grown monster.
  MonsterAI* golem = LoadComponent<MonsterAI>("Enemies/Golem");
  ASSERT_NE(golem, nullptr);
  golem->SetHPMax();
  EXPECT_GT(golem->hpMax(), slimeHp);
}

}  // namespace
}  // namespace Tarvio::testing
