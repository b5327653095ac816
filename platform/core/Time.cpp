/*
 * Reads the clocks out of the current world's TimeState, looked up on each call, so callbacks of
 * different worlds see their own time; only timeScale is written here.
 */
#include "platform/core/Time.h"

#include "platform/core/Assert.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

namespace {
TimeState& T() {
  World* w = World::Current();
  TARVIO_ASSERT(w, "the clocks and the random source are read without a world");
  return w->time();
}
}  // namespace

float Time::deltaTime() {
  const TimeState& t = T();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() {
  return T().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
  return T().fixedDeltaTime;
}
float Time::time() {
  // Narrowed to float, so its steps grow coarser as the session gets longer.
  return static_cast<float>(T().time);
}
float Time::unscaledTime() {
  return static_cast<float>(T().unscaledTime);
}
float Time::realtimeSinceStartup() {
  return static_cast<float>(T().unscaledTime);
}
float Time::timeScale() {
  return T().timeScale;
}
void Time::timeScale(float scale) {
  // A negative scale is stored as 0: -1 stops game time instead of running it backwards.
  T().timeScale = scale < 0 ? 0 : scale;
}
int64_t Time::frameCount() {
  return T().frameCount;
}
double Time::timeAsDouble() {
  return T().time;
}
double Time::unscaledTimeAsDouble() {
  return T().unscaledTime;
}

}  // namespace Tarvio::Engine
