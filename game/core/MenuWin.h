#pragma once
// The full-screen menu of the level-won screen.

#include "game/core/AMenu.h"

namespace Tarvio {

class MenuWin : public AMenu {
  TARVIO_COMPONENT(MenuWin)
};

}  // namespace Tarvio
