// The player on a small world built in code: the monster switch, hits and their feedback, the
// hit-frame cast, saving on pause, egg followers, and joystick steering.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/combat/Bonus.h"
#include "game/combat/Cam.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterAnimation.h"
#include "game/combat/Pickups.h"
#include "game/combat/Player.h"
#include "game/combat/PlayerMovement.h"
#include "game/combat/Spell.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Healthbar.h"
#include "game/core/Map.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Joystick.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

using Engine::GameObject;
using Engine::Vec2;
using Engine::Vec3;
using States = Game::States;

// Returns a controller that has the "walk" and "attack" parameters and a single looping state.
// Parse problems are collected in errors and reported with EXPECT rather than ASSERT, because
// gtest's ASSERT macros cannot be used in a function that returns a value.
std::shared_ptr<const Engine::AnimatorController> WalkController() {
  std::vector<std::string> errors;
  auto c = Engine::AnimatorController::FromJson(
      Engine::Json::parse(R"({"parameters": [{"name": "walk", "type": "bool"},
                                             {"name": "attack", "type": "trigger"}],
                              "states": [{"name": "Idle", "clip": {"length": 1, "loop": true}}]})"),
      "Animators/Walk.json", errors);
  EXPECT_TRUE(errors.empty());
  return c;
}

// Holds a complete small scene that SetUp wires by hand. A test first calls SwitchMonster with
// monsterTemplate, because player->currentMonster comes from that call, and then StartPlaying when
// it needs a map and the Playing state. The pointers below refer to objects made through the world
// and are not deleted here.
class PlayerTest : public GameWorldTest {
 protected:
  void SetUp() override {
    StartHubWorld({"Punch1", "Punch2", "Punch3", "Monster1", "LevelUp"});
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a half-built
    // scene.
    ASSERT_NE(hub, nullptr);

    data = world->CreateObject("Data")->AddComponent<DataManager>();
    game = world->CreateObject("Game")->AddComponent<Game>();
    // The flag is read once, here. A derived fixture has to change it before calling this SetUp,
    // and joystick then stays null.
    if (withJoystick)
      joystick = world->CreateObject("Joystick", &game->transform())->AddComponent<Engine::Joystick>();
    GameObject* camRoot = world->CreateObject("Cam");
    camera = world->CreateObject("Main", &camRoot->transform())->AddComponent<Engine::Camera>();
    cam = camRoot->AddComponent<Cam>();
    cam->kpCamera = camera;
    BuildPlayer();
    monsterTemplate = MakeMonsterTemplate("hero", "Sprout");
  }

  // Builds the player from the inside out: body, movement, model parent, action point and bonuses
  // first, and the Player component last, when its siblings and children already exist.
  void BuildPlayer() {
    GameObject* root = world->CreateObject("Player");
    body = root->AddComponent<Engine::Rigidbody>();
    // With gravity off the body does not fall, so the distances measured by the steering tests
    // come from movement alone.
    body->useGravity(false);
    root->AddComponent<Engine::SphereCollider>();
    movement = root->AddComponent<PlayerMovement>();
    parentOfModel = world->CreateObject("ParentOfModel", &root->transform());
    action = world->CreateObject("Action", &root->transform())->AddComponent<PlayerAction>();
    GameObject* bonusRoot = world->CreateObject("Bonus", &root->transform());
    GameObject* reducerObj = world->CreateObject("Reducer", &bonusRoot->transform());
    reducer = reducerObj->AddComponent<DamageReducer>();
    bonus = bonusRoot->AddComponent<PlayerBonus>();
    bonus->damageReducer = reducer;
    // Two slots set the limit that the egg tests count on: a third follower has no place of its
    // own.
    for (int i = 0; i < 2; ++i) slots.push_back(&world->CreateObject("Slot" + std::to_string(i),
                                                                    &root->transform())->transform());
    player = root->AddComponent<Player>();
    player->parentOfModel = &parentOfModel->transform();
    player->positionEggTab = {slots[0], slots[1]};
  }

