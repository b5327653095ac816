#pragma once
// Watches a played session frame by frame for what a player would notice: the monster off the
// map or in the air, a HUD that shows other numbers than the monster's, a level that never
// ends, an error or a missing picture in the log, a monster that starts a level dead. The first
// broken rule is kept with one line naming it; the program then stops (exit 6).

#include <string>

#include "platform/core/Log.h"

namespace Tarvio::Engine {
class World;
}

namespace Tarvio::App {

struct PlayCheckConfig {
  /// Longest a level attempt may last, in game seconds.
  double attemptLimit = 120;
};

class PlayCheck {
 public:
  explicit PlayCheck(Engine::World& world, PlayCheckConfig config = {});
  ~PlayCheck();
  PlayCheck(const PlayCheck&) = delete;
  PlayCheck& operator=(const PlayCheck&) = delete;

  /// Looks at the game after a world step.
  void AfterFrame();

  bool failed() const { return !failure_.empty(); }
  /// "check failed: <rule>: <what was seen>", or empty.
  const std::string& failure() const { return failure_; }

 private:
  void Fail(std::string rule, std::string detail);
  void CheckPlaying();

  Engine::World& world_;
  PlayCheckConfig config_;
  Engine::Log::SinkId sink_;
  std::string failure_;
  int lastState_ = -1;
  double attemptStart_ = 0;
};

}  // namespace Tarvio::App
