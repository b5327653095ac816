/*
 * Keeps the callbacks from the latest Initialize until the test fires them.
 */
#include "tests/support/FakeSocialSdk.h"

#include <utility>

namespace Tarvio::Engine {

void FakeSocialSdk::Initialize(InitializedCallback onInitialized,
                               GameVisibilityCallback onGameVisibility) {
  ++initializeCalls_;
  onInitialized_ = std::move(onInitialized);
  onGameVisibility_ = std::move(onGameVisibility);
}

void FakeSocialSdk::CompleteInitialization(bool success) {
  initialized_ = success;
  // Runs on failure too, after initialized_ is set; clearing the member first lets the callback
  // call Initialize again.
  if (auto callback = std::exchange(onInitialized_, nullptr)) callback();
}

void FakeSocialSdk::SetGameShown(bool shown) {
  if (onGameVisibility_) onGameVisibility_(shown);
}

}  // namespace Tarvio::Engine
