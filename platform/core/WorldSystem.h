#pragma once
// Engine services that hook into the frame loop (physics, tweens, animators, rendering, input).

namespace Tarvio::Engine {

class World;

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  /// Before the pending OnStarts: poll input and the like.
  virtual void OnFrameBegin(World&) {}
  /// Inside each fixed step, after every OnFixedUpdate: the physics step and trigger callbacks.
  virtual void OnFixedStep(World&, float /*dt*/) {}
  /// After OnUpdate and the routines, before OnLateUpdate: tweens, animators.
  virtual void OnAnimate(World&) {}
  virtual void OnRender(World&) {}
  /// After the end-of-frame routines, before destroyed objects are removed.
  virtual void OnFrameEnd(World&) {}
};

}  // namespace Tarvio::Engine
