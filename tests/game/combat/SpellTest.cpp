// The spell base: damage by caster, the side rule of contacts, end-of-frame hits, knock-back and
// damage numbers, the effect's placement, sound entries and the lifetime.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"
#include "tests/game/combat/SpellWorldTest.h"

namespace Tarvio::testing {
namespace {

using Engine::GameObject;
using Engine::Quat;
using Engine::Vec3;

// Checks the rules that the basic spell brings along: its damage, whom it touches, when a hit
// lands, and its effect, sounds and end. Tests change a template, cast a copy from it and step
// frames of 1/60 s, then read hit points, played clips or object references. Several tests cast
// repeatedly in one world, so they keep targets apart, measure differences and drain the recorded
// sounds between cases. The last part follows the floating damage text through its fade, sampling
// the opacity in the late update.
class SpellTest : public CombatWorldTest {
 protected:
  /// Runs until every hit of a contact made now has landed (contacts need a physics step).
  void Settle() { Frames(3); }
};

TEST_F(SpellTest, DamageIsTheCastersLevelTimesTheBaseReadAtContact) {
  MakePlayer(4);
  Monster* enemy = MakeEnemy("Slime", {0, 0, 0});
  GameObject* bossObject = world->CreateObject("Boss");
  MonsterBoss* boss = bossObject->AddComponent<MonsterBoss>();
  boss->level = 7;

  struct Case {
    const char* name;
    int base;
    Monster* monster;
    MonsterBoss* boss;
    int expected;
  };
  // The owner decides the factor, since the side is "Player" in every row: 12 * 4 = 48, 5 * 7 / 2
  // = 17.5 cut to 17, and without an owner the bare 9.
  const std::vector<Case> cases = {
      {"player's monster at level 4", 12, &PlayerMonster(), nullptr, 48},
      {"boss at level 7, halved and truncated", 5, nullptr, boss, 17},
      {"no owner", 9, nullptr, nullptr, 9},
  };
  Spell* spellTemplate = MakeSpellTemplate<Spell>("Bolt");
  for (const Case& c : cases) {
    spellTemplate->spellDamageBase = c.base;
    // Cast 20 units from the slime, so these copies never touch it and its hit points are still
    // full for the contact test below.
    Spell* spell = Cast(*spellTemplate, {0, 0, 20}, "Player", c.monster);
    if (c.boss) spell->monsterBossOwner(c.boss);
    spell->SetDamage();
    EXPECT_EQ(spell->spellDamage(), c.expected) << c.name;
  }

  // The level is read when the spell touches, not when it was cast.
  spellTemplate->spellDamageBase = 12;
  Spell* late = Cast(*spellTemplate, {0, 0, 10}, "Player", &PlayerMonster());
  Frames(2);
  // Raised after the cast but before the spell is moved onto the slime. A hit of 12 * 5 = 60
  // proves the late reading; a level stored at the cast would give 48.
  PlayerMonster().level(5);
  late->transform().position({0, 0, 0});
  Settle();
  EXPECT_EQ(enemy->hp(), kFullHp - 60);
}

TEST_F(SpellTest, ContactsFollowTheSidesAndEveryCasterBreaksProps) {
  MakePlayer(1);
  Spell* spellTemplate = MakeSpellTemplate<Spell>("Bolt");
  spellTemplate->spellDamageBase = 7;

  enum class Target { Player, Monster, Prop, BareMonsterTag };
  struct Case {
    const char* side;
    Target target;
    bool hits;
  };
  // Neither the player's nor a monster's spell hurts its own side, while a boss's or an unowned
  // one does hit monsters. The last row has the tag but no Monster component, and must give
  // neither damage nor a hit sound.
  const std::vector<Case> cases = {
      {"Player", Target::Monster, true}, {"Player", Target::Player, false},
      {"Monster", Target::Player, true}, {"Monster", Target::Monster, false},
      {"Monster", Target::Prop, true},   {"Boss", Target::Player, true},
      {"Boss", Target::Monster, true},   {"Player", Target::Prop, true},
      {"", Target::Monster, true},       {"Player", Target::BareMonsterTag, false},
  };
  float x = 0;
  for (const Case& c : cases) {
    x += 20;
    const Vec3 at{x, 0, 0};
    Monster* monster = nullptr;
    DestructProbe* prop = nullptr;
    switch (c.target) {
      case Target::Player:
        MakeTarget("P", "Player", at, false);
        break;
      case Target::Monster:
        monster = MakeEnemy("M", at);
        break;
      case Target::BareMonsterTag:
        MakeTarget("M", "Monster", at, false);
        break;
      case Target::Prop:
        prop = MakeProp("Prop", at);
        break;
    }
    // The player's monster is never healed between rows, so its loss is measured from here. Sounds
    // are drained for the same reason, to count only this row's punches.
    const int playerBefore = PlayerDamageTaken();
    TakeSounds();
    Spell* spell = Cast(*spellTemplate, at, c.side);
    Settle();
    const std::string label = "'" + std::string(c.side) + "' spell, case " + std::to_string(x / 20);
    int landed = 0;
    switch (c.target) {
      case Target::Player:
        landed = PlayerDamageTaken() - playerBefore;
        break;
      case Target::Monster:
        landed = kFullHp - monster->hp();
        break;
      case Target::Prop:
        landed = prop->broken;
        break;
      // There are no hit points to read, so for this row the punch count is the check that
      // matters.
      case Target::BareMonsterTag:
        break;
    }
    // A prop counts how often it was broken, hence 1, while the others lose the base damage of 7.
    EXPECT_EQ(landed, c.hits ? (c.target == Target::Prop ? 1 : 7) : 0) << label;
    EXPECT_EQ(TakePunches(), c.hits ? 1 : 0) << label;
    Engine::Destroy(&spell->gameObject());
    Frames(1);
  }
}

TEST_F(SpellTest, AHitLandsAtTheEndOfTheFrameOfTheContact) {
  MakePlayer(2);
  Monster* enemy = MakeEnemy("Slime", {0, 0, 0});
  HpProbe* probe = enemy->gameObject().AddComponent<HpProbe>();
  Spell* spellTemplate = MakeSpellTemplate<Spell>("Bolt");
  spellTemplate->spellDamageBase = 10;
  Cast(*spellTemplate, {0, 0, 0}, "Player", &PlayerMonster());
  // Ends in the frame of the hit, which makes the probe's last entry the late update just before
  // the damage was applied.
  for (int i = 0; i < 4 && enemy->hp() == kFullHp; ++i) Frames(1);
  ASSERT_EQ(enemy->hp(), kFullHp - 20);
  // The frame that changed the hit points made the contact, and its late update still saw them
  // full.
  ASSERT_FALSE(probe->atLateUpdate.empty());
  EXPECT_EQ(probe->atLateUpdate.back().contacts, 1);
  EXPECT_EQ(probe->atLateUpdate.back().hp, kFullHp);
  // With a single entry the contact came in the first frame and there is nothing earlier to
  // compare. Otherwise the entry before must show no contact, which rules out a hit delayed by a
  // frame.
  if (probe->atLateUpdate.size() > 1) {
    EXPECT_EQ(probe->atLateUpdate.end()[-2].contacts, 0);
  }
}

TEST_F(SpellTest, AHitPushesTheTargetAwayAndShowsTheDamageNumber) {
  MakePlayer(3);
  // Half a unit ahead of the spell: close enough to touch, but with a clear direction for the
  // push, which must be along z alone.
  Monster* enemy = MakeEnemy("Slime", {0, 0, 0.5f});
  GameObject* number = world->CreateTemplate("DamageNumber");
  GameObject* label = world->CreateObject("Label", &number->transform());
  label->AddComponent<Engine::TextMesh>();
  label->AddComponent<FloatingText>()->lifeTime = 0.5f;
  Spell* spellTemplate = MakeSpellTemplate<Spell>("Bolt");
  spellTemplate->spellDamageBase = 16;
  spellTemplate->_prefabTextFloat = number;
  Cast(*spellTemplate, {0, 0, 0}, "Player", &PlayerMonster());
  Frames(3);

  const Vec3 v = enemy->gameObject().GetComponent<Engine::Rigidbody>()->velocity();
  EXPECT_GT(v.z, 0.1f) << "pushed along target - spell";
  EXPECT_NEAR(v.x, 0, 1e-4f);
  Engine::TextMesh* shown = nullptr;
  // The text sits on a child, so the shown copy is recognised by its name together with having a
  // parent.
  for (auto* t : world->FindObjectsOfType<Engine::TextMesh>())
    if (t->gameObject().transform().parent() && t->gameObject().name() == "Label") shown = t;
  ASSERT_NE(shown, nullptr);
  // Base 16 times level 3.
  EXPECT_EQ(shown->text, "48");
  EXPECT_EQ(shown->transform().root().parent(), nullptr);
  Engine::Ref<Engine::TextMesh> ref(shown);
  // 40 frames are about 0.67 s, past the text's lifetime of 0.5 s.
  Frames(40);
  EXPECT_FALSE(ref) << "the number goes after its text's lifetime";
}

TEST_F(SpellTest, TheEffectSitsOnTheSphereCentreAndKeepsAnAuthoredTilt) {
  struct Case {
    const char* name;
    Quat templateRotation;
    bool keepsTilt;
  };
  const std::vector<Case> cases = {
      {"upright effect", Quat::Euler(0, 30, 0), false},
      {"tilted effect", Quat::Euler(-90, 0, 0), true},
  };
  for (const Case& c : cases) {
    GameObject* fx = world->CreateTemplate("FX");
    fx->transform().rotation(c.templateRotation);
    fx->transform().localScale({2, 2, 2});
    Spell* spellTemplate = MakeSpellTemplate<Spell>("Bolt");
    // Moves the centre off the object's origin. Turned 90 degrees, the local offset (0, 0, 1)
    // points along x, so the effect belongs at (6, 0, 5) and not at the cast point (5, 0, 5).
    spellTemplate->gameObject().GetComponent<Engine::SphereCollider>()->center({0, 0, 1});
    spellTemplate->prefabSpellFX = fx;
    const Quat facingRight = Quat::Euler(0, 90, 0);
    Spell* spell = Cast(*spellTemplate, {5, 0, 5}, "", nullptr, facingRight);
    Frames(1);
    ASSERT_EQ(spell->transform().childCount(), 1) << c.name;
    Engine::Transform& copy = *spell->transform().GetChild(0);
    const Vec3 expected = Vec3{5, 0, 5} + spell->transform().forward();
    EXPECT_NEAR((copy.position() - expected).Magnitude(), 0, 1e-4f) << c.name;
    EXPECT_NEAR(copy.localScale().x, 2, 1e-5f) << c.name;
    // An effect that is merely turned about the vertical axis gives up its 30 degrees and takes
    // the spell's facing. One tilted by -90 degrees keeps its own rotation and ignores the facing.
    const Quat want = c.keepsTilt ? c.templateRotation : facingRight;
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::fabs(Quat::Dot(copy.rotation(), want)), 1, 1e-4f) << c.name;
  }
}

TEST_F(SpellTest, SoundEntriesPlayAsWrittenAndDieWithTheSpell) {
  Spell* spellTemplate = MakeSpellTemplate<Spell>("Bolt");
  Spell::StructSounds plainWithTime;  // a delay without the override is ignored
  plainWithTime.nameSound = "Encounter";
  plainWithTime.time = 2;
  Spell::StructSounds variants;
  variants.nameSound = "Zap";
  variants.severalSound = true;
  variants.numberSound = 3;
  Spell::StructSounds delayed;
  delayed.nameSound = "Boom";
  delayed.overrideSound = true;
  delayed.time = 0.5f;
  delayed.volumeSound = 0.5f;
  // Equal limits leave a single possible pitch, so the record can be compared exactly.
  delayed.minPitch = delayed.maxPitch = 1.5f;
  spellTemplate->structSounds = {plainWithTime, variants, delayed};

  Cast(*spellTemplate, {0, 0, 0}, "");
  Frames(1);
  std::vector<std::string> first = TakeSounds();
  // The third entry waits 0.5 s, or 30 frames. Its absence is checked again at frame 21, and by
  // frame 36 it must have played.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], "Encounter");
  EXPECT_TRUE(first[1] == "Zap1" || first[1] == "Zap2" || first[1] == "Zap3") << first[1];
  Frames(20);
  EXPECT_TRUE(TakeSounds().empty());
  Frames(15);
  std::vector<Engine::AudioPlayRecord> late;
  // Reads the full records instead of the clip names, because the pitch and the time of play are
  // checked too.
  for (auto& r : Engine::Audio::Of(*world).TakeRecords())
    if (r.clip == "Boom") late.push_back(r);
  ASSERT_EQ(late.size(), 1u);
  EXPECT_FLOAT_EQ(late[0].pitch, 1.5f);
  EXPECT_NEAR(late[0].gameTime, 0.5 + 1.0 / 60, 0.04);

  // Every variant comes up over many casts.
  spellTemplate->structSounds = {variants};
  std::vector<std::string> seen;
  // With three equally likely variants, the chance that 40 casts miss one is below one in a
  // million, so the random choice does not make the test flaky.
  for (int i = 0; i < 40; ++i) {
    // Destroyed straight after the cast, yet its undelayed sound must still be heard; the test
    // depends on that to collect the variants.
    Engine::Destroy(&Cast(*spellTemplate, {0, 0, 0}, "")->gameObject());
    Frames(3);
    for (auto& s : TakeSounds())
      if (std::find(seen.begin(), seen.end(), s) == seen.end()) seen.push_back(s);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"Zap1", "Zap2", "Zap3"}));

  // Destroyed before its delayed sound: the sound is dropped.
  spellTemplate->structSounds = {delayed};
  Spell* gone = Cast(*spellTemplate, {0, 0, 0}, "");
  Frames(2);
  Engine::Destroy(&gone->gameObject());
  // One second, twice the delay, so the sound would have come by now if it had outlived its spell.
  Frames(60);
  EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(SpellTest, ALifetimeEndsTheContactsAndTheObjectGoesTwoSecondsLater) {
  MakePlayer(1);
  Spell* spellTemplate = MakeSpellTemplate<Spell>("Bolt");
  spellTemplate->timeBeforeDie = 0.5f;
  spellTemplate->spellDamageBase = 3;
  Spell* spell = Cast(*spellTemplate, {0, 0, 0}, "Player");
  Engine::Ref<GameObject> object(&spell->gameObject());
  auto* collider = spell->gameObject().GetComponent<Engine::SphereCollider>();
  // The lifetime of 0.5 s ends at frame 30. The collider is checked on both sides of it, at frames
  // 29 and 32.
  Frames(29);  // 0.48 s of life
  EXPECT_TRUE(collider->enabled());
  Frames(3);
  EXPECT_FALSE(collider->enabled());
  // Nothing that comes along now is hit.
  Monster* late = MakeEnemy("Late", {0, 0, 0});
  Frames(100);  // 2.15 s since the cast
  EXPECT_EQ(late->hp(), kFullHp);
  // The object is due to go at 0.5 + 2 = 2.5 s, which is frame 150. It must still be there at
  // frame 132 and be gone at 162.
  EXPECT_TRUE(object);
  Frames(30);
  EXPECT_FALSE(object);
}

