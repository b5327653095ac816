#pragma once
// The full-screen menu of the in-level HUD.

#include "game/core/AMenu.h"

namespace Tarvio {

class MenuGame : public AMenu {
  TARVIO_COMPONENT(MenuGame)
};

}  // namespace Tarvio
