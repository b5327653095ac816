#pragma once
// Frame and game clocks. Game time is scaled by timeScale (0 stops it); real time is not.

#include <cstdint>

namespace Tarvio::Engine {

struct TimeState {
  double time = 0;               // game seconds since start (fixedTime inside a fixed step)
  double unscaledTime = 0;       // real seconds since start, as stepped by the frame loop
  double fixedTime = 0;          // game seconds at the current or last fixed step
  float deltaTime = 0;           // game seconds of this frame (the fixed step inside one)
  float unscaledDeltaTime = 0;   // real seconds of this frame
  float fixedDeltaTime = 0.02f;  // game seconds per fixed step
  float timeScale = 1;           // 0 stops game time, fixed steps, game-time waits and tweens
  float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame counts as this much game time
  int maxFixedStepsPerFrame = 8;         // catch-up cap; the rest of the backlog is dropped
  int64_t frameCount = 0;                // frames begun so far
  bool inFixedStep = false;
  double accumulator = 0;  // game time not yet consumed by fixed steps
};

/// The clocks of the current world (World::Current: inside a component's callbacks, its own
/// world), for game code.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float timeScale();
  static void timeScale(float scale);
  static int64_t frameCount();
  /// Full-precision clocks, for long sessions.
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
};

}  // namespace Tarvio::Engine
