// The level world's content as shipped: the main scene, the ten maps, the props, the boss set-up
// and their animators load cleanly, hold what the game reads from them, and match their
// generator.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TextDiff.h"

#include "game/combat/Bonus.h"
#include "game/combat/Cam.h"
#include "game/combat/Interactables.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterAI.h"
#include "game/combat/MonsterBoss.h"
#include "game/combat/Pickups.h"
#include "game/combat/Player.h"
#include "game/combat/PlayerMovement.h"
#include "game/combat/PopupBonusUI.h"
#include "game/combat/Spell.h"
#include "game/core/Game.h"
#include "game/core/SceneLoader.h"
#include "game/core/Map.h"
#include "game/core/MenuGame.h"
#include "game/core/MenuHome.h"
#include "game/core/MenuLose.h"
#include "game/core/MenuWin.h"
#include "game/core/PlayerUI.h"
#include "game/core/ResourcesManager.h"
#include "game/core/SliderLevelMap.h"
#include "game/core/VisualBehaviours.h"
#include "game/economy/CurrencyManager.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/Animators.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/ScratchDir.h"

namespace Tarvio::testing {
namespace {

namespace fs = std::filesystem;
using Engine::GameObject;

// Used as the resource root, as the folder that is listed for templates, and as the committed side
// of the generator comparison, so all three look at the same files.
const fs::path kAssets = TARVIO_DEFAULT_ASSETS_DIR;

// Maps are numbered from 0 to kMaps - 1. The main scene's ResourcesManager must hold the same
// number, so a new map means changing the scene and this constant together.
constexpr int kMaps = 10;
// The index starts at zero, so 4 and 9 are the fifth and tenth levels.
bool IsBossMap(int i) { return i == 4 || i == 9; }

/// Every template this content writes, by resource path.
std::vector<std::string> WorldTemplates() {
  // Maps are listed by number, so a missing one fails to load instead of dropping out unnoticed.
  // Props and Boss are read from disk, so a new file there is covered without a change here. The
  // effects are named one by one because their folder also holds the unit effects.
  std::vector<std::string> paths = {"Scenes/Main"};
  for (int i = 0; i < kMaps; ++i) paths.push_back("Maps/Map" + std::to_string(i));
  for (const char* folder : {"Props", "Boss"})
    for (const auto& e : fs::directory_iterator(kAssets / folder))
      if (e.path().extension() == ".json")
        paths.push_back(std::string(folder) + "/" + e.path().stem().string());
  for (const char* fx : {"Effects/TreeBreak", "Effects/GrassCut", "Effects/ChestOpen"})
    paths.push_back(fx);
  return paths;
}

class WorldContentTest : public ::testing::Test {
 protected:
  // A new world for each test keeps loaded templates from being shared between tests. The root
  // must be set before anything is loaded.
  void SetUp() override {
    world = std::make_unique<Engine::World>();
    Engine::Resources::Of(*world).SetRoot(kAssets);
  }

  /// The template at `path`, failing the test (with the loader's lines) when it does not load.
  GameObject* Load(const std::string& path) {
    // The failure is recorded without stopping the test, since an ASSERT cannot be used in a
    // function that returns a value. Callers that go on to use the template assert the pointer
    // again.
    Engine::Resources& r = Engine::Resources::Of(*world);
    GameObject* t = r.LoadTemplate(path);
    EXPECT_NE(t, nullptr) << path << ":\n" << r.lastError();
    return t;
  }

