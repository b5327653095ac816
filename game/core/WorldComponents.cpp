#include "game/core/GameComponents.h"

namespace Tarvio {

void RegisterWorldComponents() {}

}  // namespace Tarvio
