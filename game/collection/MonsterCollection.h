#pragma once
// Every monster the player can own, in collection order (the order is part of the save format:
// the chosen monster is stored as an index into it). Sits on the Game object.

#include "game/core/KPBehaviour.h"

namespace Tarvio {

class MonsterCollection : public KPBehaviour {
  TARVIO_COMPONENT(MonsterCollection)
};

}  // namespace Tarvio
