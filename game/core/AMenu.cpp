/*
 * Shows or hides a menu by switching its whole object.
 */
#include "game/core/AMenu.h"

#include "platform/core/GameObject.h"

namespace Tarvio {

void AMenu::Display() {
  gameObject().SetActive(true);
}

void AMenu::Hide() {
  gameObject().SetActive(false);
}

}  // namespace Tarvio
