#pragma once
// A named moment of play ("home", "play", "boss", "win", "lose"): whether the game has been on
// that screen long enough to have settled, camera included, for a screenshot of it.

#include <string>
#include <string_view>
#include <vector>

namespace Tarvio::Engine {
class World;
}

namespace Tarvio::App {

class ScreenMoment {
 public:
  static const std::vector<std::string>& Names();

  ScreenMoment(std::string name, const Engine::World& world)
      : name_(std::move(name)), world_(world) {}
  /// Call once a frame with the game time; true from the frame the moment has lasted long enough.
  bool Reached(double now);

 private:
  bool Showing() const;
  bool CameraBlending() const;
  std::string name_;
  const Engine::World& world_;
  double since_ = -1;
};

}  // namespace Tarvio::App
