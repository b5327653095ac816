#pragma once
// A named moment of play ("home", "play", "boss", "win", "lose"): whether the game has been on
// that screen long enough to have settled, for a screenshot of it.

#include <string>
#include <string_view>
#include <vector>

namespace Tarvio::App {

class ScreenMoment {
 public:
  static const std::vector<std::string>& Names();

  explicit ScreenMoment(std::string name) : name_(std::move(name)) {}
  /// Call once a frame with the game time; true from the frame the moment has lasted long enough.
  bool Reached(double now);

 private:
  bool Showing() const;
  std::string name_;
  double since_ = -1;
};

}  // namespace Tarvio::App
