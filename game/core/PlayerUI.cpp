/*
 * Runs the in-level HUD: three spell buttons plus the health and XP bars. A click or key press
 * leads to CastSlot, which hands the spell to the player, triggers its animation and starts the
 * cooldown. Two flags per slot, cooling_ and locked_, are combined in RefreshInteractable, so the
 * end of a cooldown cannot open a level-locked button. Spells and stats are read from the player's
 * current monster, and delayed callbacks hold Refs because their objects may be gone when they
 * run.
 */
#include "game/core/PlayerUI.h"

#include <string>

#include "game/combat/Bonus.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/combat/PlayerMovement.h"
#include "game/combat/Spell.h"
#include "platform/input/Input.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

namespace {

constexpr float kHPSlideSeconds = 0.5f;
constexpr float kXPSlideSeconds = 0.5f;
constexpr float kBlinkSeconds = 0.15f;
constexpr float kFlashSeconds = 0.15f;
constexpr float kIconBackSeconds = 0.25f;
constexpr float kNoCoolDownSeconds = 1.0f;
constexpr Engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr const char* kTriggers[3] = {"attack", "BigAttack", "AttackEvolve"};
constexpr Engine::Key kKeys[3] = {Engine::Key::X, Engine::Key::C, Engine::Key::V};
// A gamepad's face buttons cast the same three spells (B is kept for going back).
constexpr Engine::GamepadButton kPadButtons[3] = {
    Engine::GamepadButton::A, Engine::GamepadButton::X, Engine::GamepadButton::Y};

// The lambdas hold a Ref because the tween can outlive the graphic; a dead graphic reads as white
// and ignores writes. Setting the target ties the tween to the graphic, so KillTweensOf can stop
// it.
Engine::Tween ColorTo(Engine::Graphic& g, Engine::Color to, float duration) {
  Engine::Ref<Engine::Graphic> ref(&g);
  Engine::Tween t = Engine::Tweens::Of(g.world()).To(
      [ref] {
        Engine::Graphic* p = ref.Get();
        return p ? p->color() : Engine::Color::White();
      },
      [ref](Engine::Color c) {
        if (Engine::Graphic* p = ref.Get()) p->color(c);
      },
      to, duration);
  t.SetTarget(Engine::Ref<Engine::Object>(&g));
  return t;
}

/// To grey over 0.15 s, then back to white over `backSeconds`.
void Flash(Engine::Graphic* g, float backSeconds) {
  if (!g) return;
  // A new flash replaces one in progress, so two tweens never pull the same colour in different
  // directions.
  Engine::Tweens::KillTweensOf(*g);
  Engine::Ref<Engine::Graphic> ref(g);
  ColorTo(*g, kGrey, kFlashSeconds).OnComplete([ref, backSeconds] {
    if (Engine::Graphic* p = ref.Get()) ColorTo(*p, Engine::Color::White(), backSeconds);
  });
}

// Null when the monster has fewer spells than slots or the entry is empty. `i` must not be
// negative.
Spell* SpellAt(const Monster& m, int i) {
  return i < static_cast<int>(m.spellList.size()) ? m.spellList[static_cast<size_t>(i)].Get()
                                                  : nullptr;
}

}  // namespace

void PlayerUI::VisitFields(Engine::FieldVisitor& v) {
  v("sliderHP", sliderHP);
  v("sliderHPImage", sliderHPImage);
  v("colorBlink", colorBlink);
  v("textHP", textHP);
  v("sliderXP", sliderXP);
  v("textXP", textXP);
  v("btnSpell", btnSpell);
  v("bg", bg);
  v("iconSpell", iconSpell);
  v("maskSpell", maskSpell);
  v("btnSpell_Blast", btnSpell_Blast);
  v("bg_blast", bg_blast);
  v("iconSpell_blast", iconSpell_blast);
  v("maskSpell_blast", maskSpell_blast);
  v("BlockSpell", BlockSpell);
  v("levelRestriction1", levelRestriction1);
  v("btnSpell_Evolve", btnSpell_Evolve);
  v("bg_Evolve", bg_Evolve);
  v("iconSpell_Evolve", iconSpell_Evolve);
  v("maskSpell_Evolve", maskSpell_Evolve);
  v("BlockSpell_Evolve", BlockSpell_Evolve);
  v("levelRestriction2", levelRestriction2);
}

