#pragma once
// Base of the full-screen menus (home, in-level, win, lose): shown and hidden by activating
// their object.

#include "game/core/KPBehaviour.h"

namespace Tarvio {

class AMenu : public KPBehaviour {
  TARVIO_COMPONENT(AMenu)
 public:
  virtual void Display();
  virtual void Hide();
};

}  // namespace Tarvio
