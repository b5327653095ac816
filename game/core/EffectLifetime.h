#pragma once
// A short-lived visual effect (puffs, sparks, explosions): over `lifeTime` seconds of game time
// it grows from its scale to `endScale` times that scale, fades the colour of every material
// below it to transparent when `fadeOut` is set, and then destroys its object.

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/MeshRenderer.h"

namespace Tarvio {

class EffectLifetime : public Engine::Component {
  TARVIO_COMPONENT(EffectLifetime)
 public:
  float lifeTime = 1.0f;
  float endScale = 1.0f;
  bool fadeOut = true;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  struct Faded {
    Engine::Ref<Engine::MeshRenderer> renderer;
    std::vector<float> alphas;  // the authored alpha of each material
  };
  void Apply(float t);

  Engine::Vec3 startScale_{1, 1, 1};
  std::vector<Faded> faded_;
  float age_ = 0;
  bool done_ = false;
};

}  // namespace Tarvio
