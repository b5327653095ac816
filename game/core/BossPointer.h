#pragma once
// A small arrow at the screen's edge pointing toward the boss zone of the level in play, shown
// while the zone is off screen and until the boss fight starts.

#include "game/core/KPBehaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Tarvio {

class ZoneBoss;

class BossPointer : public KPBehaviour {
  TARVIO_COMPONENT(BossPointer)
 public:
  /// The arrow: centre-anchored in a full-screen rect, its sprite picked by the edge it is on.
  Engine::Ref<Engine::Image> arrow;
  /// Distance from the screen's edges in canvas units; the top keeps clear of the HUD's bars.
  float margin = 110;
  float marginTop = 460;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnLateUpdate() override;

  bool showing() const;

 private:
  void Hide();
  Engine::Ref<ZoneBoss> zone_;
  const void* zoneMap_ = nullptr;  // the map the zone was looked up on
};

}  // namespace Tarvio
