#pragma once
// The full-screen menu of the home screen: play, collection, shop.

#include "game/core/AMenu.h"

namespace Tarvio {

class MenuHome : public AMenu {
  TARVIO_COMPONENT(MenuHome)
};

}  // namespace Tarvio