PlayerUI::SlotView PlayerUI::Slot(int i) const {
  // Slot 0 has no block object or level text because the first spell is never level-locked. Any
  // index other than 0 or 1 yields the evolve slot.
  switch (i) {
    case 0:
      return {btnSpell.Get(), bg.Get(), iconSpell.Get(), maskSpell.Get(), nullptr, nullptr};
    case 1:
      return {btnSpell_Blast.Get(),  bg_blast.Get(),   iconSpell_blast.Get(),
              maskSpell_blast.Get(), BlockSpell.Get(), levelRestriction1.Get()};
    default:
      return {btnSpell_Evolve.Get(),  bg_Evolve.Get(),         iconSpell_Evolve.Get(),
              maskSpell_Evolve.Get(), BlockSpell_Evolve.Get(), levelRestriction2.Get()};
  }
}

void PlayerUI::OnStart() {
  Engine::Ref<PlayerUI> self(this);
  auto bind = [&](Engine::Button* b, void (PlayerUI::*cast)()) {
    if (!b) return;
    b->onClick().AddListener([self, cast] {
      if (PlayerUI* ui = self.Get()) (ui->*cast)();
    });
  };
  bind(btnSpell.Get(), &PlayerUI::Spell_Attack);
  bind(btnSpell_Blast.Get(), &PlayerUI::Spell_BigAttack);
  bind(btnSpell_Evolve.Get(), &PlayerUI::Spell_Evolve);
}

void PlayerUI::OnUpdate() {
  Engine::Input& input = Engine::Input::Of(world());
  for (int i = 0; i < kSlots; ++i) {
    if (!input.GetKeyDown(kKeys[i]) && !input.GetGamepadButtonDown(kPadButtons[i])) continue;
    // A key is a click on its button: a locked, cooling or hidden button ignores it too.
    if (Engine::Button* b = Slot(i).button)
      b->Press();
    else
      CastSlot(i);
  }
}

void PlayerUI::OnReset() {
  UpdateButtonSpell();
}

void PlayerUI::Spell_Attack() {
  CastSlot(0);
}
void PlayerUI::Spell_BigAttack() {
  CastSlot(1);
}
void PlayerUI::Spell_Evolve() {
  CastSlot(2);
}

void PlayerUI::CastSlot(int i) {
  Player* p = Require(PLAYER, "Player", "a spell button");
  // OnAttack is set at the end of a cast and blocks all three slots, not just the one used.
  // Nothing in this class clears it.
  if (!p || p->OnAttack) return;
  SlotView slot = Slot(i);
  if (slot.button && !slot.button->IsInteractable()) return;
  Monster* monster = Require(p->currentMonster, "Player.currentMonster", "a spell button");
  if (!monster) return;
  Spell* spell = SpellAt(*monster, i);
  if (!spell) return;

  // Set only after every check has passed, so an early return cannot leave a button disabled with
  // no cooldown to free it.
  cooling_[i] = true;
  RefreshInteractable(i);
  if (slot.mask) slot.mask->fillAmount(1);

  // The spell is stored before the trigger is set, so the attack it starts finds this cast's spell
  // and not the previous one.
  if (PlayerAction* action = p->playerAction()) action->currentSpell = spell;
  PlayerMovement* movement = p->playerMovement();
  if (Engine::Animator* animator = movement ? movement->_animator.Get() : nullptr)
    animator->SetTrigger(kTriggers[i]);
  else
    ReportMissing("PlayerMovement._animator", "the attack animation");

  Flash(slot.bg, kFlashSeconds);
  if (slot.icon) slot.icon->sprite(spell->iconSpell);
  Flash(slot.icon, kIconBackSeconds);

  PlayerBonus* bonus = p->playerBonus();
  NoCoolDown* noCd = bonus ? bonus->noCoolDown.Get() : nullptr;
  // An active bonus shortens the wait to 1 second instead of removing it: a spell with a cooldown
  // of 8 is ready after 1.
  float coolDown = noCd && noCd->isActive ? kNoCoolDownSeconds : spell->coolDown;

  Engine::Ref<PlayerUI> self(this);
  auto done = [self, i] {
    if (PlayerUI* ui = self.Get()) {
      ui->cooling_[i] = false;
      ui->RefreshInteractable(i);
    }
  };
  if (slot.mask) {
    Engine::Tweens::KillTweensOf(*slot.mask);
    // Linear easing makes the mask an honest timer: 3 seconds into a 4-second cooldown the fill is
    // 0.25.
    Engine::Tweens::FillAmountTo(*slot.mask, 0.0f, coolDown)
        .SetEase(Engine::Ease::Linear)
        .OnComplete(done);
  } else {
    // No mask to sweep: the cooldown still runs, on game time like the mask would.
    Engine::Tweens::Of(world())
        .To([] { return 0.0f; }, [](float) {}, 1.0f, coolDown)
        .SetTarget(Engine::Ref<Engine::Object>(this))
        .OnComplete(done);
  }

  p->OnAttack = true;
}