  /// A monster with one skin (name, stats, an animated model with one red material) and a bar.
  Monster* MakeMonsterTemplate(const std::string& id, const std::string& name) {
    // Two levels carry a Monster component. The root holds the id, the skin list and the evolution
    // levels; the skin child holds the name and base stats of its stage. The root gets no name
    // here, so a test that needs one there sets it itself.
    GameObject* root = world->CreateTemplate(id);
    Monster* m = root->AddComponent<Monster>();
    m->uniqueId = id;
    GameObject* skin = world->CreateObject("Skin0", &root->transform());
    Monster* stage = skin->AddComponent<Monster>();
    stage->monsterName = name;
    // Low enough to check by hand: at level 4 the maximum is 4 x 10 = 40 hit points.
    stage->hpBase = 10;
    GameObject* model = world->CreateObject("Model", &skin->transform());
    model->AddComponent<Engine::Animator>()->SetController(WalkController());
    model->AddComponent<MonsterAnimation>();
    // Red differs from the white of the hit flash, so a test can see both the change and the
    // return to the old color.
    model->AddComponent<Engine::MeshRenderer>()->materials[0].color = {1, 0, 0, 1};
    // The two lists run in parallel: the skin at index 0 belongs to the threshold 0 at the same
    // index.
    m->skinEvolution = {skin};
    m->levelToEvolve = {0};
    GameObject* bar = world->CreateObject("Bar", &root->transform());
    bar->AddComponent<Healthbar>();
    return m;
  }

  /// Home after the first frame, then a map (its win rule off) and Playing.
  void StartPlaying() {
    // The first frame brings the game to Home. It has to run before Playing is set, so that it
    // cannot replace that state afterwards.
    Frames(1);
    GameObject* mapObj = world->CreateObject("Map");
    map = mapObj->AddComponent<Map>();
    map->enabled(false);
    // Set before the state change, so Playing is entered with a map in place. Dropped coins and
    // world spells are later looked for among this map's children.
    game->map = map;
    game->state(States::Playing);
  }

  // Looks at direct children alone. The skin below each monster has a Monster component too, and a
  // deep search would count the same monster twice.
  std::vector<Monster*> MonstersUnder(GameObject* parent) {
    std::vector<Monster*> out;
    for (Engine::Transform* c : parent->transform().children())
      if (auto* m = c->gameObject().GetComponent<Monster>()) out.push_back(m);
    return out;
  }

  bool withJoystick = true;
  DataManager* data = nullptr;
  Game* game = nullptr;
  Map* map = nullptr;
  Engine::Joystick* joystick = nullptr;
  Engine::Camera* camera = nullptr;
  Cam* cam = nullptr;
  Engine::Rigidbody* body = nullptr;
  PlayerMovement* movement = nullptr;
  PlayerAction* action = nullptr;
  PlayerBonus* bonus = nullptr;
  DamageReducer* reducer = nullptr;
  GameObject* parentOfModel = nullptr;
  std::vector<Engine::Transform*> slots;
  Player* player = nullptr;
  Monster* monsterTemplate = nullptr;
};

// Switches twice to the same template, so the second call has to replace a monster that is already
// there, and both calls go through loading the stored save.
TEST_F(PlayerTest, SwitchMonsterLeavesOneLoadedPlayerMonsterWithItsBarHidden) {
  MonsterSave saved;
  saved.level = 4;
  saved.xp = 30;
  saved.hp = 0;  // died last time
  data->SaveMonster("hero", saved);

  player->SwitchMonster(*monsterTemplate);
  // Kept for its address only. The second switch replaces this monster, so the pointer must not be
  // dereferenced after that.
  Monster* first = player->currentMonster.Get();
  player->SwitchMonster(*monsterTemplate);
  // The children are counted after a frame, by which time the replaced monster must have left the
  // parent.
  Frames(1);

  std::vector<Monster*> under = MonstersUnder(parentOfModel);
  ASSERT_EQ(under.size(), 1u);
  Monster* m = under[0];
  EXPECT_EQ(player->currentMonster.Get(), m);
  EXPECT_NE(first, m);
  EXPECT_EQ(m->gameObject().tag(), "Player");
  // The argument true includes inactive objects in the search. Without it a hidden bar would not
  // be found and the call would give null.
  EXPECT_FALSE(m->gameObject().GetComponentInChildren<Healthbar>(true)->gameObject().activeSelf());
  // Loaded: stored level and XP, stage values from the skin, and never back with 0 hit points.
  EXPECT_EQ(m->level(), 4);
  EXPECT_EQ(m->xp, 30);
  EXPECT_EQ(m->hp(), 1);
  EXPECT_EQ(m->hpMax(), 40);
  EXPECT_EQ(m->xpMax(), 400);
  // The name was set on the skin alone, so finding it on the root shows that the stage values were
  // copied up.
  EXPECT_EQ(m->monsterName, "Sprout");
  EXPECT_NE(m->currentMonsterAnimation.Get(), nullptr);
}

