#pragma once
// The bot's home-screen loop: on a first launch it picks a starter; at home it evolves (or
// hatches) every selectable monster whose Evolve button is offered, equips up to two eggs, then
// goes back to the monster it plays. Every action is a click on the screen's own buttons, and
// each one prints a line ("pick Sproutle", "evolve Sproutle stage 2", "hatch Galeowl stage 1",
// "equip Galeowl").

#include <cstdint>
#include <string>

#include "platform/input/Input.h"

namespace Tarvio::Engine {
class World;
class Button;
}  // namespace Tarvio::Engine

namespace Tarvio::App {

class AutoplayHome {
 public:
  AutoplayHome(Engine::World& world, Engine::InputInjector& input);

  /// A new visit of the home screen begins.
  void Enter();
  /// Looks at the home screen and clicks at most one button; true while the bot still has
  /// something to do here before Play.
  bool Step();
  /// A player stuck on a level (lost it twice in a row) takes the XP boost for a rewarded ad
  /// on the next visit, when the stand offers it.
  void WantBoost() { boostWanted_ = true; }

 private:
  /// Clicks `b` when it can be clicked and the last click has settled; true when it clicked.
  bool Click(Engine::Button* b);
  void Print(const std::string& line);

  Engine::World& world_;
  Engine::InputInjector& input_;
  int64_t lastClickFrame_ = -1000;
  /// Clicks made during this visit; a visit that keeps clicking without end gives up here.
  int clicks_ = 0;
  /// An evolution the bot started: the monster's collection index and its stage before.
  int evolvingIndex_ = -1;
  int evolvingFrom_ = 0;
  /// An equip the bot asked for, checked once the follower shows.
  int equipIndex_ = -1;
  /// A starter pick in flight.
  int pickIndex_ = -1;
  bool boostWanted_ = false;
};

}  // namespace Tarvio::App
