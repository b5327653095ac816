/*
 * Records the starting scale and material alphas once, then computes each frame's look from those
 * records and the age. Nothing builds up from frame to frame, so the result does not depend on the
 * frame rate.
 */
#include "game/core/EffectLifetime.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace Tarvio {

void EffectLifetime::VisitFields(Engine::FieldVisitor& v) {
  v("lifeTime", lifeTime);
  v("endScale", endScale);
  v("fadeOut", fadeOut);
}

void EffectLifetime::OnStart() {
  startScale_ = transform().localScale();
  faded_.clear();
  if (fadeOut) {
    for (Engine::MeshRenderer* r : gameObject().GetComponentsInChildren<Engine::MeshRenderer>(true)) {
      Faded f;
      f.renderer = r;
      for (const Engine::Material& m : r->materials) f.alphas.push_back(m.color.a);
      faded_.push_back(std::move(f));
    }
  }
}

void EffectLifetime::OnUpdate() {
  if (done_) return;
  age_ += Engine::Time::deltaTime();
  // A lifetime of zero or less ends on the first update, before the division below.
  if (lifeTime <= 0 || age_ >= lifeTime) {
    Apply(1.0f);
    done_ = true;
    world().Destroy(&gameObject());
    return;
  }
  Apply(age_ / lifeTime);
}

void EffectLifetime::Apply(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // With endScale 3, half the lifetime gives a scale factor of 2, and an alpha of 0.8 becomes 0.4.
  const float s = 1.0f + (endScale - 1.0f) * t;
  transform().localScale(startScale_ * s);
  for (Faded& f : faded_) {
    Engine::MeshRenderer* r = f.renderer.Get();
    if (!r) continue;
    const size_t n = std::min(f.alphas.size(), r->materials.size());
    for (size_t i = 0; i < n; ++i) r->materials[i].color.a = f.alphas[i] * (1.0f - t);
  }
}

}  // namespace Tarvio
