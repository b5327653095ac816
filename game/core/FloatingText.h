/*
 * Updates overwrite the mesh's colour from textColor and _alpha, so a colour change must be made
 * in textColor to last.
 */
#pragma once
// A short-lived 3-D text that faces the camera (damage numbers).

#include <string>

#include "game/core/KPBehaviour.h"
#include "platform/math/Math.h"
#include "platform/render/MeshRenderer.h"

namespace Tarvio {

class FloatingText : public KPBehaviour {
  TARVIO_COMPONENT(FloatingText)
 public:
  Engine::Ref<Engine::TextMesh> textMesh;
  float lifeTime = 1.0f;
  bool fadeEnd = false;
  Engine::Color textColor = Engine::Color::White();
  // Replaces the alpha of textColor, which is not used.
  float _alpha = 1.0f;
  // World time at OnStart, from which the fade is measured.
  float _timeTemp = 0;

  void SetText(const std::string& text);

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace Tarvio