  std::unique_ptr<Engine::World> world;
};

TEST_F(WorldContentTest, EveryTemplateAndControllerLoads) {
  for (const std::string& path : WorldTemplates()) {
    SCOPED_TRACE(path);
    Load(path);
  }
  for (const char* path :
       {"Animators/Boss", "Animators/Chest", "Animators/Plate", "Animators/Bridge"}) {
    // Controllers are loaded through the world's Animators, which reach the files by the same kind
    // of resource path as templates.
    auto c = Engine::Animators::Of(*world).Load(path);
    EXPECT_NE(c, nullptr) << path;
  }
}

TEST_F(WorldContentTest, PropAnimatorsAnswerTheirTriggers) {
  struct Case {
    const char* path;
    const char* trigger;
  };
  for (Case c : {Case{"Animators/Chest", "Open"}, Case{"Animators/Plate", "Pressure"},
                 Case{"Animators/Bridge", "Actived"}, Case{"Animators/Boss", "PlayPatern"}}) {
    SCOPED_TRACE(c.path);
    auto ctrl = Engine::Animators::Of(*world).Load(c.path);
    ASSERT_NE(ctrl, nullptr);
    // FindParameter returns an index, negative when the name is unknown. It is asserted before it
    // is used to index the parameter list and to match the conditions.
    int p = ctrl->FindParameter(c.trigger);
    ASSERT_GE(p, 0);
    EXPECT_EQ(ctrl->parameters()[p].type, Engine::AnimatorParameterType::Trigger);
    // Some transition out of the resting state, or from any state, takes the trigger.
    bool taken = false;
    // The lambda adds to taken across both calls, so one matching condition in either list is
    // enough. It compares the mode too, because a condition on the same parameter in another mode
    // would not answer a trigger.
    auto check = [&](const std::vector<Engine::AnimatorTransition>& list) {
      for (const auto& t : list)
        for (const auto& cond : t.conditions)
          taken |= cond.parameter == p && cond.mode == Engine::AnimatorCondition::Mode::Trigger;
    };
    check(ctrl->anyStateTransitions());
    // Only the default state's own transitions are examined besides the any-state ones. A trigger
    // that works solely from some later state fails here, since the prop could not react while at
    // rest.
    check(ctrl->states()[ctrl->defaultState()].transitions);
    EXPECT_TRUE(taken);
  }
}

TEST_F(WorldContentTest, EveryBossPatternClipCastsThenEnds) {
  auto ctrl = Engine::Animators::Of(*world).Load("Animators/Boss");
  ASSERT_NE(ctrl, nullptr);
  ASSERT_GE(ctrl->FindParameter("PaternTree"), 0);
  const Engine::AnimatorState* patern = nullptr;
  // The pattern state is recognised by the parameter that selects among its clips, not by its
  // name, so renaming the state does not break the test.
  for (const auto& s : ctrl->states())
    if (s.selectParameter == ctrl->FindParameter("PaternTree")) patern = &s;
  ASSERT_NE(patern, nullptr);
  ASSERT_GE(patern->clips.size(), 3u);
  for (const auto& clip : patern->clips) {
    SCOPED_TRACE(clip.name);
    // The value -1 marks an event that was not found. A clip without SpawnSpell fails the first
    // check below, and one without EndPatern fails the second, because -1 cannot be later than the
    // spawn. If an event is repeated, the last one in the list counts.
    float spawn = -1, end = -1;
    for (const auto& e : clip.events) {
      if (e.name == "SpawnSpell") spawn = e.time;
      if (e.name == "EndPatern") end = e.time;
    }
    EXPECT_GE(spawn, 0);
    EXPECT_GT(end, spawn);
    EXPECT_LT(end, clip.length);  // before the exit transition can leave the clip
  }
}

/// World position of a template object relative to its template root.
Engine::Vec3 Pos(const GameObject& go) { return go.transform().position(); }

TEST_F(WorldContentTest, MapsHoldAFairReachableLevel) {
  int bridges = 0;
  // Holds the enemy count of the last map without a boss. Boss maps neither check nor change it,
  // so map 5 is compared with map 3 and a boss map may have fewer enemies.
  int previousEnemies = 0;
  for (int i = 0; i < kMaps; ++i) {
    SCOPED_TRACE("Map" + std::to_string(i));
    GameObject* map = Load("Maps/Map" + std::to_string(i));
    ASSERT_NE(map, nullptr);
    Map* m = map->GetComponent<Map>();
    ASSERT_NE(m, nullptr);

    // Heals: the group the map hides, every entry a heal pickup.
    ASSERT_NE(m->healsRoot.Get(), nullptr);
    EXPECT_FALSE(m->healsRoot->transform().children().empty());
    // Every direct child of the group must carry Heal on its own object, so a pure grouping object
    // between the two is not allowed.
    for (Engine::Transform* h : m->healsRoot->transform().children())
      EXPECT_NE(h->gameObject().GetComponent<Heal>(), nullptr) << h->gameObject().name();

    // The stand: at the start, with nothing under it for the selection to remove.
    GameObject* stand = map->FindDescendant("TemplateMonster");
    ASSERT_NE(stand, nullptr);
    // The stand must be empty because selecting a monster removes what is below it. Anything
    // placed there by the content would be lost.
    EXPECT_TRUE(stand->transform().children().empty());
    EXPECT_NEAR(Pos(*stand).y, 0, 1e-4);

    // The ground: a collider whose top is y = 0; everything stands inside its rectangle.
    GameObject* ground = map->FindDescendant("Ground");
    ASSERT_NE(ground, nullptr);
    auto* gbox = ground->GetComponent<Engine::BoxCollider>();
    ASSERT_NE(gbox, nullptr);
    // The top is the object's height plus the box's centre offset plus half its height: an object
    // at 0 with centre -0.5 and height 1 ends at 0. Sizes are used as stored, so the ground must
    // not be scaled.
    EXPECT_NEAR(Pos(*ground).y + gbox->center().y + gbox->size().y / 2, 0, 1e-4);
    // The x range is taken as symmetric about the middle of the map, so the ground is expected to
    // be centred on x = 0.
    const float minX = Pos(*ground).x - gbox->size().x / 2, maxX = -minX;
    // Along z the box's centre offset counts as well. An object at 0 with centre 30 and size 80
    // covers -10 to 70.
    const float minZ = Pos(*ground).z + gbox->center().z - gbox->size().z / 2;
    const float maxZ = minZ + gbox->size().z;
    // Tests the object's origin only, not its full size. The edges are excluded, and the height
    // must be zero within 1e-4, so an object that floats or is sunk fails as well.
    auto inside = [&](const GameObject& go) {
      Engine::Vec3 p = Pos(go);
      return p.x > minX && p.x < maxX && p.z > minZ && p.z < maxZ && std::fabs(p.y) < 1e-4;
    };
    EXPECT_TRUE(inside(*stand));

    // Border walls: tagged, solid, covering both sides and both ends.
    int walls = 0;
    // Triggers with the Wall tag are not counted, since they would not stop the player.
    for (auto* c : map->GetComponentsInChildren<Engine::BoxCollider>(true))
      if (c->gameObject().tag() == "Wall" && !c->isTrigger()) ++walls;
    EXPECT_GE(walls, 4);

    // Enemies: more of them further on, all on the ground inside the walls.
    std::vector<MonsterAI*> enemies = map->GetComponentsInChildren<MonsterAI>(true);
    for (MonsterAI* e : enemies) {
      EXPECT_EQ(e->gameObject().tag(), "Monster") << e->gameObject().name();
      EXPECT_TRUE(inside(e->gameObject())) << e->gameObject().name();
      // The first map keeps its enemies between 8 and 15 units ahead of the origin, so the player
      // meets them soon but does not start among them.
      if (i == 0) {
        EXPECT_GE(Pos(e->gameObject()).z, 8);
        EXPECT_LE(Pos(e->gameObject()).z, 15);
      }
    }
    if (i == 0) {
      EXPECT_EQ(enemies.size(), 3u);
    }
    if (!IsBossMap(i)) {
      // Equal counts pass, so the number of enemies may stay level from one map to the next but
      // not drop.
      EXPECT_GE(static_cast<int>(enemies.size()), previousEnemies);
      previousEnemies = static_cast<int>(enemies.size());
    }
    if (i == 8) {
      // Map 8 is the last one before the final boss map, so this sets a floor for the end of the
      // climb that the rising order alone would not give.
      EXPECT_GE(enemies.size(), 12u);
    }

    for (Tree* t : map->GetComponentsInChildren<Tree>(true)) {
      EXPECT_EQ(t->gameObject().tag(), "Destructible");
      EXPECT_TRUE(inside(t->gameObject()));
      // Both references are needed when a tree is destroyed: one for what it drops and one for the
      // effect shown.
      EXPECT_NE(t->Currency.Get(), nullptr);
      EXPECT_NE(t->VFX_DestroyTree.Get(), nullptr);
    }
    for (Grass* g : map->GetComponentsInChildren<Grass>(true)) {
      EXPECT_EQ(g->gameObject().tag(), "Destructible");
      // Grass has to be a trigger. A solid collider would block the player instead of letting him
      // walk through.
      auto* trigger = g->gameObject().GetComponent<Engine::Collider>();
      ASSERT_NE(trigger, nullptr);
      EXPECT_TRUE(trigger->isTrigger());
    }
    EXPECT_FALSE(map->GetComponentsInChildren<Tree>(true).empty());
    EXPECT_FALSE(map->GetComponentsInChildren<Grass>(true).empty());
    EXPECT_FALSE(map->GetComponentsInChildren<DeadZone>(true).empty());

    for (PressurePlate* p : map->GetComponentsInChildren<PressurePlate>(true)) {
      ASSERT_NE(p->interactible.Get(), nullptr);
      // Bridges are added up over all maps and checked after the loop. A plate may drive some
      // other interactable, but it must drive something.
      if (p->interactible->GetComponent<Bridge>()) ++bridges;
      EXPECT_TRUE(inside(p->gameObject()));
    }

    // The boss set-up of every fifth level, and only there.
    std::vector<MonsterBoss*> bosses = map->GetComponentsInChildren<MonsterBoss>(true);
    std::vector<ZoneBoss*> zones = map->GetComponentsInChildren<ZoneBoss>(true);
    // Maps without a boss stop here. A check that should hold for every map must go above this
    // point, because everything after the continue runs for the boss maps only.
    if (!IsBossMap(i)) {
      EXPECT_TRUE(bosses.empty());
      EXPECT_TRUE(zones.empty());
      continue;
    }
    // The exact counts are asserted because the next lines take element 0 of both lists.
    ASSERT_EQ(bosses.size(), 1u);
    ASSERT_EQ(zones.size(), 1u);
    MonsterBoss& b = *bosses[0];
    EXPECT_EQ(b.gameObject().tag(), "Boss");
    EXPECT_TRUE(inside(b.gameObject()));
    // Spell, preview and spawn point of a pattern share one index, so the three lists must have
    // the same length. The loop below uses the spell count to index all of them.
    ASSERT_GE(b.paternSpell.size(), 3u);
    EXPECT_EQ(b.previewPatern.size(), b.paternSpell.size());
    EXPECT_EQ(b.transformPatern.size(), b.paternSpell.size());
    for (size_t k = 0; k < b.paternSpell.size(); ++k) {
      EXPECT_NE(b.paternSpell[k].Get(), nullptr) << k;
      EXPECT_NE(b.previewPatern[k].Get(), nullptr) << k;
      ASSERT_NE(b.transformPatern[k].Get(), nullptr) << k;
      // The spawn points belong to the boss placed in this map, not to its template.
      EXPECT_EQ(b.transformPatern[k]->gameObject().GetComponentInParent<MonsterBoss>(true), &b);
    }
    // The boss's reward comes from its chest, so the chest must hold all the prefabs it spawns as
    // well as its opening effect.
    ASSERT_NE(b.chest.Get(), nullptr);
    EXPECT_NE(b.chest->_prefabSpiritPex.Get(), nullptr);
    EXPECT_NE(b.chest->prefabCurrency.Get(), nullptr);
    EXPECT_NE(b.chest->prefabPoof.Get(), nullptr);
    EXPECT_NE(b.chest->fxOpen.Get(), nullptr);
    EXPECT_GT(b._timeBeforePatern, 0);
    EXPECT_GT(b.hpBase, 0);
    // The boss's pattern clips raise their events on the boss's own animator object.
    auto* bossAnim = b.gameObject().GetComponentInChildren<MonsterBossAnimation>(true);
    ASSERT_NE(bossAnim, nullptr);
    EXPECT_NE(bossAnim->gameObject().GetComponent<Engine::Animator>(), nullptr);

    // The zone: a trigger across the way, a few units before the boss.
    GameObject& zone = zones[0]->gameObject();
    auto* ztrigger = zone.GetComponent<Engine::Collider>();
    ASSERT_NE(ztrigger, nullptr);
    EXPECT_TRUE(ztrigger->isTrigger());
    // Levels run towards positive z, so the gap is positive when the zone comes first. A boss at z
    // = 60 with its zone at 54 gives 6, within the limits of 3 and 10.
    const float gap = Pos(b.gameObject()).z - Pos(zone).z;
    EXPECT_GE(gap, 3);
    EXPECT_LE(gap, 10);
    EXPECT_GT(Pos(zone).z, 0);
    // All ordinary enemies stand before the zone, so the player has reached them before the boss
    // fight can begin.
    for (MonsterAI* e : enemies) EXPECT_LT(Pos(e->gameObject()).z, Pos(zone).z);
  }
  // The total over all maps counts, so bridges may be spread in any way or share one map.
  EXPECT_GE(bridges, 2);
}

// The props that only move or turn for the eye: every kind is used somewhere, each one is set up
// to show (a texture to scroll, a wheel switched on, a turning ring at the home stand), and none
// of the scenery puts a collider in anyone's way.
TEST_F(WorldContentTest, VisualBehavioursAreSeenAndStayOutOfTheWay) {
  // Filled from the main scene and all maps together. Indexing creates a missing key with the
  // value zero, so a behaviour found nowhere still has an entry and is reported at the end.
  std::map<std::string, int> uses;
  auto count = [&](GameObject& root) {
    uses["MaterialMover"] += root.GetComponentsInChildren<MaterialMover>(true).size();
    uses["Rotator"] += root.GetComponentsInChildren<Rotator>(true).size();
    uses["WheelController"] += root.GetComponentsInChildren<WheelController>(true).size();
    uses["CameraRotation"] += root.GetComponentsInChildren<CameraRotation>(true).size();
    uses["Floating"] += root.GetComponentsInChildren<Floating>(true).size();
    uses["BillboardFX"] += root.GetComponentsInChildren<BillboardFX>(true).size();
    uses["LookCamera"] += root.GetComponentsInChildren<LookCamera>(true).size();
    uses["GetWorldSpaceCamera"] += root.GetComponentsInChildren<GetWorldSpaceCamera>(true).size();
  };
  // The main scene is counted along with the maps, because some behaviours may be used only there.
  GameObject* scene = Load("Scenes/Main");
  ASSERT_NE(scene, nullptr);
  count(*scene);

  for (int i = 0; i < kMaps; ++i) {
    SCOPED_TRACE("Map" + std::to_string(i));
    GameObject* map = Load("Maps/Map" + std::to_string(i));
    ASSERT_NE(map, nullptr);
    count(*map);

    for (MaterialMover* m : map->GetComponentsInChildren<MaterialMover>(true)) {
      auto* rend = m->gameObject().GetComponent<Engine::MeshRenderer>();
      ASSERT_NE(rend, nullptr) << m->gameObject().name() << " has nothing to scroll";
      // Scrolling moves the texture over the surface, so a mover needs a renderer on its own
      // object, a material with a texture and a speed other than zero. Without any one of these
      // nothing would be seen to move.
      ASSERT_NE(rend->material(), nullptr);
      EXPECT_FALSE(rend->material()->texture.empty()) << m->gameObject().name();
      EXPECT_NE(m->scrollSpeed, 0);
    }
    for (WheelController* w : map->GetComponentsInChildren<WheelController>(true)) {
      EXPECT_TRUE(w->isRotating) << w->gameObject().name();
      // The product is zero when either the speed or the direction is zero, so one check covers
      // both ways of standing still.
      EXPECT_NE(w->rotateSpeed * w->rotateDirection.Magnitude(), 0) << w->gameObject().name();
    }

    // The turning ring sits at the home stand, where the shown monster stands.
    const Engine::Vec3 stand = Pos(*map->FindDescendant("TemplateMonster"));
    bool ringAtStand = false;
    // One ring within one unit of the stand is enough, and others may be elsewhere. The distance
    // is measured in all three dimensions, so a ring hung too high does not count.
    for (CameraRotation* c : map->GetComponentsInChildren<CameraRotation>(true))
      ringAtStand |= (Pos(c->gameObject()) - stand).Magnitude() < 1.0f;
    EXPECT_TRUE(ringAtStand);

    // Scenery and the stand are seen, never touched; the lanterns rise, they never sink.
    for (const char* name : {"Scenery", "Stand"}) {
      GameObject* decor = map->FindDescendant(name);
      ASSERT_NE(decor, nullptr) << name;
      // The loop body is itself the failure, so each collider found is reported by name and an
      // empty result passes.
      for (Engine::Collider* c : decor->GetComponentsInChildren<Engine::Collider>(true))
        ADD_FAILURE() << "collider on " << c->gameObject().name() << " under " << name;
    }
    for (Floating* f : map->FindDescendant("Scenery")->GetComponentsInChildren<Floating>(true)) {
      // Both parts matter: the direction must point upwards, and a negative multiplier would turn
      // it downwards again.
      EXPECT_GT(f->PositionDirection.y, 0) << f->gameObject().name();
      EXPECT_GE(f->PositionMult.y, 0) << f->gameObject().name();
    }
  }
  for (const auto& [type, n] : uses) EXPECT_GT(n, 0) << type << " is used nowhere";
  // Ties the number of kinds to the count lambda, so a behaviour added there or taken out needs
  // this number changed too.
  EXPECT_EQ(uses.size(), 8u);
}

TEST_F(WorldContentTest, MainSceneHoldsWhatTheGameReads) {
  GameObject* scene = Load("Scenes/Main");
  ASSERT_NE(scene, nullptr);
  // Looks a path up from the scene root and reports a missing object by its path. It returns null
  // in that case, so results that are used further are asserted by the caller.
  auto find = [&](const char* path) -> GameObject* {
    Engine::Transform* t = scene->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->gameObject() : nullptr;
  };

  GameObject* gameObj = find("Game");
  ASSERT_NE(gameObj, nullptr);
  Game* game = gameObj->GetComponent<Game>();
  ASSERT_NE(game, nullptr);
  EXPECT_NE(game->menuHome.Get(), nullptr);
  EXPECT_NE(game->menuGame.Get(), nullptr);
  EXPECT_NE(game->menuWin.Get(), nullptr);
  EXPECT_NE(game->menuLose.Get(), nullptr);
  EXPECT_NE(game->currencyManager.Get(), nullptr);
  // The movement takes the first joystick below the Game object.
  EXPECT_NE(gameObj->GetComponentInChildren<Engine::Joystick>(), nullptr);

  ResourcesManager* rm = find("ResourcesManager")->GetComponent<ResourcesManager>();
  ASSERT_NE(rm, nullptr);
  // If this number and the map files disagreed, the game could ask for a map that does not exist
  // or never reach the last ones.
  EXPECT_EQ(rm->numberMaps, kMaps);

  // The player: a falling body that does not tip over, with its parts below it.
  GameObject* playerObj = find("Player");
  ASSERT_NE(playerObj, nullptr);
  auto* body = playerObj->GetComponent<Engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  // A kinematic body would not be moved by gravity, so both settings are needed for the player to
  // fall. The frozen rotation keeps him upright when he bumps into something.
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(body->useGravity());
  EXPECT_TRUE(body->freezeRotation());
  EXPECT_NE(playerObj->GetComponent<PlayerMovement>(), nullptr);
  Player* p = playerObj->GetComponent<Player>();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->currentMonster.Get(), nullptr);
  ASSERT_NE(p->parentOfModel.Get(), nullptr);
  // The shown monster must hang directly under the model parent, so replacing the model there also
  // replaces the monster the player refers to.
  EXPECT_EQ(p->currentMonster->transform().parent(), p->parentOfModel.Get());
  EXPECT_EQ(p->currentMonster->gameObject().tag(), "Player");
  ASSERT_EQ(p->positionEggTab.size(), 2u);
  for (const auto& anchor : p->positionEggTab) EXPECT_NE(anchor.Get(), nullptr);
  EXPECT_FALSE(p->hiddenObject.empty());