TEST_F(PlayerTest, TakeDamageDividesOnlyWhileTheReducerIsActive) {
  struct Case {
    bool active;
    int divider;
    int damage;
    int lost;
  };
  // Integer division drops the remainder: 7 / 2 costs 3 and 9 / 2 costs 4. An inactive reducer
  // leaves the 7 whole. A divider of 0 must give no loss instead of a division by zero, and damage
  // of -5 must not heal.
  const Case cases[] = {{false, 2, 7, 7}, {true, 2, 7, 3}, {true, 2, 9, 4},
                        {true, 3, 9, 3},  {true, 0, 50, 0}, {true, 2, -5, 0}};
  player->SwitchMonster(*monsterTemplate);
  StartPlaying();
  Monster& m = *player->currentMonster;
  for (const Case& c : cases) {
    reducer->isActive = c.active;
    reducer->dividerDamage = c.divider;
    // Each row starts again from 100, so losses do not add up. The sums rely on the setter storing
    // 100 even though hpBase is 10.
    m.hp(100);
    player->TakeDamage(c.damage);
    EXPECT_EQ(100 - m.hp(), c.lost) << c.active << " " << c.divider << " " << c.damage;
  }
  // The largest loss in the table is 7 of 100, so no row may end the level.
  EXPECT_EQ(game->state(), States::Playing);
}

TEST_F(PlayerTest, AFatalHitLosesTheLevelButKeepsTheMonster) {
  GameObject* coin = world->CreateTemplate("Coin");
  // Set on the template before the switch, because the player gets a copy and a later change to
  // the template would not reach it.
  monsterTemplate->prefabCurrency = coin->AddComponent<Currency>();
  player->SwitchMonster(*monsterTemplate);
  StartPlaying();
  Monster* m = player->currentMonster.Get();
  // Far fewer hit points than the 999 damage that follows; the result has to stop at 0 and not go
  // negative.
  m->hp(5);
  player->TakeDamage(999);
  // The monster dies once: the hits that follow drop nothing more.
  player->TakeDamage(999);
  // One extra hit comes in the same frame as the fatal one and another a frame later, so both
  // timings must find the monster already dead.
  Frames(1);
  player->TakeDamage(3);
  Frames(1);
  int coins = 0;
  for (Engine::Transform* t : map->transform().children())
    coins += t->gameObject().GetComponent<Currency>() != nullptr;
  EXPECT_EQ(coins, 1);
  EXPECT_EQ(game->state(), States::Lose);
  EXPECT_EQ(player->currentMonster.Get(), m);
  EXPECT_EQ(m->hp(), 0);
  // Losing saved it; it comes back next time with one hit point.
  EXPECT_EQ(data->LoadMonster("hero", 10).hp, 0);
}

TEST_F(PlayerTest, AHitFlashesPushesBackShakesAndPunches) {
  player->SwitchMonster(*monsterTemplate);
  StartPlaying();
  Frames(1);
  // The result is dropped on purpose: sounds from the set-up must not count toward the single one
  // expected below.
  TakeSounds();
  Monster& m = *player->currentMonster;
  // Held by reference across the frames. The flash must recolor this element of the player's copy
  // in place and later restore it.
  Engine::Material& mat = m.gameObject().GetComponentInChildren<Engine::MeshRenderer>()->materials[0];
  player->TakeDamage(1);
  // No frame has run since the hit, so the white color and the shake timer have to be set inside
  // TakeDamage itself.
  EXPECT_EQ(mat.color, Engine::Color::White());
  EXPECT_GT(cam->shakeTimer, 0.0f);
  Frames(1);
  // Facing +z, the push is toward -z.
  EXPECT_LT(body->velocity().z, 0.0f);
  Frames(12);  // past the 0.15 s flash
  EXPECT_EQ(mat.color, (Engine::Color{1, 0, 0, 1}));
  std::vector<std::string> sounds = TakeSounds();
  ASSERT_EQ(sounds.size(), 1u);
  // A match of rfind at position 0 is a prefix test, so whichever punch sound was drawn passes.
  EXPECT_EQ(sounds[0].rfind("Punch", 0), 0u);
}

