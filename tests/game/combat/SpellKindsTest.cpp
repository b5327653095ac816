// The spell kinds: the projectile's area explosion and pass-through, the boomerang's return,
// the shock wave's single player hit and the blast's effect on every monster it touches.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/combat/SpellWorldTest.h"

namespace Tarvio::testing {
namespace {

using Engine::GameObject;
using Engine::Quat;
using Engine::Vec3;

// Plays out the special spell kinds in a small built world and checks who is hurt, where effects
// appear and when the spell object goes. A test configures a template, casts a copy of it, steps
// whole frames and then reads hit points, positions and references. Steps are 1/60 s, so the frame
// counts stand for times, and a contact needs a few frames before its result can be read. Damage
// to the player is read from the monster behind the shared player pointer, so the player has to
// exist before a cast that uses it.
class SpellKindsTest : public CombatWorldTest {
 protected:
  BaseProjectileSpell* Projectile(float speed) {
    BaseProjectileSpell* p = MakeSpellTemplate<BaseProjectileSpell>("Fireball", 0.5f);
    p->sphereCollider = p->gameObject().GetComponent<Engine::SphereCollider>();
    p->speed = speed;
    p->spellDamageBase = 5;
    return p;
  }
};

TEST_F(SpellKindsTest, AProjectileExplodesAtOnceOverItsRadiusPlusTwo) {
  MakePlayer(2);
  // The projectile rises one unit when it starts: everything stands at y = 1.
  Monster* touched = MakeEnemy("Touched", {0, 1, 0.8f});
  HpProbe* probe = touched->gameObject().AddComponent<HpProbe>();
  Monster* near = MakeEnemy("Near", {2.9f, 1, 0});  // its sphere reaches 2.4 from the centre
  Monster* far = MakeEnemy("Far", {3.6f, 1, 0});    // its sphere starts at 3.1
  DestructProbe* prop = MakeProp("Crate", {0, 1, -2});
  GameObject* boom = world->CreateTemplate("Boom");
  BaseProjectileSpell* fireball = Projectile(0);
  fireball->prefabFXExplosion = boom;

  BaseProjectileSpell* shot = Cast(*fireball, {0, 0, 0}, "Player", &PlayerMonster());
  Engine::Ref<GameObject> shotObject(&shot->gameObject());
  // Stops in the very frame the damage shows, so the probe's last entry belongs to that frame.
  // Running on would add later entries and the timing check below would prove nothing.
  for (int i = 0; i < 4 && touched->hp() == kFullHp; ++i) Frames(1);
  // Base 5 times the owner's level 2. Touched loses this once, although it is both the contact and
  // inside the blast.
  EXPECT_EQ(touched->hp(), kFullHp - 10);
  // Unlike a plain spell's hit, this one was in before the frame's late update.
  ASSERT_FALSE(probe->atLateUpdate.empty());
  EXPECT_EQ(probe->atLateUpdate.back().hp, kFullHp - 10);
  EXPECT_EQ(near->hp(), kFullHp - 10);
  EXPECT_EQ(far->hp(), kFullHp);
  EXPECT_EQ(prop->broken, 1);
  // Three hits in one frame: the sound service drops repeats of the same variant.
  EXPECT_GE(TakePunches(), 1);

  GameObject* effect = world->Find("Boom");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->transform().parent(), nullptr);
  EXPECT_NEAR(effect->transform().position().y, 1, 1e-4f);
  // The object is switched off by the explosion but still exists, so both states are checked
  // before the wait. The 130 frames are about 2.17 s, just past the two seconds.
  ASSERT_TRUE(shotObject);
  EXPECT_FALSE(shotObject->activeSelf());
  Frames(130);
  EXPECT_FALSE(shotObject) << "gone two seconds after the explosion";
}

TEST_F(SpellKindsTest, AnEnemysProjectileSparesEnemiesButBreaksProps) {
  MakePlayer(1, {0, 1, 0.8f});
  // Both friends stand 1.5 away: too far to touch the projectile (0.5 + 0.5 = 1), yet inside the
  // 2.5 blast. Their full hit points therefore test the side rule of the explosion, while the
  // player at 0.8 triggers it.
  Monster* friendA = MakeEnemy("A", {1.5f, 1, 0});
  Monster* friendB = MakeEnemy("B", {-1.5f, 1, 0});
  DestructProbe* prop = MakeProp("Crate", {0, 1, -2});
  BaseProjectileSpell* fireball = Projectile(0);
  Cast(*fireball, {0, 0, 0}, "Monster", friendA);
  Frames(4);
  EXPECT_EQ(PlayerDamageTaken(), 5);
  EXPECT_EQ(friendA->hp(), kFullHp);
  EXPECT_EQ(friendB->hp(), kFullHp);
  EXPECT_EQ(prop->broken, 1);
}

TEST_F(SpellKindsTest, AProjectileBreaksAPropInItsWayAndFliesOn) {
  MakePlayer(1);
  DestructProbe* prop = MakeProp("Crate", {0, 1, 3});
  BaseProjectileSpell* shot = Cast(*Projectile(6), {0, 0, 0}, "Player");
  Frames(60);
  EXPECT_EQ(prop->broken, 1);
  EXPECT_TRUE(shot->gameObject().activeSelf());
  // 60 frames at 6 units a second give 6 units, so breaking the crate at z = 3 cost no speed. The
  // tolerance of 0.3 is three frames of flight.
  EXPECT_NEAR(shot->transform().position().z, 6, 0.3f);
  EXPECT_EQ(world->Find("Boom"), nullptr);
  // An expired projectile vanishes without exploding.
  Monster* bystander = MakeEnemy("Bystander", {0, 1, 40});
  // Set on the flying copy, not the template: it replaces the 100 s lifetime, and 0.1 s is 6 of
  // the 20 frames that follow.
  shot->timeBeforeDie = 0.1f;
  Frames(20);
  EXPECT_FALSE(shot->gameObject().activeSelf());
  EXPECT_EQ(bystander->hp(), kFullHp);
}

TEST_F(SpellKindsTest, ABoomerangTurnsBackAtAWallAndFollowsTheMovingPlayer) {
  Player* player = MakePlayer(1, {0, 0, -4});
  GameObject* wall = world->CreateObject("Wall");
  wall->tag("Wall");
  wall->transform().position({0, 0, 1.0f});
  wall->AddComponent<Engine::BoxCollider>()->size({4, 4, 0.2f});
  SpellBoomerang* boomerangTemplate = MakeSpellTemplate<SpellBoomerang>("Boomerang", 0.25f);
  boomerangTemplate->powerForward = 4;  // 0.8 units a second outward
  boomerangTemplate->durationForward = 5;
  SpellBoomerang* boomerang = Cast(*boomerangTemplate, {0, 0, 0}, "Player");
  Engine::Ref<GameObject> object(&boomerang->gameObject());

  // Out until the wall (its face at 0.9, the boomerang's edge 0.25 ahead): about 0.81 s.
  float farthest = 0;
  // The turn comes at about frame 49 (0.65 / 0.8 s), so 90 frames include part of the way back.
  // Keeping the maximum finds the turning point without knowing its exact frame.
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    farthest = std::max(farthest, boomerang->transform().position().z);
  }
  EXPECT_NEAR(farthest, 0.65f, 0.05f);
  EXPECT_EQ(boomerang->timeBeforeDie > 0, true);
  const float turnedAt = farthest;