  auto* action = playerObj->GetComponentInChildren<PlayerAction>(true);
  ASSERT_NE(action, nullptr);
  EXPECT_GT(action->transform().localPosition().z, 0.5f);  // the spells start ahead

  auto* bonus = playerObj->GetComponentInChildren<PlayerBonus>(true);
  ASSERT_NE(bonus, nullptr);
  ASSERT_NE(bonus->goldMultiplier.Get(), nullptr);
  ASSERT_NE(bonus->pexMultiplier.Get(), nullptr);
  ASSERT_NE(bonus->noCoolDown.Get(), nullptr);
  ASSERT_NE(bonus->damageReducer.Get(), nullptr);
  // A factor of 1 would leave gold, experience or damage unchanged, so each must be above it for
  // the bonus to have an effect.
  EXPECT_GT(bonus->goldMultiplier->multiplier, 1);
  EXPECT_GT(bonus->pexMultiplier->multiplier, 1);
  EXPECT_GT(bonus->damageReducer->dividerDamage, 1);
  // Every bonus must start switched off with no maps left to run, so a new game does not begin
  // with one in effect.
  for (Bonus* b : bonus->gameObject().GetComponentsInChildren<Bonus>(true)) {
    EXPECT_EQ(b->nbMapBeforeDie, 0);
    EXPECT_FALSE(b->isActive);
  }

