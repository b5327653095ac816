/*
 * Simulates initialisation on a clock that Update advances, with callbacks posted to a queue. The
 * outcome is decided when the first posted callback runs, and activations and screen changes are
 * ignored until it has succeeded.
 */
#include "platform/sdk/social/SocialSimulator.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"

namespace Tarvio::Engine {

SocialSimulator::SocialSimulator(SocialSimulatorConfig config) : config_(std::move(config)) {}

void SocialSimulator::Initialize(InitializedCallback onInitialized,
                                 GameVisibilityCallback onGameVisibility) {
  onGameVisibility_ = std::move(onGameVisibility);
  // A second call gets its callback when the first initialisation completes (or at once after).
  if (!initStarted_) readyAt_ = now_ + config_.initDelaySeconds;
  initStarted_ = true;
  // With a 0.5 s delay, a second call 0.2 s after the first waits the remaining 0.3 s; one at 0.8
  // s is clamped to 0.
  float delay = static_cast<float>(std::max(readyAt_ - now_, 0.0));
  queue_.Post(
      [this, onInitialized = std::move(onInitialized)] {
        if (!initialized_) {
          if (config_.appId.empty())
            Log::Warning("[SocialSim] no app identifier in the social settings");
          initialized_ = !config_.appId.empty() && !config_.failInitialization;
        }
        if (onInitialized) onInitialized();
      },
      delay);
}

void SocialSimulator::ActivateApp() {
  if (initialized_) ++activations_;
}

void SocialSimulator::SetSocialScreenShown(bool shown) {
  // Repeating the current state posts nothing, so the game hears only real changes.
  if (!initialized_ || screenShown_ == shown) return;
  screenShown_ = shown;
  queue_.Post([this, shown] {
    if (onGameVisibility_) onGameVisibility_(!shown);
  });
}

void SocialSimulator::Update(float realDeltaSeconds) {
  float dt = realDeltaSeconds > 0 ? realDeltaSeconds : 0;
  now_ += dt;
  queue_.Advance(dt);
}

}  // namespace Tarvio::Engine
