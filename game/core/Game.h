#pragma once
// The state machine of a run: Home → Playing → Win or Lose → Home (and Lose → Playing after a
// rewarded continue). Every real change is announced, switches the full-screen menus and tells
// the kit's hub when a level starts and ends.

#include <cstdint>
#include <string_view>

#include "game/core/KPBehaviour.h"

namespace Tarvio {

class AMenu;
class MenuGame;
class MenuHome;
class MenuLose;
class MenuWin;
class CurrencyManager;
class MonsterCollection;
class Map;

class Game : public KPBehaviour {
  TARVIO_COMPONENT(Game)
 public:
  enum class States : int32_t { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4, Bonus = 5 };
  using StateEvent = Engine::Event<States>;

  static std::string_view StateName(States s);

  Engine::Ref<MenuGame> menuGame;
  Engine::Ref<MenuHome> menuHome;
  Engine::Ref<MenuLose> menuLose;
  Engine::Ref<MenuWin> menuWin;
  Engine::Ref<CurrencyManager> currencyManager;
  /// Raised on every real state change, before the change's effects.
  StateEvent onStateChanged;
  /// The collection component on this object, found when created.
  Engine::Ref<MonsterCollection> monsterCollection;
  /// The live map instance, rebuilt on every entry into Home.
  Engine::Ref<Map> map;
  /// The level-up bonus choice is on screen; enemies stand still meanwhile.
  bool inBonusSelection = false;
  /// Gold and XP collected since the level was started (a continue keeps counting).
  int levelGold = 0;
  int levelXp = 0;
  /// Adds to a level's gain without wrapping past the largest value.
  static void AddGain(int& gain, int amount);

  States state() const { return state_; }
  /// Setting the current state again does nothing at all.
  void state(States value);

  /// End the level; only while Playing, so a death after the win cannot undo it.
  void Win();
  void Lose();
  void HideAllMenus();

  /// The Gold balance, through the currency manager (0 and no write without one).
  int Currency() const;
  void Currency(int value);
  /// Adds a signed amount of Gold through the currency manager's saturating path.
  void AddCurrency(int amount);

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  /// Rebuilds the map of the current level.
  void OnReset() override;

 private:
  /// Plays `effect` through the hub's sound service with the usual 0.03 s repeat window.
  void PlayEffect(std::string_view effect);
  void HeavyImpact();
  /// The player's monster and egg followers, saved at the end of a level.
  void SavePlayer();
  void ShowMenu(AMenu* menu, std::string_view what);
  /// Puts the player's monster on the live map's start.
  void PlacePlayerAtStart();
  /// After a loss: a monster at 0 hit points gets 1 back.
  void RevivePlayer();

  States state_ = States::None;
};

}  // namespace Tarvio
