// The in-level HUD on a small world: spell buttons and keys, cooldowns, level locks, the
// evolution button and the bars.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/combat/Bonus.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/combat/PlayerMovement.h"
#include "game/combat/Spell.h"
#include "game/core/PlayerUI.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace Tarvio::testing {
namespace {

using Engine::GameObject;

// Builds a player with a three-spell monster and a HUD wired by hand, then drives the HUD by keys,
// gamepad buttons, button presses and direct calls. The tests read a cast in three places: the
// animator trigger, player->OnAttack and action->currentSpell. Two things hold a slot back, the
// attack in progress and the slot's own cooldown, so tests call HitFrame to clear the first before
// they look at the second. World time advances through RunFrames at kFrame per frame, so durations
// are counted in frames: the 3 s cooldown is 180 of them.
constexpr double kFrame = 1.0 / 60.0;

// The single Idle state has no transitions, so nothing in the controller consumes a trigger: once
// set it stays set until a test calls ResetTrigger. That is what lets the tests read a cast after
// the frame that made it. A parse problem is reported through EXPECT_TRUE, but the controller is
// still returned.
std::shared_ptr<const Engine::AnimatorController> AttackController() {
  std::vector<std::string> errors;
  auto c = Engine::AnimatorController::FromJson(
      Engine::Json::parse(R"({"parameters": [{"name": "attack", "type": "trigger"},
                                             {"name": "BigAttack", "type": "trigger"},
                                             {"name": "AttackEvolve", "type": "trigger"}],
                              "states": [{"name": "Idle", "clip": {"length": 1, "loop": true}}]})"),
      "Animators/Test.json", errors);
  EXPECT_TRUE(errors.empty());
  return c;
}

// The constructor leaves the monster at level 5, which meets the highest lock among its spells, so
// a test starts with no slot held by level and has to lower the level itself to see a lock.
class PlayerUITest : public ::testing::Test {
 protected:
  // Raw pointers into objects that the world owns, so a SlotParts is only good while the fixture's
  // world lives.
  struct SlotParts {
    Engine::Button* button;
    Engine::Image* bg;
    Engine::Image* icon;
    Engine::Image* mask;
    GameObject* block;
    Engine::Text* text;
  };

  // The order matters: the player's parts are built before Player itself, and all HUD fields are
  // filled in before the first frame runs, so the HUD's start finds its buttons, images and locks.
  // Bars are left unset here; the bar test attaches its own.
  PlayerUITest() {
    GameObject* playerObj = world.CreateObject("Player");
    GameObject* model = world.CreateObject("Model", &playerObj->transform());
    animator = model->AddComponent<Engine::Animator>();
    animator->SetController(AttackController());
    movement = playerObj->AddComponent<PlayerMovement>();
    movement->_animator = animator;
    action = world.CreateObject("Action", &playerObj->transform())->AddComponent<PlayerAction>();
    GameObject* bonusObj = world.CreateObject("Bonus", &playerObj->transform());
    GameObject* noCdObj = world.CreateObject("NoCD", &bonusObj->transform());
    // Inactive from the start, so the cooldown bonus is off until a test calls ActiveBonus.
    noCdObj->SetActive(false);
    noCd = noCdObj->AddComponent<NoCoolDown>();
    bonus = bonusObj->AddComponent<PlayerBonus>();
    bonus->noCoolDown = noCd;
    player = playerObj->AddComponent<Player>();

    monster = world.CreateObject("Monster")->AddComponent<Monster>();
    // The list index is the slot: 0 is the plain attack with no level lock, 1 the blast from level
    // 3, 2 the evolved spell from level 5. The names also become the icon paths that the tests
    // expect.
    monster->spellList = {MakeSpell("Bite", 0), MakeSpell("Blast", 3), MakeSpell("Evolved", 5)};

    GameObject* hudObj = world.CreateObject("HUD");
    ui = hudObj->AddComponent<PlayerUI>();
    for (int i = 0; i < 3; ++i) slots.push_back(MakeSlot(hudObj, i));
    ui->btnSpell = slots[0].button;
    ui->bg = slots[0].bg;
    ui->iconSpell = slots[0].icon;
    ui->maskSpell = slots[0].mask;
    ui->btnSpell_Blast = slots[1].button;
    ui->bg_blast = slots[1].bg;
    ui->iconSpell_blast = slots[1].icon;
    ui->maskSpell_blast = slots[1].mask;
    ui->BlockSpell = slots[1].block;
    ui->levelRestriction1 = slots[1].text;
    ui->btnSpell_Evolve = slots[2].button;
    ui->bg_Evolve = slots[2].bg;
    ui->iconSpell_Evolve = slots[2].icon;
    ui->maskSpell_Evolve = slots[2].mask;
    ui->BlockSpell_Evolve = slots[2].block;
    ui->levelRestriction2 = slots[2].text;

    world.RunFrames(1, kFrame);
    // Made the player's monster after its first frame, so nothing loads it from a save.
    player->currentMonster = monster;
    // Set after the first frame, so it is the level the tests see. A lower one would lock the
    // third slot.
    monster->level(5);
  }

