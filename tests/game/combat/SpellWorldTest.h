#pragma once
// A small combat world built in code: the kit's hub with a few generated sound clips, a player
// with its monster, and helpers for enemies, breakable props, spell templates and casts. No map
// content or main scene is loaded.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/combat/Interactables.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterBoss.h"
#include "game/combat/Player.h"
#include "game/combat/Spell.h"
#include "game/combat/SpellKinds.h"
#include "game/core/FloatingText.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {

/// A breakable prop that counts how often it was broken.
class DestructProbe : public KPBehaviour, public IDestructible {
  TARVIO_COMPONENT(DestructProbe)
 public:
  int broken = 0;
  void Destruct() override { ++broken; }
};

/// Notes, in the late update of every frame, how many contacts the object has had so far and
/// what its monster has left.
class HpProbe : public KPBehaviour {
  TARVIO_COMPONENT(HpProbe)
 public:
  struct Seen {
    int contacts;
    int hp;
  };
  int contacts = 0;
  std::vector<Seen> atLateUpdate;
  void OnTriggerEnter(Engine::Collider&) override { ++contacts; }
  void OnLateUpdate() override {
    if (auto* m = gameObject().GetComponent<Monster>()) atLateUpdate.push_back({contacts, m->hp()});
  }
};

class CombatWorldTest : public GameWorldTest {
 protected:
  static constexpr int kFullHp = 100000;

  void SetUp() override {
    StartHubWorld({"Punch1", "Punch2", "Punch3", "Encounter", "Zap", "Zap1", "Zap2", "Zap3", "Boom"});
    ASSERT_NE(hub, nullptr);
  }

  /// The player far from everything, its monster at `level` with plenty of hit points.
  Player* MakePlayer(int level, Engine::Vec3 at = {0, 0, -50}) {
    Engine::GameObject* root = world->CreateObject("Player");
    root->tag("Player");
    root->transform().position(at);
    auto* body = root->AddComponent<Engine::Rigidbody>();
    body->isKinematic(true);
    root->AddComponent<Engine::SphereCollider>();
    Engine::GameObject* model = world->CreateObject("Hero", &root->transform());
    Monster* hero = model->AddComponent<Monster>();
    hero->level(level);
    hero->hp(kFullHp);
    Player* player = root->AddComponent<Player>();
    player->currentMonster = hero;
    KPBehaviour::PLAYER = player;
    return player;
  }
  Monster& PlayerMonster() { return *KPBehaviour::PLAYER->currentMonster; }
  int PlayerDamageTaken() { return kFullHp - PlayerMonster().hp(); }

  /// A target with a free (not kinematic) body, so knock-back shows in its velocity.
  Engine::GameObject* MakeTarget(const std::string& name, const std::string& tag, Engine::Vec3 at,
                                 bool withMonster = true) {
    Engine::GameObject* go = world->CreateObject(name);
    go->tag(tag);
    go->transform().position(at);
    go->AddComponent<Engine::Rigidbody>();
    go->AddComponent<Engine::SphereCollider>();
    if (withMonster) go->AddComponent<Monster>()->hp(kFullHp);
    return go;
  }
  Monster* MakeEnemy(const std::string& name, Engine::Vec3 at) {
    return MakeTarget(name, "Monster", at)->GetComponent<Monster>();
  }
  DestructProbe* MakeProp(const std::string& name, Engine::Vec3 at) {
    Engine::GameObject* go = world->CreateObject(name);
    go->tag("Destructible");
    go->transform().position(at);
    go->AddComponent<Engine::BoxCollider>();
    return go->AddComponent<DestructProbe>();
  }

  /// A spell template: the kind T on a trigger sphere of `radius`.
  template <class T>
  T* MakeSpellTemplate(const std::string& name, float radius = 0.5f) {
    Engine::GameObject* go = world->CreateTemplate(name);
    auto* body = go->AddComponent<Engine::Rigidbody>();
    body->isKinematic(true);
    auto* sphere = go->AddComponent<Engine::SphereCollider>();
    sphere->isTrigger(true);
    sphere->radius(radius);
    T* spell = go->AddComponent<T>();
    spell->timeBeforeDie = 100;
    return spell;
  }

  /// A copy of `spellTemplate` cast as `side` ("Player", "Monster", "Boss" or "" for nobody).
  template <class T>
  T* Cast(const T& spellTemplate, Engine::Vec3 at, const std::string& side,
          Monster* owner = nullptr, Engine::Quat rotation = Engine::Quat::Identity()) {
    Engine::GameObject* copy = Engine::Instantiate(spellTemplate.gameObject(), at, rotation);
    T* spell = copy->GetComponent<T>();
    spell->tagOwner(side);
    if (owner) spell->monsterOwner(owner);
    return spell;
  }

  /// Hit sounds ("Punch1".."Punch3") among the clips played since the last call.
  int TakePunches() {
    int n = 0;
    for (const std::string& clip : TakeSounds()) n += clip.rfind("Punch", 0) == 0;
    return n;
  }
};

}  // namespace Tarvio::testing