TEST_F(PlayerTest, TheHitFrameCastsTheChosenSpellFromTheActionPoint) {
  player->SwitchMonster(*monsterTemplate);
  StartPlaying();
  // Moves the action point away from the player's origin, so a spell that starts at the player or
  // at the map's origin fails the distance check.
  action->transform().localPosition({0, 1, 2});
  for (bool worldSpell : {true, false}) {
    GameObject* t = world->CreateTemplate(worldSpell ? "Bolt" : "Aura");
    Spell* spell = t->AddComponent<Spell>();
    spell->WorldSpell = worldSpell;
    spell->timeBeforeDie = 100;
    action->currentSpell = spell;
    // Raised by hand, since no attack animation runs here; HitTheMonster must lower it.
    player->OnAttack = true;
    action->HitTheMonster();
    EXPECT_FALSE(player->OnAttack);
    // A world spell belongs under the map and stays there when the player moves; the other kind
    // hangs on the player and moves along.
    Engine::Transform& parent = worldSpell ? map->transform() : player->transform();
    Spell* cast = nullptr;
    // The search goes by template name. The names differ between the two passes, so the spell of
    // the first cannot be taken for that of the second.
    for (Engine::Transform* c : parent.children())
      if (c->gameObject().name() == t->name()) cast = c->gameObject().GetComponent<Spell>();
    ASSERT_NE(cast, nullptr) << worldSpell;
    EXPECT_EQ(cast->tagOwner(), "Player");
    EXPECT_EQ(cast->monsterOwner(), player->currentMonster.Get());
    EXPECT_LT(Vec3::Distance(cast->transform().position(), action->transform().position()), 1e-4f);
  }
  // Nothing chosen (the Space key alone): the flag clears and nothing is cast.
  action->currentSpell = nullptr;
  // The bolt cast above is still under the map, so the check compares with this count and not with
  // zero.
  size_t before = map->transform().childCount();
  player->OnAttack = true;
  action->HitTheMonster();
  EXPECT_FALSE(player->OnAttack);
  EXPECT_EQ(map->transform().childCount(), before);
}

TEST_F(PlayerTest, AnAttackCutShortByTheEndOfAnAttemptDoesNotHoldTheSpellsOfTheNext) {
  player->SwitchMonster(*monsterTemplate);
  StartPlaying();
  // The attack is under way (its hit frame not reached) when the attempt ends: by Back, by a
  // loss that is then continued, or by a loss and a retry from Home.
  for (States end : {States::Home, States::Lose}) {
    for (States next : {States::Playing, States::Home}) {
      // Home followed by Home would repeat the Back case. Three paths remain: Home to Playing,
      // Lose to Playing, and Lose through Home to Playing.
      if (end == States::Home && next == States::Home) continue;
      game->state(States::Playing);
      // Raised after Playing is entered, so that entering it cannot clear the flag too early. It
      // is read again when the next attempt has begun, which leaves open whether the end or the
      // new start clears it.
      player->OnAttack = true;
      game->state(end);
      if (next == States::Home) game->state(States::Home);
      game->state(States::Playing);
      EXPECT_FALSE(player->OnAttack) << Game::StateName(end) << " then " << Game::StateName(next);
    }
  }
}

