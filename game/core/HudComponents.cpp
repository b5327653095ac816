#include "game/core/GameComponents.h"

namespace Tarvio {

void RegisterHudComponents() {}

}  // namespace Tarvio
