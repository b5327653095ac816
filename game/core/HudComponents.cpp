/*
 * Registers the menus, health bar, level map, result figures and other on-screen components so
 * that content files can name them; RegisterGameComponents calls it after the engine and kit types
 * are registered.
 */
#include "game/combat/PopupBonusUI.h"
#include "game/core/BossPointer.h"
#include "game/core/GameComponents.h"
#include "game/core/Healthbar.h"
#include "game/core/LevelGains.h"
#include "game/core/MenuGame.h"
#include "game/core/MenuHome.h"
#include "game/core/MenuLose.h"
#include "game/core/MenuWin.h"
#include "game/core/PlayerUI.h"
#include "game/core/SliderLevelMap.h"
#include "platform/core/ComponentRegistry.h"

namespace Tarvio {

using Engine::ComponentRegistry;

// A new HUD component needs its own line here before content may name it, even when it shares a
// header with another.
void RegisterHudComponents() {
  ComponentRegistry::Register<PlayerUI>();
  ComponentRegistry::Register<MenuGame>();
  ComponentRegistry::Register<MenuHome>();
  ComponentRegistry::Register<MenuWin>();
  ComponentRegistry::Register<MenuLose>();
  ComponentRegistry::Register<Healthbar>();
  ComponentRegistry::Register<SliderLevelMap>();
  ComponentRegistry::Register<UpdateIconSliderLevelMap>();
  ComponentRegistry::Register<PopupBonusUI>();
  ComponentRegistry::Register<LevelGains>();
  ComponentRegistry::Register<BossPointer>();
}

}  // namespace Tarvio
