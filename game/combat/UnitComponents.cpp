#include "game/core/GameComponents.h"

namespace Tarvio {

void RegisterUnitComponents() {}

}  // namespace Tarvio