void PlayerUI::RefreshInteractable(int i) {
  if (Engine::Button* b = Slot(i).button) b->interactable(!cooling_[i] && !locked_[i]);
}

void PlayerUI::ApplyLock(int i, bool locked, int requiredLevel) {
  locked_[i] = locked;
  SlotView slot = Slot(i);
  RefreshInteractable(i);
  if (slot.block) slot.block->SetActive(locked);
  if (locked && slot.restriction) slot.restriction->text("LvL. " + std::to_string(requiredLevel));
}

void PlayerUI::CheckSpellRestriction() {
  Player* p = Require(PLAYER, "Player", "the spell level locks");
  Monster* monster = p ? p->currentMonster.Get() : nullptr;
  if (!monster) return;
  for (int i = 1; i < kSlots; ++i) {
    Spell* spell = SpellAt(*monster, i);
    if (!spell) continue;
    // Reaching the required level is enough: with a restriction of 5, level 4 is locked and level
    // 5 is open.
    bool locked = monster->level() < spell->levelRestriction;
    ApplyLock(i, locked, spell->levelRestriction);
    // A locked button shows the spell it will cast, under its lock.
    if (Engine::Image* icon = Slot(i).icon) icon->sprite(spell->iconSpell);
  }
  if (Spell* first = SpellAt(*monster, 0))
    if (iconSpell) iconSpell->sprite(first->iconSpell);
}

void PlayerUI::UpdateButtonSpell() {
  Player* p = Require(PLAYER, "Player", "the evolution spell button");
  Monster* monster = p ? p->currentMonster.Get() : nullptr;
  Spell* evolve = monster ? SpellAt(*monster, 2) : nullptr;
  // A monster with only two spells has no entry at index 2, so the evolve button is hidden for it.
  if (Engine::Button* b = btnSpell_Evolve.Get()) b->gameObject().SetActive(evolve != nullptr);
  if (evolve && iconSpell_Evolve) iconSpell_Evolve->sprite(evolve->iconSpell);
}

// The bar moves to `value` but the text prints the monster's own hp, so the monster must be
// updated before this call for the two to agree.
void PlayerUI::UpdateSliderHP(int value, bool instant) {
  Player* p = Require(PLAYER, "Player", "the health bar");
  Monster* monster = p ? p->currentMonster.Get() : nullptr;
  if (!monster) return;
  if (Engine::Slider* slider = sliderHP.Get()) {
    Engine::Tweens::KillTweensOf(*slider);
    slider->maxValue(static_cast<float>(monster->hpMax()));
    if (instant)
      slider->value(static_cast<float>(value));
    else
      Engine::Tweens::ValueTo(*slider, static_cast<float>(value), kHPSlideSeconds);
  }
  if (textHP) textHP->text(std::to_string(monster->hp()) + " / " + std::to_string(monster->hpMax()));
}

void PlayerUI::UpdateSliderXP(int value) {
  Player* p = Require(PLAYER, "Player", "the XP bar");
  Monster* monster = p ? p->currentMonster.Get() : nullptr;
  if (!monster) return;
  if (Engine::Slider* slider = sliderXP.Get()) {
    Engine::Tweens::KillTweensOf(*slider);
    slider->maxValue(static_cast<float>(monster->xpMax()));
    Engine::Tweens::ValueTo(*slider, static_cast<float>(value), kXPSlideSeconds);
  }
  // The level text is refreshed along with the XP, so a level gained shows without a separate
  // call.
  UpdateLevel(monster->level());
}

void PlayerUI::UpdateLevel(int value) {
  if (textXP) textXP->text("Lvl. " + std::to_string(value));
}

void PlayerUI::BlinkHPSlider() {
  Engine::Image* fill = sliderHPImage.Get();
  if (!fill) return;
  Engine::Tweens::KillTweensOf(*fill);
  // From the rest colour and back to it: a blink cut short by the next hit restarts from there
  // instead of leaving the fill white.
  if (!fillRestKnown_) {
    fillRest_ = fill->color();
    fillRestKnown_ = true;
  }
  fill->color(fillRest_);
  // Two yoyo loops make one blink: 0.15 s to colorBlink and 0.15 s back, 0.3 s in all.
  ColorTo(*fill, colorBlink, kBlinkSeconds).SetLoops(2, Engine::LoopType::Yoyo);
}

}  // namespace Tarvio
