#include "game/core/Healthbar.h"

#include "platform/tween/Tweens.h"

namespace Tarvio {

namespace {
constexpr float kSlideSeconds = 0.15f;
}

void Healthbar::VisitFields(Engine::FieldVisitor& v) {
  v("sliderHealth", sliderHealth);
  v("Level", Level);
}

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
  Engine::Tweens::KillTweensOf(*slider);
  Engine::Tweens::ValueTo(*slider, healthMaxNormalized, kSlideSeconds);
}

}  // namespace Tarvio
