#include "game/core/GameComponents.h"

namespace Tarvio {

void RegisterSpellComponents() {}

}  // namespace Tarvio
