#pragma once
// A toggle whose graphic shows while it is off: a "muted" cross over a sound icon, for example.

#include "platform/ui/Toggle.h"

namespace Tarvio::Thornbell {

class KPInvertedToggle : public Engine::Toggle {
  TARVIO_COMPONENT(KPInvertedToggle)
 public:
  void OnStart() override { UpdateGraphic(); }

 protected:
  void UpdateGraphic() override {
    if (Engine::Graphic* g = graphic()) g->canvasAlpha(isOn() ? 0.0f : 1.0f);
  }
};

}  // namespace Tarvio::Thornbell
