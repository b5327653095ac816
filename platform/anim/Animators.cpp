#include "platform/anim/Animators.h"

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Engine {

Animators& Animators::Of(World& world) {
  return world.GetOrAddSystem<Animators>(world);
}

std::shared_ptr<const AnimatorController> Animators::Load(std::string_view path) {
  if (auto it = cache_.find(path); it != cache_.end()) return it->second;
  std::string key(path);
  std::string label = key + ".json";
  std::shared_ptr<const AnimatorController> controller;
  std::vector<std::string> errors;
  Resources& resources = Resources::Of(world_);
  if (auto json = resources.LoadJson(path)) {
    controller = AnimatorController::FromJson(*json, label, errors);
    for (const std::string& e : errors) Log::Error(e);
  } else if (!resources.errors().empty()) {
    errors = resources.errors();  // a bad file or path, already logged by the loader
  } else {
    errors.push_back(label + ": animator controller not found");
    Log::Error(errors.back());
  }
  if (!controller) errors_ = std::move(errors);
  // Failures are kept too: fifty copies of one broken template report it once.
  cache_.emplace(std::move(key), controller);
  return controller;
}

void Animators::OnAnimate(World& world) {
  float dt = world.time().deltaTime;
  if (!(dt > 0.0f)) return;
  // Close up the slots of the animators that left since the last step, keeping the order.
  if (holes_ != 0) {
    size_t w = 0;
    for (Entry& e : live_) {
      if (!e.animator) continue;
      e.animator->liveIndex_ = static_cast<int>(w);
      live_[w++] = e;
    }
    live_.resize(w);
    holes_ = 0;
  }
  // Handlers may enable, disable or destroy animators; this steps those live when the step
  // began that are still active and enabled when their turn comes. An entry still holding its
  // animator is live (one leaves its slot as it is disabled), so it needs no further check. A
  // slot left meanwhile keeps the animator's handle: one enabled again before its turn (it now
  // also sits at the back, which this step does not reach) still steps in its old place.
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    if (Animator* a = live_[i].animator) {
      a->Advance(dt);
    } else if (Animator* left = live_[i].ref.Get(); left && left->isActiveAndEnabled()) {
      left->Advance(dt);
    }
  }
}

// Each animator knows its slot, so joining and leaving cost the same with thousands live.
void Animators::Add(Animator* animator) {
  const int i = animator->liveIndex_;
  if (i >= 0 && static_cast<size_t>(i) < live_.size() && live_[i].animator == animator) return;
  animator->liveIndex_ = static_cast<int>(live_.size());
  live_.push_back({animator, Ref<Animator>(animator)});
}

void Animators::Remove(Animator* animator) {
  const int i = animator->liveIndex_;
  if (i < 0 || static_cast<size_t>(i) >= live_.size() || live_[i].animator != animator) return;
  live_[i].animator = nullptr;  // the handle stays for a step under way (see OnAnimate)
  animator->liveIndex_ = -1;
  ++holes_;  // the slot is skipped (its ref reads null) until the next step closes it up
}

}  // namespace Tarvio::Engine