  // Each spell has the same 3 s cooldown, so frame counts in the tests hold for any slot. The icon
  // path is built from the name, for example "Bite" gives "Sprites/Bite".
  Spell* MakeSpell(const std::string& name, int levelRestriction) {
    GameObject* o = world.CreateObject(name);
    o->SetActive(false);  // a template: never runs
    Spell* s = o->AddComponent<Spell>();
    s->coolDown = 3;
    s->levelRestriction = levelRestriction;
    s->iconSpell = "Sprites/" + name;
    return s;
  }

  // Builds one button object with its images, block and lock text as children. The braces
  // initialise the members from left to right, so the children are created in the order of the
  // SlotParts fields; block and text are filled in afterwards. Block starts hidden and the mask
  // empty, the look of a slot that is ready.
  SlotParts MakeSlot(GameObject* hud, int i) {
    GameObject* b = world.CreateObject("Button" + std::to_string(i), &hud->transform());
    auto image = [&](const char* n) {
      return world.CreateObject(n, &b->transform())->AddComponent<Engine::Image>();
    };
    SlotParts s{b->AddComponent<Engine::Button>(),
                image("bg"),
                image("icon"),
                image("mask"),
                nullptr,
                nullptr};
    s.block = world.CreateObject("Block", &b->transform());
    s.block->SetActive(false);
    s.text = world.CreateObject("Lock", &b->transform())->AddComponent<Engine::Text>();
    s.mask->fillAmount(0);
    return s;
  }

  // Injects the key and then runs one frame, because the HUD reads input while a frame runs. A
  // cooldown started by the tap has therefore already lost one frame when Tap returns.
  void Tap(Engine::Key k) {
    Engine::InputInjector(world).TapKey(k);
    world.RunFrames(1, kFrame);
  }
  /// The hit frame of the attack: the player may start the next one.
  void HitFrame() { player->OnAttack = false; }

  Engine::World world;
  Engine::Animator* animator = nullptr;
  PlayerMovement* movement = nullptr;
  PlayerAction* action = nullptr;
  NoCoolDown* noCd = nullptr;
  PlayerBonus* bonus = nullptr;
  Player* player = nullptr;
  Monster* monster = nullptr;
  PlayerUI* ui = nullptr;
  // Index 0 is the plain spell, 1 the blast and 2 the evolved one, matching monster->spellList.
  std::vector<SlotParts> slots;
};

TEST_F(PlayerUITest, PressingXTwiceStartsOneAttack) {
  Tap(Engine::Key::X);
  EXPECT_TRUE(animator->IsTriggerSet("attack"));
  EXPECT_TRUE(player->OnAttack);
  EXPECT_EQ(action->currentSpell.Get(), monster->spellList[0].Get());
  EXPECT_FALSE(slots[0].button->interactable());
  EXPECT_EQ(slots[0].icon->sprite(), "Sprites/Bite");
  // The mask starts full and sweeps down over the 3 s cooldown.
  EXPECT_NEAR(slots[0].mask->fillAmount(), 1.0f - 1.0f / 180.0f, 1e-3f);

  // The trigger would otherwise stay set from the first press and hide whether the second press
  // did anything.
  animator->ResetTrigger("attack");
  Tap(Engine::Key::X);
  EXPECT_FALSE(animator->IsTriggerSet("attack"));

  // Past the hit frame the cooldown still holds the key back, as it holds the button.
  HitFrame();
  Tap(Engine::Key::X);
  EXPECT_FALSE(animator->IsTriggerSet("attack"));
  // Another slot's key is free once the hit frame has come.
  Tap(Engine::Key::C);
  // Slot 0 is still cooling here, so this also shows that cooldowns are kept per slot.
  EXPECT_TRUE(animator->IsTriggerSet("BigAttack"));
  EXPECT_EQ(action->currentSpell.Get(), monster->spellList[1].Get());
  // Keys other than X, C and V do nothing.
  HitFrame();
  animator->ResetTrigger("BigAttack");
  // OnAttack was cleared just before, so any cast by one of these keys would set it again and fail
  // the check below.
  for (Engine::Key k : {Engine::Key::Z, Engine::Key::Space, Engine::Key::B}) Tap(k);
  EXPECT_FALSE(player->OnAttack);
}