  auto* attraction = playerObj->GetComponentInChildren<PlayerAttraction>(true);
  ASSERT_NE(attraction, nullptr);
  auto* sphere = attraction->gameObject().GetComponent<Engine::SphereCollider>();
  ASSERT_NE(sphere, nullptr);
  EXPECT_TRUE(sphere->isTrigger());
  // The radius decides from how far pickups are drawn in, so changing it in the scene is a change
  // of gameplay and must be made here too.
  EXPECT_FLOAT_EQ(sphere->radius(), 4.5f);

  // The camera rig: a real main camera driven by a brain, four distinct virtual cameras.
  Cam* cam = find("Cam")->GetComponent<Cam>();
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(cam->kpCamera.Get(), nullptr);
  EXPECT_EQ(cam->kpCamera->gameObject().tag(), "MainCamera");
  EXPECT_NE(cam->kpCamera->gameObject().GetComponent<Engine::CameraBrain>(), nullptr);
  EXPECT_NE(cam->cameraWorldUI.Get(), nullptr);
  // The set folds equal pointers together, so a camera used for two roles brings the size below
  // four. A single null would still count as an element, which is why it is ruled out separately.
  std::set<Engine::VirtualCamera*> vcams = {cam->vcam.Get(), cam->vcamHome.Get(),
                                            cam->vcamEvolve.Get(), cam->vcamBoss.Get()};
  EXPECT_EQ(vcams.size(), 4u);
  EXPECT_FALSE(vcams.count(nullptr));
  EXPECT_NE(cam->vcam->follow(), nullptr);
  EXPECT_GT(cam->vcam->damping().x, 0);  // what the rig switches off at home