/// Notes the text's opacity after every frame's updates.
class AlphaProbe : public KPBehaviour {
  TARVIO_COMPONENT(AlphaProbe)
 public:
  // Belongs to the test and is used without a null check, so it has to be set before the first
  // late update and stay alive as long as the probe does.
  std::vector<float>* seen = nullptr;
  void OnLateUpdate() override {
    if (auto* mesh = gameObject().GetComponent<Engine::TextMesh>()) seen->push_back(mesh->color.a);
  }
};

TEST_F(SpellTest, AFadingTextIsFullyTransparentWhenItGoes) {
  GameObject* go = world->CreateObject("Number");
  auto* mesh = go->AddComponent<Engine::TextMesh>();
  auto* text = go->AddComponent<FloatingText>();
  text->fadeEnd = true;
  text->textColor = {1, 0, 0, 1};
  text->SetText("12");
  // The text reaches the mesh inside SetText itself, before any frame has run.
  EXPECT_EQ(mesh->text, "12");
  std::vector<float> alphas;
  go->AddComponent<AlphaProbe>()->seen = &alphas;
  Engine::Ref<GameObject> ref(go);
  // The limit of 200 frames keeps a text that never goes from hanging the test; the check after
  // the loop then fails.
  for (int i = 0; i < 200 && ref; ++i) Frames(1);
  EXPECT_FALSE(ref);
  ASSERT_GT(alphas.size(), 50u);
  EXPECT_NEAR(alphas.size(), 60, 2) << "gone one second after it started";
  EXPECT_FLOAT_EQ(alphas.front(), 1.0f);
  // The last sample is taken before the object goes, so the fade must reach zero within the
  // lifetime and not be cut off by the removal. The middle sample must lie near one half, which
  // rules out a sudden jump.
  EXPECT_FLOAT_EQ(alphas.back(), 0.0f);
  EXPECT_GT(alphas[alphas.size() / 2], 0.3f);
  EXPECT_LT(alphas[alphas.size() / 2], 0.7f);
}

}  // namespace
}  // namespace Tarvio::testing
