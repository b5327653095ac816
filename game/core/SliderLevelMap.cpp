/*
 * Shows the player's place in a block of five levels with a slider, a row of icons and a row of
 * level numbers, derived from the level held by DataManager. UpdateSlider drives the refresh: it
 * works out the position in the block, then either sets the slider there at once or, after a win,
 * tweens it one step and refreshes the icons when the step lands. A separate component keeps the
 * icon row spread over a given length.
 */
#include "game/core/SliderLevelMap.h"

#include <cstdint>

#include <string>

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

namespace {
constexpr int kBlock = 5;  // levels per block; the last one is the boss level
constexpr float kStepSeconds = 1.0f;
constexpr float kPulseSeconds = 0.25f;
constexpr float kBossScale = 2.0f;
constexpr float kBossPulse = 3.0f;
constexpr float kLevelPulse = 1.5f;
}  // namespace

void SliderLevelMap::VisitFields(Engine::FieldVisitor& v) {
  v("sliderLevel", sliderLevel);
  v("iconSlider", iconSlider);
  v("textIconSlider", textIconSlider);
  v("iconEmpty", iconEmpty);
  v("iconFull", iconFull);
}

void SliderLevelMap::UpdateSlider() {
  DataManager* data = Require(DATAMANAGER, "DataManager", "the level progress map");
  if (!data) return;
  int v = data->GetLevel() % kBlock;
  // Fills only the icons before the current one: level 7 gives v = 2, so just the first icon is
  // full until UpdateIcon runs.
  PreUpdateIcon(v - 1);
  // Remainder 0 is the block's last level, so level 10 sits at position 5.
  if (v == 0) v = kBlock;

  Engine::Slider* slider =
      Require(sliderLevel, "SliderLevelMap.sliderLevel", "the progress slider");
  // A step still running would go on moving the slider after the value set below.
  if (slider) Engine::Tweens::KillTweensOf(*slider);

  Game* g = GAME.Get();
  // Position 1 has no earlier step in its block, so level 6 is set directly even after a win.
  if (g && g->state() == Game::States::Win && v > 1 && slider) {
    // The step just made: from the level won to the next one, icons filled when it lands.
    slider->value(static_cast<float>(v - 1));
    // The tween outlasts this call, and the map may be destroyed before it lands; the Ref then
    // yields null.
    Engine::Ref<SliderLevelMap> self(this);
    Engine::Tweens::ValueTo(*slider, static_cast<float>(v), kStepSeconds).OnComplete([self, v] {
      if (SliderLevelMap* map = self.Get()) map->UpdateIcon(v);
    });
    UpdateText();
    return;
  }
  if (slider) slider->value(static_cast<float>(v));
  UpdateIcon(v);
  UpdateText();
}

void SliderLevelMap::PreUpdateIcon(int value) {
  for (size_t i = 0; i < iconSlider.size(); ++i)
    if (Engine::Image* icon = iconSlider[i].Get())
      icon->sprite(static_cast<int>(i) < value ? iconFull : iconEmpty);
}

void SliderLevelMap::UpdateIcon(int _valueForIcon) {
  const int count = static_cast<int>(iconSlider.size());
  for (int i = 0; i < count; ++i) {
    Engine::Image* icon = iconSlider[static_cast<size_t>(i)].Get();
    if (!icon) continue;
    Engine::Transform& t = icon->transform();
    // A pulse still running from the last refresh would fight the new scale.
    Engine::Tweens::KillTweensOf(t);
    float scale = i == count - 1 ? kBossScale : 1.0f;
    t.localScale({scale, scale, scale});
    icon->sprite(i < _valueForIcon ? iconFull : iconEmpty);
  }

  int current = _valueForIcon - 1;
  if (current < 0 || current >= count) return;
  Engine::Image* icon = iconSlider[static_cast<size_t>(current)].Get();
  if (!icon) return;
  float pulse = current == count - 1 ? kBossPulse : kLevelPulse;
  // Two yoyo loops go out and back, so the icon ends at its resting scale: 1 to 1.5 to 1, or 2 to
  // 3 to 2 for the last icon.
  Engine::Tweens::ScaleTo(icon->transform(), {pulse, pulse, pulse}, kPulseSeconds)
      .SetLoops(2, Engine::LoopType::Yoyo);
}

void SliderLevelMap::UpdateText() {
  DataManager* data = Require(DATAMANAGER, "DataManager", "the level progress map");
  if (!data) return;
  int level = data->GetLevel();
  // After a boss win the texts still show the block that ends with it.
  if (level % kBlock == 0) return;
  // Integer division drops the place in the block: level 7 gives 7 / 5 * 5 + 1 = 6, so the labels
  // count up from 6.
  int first = level / kBlock * kBlock + 1;
  for (size_t i = 0; i < textIconSlider.size(); ++i)
    if (Engine::TextBase* text = textIconSlider[i].Get())
      text->text(std::to_string(int64_t{first} + static_cast<int64_t>(i)));
}

void UpdateIconSliderLevelMap::VisitFields(Engine::FieldVisitor& v) {
  v("layoutGroup", layoutGroup);
  v("iconWidth", iconWidth);
  v("lengthRectTransform", lengthRectTransform);
}

void UpdateIconSliderLevelMap::OnUpdate() {
  Engine::HorizontalLayoutGroup* group = layoutGroup.Get();
  Engine::RectTransform* length = lengthRectTransform.Get();
  if (!group || !length) return;
  int n = group->transform().childCount();
  // One icon has no gap to spread; dividing by zero would poison the layout.
  if (n < 2) return;
  float width = length->rect().width;
  // The n icons leave n - 1 gaps: five icons of 100 in a width of 600 give (600 - 500) / 4 = 25. A
  // width below 500 gives negative spacing, which overlaps them.
  group->spacing((width - iconWidth * static_cast<float>(n)) / static_cast<float>(n - 1));
}

}  // namespace Tarvio
