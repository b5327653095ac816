/*
 * Shows level progress after a win and, through its Next button, saves the current monster and
 * returns home.
 */
#pragma once
// The win screen.

#include "game/core/AMenu.h"
#include "platform/ui/Button.h"

namespace Tarvio {

class SliderLevelMap;

class MenuWin : public AMenu {
  TARVIO_COMPONENT(MenuWin)
 public:
  Engine::Ref<Engine::Button> bNext;
  Engine::Ref<SliderLevelMap> sliderLevelMap;

  void Display() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
};

}  // namespace Tarvio