  // Halfway home 2.5 s after the turn, measured against where the player stands.
  Frames(150 - 90 + 49);  // ~2.5 s after the wall
  const float z = boomerang->transform().position().z;
  EXPECT_LT(z, turnedAt);
  // The way back takes durationForward, 5 s, so 2.5 s is half of it: from 0.65 towards -4 that is
  // about -1.68.
  EXPECT_NEAR(z, turnedAt + (-4 - turnedAt) * 0.5f, 0.35f);

  // The player walks sideways; the boomerang bends after it and is gone when it arrives.
  player->transform().position({6, 0, -4});
  Frames(120);  // ~4.5 s after the turn
  // After 4.5 of 5 s the boomerang has done 0.9 of the way to where the player stands now, so x is
  // about 6 * 0.9 = 5.4. Heading for the old position would leave x at 0.
  EXPECT_GT(boomerang->transform().position().x, 4.5f);
  Frames(40);
  // About 5.17 s after the turn. A spell that lingered two seconds after its end would still exist
  // here.
  EXPECT_FALSE(object) << "destroyed at once when it is back";
}

TEST_F(SpellKindsTest, ABoomerangWithoutAWallGoesOutAndBackInTwiceItsDuration) {
  MakePlayer(1, {0, 0, 0});
  SpellBoomerang* boomerangTemplate = MakeSpellTemplate<SpellBoomerang>("Boomerang", 0.25f);
  boomerangTemplate->durationForward = 1;
  SpellBoomerang* boomerang = Cast(*boomerangTemplate, {0, 0, 5}, "Player");
  Engine::Ref<GameObject> object(&boomerang->gameObject());
  float farthest = 0;
  for (int i = 0; i < 61; ++i) {
    Frames(1);
    farthest = std::max(farthest, boomerang->transform().position().z);
  }
  EXPECT_NEAR(farthest, 7, 0.05f);
  Frames(30);
  // Frame 91 is half a second into the one-second return, midway between the peak at 7 and the
  // player at 0. The next 40 frames pass the two-second end.
  EXPECT_NEAR(boomerang->transform().position().z, 3.5f, 0.3f);
  Frames(40);
  EXPECT_FALSE(object);
}

