#pragma once
// The player's in-level interface: health and XP bars and the three spell buttons (keys X, C, V)
// with their cooldown masks and level locks.

#include "game/core/KPBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Tarvio {

class PlayerUI : public KPBehaviour {
  TARVIO_COMPONENT(PlayerUI)
 public:
  Engine::Ref<Engine::Slider> sliderHP;
  Engine::Ref<Engine::Image> sliderHPImage;
  Engine::Color colorBlink{1, 0.2f, 0.2f, 1};
  Engine::Ref<Engine::TextBase> textHP;
  Engine::Ref<Engine::Slider> sliderXP;
  Engine::Ref<Engine::TextBase> textXP;
  // Spell button 0.
  Engine::Ref<Engine::Button> btnSpell;
  Engine::Ref<Engine::Image> bg;
  Engine::Ref<Engine::Image> iconSpell;
  Engine::Ref<Engine::Image> maskSpell;
  // Spell button 1.
  Engine::Ref<Engine::Button> btnSpell_Blast;
  Engine::Ref<Engine::Image> bg_blast;
  Engine::Ref<Engine::Image> iconSpell_blast;
  Engine::Ref<Engine::Image> maskSpell_blast;
  Engine::Ref<Engine::GameObject> BlockSpell;
  Engine::Ref<Engine::TextBase> levelRestriction1;
  // Spell button 2, the evolution spell.
  Engine::Ref<Engine::Button> btnSpell_Evolve;
  Engine::Ref<Engine::Image> bg_Evolve;
  Engine::Ref<Engine::Image> iconSpell_Evolve;
  Engine::Ref<Engine::Image> maskSpell_Evolve;
  Engine::Ref<Engine::GameObject> BlockSpell_Evolve;
  Engine::Ref<Engine::TextBase> levelRestriction2;

  void UpdateSliderHP(int value, bool instant);
  void UpdateSliderXP(int value);
  void UpdateLevel(int value);
  void BlinkHPSlider();
  void Spell_Attack();
  void Spell_BigAttack();
  void Spell_Evolve();
  void UpdateButtonSpell();
  void CheckSpellRestriction();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnReset() override;

 private:
  /// The parts of one spell button; any may be missing from the scene.
  struct SlotView {
    Engine::Button* button = nullptr;
    Engine::Image* bg = nullptr;
    Engine::Image* icon = nullptr;
    Engine::Image* mask = nullptr;
    Engine::GameObject* block = nullptr;
    Engine::TextBase* restriction = nullptr;
  };
  static constexpr int kSlots = 3;

  SlotView Slot(int i) const;
  void CastSlot(int i);
  void ApplyLock(int i, bool locked, int requiredLevel);
  /// The button is usable exactly when it is neither cooling down nor level-locked.
  void RefreshInteractable(int i);

  /// The HP fill's colour at rest, taken before its first blink.
  Engine::Color fillRest_{};
  bool fillRestKnown_ = false;
  bool cooling_[kSlots] = {false, false, false};
  bool locked_[kSlots] = {false, false, false};
};

}  // namespace Tarvio