  // The menus' canvas, laid out for the portrait reference screen.
  GameObject* canvas = find("Canvas");
  ASSERT_NE(canvas, nullptr);
  auto* scaler = canvas->GetComponent<Engine::CanvasScaler>();
  ASSERT_NE(scaler, nullptr);
  EXPECT_EQ(scaler->referenceResolution(), (Engine::Vec2{1248, 2688}));
  // The casts give all four pointers the common base type, without which the list in the loop
  // would have no single element type.
  for (AMenu* menu : {static_cast<AMenu*>(game->menuHome.Get()),
                      static_cast<AMenu*>(game->menuGame.Get()),
                      static_cast<AMenu*>(game->menuWin.Get()),
                      static_cast<AMenu*>(game->menuLose.Get())}) {
    // Each menu must be a direct child of the canvas and inactive in the file, so no screen shows
    // before the game opens one.
    EXPECT_EQ(menu->transform().parent(), &canvas->transform());
    EXPECT_FALSE(menu->gameObject().activeSelf());
  }

  MenuHome& home = *game->menuHome;
  EXPECT_NE(home.bPlay.Get(), nullptr);
  EXPECT_NE(home.bSetting.Get(), nullptr);
  MenuGame& inLevel = *game->menuGame;
  EXPECT_NE(inLevel.bBack.Get(), nullptr);
  EXPECT_NE(inLevel.levelUpTemplate.Get(), nullptr);
  ASSERT_NE(inLevel.UIBoss.Get(), nullptr);
  EXPECT_FALSE(inLevel.UIBoss->activeSelf());
  EXPECT_NE(inLevel.sliderHPBoss.Get(), nullptr);
  EXPECT_NE(game->menuWin->bNext.Get(), nullptr);
  EXPECT_NE(game->menuLose->bRetry.Get(), nullptr);
  EXPECT_NE(game->menuLose->bReward.Get(), nullptr);