TEST_F(SpellKindsTest, AShockWaveHurtsThePlayerOnlyOnce) {
  Player* player = MakePlayer(1);
  Monster* a = MakeEnemy("A", {1, 0, 0});
  Monster* b = MakeEnemy("B", {-1, 0, 0});
  ShockWave* waveTemplate = MakeSpellTemplate<ShockWave>("Wave", 2.0f);
  waveTemplate->spellDamageBase = 9;
  Cast(*waveTemplate, {0, 0, 0}, "Boss");
  // Hitting both monsters must not use the wave up, because the player is to be hit by the same
  // wave afterwards. There is no owner, so the damage is the bare base of 9.
  Frames(4);
  EXPECT_EQ(a->hp(), kFullHp - 9);
  EXPECT_EQ(b->hp(), kFullHp - 9);
  EXPECT_EQ(PlayerDamageTaken(), 0);

  player->transform().position({0, 0, 1});
  Frames(4);
  EXPECT_EQ(PlayerDamageTaken(), 9);
  // Moving away for a few frames ends the contact, so the return to z = 1 is a fresh one that
  // could hurt again.
  player->transform().position({0, 0, -50});
  Frames(4);
  player->transform().position({0, 0, 1});
  Monster* c = MakeEnemy("C", {0, 0, -1});
  Frames(4);
  EXPECT_EQ(PlayerDamageTaken(), 9);
  EXPECT_EQ(c->hp(), kFullHp) << "the wave is spent";
}

TEST_F(SpellKindsTest, ABlastShowsItsEffectOnEveryMonsterItTouchesButHurtsOnlyOpponents) {
  MakePlayer(1);
  struct Case {
    const char* side;
    int damage;
  };
  const std::vector<Case> cases = {{"Player", 4}, {"Monster", 0}};
  float x = 0;
  for (const Case& c : cases) {
    for (bool lightning : {false, true}) {
      // Targets of earlier cases stay in the world, so every case gets its own place 20 units
      // further on.
      x += 20;
      Monster* target = MakeEnemy("Target", {x, 0, 0.5f});
      GameObject* fx = world->CreateTemplate("BlastFX");
      fx->transform().localScale({3, 3, 3});
      Spell* spell;
      if (lightning) {
        ChargeLighting* t = MakeSpellTemplate<ChargeLighting>("Lightning");
        t->spellDamageBase = 4;
        t->prefabSpellFX = fx;
        spell = Cast(*t, {x, 0, 0}, c.side);
      } else {
        BaseBlastSpell* t = MakeSpellTemplate<BaseBlastSpell>("Blast");
        t->spellDamageBase = 4;
        t->prefabSpellFX = fx;
        spell = Cast(*t, {x, 0, 0}, c.side);
      }
      Frames(1);
      // A plain spell hangs its effect under itself; a blast must leave that out and show it at
      // the monster instead.
      EXPECT_EQ(spell->transform().childCount(), 0) << "no effect at the cast point";
      Frames(3);
      const std::string label = std::string(c.side) + (lightning ? " lightning" : " blast");
      EXPECT_EQ(kFullHp - target->hp(), c.damage) << label;
      GameObject* shown = world->Find("BlastFX");
      ASSERT_NE(shown, nullptr) << label;
      EXPECT_NEAR((shown->transform().position() - Vec3{x, 0, 0.5f}).Magnitude(), 0, 1e-3f);
      EXPECT_NEAR(shown->transform().localScale().y, 3, 1e-5f);
      // The lookup goes by name, so a leftover effect could be found in the next case in place of
      // the new one.
      world->DestroyImmediate(shown);
      Engine::Destroy(&spell->gameObject());
      Frames(1);
    }
  }
}

}  // namespace
}  // namespace Tarvio::testing