TEST_F(PlayerTest, PausingSavesTheMonsterAndEggsOutsideTheNoneState) {
  player->SwitchMonster(*monsterTemplate);
  Monster& m = *player->currentMonster;
  // Changed in memory only. Had the pause stored it, the next load would give 6 instead of the
  // default 1.
  m.level(6);
  world->SendApplicationPause(true);  // state None: nothing stored
  EXPECT_EQ(data->LoadMonster("hero", 10).level, 1);

  StartPlaying();
  Monster* eggTemplate = MakeMonsterTemplate("egg", "Egg");
  player->AddEggFollower(*eggTemplate);
  // Written to the follower, not to eggTemplate, because the pause has to save the live egg.
  player->listFollowingEgg[0]->xp = 70;
  // The numbers differ from each other, so two fields swapped in the save would show up.
  m.level(7);
  m.levelEvolution = 0;
  m.xp = 55;
  m.hp(33);
  m.isUnlocked = true;
  world->SendApplicationPause(true);
  MonsterSave s = data->LoadMonster("hero", 10);
  EXPECT_EQ(s.level, 7);
  EXPECT_EQ(s.levelEvolution, 0);
  EXPECT_EQ(s.xp, 55);
  EXPECT_EQ(s.hp, 33);
  EXPECT_TRUE(s.isUnlocked);
  EXPECT_EQ(data->LoadMonster("egg", 10).xp, 70);
}

TEST_F(PlayerTest, AThirdEggPushesOutTheOldestAndNamesMatchFollowers) {
  Monster* a = MakeMonsterTemplate("eggA", "Egg A");
  Monster* b = MakeMonsterTemplate("eggB", "Egg B");
  Monster* c = MakeMonsterTemplate("eggC", "Egg C");
  // The helper names only the skin, while the egg calls below receive the template root, so the
  // root needs the name as well.
  a->monsterName = "Egg A";
  b->monsterName = "Egg B";
  c->monsterName = "Egg C";
  player->AddEggFollower(*a);
  player->AddEggFollower(*b);
  player->AddEggFollower(*c);
  // Adding A, B and C to two slots drops A. B moves to index 0 and C takes index 1, so the list
  // stays ordered from oldest to newest.
  ASSERT_EQ(player->listFollowingEgg.size(), 2u);
  EXPECT_EQ(player->listFollowingEgg[0]->monsterName, "Egg B");
  EXPECT_EQ(player->listFollowingEgg[1]->monsterName, "Egg C");
  // One egg per slot, each under its own slot.
  EXPECT_EQ(slots[0]->childCount() + slots[1]->childCount(), 2);
  for (const auto& egg : player->listFollowingEgg)
    EXPECT_FALSE(egg->gameObject().GetComponentInChildren<Healthbar>(true)->gameObject().activeSelf());

  // Another monster whose egg carries the same name counts as that follower.
  Monster* twin = MakeMonsterTemplate("twin", "Egg B");
  // The id differs from that of the follower, so RemoveEggFollower can succeed here only by
  // comparing names.
  twin->monsterName = "Egg B";
  player->RemoveEggFollower(*twin);
  ASSERT_EQ(player->listFollowingEgg.size(), 1u);
  EXPECT_EQ(player->listFollowingEgg[0]->monsterName, "Egg C");
  // The removal left room for one, so A joins and C does not have to go.
  player->AddEggFollower(*a);
  EXPECT_EQ(player->listFollowingEgg.size(), 2u);
}

// BuildPlayer made the slots children of the player. After SwitchMonster they have no parent, so
// they no longer inherit the player's position and rotation.
TEST_F(PlayerTest, SetFollowerDetachesTheSlots) {
  player->SwitchMonster(*monsterTemplate);
  for (Engine::Transform* s : slots) EXPECT_EQ(s->parent(), nullptr);
}

// --- Steering ------------------------------------------------------------------------------------

class PlayerMovementTest : public PlayerTest {
 protected:
  // Feeds the stick at the world's input and does not touch the joystick pointer, so it also works
  // in the fixture that has no joystick.
  void Stick(Vec2 d) { Engine::InputInjector(*world).SetStick(d); }
  // The angle is in degrees and may sit on either side of the 0/360 seam; compare it with
  // DeltaAngle, not by subtraction.
  float Yaw() { return body->rotation().EulerAngles().y; }
  // Reads the flag through the current monster on each call, so SwitchMonster must have run first.
  bool Walk() {
    return player->currentMonster->currentMonsterAnimation->animator->GetBool("walk");
  }
};

