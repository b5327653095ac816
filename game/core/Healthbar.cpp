/*
 * Keeps a monster's health bar in step with its hit points and hides it outside play. Init sets
 * the scale, UpdateSlider slides toward a new value, and both stop a running slide first. The
 * state subscription lasts from OnCreate to OnDestroy.
 */
#include "game/core/Healthbar.h"

#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"

namespace Tarvio {

namespace {
constexpr float kSlideSeconds = 0.15f;
}

void Healthbar::OnCreate() {
  KPBehaviour::OnCreate();
  Game* game = GAME.Get();
  if (!game) return;
  stateSubscription_ =
      game->onStateChanged.Subscribe([this](Game::States s) { Show(s == Game::States::Playing); });
  // The subscription only hears later changes, so the current state is applied by hand.
  Show(game->state() == Game::States::Playing);
}

void Healthbar::OnDestroy() {
  stateSubscription_.Reset();
  KPBehaviour::OnDestroy();
}

void Healthbar::Show(bool show) {
  // Only the canvas is switched; the object stays active and the slider can still be updated while
  // hidden.
  if (Engine::Canvas* canvas = gameObject().GetComponent<Engine::Canvas>()) canvas->enabled(show);
}

void Healthbar::VisitFields(Engine::FieldVisitor& v) {
  v("sliderHealth", sliderHealth);
  v("Level", Level);
}

// Hit points are the slider's own units: Init(30), then UpdateSlider(12), slides to 12 of 30.
void Healthbar::Init(int healthMax) {
  Init(static_cast<float>(healthMax), healthMax);
}

// The normalised forms keep the older call shape: only the first argument is used.
void Healthbar::Init(float healthNormalized, int) {
  Engine::Slider* slider = Require(sliderHealth, "Healthbar.sliderHealth", "the health bar");
  if (!slider) return;
  Engine::Tweens::KillTweensOf(*slider);
  slider->maxValue(healthNormalized);
  slider->value(healthNormalized);
}

void Healthbar::UpdateSlider(int health) {
  UpdateSlider(static_cast<float>(health), health);
}

void Healthbar::UpdateSlider(float healthMaxNormalized, int) {
  Engine::Slider* slider = Require(sliderHealth, "Healthbar.sliderHealth", "the health bar");
  if (!slider) return;
  // A slide still running would keep pulling toward the older value.
  Engine::Tweens::KillTweensOf(*slider);
  Engine::Tweens::ValueTo(*slider, healthMaxNormalized, kSlideSeconds);
}

}  // namespace Tarvio