  // Level progress: five icons with their numbers on every screen that shows it.
  for (SliderLevelMap* s : {home.sliderLevelMap.Get(), game->menuWin->sliderLevelMap.Get(),
                            game->menuLose->sliderLevelMap.Get()}) {
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->sliderLevel.Get(), nullptr);
    // The slider's range matches the five icons, and five is also the distance between boss maps,
    // so one bar covers the way up to and including a boss.
    EXPECT_FLOAT_EQ(s->sliderLevel->maxValue(), 5);
    EXPECT_EQ(s->iconSlider.size(), 5u);
    EXPECT_EQ(s->textIconSlider.size(), 5u);
    auto* spread = s->gameObject().GetComponent<UpdateIconSliderLevelMap>();
    ASSERT_NE(spread, nullptr);
    ASSERT_NE(spread->layoutGroup.Get(), nullptr);
    // The children of the layout group are counted as well as the two lists, so a sixth object or
    // a missing icon is noticed even when the lists themselves are complete.
    EXPECT_EQ(spread->layoutGroup->transform().children().size(), 5u);
  }

  // The HUD: bars, three spell buttons with radial cooldown masks, locks on the later two.
  ASSERT_NE(inLevel.playerUI.Get(), nullptr);
  PlayerUI& ui = *inLevel.playerUI;
  EXPECT_NE(ui.sliderHP.Get(), nullptr);
  EXPECT_NE(ui.sliderHPImage.Get(), nullptr);
  EXPECT_NE(ui.textHP.Get(), nullptr);
  EXPECT_NE(ui.sliderXP.Get(), nullptr);
  EXPECT_NE(ui.textXP.Get(), nullptr);
  for (Engine::Image* mask : {ui.maskSpell.Get(), ui.maskSpell_blast.Get(),
                              ui.maskSpell_Evolve.Get()}) {
    ASSERT_NE(mask, nullptr);
    // A mask only shows the cooldown as a shrinking sector if it is a filled image with a radial
    // method. Any other type would ignore the fill amount or show it as a bar.
    EXPECT_EQ(mask->type(), Engine::Image::Type::Filled);
    EXPECT_EQ(mask->fillMethod(), Engine::Image::FillMethod::Radial360);
    EXPECT_FALSE(mask->raycastTarget());  // presses go to the button below
  }
  for (Engine::Button* b : {ui.btnSpell.Get(), ui.btnSpell_Blast.Get(), ui.btnSpell_Evolve.Get()})
    EXPECT_NE(b, nullptr);
  for (Engine::Image* i : {ui.bg.Get(), ui.iconSpell.Get(), ui.bg_blast.Get(),
                           ui.iconSpell_blast.Get(), ui.bg_Evolve.Get(), ui.iconSpell_Evolve.Get()})
    EXPECT_NE(i, nullptr);
  // Two locks are enough for three buttons, because the first spell is available from the start.
  // Each lock has its own level text.
  ASSERT_NE(ui.BlockSpell.Get(), nullptr);
  ASSERT_NE(ui.BlockSpell_Evolve.Get(), nullptr);
  EXPECT_NE(ui.levelRestriction1.Get(), nullptr);
  EXPECT_NE(ui.levelRestriction2.Get(), nullptr);