TEST_F(PlayerMovementTest, DeadZoneAndWalkThreshold) {
  struct Case {
    float length;
    bool moves;
    bool walk;
  };
  // Movement starts at 0.15 inclusive, while the walk flag comes on later, somewhere above 0.18
  // and by 0.21. The two middle rows therefore move without the walk animation.
  const Case cases[] = {{0.149f, false, false}, {0.15f, true, false},
                        {0.18f, true, false},  {0.21f, true, true}};
  // Turns off the joystick's own dead zone, which could otherwise swallow these short lengths
  // before the movement code sees them.
  joystick->stickDeadZone(0);
  player->SwitchMonster(*monsterTemplate);
  // A controller set in code stays with the template; the copy gets its own.
  player->currentMonster->currentMonsterAnimation->animator->SetController(WalkController());
  StartPlaying();
  for (const Case& c : cases) {
    // Position, heading and speed are reset so that a row that moved leaves no drift for the next
    // one.
    body->position({0, 0, 0});
    body->rotation(Engine::Quat::Identity());
    body->velocity({0, 0, 0});
    Stick({0, c.length});  // straight up: the heading stays +z
    Frames(1);
    // Measured after one frame, when the new stick value has taken effect, and then over three
    // more.
    Vec3 from = body->position();
    Frames(3);
    float moved = Vec3::Distance(from, body->position());
    if (c.moves)
      EXPECT_GT(moved, 0.1f) << c.length;
    else
      EXPECT_LT(moved, 1e-4f) << c.length;
    EXPECT_EQ(Walk(), c.walk) << c.length;
  }
}

TEST_F(PlayerMovementTest, TheHeadingFollowsTheStickInCameraSpace) {
  struct Case {
    float cameraYaw;
    Vec2 stick;
    float yaw;
  };
  // The heading is the stick's angle from straight up, clockwise, plus the camera's yaw. Right is
  // 90; up under a camera turned by 90 is also 90; left is -90, which is 270.
  const Case cases[] = {{0, {0, 1}, 0}, {0, {1, 0}, 90}, {90, {0, 1}, 90}, {0, {-1, 0}, 270}};
  player->SwitchMonster(*monsterTemplate);
  StartPlaying();
  for (const Case& c : cases) {
    camera->transform().rotation(Engine::Quat::Euler(0, c.cameraYaw, 0));
    // Two neighboring rows both expect 90. Without the reset the later one could pass on the
    // heading left by the earlier one.
    body->rotation(Engine::Quat::Identity());
    Stick(c.stick);
    Frames(2);
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(Yaw(), c.yaw), 0.0f, 0.5f)
        << c.cameraYaw << " " << c.stick.x << "," << c.stick.y;
  }
  // The run goes along the heading: +x after the stick pointed right.
  camera->transform().rotation(Engine::Quat::Identity());
  Stick({1, 0});
  // Two frames let the body turn first, so the measured stretch holds the run along +x and not the
  // turn.
  Frames(2);
  Vec3 from = body->position();
  Frames(6);
  Vec3 step = body->position() - from;
  EXPECT_GT(step.x, 0.3f);
  EXPECT_NEAR(step.z, 0.0f, 0.05f);
}

TEST_F(PlayerMovementTest, OnlyPlayingMoves) {
  player->SwitchMonster(*monsterTemplate);
  Frames(1);  // Home
  Stick({0, 1});
  Vec3 from = body->position();
  Frames(10);
  EXPECT_LT(Vec3::Distance(from, body->position()), 1e-4f);
  // The stick is still held up from before, so the state is what changes between standing still
  // and moving.
  StartPlaying();
  Frames(10);
  EXPECT_GT(Vec3::Distance(from, body->position()), 0.5f);
}

class PlayerWithoutJoystickTest : public PlayerMovementTest {
 protected:
  // The flag has to be cleared first, because the base SetUp reads it while building the scene.
  void SetUp() override {
    withJoystick = false;
    PlayerMovementTest::SetUp();
  }
};

TEST_F(PlayerWithoutJoystickTest, LogsNojoyAndNeverMoves) {
  // Checked before the test does anything, so the message must have been logged during SetUp.
  EXPECT_TRUE(logs.Contains("nojoy"));
  player->SwitchMonster(*monsterTemplate);
  StartPlaying();
  Stick({0, 1});
  Vec3 from = body->position();
  Frames(10);
  EXPECT_LT(Vec3::Distance(from, body->position()), 1e-4f);
}

}  // namespace
}  // namespace Tarvio::testing
