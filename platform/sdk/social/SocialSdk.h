#pragma once
// The social SDK as the kit sees it: initialise (with the app identifier from the SDK's own
// settings), tell whether it is initialised, report app activations. The desktop build uses
// SocialSimulator; tests use FakeSocialSdk (tests/support/).

#include <functional>

namespace Tarvio::Engine {

class SocialSdk {
 public:
  using InitializedCallback = std::function<void()>;
  /// Receives true when the game is shown again, false when the SDK covers it with its own screen.
  using GameVisibilityCallback = std::function<void(bool gameShown)>;

  virtual ~SocialSdk() = default;

  /// `onInitialized` runs once, later, from Update, whether or not initialisation succeeded
  /// (ask IsInitialized); `onGameVisibility` runs whenever the SDK hides or shows the game.
  virtual void Initialize(InitializedCallback onInitialized,
                          GameVisibilityCallback onGameVisibility) = 0;
  virtual bool IsInitialized() const = 0;
  /// Reports that the app was activated (a launch or a return to the foreground).
  virtual void ActivateApp() = 0;

  /// Progresses pending work by real (unscaled) seconds; called once per frame.
  virtual void Update(float /*realDeltaSeconds*/) {}
};

}  // namespace Tarvio::Engine
