#pragma once
// The full-screen menu of the level-lost screen.

#include "game/core/AMenu.h"

namespace Tarvio {

class MenuLose : public AMenu {
  TARVIO_COMPONENT(MenuLose)
};

}  // namespace Tarvio