TEST_F(PlayerUITest, GamepadFaceButtonsCastTheThreeSlotsAsTheirKeysDo) {
  // Press and release are both injected before the frame, so the HUD has to react to the press
  // itself and not to a button found held when the frame runs.
  auto press = [&](Engine::GamepadButton b) {
    Engine::InputInjector in(world);
    in.SetGamepadButton(b, true);
    in.SetGamepadButton(b, false);
    world.RunFrames(1, kFrame);
  };
  press(Engine::GamepadButton::A);
  EXPECT_TRUE(animator->IsTriggerSet("attack"));
  EXPECT_EQ(action->currentSpell.Get(), monster->spellList[0].Get());
  // A held-back slot ignores its button as it ignores its key; B is not a spell.
  HitFrame();
  animator->ResetTrigger("attack");
  press(Engine::GamepadButton::A);
  press(Engine::GamepadButton::B);
  EXPECT_FALSE(player->OnAttack);
  press(Engine::GamepadButton::X);
  EXPECT_TRUE(animator->IsTriggerSet("BigAttack"));
}

TEST_F(PlayerUITest, ButtonsRecoverAfterTheCoolDownOrAfterOneSecondWithTheBonus) {
  // Both counts run from the press, and stillLockedFrame must be the smaller one. At 60 frames a
  // second 175 is about 2.92 s and 182 about 3.03 s, either side of 3 s; 57 is 0.95 s and 62 about
  // 1.03 s, either side of 1 s.
  struct Case {
    const char* what;
    bool noCoolDown;
    int stillLockedFrame;
    int freeFrame;
  };
  // The spell's coolDown is 3 s.
  for (const Case& c :
       {Case{"spell cooldown", false, 175, 182}, Case{"no cooldown", true, 57, 62}}) {
    SCOPED_TRACE(c.what);
    // The bonus is never switched off again, so the case that needs the plain cooldown has to come
    // first in the list.
    if (c.noCoolDown) bonus->ActiveBonus(BonusType::NO_CD);
    // Pressed directly, with no frame run, so the whole count of frames below belongs to the
    // cooldown.
    slots[1].button->Press();
    // Without this the attack from the first case would still be in progress and the press in the
    // second case would be refused.
    HitFrame();
    EXPECT_FALSE(slots[1].button->interactable());
    world.RunFrames(c.stillLockedFrame, kFrame);
    EXPECT_FALSE(slots[1].button->interactable());
    // Only the rest of the count is run: 182 - 175 = 7 frames, or 62 - 57 = 5.
    world.RunFrames(c.freeFrame - c.stillLockedFrame, kFrame);
    EXPECT_TRUE(slots[1].button->interactable());
    EXPECT_FLOAT_EQ(slots[1].mask->fillAmount(), 0.0f);
  }
}

TEST_F(PlayerUITest, LevelLocksShowTheRequiredLevelAndHoldTheKeys) {
  // Level 2 is below both locks, 3 and 5. Changing the level is followed by CheckSpellRestriction,
  // the call that brings the buttons and blocks up to date.
  monster->level(2);
  ui->CheckSpellRestriction();
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(slots[i].button->interactable());
    EXPECT_TRUE(slots[i].block->activeSelf());
  }
  EXPECT_EQ(slots[1].text->text(), "LvL. 3");
  EXPECT_EQ(slots[2].text->text(), "LvL. 5");
  EXPECT_EQ(slots[2].icon->sprite(), "Sprites/Evolved");
  Tap(Engine::Key::C);
  Tap(Engine::Key::V);
  EXPECT_FALSE(player->OnAttack);

  // Exactly the required level is enough: 3 opens the slot that asks for 3, while the one that
  // asks for 5 stays blocked.
  monster->level(3);
  ui->CheckSpellRestriction();
  EXPECT_TRUE(slots[1].button->interactable());
  EXPECT_FALSE(slots[1].block->activeSelf());
  EXPECT_TRUE(slots[2].block->activeSelf());

  // An unlock in the middle of a cooldown leaves the cooldown running.
  Tap(Engine::Key::C);
  EXPECT_TRUE(animator->IsTriggerSet("BigAttack"));
  // The level alone would allow the slot here, so a check that set interactable from the level
  // only would free the button too early.
  ui->CheckSpellRestriction();
  EXPECT_FALSE(slots[1].button->interactable());
}

