// Map props on a small code-built world: trees and grass that break into effects and coins,
// pressure plates that open bridges once, and the checks on a plate's target.

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "game/combat/Interactables.h"
#include "platform/anim/AnimatorController.h"
#include "tests/game/core/MapTestWorld.h"

namespace Tarvio::testing {
namespace {

// Checks destructible props and pressure plates by stepping the player's monster onto them or
// calling Destruct directly, then looking at sounds, map children and surviving components. Start
// builds the world, makes the effect and coin templates and empties the sound record. Props are
// parented to the live map, and their drops are counted among its direct children. Engine::Ref
// handles are taken before a break or a step, because they turn empty when their object or
// component goes, where a raw pointer would dangle.
class InteractablesTest : public LevelWorldTest {
 protected:
  void Start() {
    RegisterMap(0, 1);
    BuildCore(1);
    Frames(2);
    fx = world->CreateTemplate("FX");
    GameObject* coinTemplate = world->CreateTemplate("Coin");
    coinTemplate->tag("PickUp");
    coin = coinTemplate->AddComponent<Currency>();
    TakeSounds();
  }
  Tree* MakeTree(Vec3 at) {
    GameObject* go = world->CreateObject("Tree", &LiveMap()->transform());
    go->tag("Destructible");
    go->transform().position(at);
    Tree* tree = go->AddComponent<Tree>();
    tree->VFX_DestroyTree = fx;
    tree->Currency = coin;
    return tree;
  }
  int InMap(const std::string& name) {
    int n = 0;
    // Counts direct children only, adding 1 for each name that matches. A copy keeps its
    // template's name, so "Coin" finds the spawned coins.
    for (Engine::Transform* t : LiveMap()->transform().children()) n += t->gameObject().name() == name;
    return n;
  }
  static bool IsHarvest(const std::string& clip) {
    // The length check leaves one character after the seven of "Harvest": "Harvest3" passes,
    // "Harvest6" and "Harvest10" do not.
    return clip.size() == 8 && clip.rfind("Harvest", 0) == 0 && clip[7] >= '1' && clip[7] <= '5';
  }
  /// An object with an animator going Closed → Open on `trigger`.
  Engine::Animator* AnimatedChild(GameObject* parent, const std::string& trigger) {
    std::vector<std::string> errors;
    // The trigger name is spliced in twice, as parameter and as condition; the two must match for
    // the step to Open to fire. Open has no way back, so a fired trigger stays visible.
    Engine::Json json = Engine::Json::parse(R"({
      "parameters": [{"name": ")" + trigger + R"(", "type": "trigger"}],
      "states": [
        {"name": "Closed", "clip": {"length": 1, "loop": true},
         "transitions": [{"to": "Open", "conditions": [{"trigger": ")" + trigger + R"("}]}]},
        {"name": "Open", "clip": {"length": 1, "loop": true}}]})");
    auto controller = Engine::AnimatorController::FromJson(json, trigger, errors);
    EXPECT_TRUE(errors.empty());
    auto* a = world->CreateObject("Model", &parent->transform())->AddComponent<Engine::Animator>();
    a->SetController(controller);
    return a;
  }
  /// The player's monster onto `at` (or away) for a few frames.
  void StepTo(Vec3 at) {
    hero->transform().position(at);
    // Contact is found by the frame loop, so moving the hero has no effect on a trigger until
    // frames run.
    Frames(3);
  }

