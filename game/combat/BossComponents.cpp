#include "game/core/GameComponents.h"

namespace Tarvio {

void RegisterBossComponents() {}

}  // namespace Tarvio
