#pragma once
// Where the player stands in the current block of five levels (the fifth is the boss level).

#include <string>
#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Tarvio {

class SliderLevelMap : public KPBehaviour {
  TARVIO_COMPONENT(SliderLevelMap)
 public:
  Engine::Ref<Engine::Slider> sliderLevel;
  std::vector<Engine::Ref<Engine::Image>> iconSlider;
  std::vector<Engine::Ref<Engine::TextBase>> textIconSlider;
  /// Sprite resource names.
  std::string iconEmpty;
  std::string iconFull;

  void UpdateSlider();
  void PreUpdateIcon(int value);
  void UpdateIcon(int _valueForIcon);
  void UpdateText();

  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Spreads the level icons evenly over the slider's length.
class UpdateIconSliderLevelMap : public KPBehaviour {
  TARVIO_COMPONENT(UpdateIconSliderLevelMap)
 public:
  Engine::Ref<Engine::HorizontalLayoutGroup> layoutGroup;
  float iconWidth = 100;
  Engine::Ref<Engine::RectTransform> lengthRectTransform;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnUpdate() override;
};

}  // namespace Tarvio
