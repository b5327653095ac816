#pragma once
// The camera rig: chooses which virtual camera is live. The rig's cameras arrive with the
// virtual-camera set-up; until then it is the scene's anchor for the shared CAM reference.

#include "game/core/KPBehaviour.h"

namespace Tarvio {

class Cam : public KPBehaviour {
  TARVIO_COMPONENT(Cam)
};

}  // namespace Tarvio