  GameObject* fx = nullptr;
  Currency* coin = nullptr;
};

TEST_F(InteractablesTest, ABrokenTreeLeavesItsEffectAndOneToFiveCoinsInTheMap) {
  Start();
  std::set<int> counts;
  for (int i = 0; i < 40; ++i) {
    Tree* tree = MakeTree({5, 0, 5});
    Engine::Ref<Tree> ref(tree);
    // Coins of earlier rounds stay in the map, so only the difference belongs to this tree.
    int coinsBefore = InMap("Coin");
    tree->Destruct();
    tree->Destruct();  // a second spell in the same frame
    int coins = InMap("Coin") - coinsBefore;
    EXPECT_GE(coins, 1);
    EXPECT_LE(coins, 5);
    counts.insert(coins);
    Frames(2);  // past the sound's repeat window
    EXPECT_FALSE(ref) << "the tree is gone";
    auto sounds = TakeSounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(IsHarvest(sounds[0])) << sounds[0];
  }
  // Forty rounds make a missing count very unlikely: with even odds a given value is missed about
  // once in 7,500 runs (0.8 to the 40th power).
  EXPECT_EQ(counts, (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(InMap("FX"), 40);
}

TEST_F(InteractablesTest, GrassRustlesForThePlayerAndBreaksUnderASpell) {
  Start();
  GameObject* go = world->CreateObject("Grass", &LiveMap()->transform());
  go->transform().position({0, 0, 20});
  go->AddComponent<Engine::BoxCollider>()->isTrigger(true);
  Grass* grass = go->AddComponent<Grass>();
  grass->VFX_DestroyGrass = fx;
  Engine::Ref<Grass> ref(grass);

  StepTo({0, 0, 20});
  auto records = Engine::Audio::Of(*world).TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(IsHarvest(records[0].clip));
  EXPECT_FLOAT_EQ(records[0].volume, 0.25f);
  EXPECT_TRUE(ref) << "touching does not break it";

  StepTo({0, 0, -20});
  ASSERT_EQ(FindDestructible(*go), grass);
  FindDestructible(*go)->Destruct();
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(InMap("FX"), 1);
  // These records span the step away and the break, so the single entry shows that leaving is
  // silent and that breaking plays at full volume, against 0.25 for a touch.
  records = Engine::Audio::Of(*world).TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FLOAT_EQ(records[0].volume, 1.0f);
}

TEST_F(InteractablesTest, APlateOpensItsBridgeOnceHoweverOftenItIsSteppedOn) {
  Start();
  GameObject* bridgeGo = world->CreateObject("Bridge", &LiveMap()->transform());
  // Bridge and plate stay inactive until the animator children and the plate's target are in
  // place, since the components look these up when they come alive.
  bridgeGo->SetActive(false);
  Engine::Animator* bridgeAnim = AnimatedChild(bridgeGo, "Actived");
  Bridge* bridge = bridgeGo->AddComponent<Bridge>();
  GameObject* plateGo = world->CreateObject("Plate", &LiveMap()->transform());
  plateGo->SetActive(false);
  plateGo->transform().position({0, 0, 20});
  plateGo->AddComponent<Engine::BoxCollider>()->isTrigger(true);
  Engine::Animator* plateAnim = AnimatedChild(plateGo, "Pressure");
  PressurePlate* plate = plateGo->AddComponent<PressurePlate>();
  plate->interactible = bridgeGo;
  bridgeGo->SetActive(true);
  plateGo->SetActive(true);
  EXPECT_EQ(bridge->_animator.Get(), bridgeAnim);
  EXPECT_EQ(plate->_animator.Get(), plateAnim);
  Engine::Ref<Bridge> bridgeRef(bridge);
  Engine::Ref<PressurePlate> plateRef(plate);

  auto pushes = [this] {
    auto sounds = TakeSounds();
    return std::count(sounds.begin(), sounds.end(), "ButtonPush");
  };
  StepTo({0, 0, 20});
  EXPECT_EQ(pushes(), 1);
  EXPECT_TRUE(bridgeAnim->IsInState("Open"));
  EXPECT_TRUE(plateAnim->IsInState("Open"));
  EXPECT_FALSE(bridgeRef) << "a bridge opens once";
  EXPECT_FALSE(plateRef) << "a linked plate works once";

  // Both animators are put back to Closed by hand; if a second step still fired a trigger, one
  // would show Open again.
  bridgeAnim->Play("Closed");
  plateAnim->Play("Closed");
  StepTo({0, 0, -20});
  StepTo({0, 0, 20});
  EXPECT_TRUE(bridgeAnim->IsInState("Closed"));
  EXPECT_TRUE(plateAnim->IsInState("Closed"));
  EXPECT_EQ(pushes(), 0);
}

TEST_F(InteractablesTest, APlateWithABadTargetSaysSoOnceAndKeepsGivingFeedback) {
  Start();
  GameObject* rock = world->CreateObject("Rock", &LiveMap()->transform());
  GameObject* plateGo = world->CreateObject("Plate", &LiveMap()->transform());
  plateGo->SetActive(false);
  plateGo->transform().position({0, 0, 20});
  plateGo->AddComponent<Engine::BoxCollider>()->isTrigger(true);
  PressurePlate* plate = plateGo->AddComponent<PressurePlate>();
  // The rock has no Bridge, so activation must reject it: the field is cleared and the message
  // logged before anyone steps on the plate.
  plate->interactible = rock;
  logs.Clear();
  plateGo->SetActive(true);
  EXPECT_EQ(logs.Count("Set an InteractibleObject"), 1);
  EXPECT_EQ(plate->interactible.Get(), nullptr);

  std::vector<std::string> played;
  for (int i = 0; i < 3; ++i) {
    StepTo({0, 0, 20});
    StepTo({0, 0, -20});
    // Sounds are collected per round, so three entries in all mean one push per step on and none
    // for stepping off.
    for (const std::string& s : TakeSounds()) played.push_back(s);
  }
  EXPECT_EQ(played, (std::vector<std::string>{"ButtonPush", "ButtonPush", "ButtonPush"}));
  EXPECT_EQ(logs.Count("Set an InteractibleObject"), 1);
  EXPECT_NE(plateGo->GetComponent<PressurePlate>(), nullptr);
}

}  // namespace
}  // namespace Tarvio::testing
