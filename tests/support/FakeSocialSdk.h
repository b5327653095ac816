#pragma once
// A scriptable social SDK for tests: keeps the callbacks and lets the test finish the
// initialisation or cover and uncover the game at a chosen moment.
//
//   FakeSocialSdk social;
//   manager.Create();                   // calls Initialize
//   social.CompleteInitialization(true);
//   EXPECT_EQ(social.activations(), 1);
//   social.SetGameShown(false);         // the SDK's own screen covers the game

#include "platform/sdk/social/SocialSdk.h"

namespace Tarvio::Engine {

class FakeSocialSdk final : public SocialSdk {
 public:
  void Initialize(InitializedCallback onInitialized,
                  GameVisibilityCallback onGameVisibility) override;
  bool IsInitialized() const override { return initialized_; }
  void ActivateApp() override { ++activations_; }

  /// Sets the initialised state and runs the kept initialised callback (if any) once.
  void CompleteInitialization(bool success);
  /// Makes IsInitialized true at once, as when another part of the app started the SDK first.
  void SetInitialized(bool initialized) { initialized_ = initialized; }
  /// Runs the kept visibility callback, if any.
  void SetGameShown(bool shown);

  int initializeCalls() const { return initializeCalls_; }
  int activations() const { return activations_; }

 private:
  InitializedCallback onInitialized_;
  GameVisibilityCallback onGameVisibility_;
  int initializeCalls_ = 0;
  int activations_ = 0;
  bool initialized_ = false;
};

}  // namespace Tarvio::Engine
