#pragma once
// The desktop stand-in for the social SDK. Its own settings carry the app identifier; it
// initialises after a delay (failing when the identifier is empty or failure is configured),
// counts app activations, and can cover the game with its own screen on request.

#include <string>

#include "platform/sdk/SdkCallbackQueue.h"
#include "platform/sdk/social/SocialSdk.h"

namespace Tarvio::Engine {

struct SocialSimulatorConfig {
  std::string appId = "tarvio-desktop";
  float initDelaySeconds = 0.5f;
  bool failInitialization = false;
};

class SocialSimulator final : public SocialSdk {
 public:
  explicit SocialSimulator(SocialSimulatorConfig config = {});

  void Initialize(InitializedCallback onInitialized,
                  GameVisibilityCallback onGameVisibility) override;
  bool IsInitialized() const override { return initialized_; }
  /// Counted only once initialised, as the real SDK drops activations before that.
  void ActivateApp() override;
  void Update(float realDeltaSeconds) override;

  /// The SDK's own screen covers (true) or uncovers the game; the visibility callback follows
  /// from the next Update.
  void SetSocialScreenShown(bool shown);

  int activations() const { return activations_; }
  bool socialScreenShown() const { return screenShown_; }

 private:
  SocialSimulatorConfig config_;
  SdkCallbackQueue queue_;
  GameVisibilityCallback onGameVisibility_;
  double now_ = 0;
  double readyAt_ = 0;
  int activations_ = 0;
  bool initStarted_ = false;
  bool initialized_ = false;
  bool screenShown_ = false;
};

}  // namespace Tarvio::Engine
