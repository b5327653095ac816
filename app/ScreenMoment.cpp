#include "app/ScreenMoment.h"

#include "game/core/Game.h"
#include "game/core/MenuGame.h"
#include "platform/core/GameObject.h"

namespace Tarvio::App {

namespace {
// Menus tween in over a few tenths of a second (and the bot clicks on after half a second).
constexpr double kSettle = 0.45;
}  // namespace

const std::vector<std::string>& ScreenMoment::Names() {
  static const std::vector<std::string> names{"home", "play", "boss", "win", "lose"};
  return names;
}

bool ScreenMoment::Showing() const {
  Game* game = KPBehaviour::GAME.Get();
  if (!game) return false;
  using S = Game::States;
  if (name_ == "home") return game->state() == S::Home;
  if (name_ == "play") return game->state() == S::Playing;
  if (name_ == "win") return game->state() == S::Win;
  if (name_ == "lose") return game->state() == S::Lose;
  if (name_ == "boss") {
    MenuGame* menu = game->menuGame.Get();
    Engine::GameObject* bar = menu ? menu->UIBoss.Get() : nullptr;
    return game->state() == S::Playing && bar && bar->activeInHierarchy();
  }
  return false;
}

bool ScreenMoment::Reached(double now) {
  if (!Showing()) {
    since_ = -1;
    return false;
  }
  if (since_ < 0) since_ = now;
  return now - since_ >= kSettle;
}

}  // namespace Tarvio::App
