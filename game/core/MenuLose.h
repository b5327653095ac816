#pragma once
// The lose screen: Retry, or a rewarded ad to continue the level with full health.

#include "game/core/AMenu.h"
#include "platform/ui/Button.h"

namespace Tarvio {

class SliderLevelMap;

class MenuLose : public AMenu {
  TARVIO_COMPONENT(MenuLose)
 public:
  Engine::Ref<Engine::Button> bRetry;
  Engine::Ref<Engine::Button> bReward;
  Engine::Ref<SliderLevelMap> sliderLevelMap;

  void Display() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
};

}  // namespace Tarvio