// The third slot depends on a spell being there, not on the list's length: a list of three whose
// last entry is null hides the button just as a list of two does.
TEST_F(PlayerUITest, TheEvolutionButtonShowsOnlyWithAThirdSpell) {
  struct Case {
    const char* what;
    std::vector<Engine::Ref<Spell>> spells;
    bool shown;
  };
  // Kept aside because each case overwrites monster->spellList, and the last step needs the first
  // two again.
  Engine::Ref<Spell> s0 = monster->spellList[0], s1 = monster->spellList[1],
                     s2 = monster->spellList[2];
  // The case that casts comes last, since its V press puts the third slot on cooldown.
  const std::vector<Case> cases = {
      {"two spells", {s0, s1}, false},
      {"empty third slot", {s0, s1, nullptr}, false},
      {"three spells", {s0, s1, s2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    monster->spellList = c.spells;
    // Cleared so that an icon set by an earlier update cannot pass for one set by this call.
    slots[2].icon->sprite("");
    ui->UpdateButtonSpell();
    EXPECT_EQ(slots[2].button->gameObject().activeSelf(), c.shown);
    EXPECT_EQ(slots[2].icon->sprite(), c.shown ? "Sprites/Evolved" : "");
    Tap(Engine::Key::V);
    EXPECT_EQ(player->OnAttack, c.shown);
    HitFrame();
  }
  // The reset broadcast runs it too.
  monster->spellList = {s0, s1};
  // The button is visible after the last case, so finding it hidden proves that the broadcast
  // reached the HUD.
  KPBehaviour::onReset.Invoke();
  EXPECT_FALSE(slots[2].button->gameObject().activeSelf());
}

TEST_F(PlayerUITest, BarsReadTheMonsterAndAnimate) {
  GameObject* hud = &ui->gameObject();
  auto* hp = world.CreateObject("HP", &hud->transform())->AddComponent<Engine::Slider>();
  auto* hpFill = world.CreateObject("Fill", &hud->transform())->AddComponent<Engine::Image>();
  auto* hpText = world.CreateObject("HPText", &hud->transform())->AddComponent<Engine::Text>();
  auto* xp = world.CreateObject("XP", &hud->transform())->AddComponent<Engine::Slider>();
  auto* xpText = world.CreateObject("XPText", &hud->transform())->AddComponent<Engine::Text>();
  ui->sliderHP = hp;
  ui->sliderHPImage = hpFill;
  ui->textHP = hpText;
  ui->sliderXP = xp;
  ui->textXP = xpText;
  // The level is 5, so the base is 120 / 5 = 24 and the maximum comes back as 24 × 5 = 120. Both
  // maxima used here divide by 5 without a remainder, which the integer arithmetic needs. SetHPMax
  // has to follow, as it brings the maximum up to date with the new base.
  monster->hpBase = 120 / monster->level();  // hpMax is hpBase × level
  monster->SetHPMax();
  ASSERT_EQ(monster->hpMax(), 120);
  monster->hp(80);
  monster->xpBase = 500 / monster->level();  // xpMax is xpBase × level
  monster->SetXPMax();
  ASSERT_EQ(monster->xpMax(), 500);

  // The text comes from the monster, not from the value passed in.
  ui->UpdateSliderHP(30, true);
  EXPECT_FLOAT_EQ(hp->maxValue(), 120.0f);
  EXPECT_FLOAT_EQ(hp->value(), 30.0f);
  EXPECT_EQ(hpText->text(), "80 / 120");

  // With false the slider travels from 30 to 90: it is between the two after 15 frames and has
  // arrived after 31.
  ui->UpdateSliderHP(90, false);
  ui->UpdateSliderXP(250);
  EXPECT_EQ(xpText->text(), "Lvl. 5");
  EXPECT_FLOAT_EQ(xp->maxValue(), 500.0f);
  world.RunFrames(15, kFrame);
  EXPECT_GT(hp->value(), 30.0f);
  EXPECT_LT(hp->value(), 90.0f);
  world.RunFrames(16, kFrame);
  EXPECT_FLOAT_EQ(hp->value(), 90.0f);
  EXPECT_FLOAT_EQ(xp->value(), 250.0f);
  ui->UpdateLevel(7);
  EXPECT_EQ(xpText->text(), "Lvl. 7");

  // The blink: from the fill's own colour to the blink colour in 0.15 s and back in another
  // 0.15 s; a hit during a blink starts it again from the fill's colour, never leaves it white.
  const Engine::Color rest{0, 0, 1, 1};
  ui->colorBlink = {1, 0, 0, 1};
  hpFill->color(rest);
  ui->BlinkHPSlider();
  EXPECT_EQ(hpFill->color(), rest);
  world.RunFrames(9, kFrame);
  EXPECT_EQ(hpFill->color(), ui->colorBlink);
  // The image holds the blink colour at this moment, so the restart must use a remembered colour.
  // Taking the current one as the resting colour would leave the bar stuck in the blink colour.
  ui->BlinkHPSlider();
  EXPECT_EQ(hpFill->color(), rest);
  // The full blink is 0.3 s, or 18 frames; one more leaves room for rounding.
  world.RunFrames(19, kFrame);
  EXPECT_EQ(hpFill->color(), rest);
}

}  // namespace
}  // namespace Tarvio::testing
