#pragma once
// A bot that plays the real scene through the input layer a person uses: it drags the on-screen
// joystick toward the nearest enemy (then the boss zone, the boss and its chest), casts with the
// spell keys when a spell button is ready, and clicks Play, Next and Retry. It only reads the
// game to decide; every action is an injected input event.

#include <cstdint>
#include <string>
#include <vector>

#include "app/AutoplayHome.h"
#include "app/AutoplayShop.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {
class World;
class RectTransform;
}  // namespace Tarvio::Engine

namespace Tarvio {
class ChestBoss;
class MonsterBoss;
class ZoneBoss;
}  // namespace Tarvio

namespace Tarvio::Engine {
class Joystick;
}

namespace Tarvio::App {

/// How the bot plays: to win every level, or as a person does (now and then it stands still and
/// loses, or leaves a level with Back, and retries).
enum class AutoplayStyle { Win, Mixed };

struct AutoplayConfig {
  /// Stop once this many levels are won.
  int levels = 1;
  /// Never cast: the monster walks into the enemies and loses.
  bool passive = false;
  /// Give up after this many lost attempts in a row (0: never).
  int maxLosses = 5;
  /// Give up when one attempt lasts longer than this many game seconds.
  double attemptTimeout = 600;
  AutoplayStyle style = AutoplayStyle::Win;
};

/// One finished attempt at a level.
struct LevelResult {
  int level = 0;
  bool won = false;
  /// Left with Back before it ended (neither won nor lost).
  bool left = false;
  double seconds = 0;  // game time from the start of play to the result
  int gold = 0;
  int monsterLevel = 0;
  /// How a won level ended: "enemies" (the last enemy fell) or "chest" (the boss chest).
  std::string endedBy;

  std::string Line() const;
};

class Autoplay {
 public:
  enum class Outcome { Running, Done, GaveUp };

  Autoplay(Engine::World& world, AutoplayConfig config);

  /// Looks at the game and queues this frame's input; call before each world step.
  void Update();

  Outcome outcome() const { return outcome_; }
  const std::vector<LevelResult>& results() const { return results_; }
  /// Why the bot gave up (empty while running or done).
  const std::string& reason() const { return reason_; }

 private:
  void OnMenu(Engine::RectTransform* button);
  /// A full-screen ad is up: wait for its close button (a rewarded ad until it has paid), then
  /// click it. True while an ad holds the screen.
  bool OnAd();
  /// The bonus popup is open: the first offer every third level, else its close button.
  bool OnBonusPopup();
  /// The lose screen: the revive once per lost level, then Retry.
  Engine::RectTransform* LoseChoice();
  void OnPlaying();
  /// Prints and keeps the attempt that just ended.
  void Record();
  void Steer(Engine::Vec2 direction);
  void ReleaseStick();
  /// Where the monster should go now, or false when there is nothing left to reach.
  bool PickTarget(Engine::Vec3& target, float& castRange);
  void Cast(float distance, float castRange);
  void GiveUp(std::string why);
  /// What this attempt does, by its number: the mixed style stands still on every fourth and
  /// goes back home on every seventh; everything else is played to win.
  enum class Plan { Fight, StandStill, Back };
  Plan PlanFor(int attempt) const;
  void LeaveWithBack();

  Engine::World& world_;
  AutoplayConfig config_;
  Engine::InputInjector input_;
  AutoplayHome home_{world_, input_};
  ShopBot shop_{world_, input_};
  Outcome outcome_ = Outcome::Running;
  std::vector<LevelResult> results_;
  std::string reason_;
  int wins_ = 0;
  int lossesInARow_ = 0;
  int lastState_ = -1;
  double stateSince_ = 0;
  double attemptStart_ = 0;
  bool dragging_ = false;
  Engine::Vec2 dragAt_;
  bool chestOpened_ = false;
  LevelResult pending_;
  bool hasPending_ = false;
  int64_t lastClickFrame_ = -1000;
  int64_t lastAdClickFrame_ = -1000;
  // The level whose bonus popup the bot has answered, and whose loss it has tried to revive.
  int popupAnsweredLevel_ = -1;
  int64_t popupAnsweredFrame_ = -1000;
  int revivedLevel_ = -1;
  // Found on the live map or in the scene, kept while they exist.
  Engine::Ref<Engine::Joystick> stick_;
  Engine::Ref<MonsterBoss> boss_;
  Engine::Ref<ZoneBoss> zone_;
  Engine::Ref<ChestBoss> chest_;
  int64_t nextSearchFrame_ = 0;
  int attempts_ = 0;
  Plan plan_ = Plan::Fight;
  // A result screen can come and go between two looks (a loss and a click in one frame): the
  // game's own announcements say how the attempt ended.
  Engine::Subscription stateChanges_;
  int endedAs_ = -1;
};

}  // namespace Tarvio::App
