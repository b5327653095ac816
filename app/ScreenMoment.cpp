#include "app/ScreenMoment.h"

#include "game/core/Game.h"
#include "game/core/MenuGame.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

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

// A screen is entered with a camera cut or blend (Home to play turns the camera about); a picture
// taken halfway shows the field from the side.
bool ScreenMoment::CameraBlending() const {
  const auto* brain = world_.FindObjectOfType<Engine::CameraBrain>();
  return brain && brain->IsBlending();
}

bool ScreenMoment::Reached(double now) {
  if (!Showing() || CameraBlending()) {
    since_ = -1;
    return false;
  }
  if (since_ < 0) since_ = now;
  return now - since_ >= kSettle;
}

}  // namespace Tarvio::App
