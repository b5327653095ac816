/*
 * Gives level tests a fixture that builds a playable world in steps the test controls. A test
 * first saves a level and registers its map templates, then calls BuildCore, and the frames it
 * runs afterwards let the game pick and copy a map. BuildCore wires the shared objects while they
 * are inactive and switches them on together at the end. The pointers it fills in are how tests
 * reach those objects, while the live map is read through Game because it changes between levels.
 */
#pragma once
// A small level world built in code: the kit's hub with generated clips for the pickup and prop
// sounds, and the five shared objects (Game with its currency manager, DataManager,
// ResourcesManager, Player with its monster, bonuses and attraction sphere, Cam with its four
// virtual cameras). Map templates are registered by code under "Maps/Map<i>"; no shipped map or
// scene content is read.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/combat/Bonus.h"
#include "game/combat/Cam.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterAI.h"
#include "game/combat/Pickups.h"
#include "game/combat/Player.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/ResourcesManager.h"
#include "game/economy/CurrencyManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {

class LevelWorldTest : public GameWorldTest {
 protected:
  using GameObject = Engine::GameObject;
  using Vec3 = Engine::Vec3;

  // Starts the hub alone; each test calls BuildCore itself, after its level and templates are in
  // place.
  void SetUp() override {
    StartHubWorld({"Coin", "GainXp", "Heal", "Harvest1", "Harvest2", "Harvest3", "Harvest4", "Harvest5", "ButtonPush"});
    ASSERT_NE(hub, nullptr);
  }

  // Levels count from 1 and map indices from 0, so level 300 asks for Map299 when there are enough
  // maps.
  void SetSavedLevel(int level) { store.store->SetInt("LEVEL1", level); }

  /// Registers "Maps/Map<index>": a Map root named "Map<index>" with `enemies` idle enemies.
  GameObject* RegisterMap(int index, int enemies = 0) {
    GameObject* root = world->CreateTemplate("Map" + std::to_string(index));
    root->AddComponent<Map>();
    for (int i = 0; i < enemies; ++i) {
      GameObject* enemy = world->CreateObject("Enemy" + std::to_string(i), &root->transform());
      enemy->tag("Monster");
      // Enemies stand 3 units apart along x at z = 30: the first at x = 0, the second at x = 3.
      enemy->transform().localPosition({static_cast<float>(i) * 3.0f, 0, 30});
      enemy->AddComponent<MonsterAI>();
    }
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(Engine::Resources::Of(*world).RegisterTemplate(
        "Maps/Map" + std::to_string(index), root));
    // Returned so a test can add children, such as a stand or a heal group, before a copy is made.
    return root;
  }

  /// The shared objects; the first frame (which enters Home) has not run yet.
  void BuildCore(int numberMaps) {
    GameObject* gameRoot = Inactive("Game");
    game = gameRoot->AddComponent<Game>();
    currency = gameRoot->AddComponent<CurrencyManager>();
    game->currencyManager = currency;

    GameObject* dataRoot = Inactive("DataManager");
    dataRoot->AddComponent<DataManager>();
    GameObject* mapsRoot = Inactive("ResourcesManager");
    maps = mapsRoot->AddComponent<ResourcesManager>();
    // Levels wrap around this count: with 4 maps, level 10 gives (10 - 1) % 4 = 1, so Map1.
    maps->numberMaps = numberMaps;

    GameObject* playerRoot = Inactive("Player");
    GameObject* model = world->CreateObject("Hero", &playerRoot->transform());
    model->tag("Player");
    model->AddComponent<Engine::Rigidbody>()->isKinematic(true);
    model->AddComponent<Engine::SphereCollider>();
    hero = model->AddComponent<Monster>();
    // The id becomes part of the save keys the tests read, such as MONSTER_PEX_hero1.
    hero->uniqueId = "hero";
    GameObject* bonusRoot = world->CreateObject("PlayerBonus", &playerRoot->transform());
    bonuses = bonusRoot->AddComponent<PlayerBonus>();
    gold = world->CreateObject("Gold", &bonusRoot->transform())->AddComponent<GoldMultiplier>();
    pex = world->CreateObject("Pex", &bonusRoot->transform())->AddComponent<PexMultiplier>();
    bonuses->goldMultiplier = gold;
    bonuses->pexMultiplier = pex;
    GameObject* pull = world->CreateObject("PlayerAttraction", &playerRoot->transform());
    pull->AddComponent<Engine::Rigidbody>()->isKinematic(true);
    auto* sphere = pull->AddComponent<Engine::SphereCollider>();
    sphere->isTrigger(true);
    sphere->radius(4.5f);
    attraction = pull->AddComponent<PlayerAttraction>();
    player = playerRoot->AddComponent<Player>();
    player->currentMonster = hero;

    GameObject* camRoot = Inactive("Cam");
    GameObject* lens = world->CreateObject("Main Camera", &camRoot->transform());
    lens->tag("MainCamera");
    cam = camRoot->AddComponent<Cam>();
    cam->kpCamera = lens->AddComponent<Engine::Camera>();
    cam->cameraWorldUI =
        world->CreateObject("UI Camera", &camRoot->transform())->AddComponent<Engine::Camera>();
    // The only one of the four with damping; the others keep the helper's default of zero.
    cam->vcam = VirtualCam(camRoot, "vcam", {0.5f, 0.25f, 0.75f});
    cam->vcamHome = VirtualCam(camRoot, "vcamHome");
    cam->vcamEvolve = VirtualCam(camRoot, "vcamEvolve");
    cam->vcamBoss = VirtualCam(camRoot, "vcamBoss");

    // Runs last, once the fields above are set, so no component wakes up to a missing reference.
    // Game is switched on first and Cam last.
    for (GameObject* root : {gameRoot, dataRoot, mapsRoot, playerRoot, camRoot})
      root->SetActive(true);
  }

  // Null when no map could be built. Read it again after a return Home, because the old map is
  // destroyed and a fresh copy takes its place.
  Map* LiveMap() { return game->map.Get(); }
  std::string LiveMapName() { return LiveMap() ? LiveMap()->gameObject().name() : "(none)"; }

  // Null until BuildCore runs. The world owns the objects behind these pointers, so they must not
  // be used once it is gone.
  Game* game = nullptr;
  CurrencyManager* currency = nullptr;
  ResourcesManager* maps = nullptr;
  Player* player = nullptr;
  Monster* hero = nullptr;
  PlayerBonus* bonuses = nullptr;
  GoldMultiplier* gold = nullptr;
  PexMultiplier* pex = nullptr;
  PlayerAttraction* attraction = nullptr;
  Cam* cam = nullptr;

 private:
  // Components added to an inactive object wait for its activation, which leaves time to fill in
  // their fields.
  GameObject* Inactive(const std::string& name) {
    GameObject* go = world->CreateObject(name);
    go->SetActive(false);
    return go;
  }
  Engine::VirtualCamera* VirtualCam(GameObject* parent, const std::string& name,
                                    Vec3 damping = {0, 0, 0}) {
    auto* v = world->CreateObject(name, &parent->transform())->AddComponent<Engine::VirtualCamera>();
    v->damping(damping);
    return v;
  }
};

}  // namespace Tarvio::testing