  // The bonus popup: closed, four cards, each holding its own button.
  ASSERT_NE(inLevel.popupBonusUI.Get(), nullptr);
  PopupBonusUI& popup = *inLevel.popupBonusUI;
  EXPECT_FALSE(popup.gameObject().activeSelf());
  ASSERT_EQ(popup.listBonus.size(), 4u);
  // The order must match listBonus: gold, experience, no cooldown, damage reducer. The loop pairs
  // button k with card k, so swapping two entries on one side alone fails the parent check.
  std::vector<Engine::Button*> buttons = {popup.btnGold.Get(), popup.btnPex.Get(),
                                          popup.btnNoCD.Get(), popup.btnDamageReducer.Get()};
  for (size_t k = 0; k < 4; ++k) {
    ASSERT_NE(popup.listBonus[k].Get(), nullptr);
    ASSERT_NE(buttons[k], nullptr);
    EXPECT_EQ(buttons[k]->transform().parent(), &popup.listBonus[k]->transform()) << k;
  }
}

TEST_F(WorldContentTest, CommittedFilesMatchTheGenerator) {
  // The generator writes into a scratch folder, so running the test never touches the committed
  // assets.
  Tarvio::Testing::ScratchDir out("world-content");
  ASSERT_FALSE(out.path().empty());
  const fs::path generator = kAssets.parent_path() / "tools" / "content" / "world.py";
  const std::string cmd = "python3 \"" + generator.string() + "\" --out \"" +
                          out.path().string() + "\"";
  // On a failed run the test stops and prints the command, so it can be repeated by hand.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // A file that cannot be opened reads as empty text. One that is not committed is therefore
  // reported twice, first as missing and then as a difference.
  auto read = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out.path())) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), out.path());
    ++files;
    EXPECT_TRUE(fs::exists(kAssets / rel)) << rel << " is not committed";
    const std::string have = read(kAssets / rel), want = read(e.path());
    EXPECT_TRUE(have == want) << rel << " differs from the generator's output: run "
                                        "tools/content/world.py\n"
                              << Tarvio::Testing::TextDiff(have, want);
  }
  // Guards against a run that succeeds but writes nothing, or writes nothing beyond the maps, in
  // which case the loop above would have had little to compare.
  EXPECT_GT(files, kMaps);
}

