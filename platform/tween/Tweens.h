/*
 * Forwards each tween shortcut to the TweenManager of the world its target belongs to. WorldOf
 * finds the world from a GameObject, Transform or Component, Of fetches that world's manager, and
 * the manager's method does the work and returns the handle. No state is kept here, so two targets
 * in different worlds are driven by separate managers.
 */
#pragma once
// Tween shortcuts that find the tween manager through their target's world:
//
//   Tweens::MoveTo(transform, {0, 2, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([] { ... });
//   Tweens::LocalRotateBy(coin.transform(), {0, 360, 0}, 1.0f).SetLoops(-1).SetEase(Ease::Linear);
//   Tweens::Of(world).To([&] { return volume; }, [&](float v) { volume = v; }, 0.0f, 2.0f);

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenManager.h"

namespace Tarvio::Engine::Tweens {

/// The world's tween manager, added on first use.
inline TweenManager& Of(World& world) {
  return world.GetOrAddSystem<TweenManager>();
}

inline World& WorldOf(const GameObject& o) {
  return o.world();
}
inline World& WorldOf(const Transform& t) {
  return t.gameObject().world();
}
inline World& WorldOf(const Component& c) {
  return c.world();
}

inline Tween MoveTo(Transform& t, Vec3 worldPosition, float duration) {
  return Of(WorldOf(t)).MoveTo(t, worldPosition, duration);
}
inline Tween LocalMoveTo(Transform& t, Vec3 localPosition, float duration) {
  return Of(WorldOf(t)).LocalMoveTo(t, localPosition, duration);
}
inline Tween ScaleTo(Transform& t, Vec3 localScale, float duration) {
  return Of(WorldOf(t)).ScaleTo(t, localScale, duration);
}
inline Tween JumpTo(Transform& t, Vec3 worldPosition, float height, int jumps, float duration) {
  return Of(WorldOf(t)).JumpTo(t, worldPosition, height, jumps, duration);
}
inline Tween LocalRotateTo(Transform& t, const Quat& localRotation, float duration) {
  return Of(WorldOf(t)).LocalRotateTo(t, localRotation, duration);
}
inline Tween LocalRotateTo(Transform& t, Vec3 localEulerDegrees, float duration) {
  return Of(WorldOf(t)).LocalRotateTo(t, localEulerDegrees, duration);
}
inline Tween LocalRotateBy(Transform& t, Vec3 eulerDegrees, float duration) {
  return Of(WorldOf(t)).LocalRotateBy(t, eulerDegrees, duration);
}
inline Tween LookAt(Transform& t, Vec3 worldPoint, float duration, Vec3 worldUp = Vec3::Up()) {
  return Of(WorldOf(t)).LookAt(t, worldPoint, duration, worldUp);
}

// The manager reads the start value when the tween begins, after any delay, not at this call. It
// holds the widget by Ref, so once the widget is destroyed its steps write nothing.
template <FillAmountTarget T>
Tween FillAmountTo(T& image, float end, float duration) {
  return Of(WorldOf(image)).FillAmountTo(image, end, duration);
}
template <ValueTarget T>
Tween ValueTo(T& slider, float end, float duration) {
  return Of(WorldOf(slider)).ValueTo(slider, end, duration);
}
// Unlike the other shortcuts the start comes from the caller, not from the target. Steps round to
// the nearest integer: from 0 to 10, eased progress 0.25 gives 2.5 and shows 3.
template <TextTarget T>
Tween CountTo(T& label, int from, int to, float duration, TweenManager::FormatFn format = {}) {
  return Of(WorldOf(label)).CountTo(label, from, to, duration, std::move(format));
}

// Ordinary lookup sees just the WorldOf overloads declared above this point, so an overload for
// another engine type has to go before it.
template <class T>
concept InWorld = requires(const T& t) {
  WorldOf(t);
};

/// Kills the tweens whose target is exactly `target` (Transform shortcuts target the Transform,
/// not its GameObject); returns how many.
template <InWorld T>
int KillTweensOf(T& target, bool complete = false) {
  return Of(WorldOf(target)).KillTweensOf(Ref<Object>(&target), complete);
}
template <InWorld T>
bool IsTweening(T& target) {
  // GetSystem is used instead of Of so that merely asking never adds a manager; a null result
  // means nothing is tweening. The template keyword is needed because the type of target is
  // dependent.
  TweenManager* m = WorldOf(target).template GetSystem<TweenManager>();
  return m && m->IsTweening(Ref<Object>(&target));
}

}  // namespace Tarvio::Engine::Tweens