// The real scene plays every map: it is built at Home, its enemies register, and a few seconds
// of play leave the player standing on the ground with nothing logged as an error.
class WorldScenePlayTest : public GameWorldTest {};

TEST_F(WorldScenePlayTest, EveryMapIsBuiltAndPlayable) {
  for (int i = 0; i < kMaps; ++i) {
    SCOPED_TRACE("Map" + std::to_string(i));
    // The stored level counts from 1 while maps count from 0, so level 1 brings up map 0. It has
    // to be stored before Build, which sets up the game that reads it.
    store.store->SetInt("LEVEL1", i + 1);
    Build();
    Frames(2);
    Game& game = *KPBehaviour::GAME;
    ASSERT_EQ(game.state(), Game::States::Home);
    ASSERT_NE(game.map.Get(), nullptr);
    Map& map = *game.map;
    EXPECT_EQ(map.transform().parent(), &game.transform());
    const size_t enemies = map.gameObject().GetComponentsInChildren<MonsterAI>().size();
    EXPECT_GT(enemies, 0u);
    // The map's own list must hold as many enemies as the hierarchy. An enemy that failed to
    // register, or did so twice, changes the count.
    EXPECT_EQ(map.listActualMonsterAI.size(), enemies);
    // The heals exist in the map but must be hidden while the game is at Home.
    EXPECT_FALSE(map.healsRoot->activeSelf());

    game.state(Game::States::Playing);
    // No input is given during these frames, so the player should stay where he started: within
    // 0.25 of the ground and still in the Playing state.
    Frames(180);
    Player& p = *KPBehaviour::PLAYER;
    EXPECT_NEAR(p.transform().position().y, 0, 0.25) << "the player fell or floats";
    EXPECT_EQ(game.state(), Game::States::Playing) << "nothing ends a level on its own";
    if (IsBossMap(i)) {
      EXPECT_NE(map.monsterBoss.Get(), nullptr);
    }
    for (const auto& line : logs.lines())
      EXPECT_NE(line.level, Engine::LogLevel::Error) << line.text;
    // The lines are cleared after each map, so an error is reported under the map that caused it
    // and not again under the next ones.
    logs.Clear();
    // Called by hand so that the next round builds its scene from nothing. The framework calls
    // TearDown again after the test, so it must stand being run twice, and the store must remain
    // usable for the next SetInt.
    TearDown();
  }
}

}  // namespace
}  // namespace Tarvio::testing
