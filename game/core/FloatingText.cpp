/*
 * OnStart notes the time and schedules the object's destruction; each update then turns the text
 * with the camera and writes its colour and alpha.
 */
#include "game/core/FloatingText.h"

#include <algorithm>

#include "game/combat/Cam.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Tarvio {

void FloatingText::VisitFields(Engine::FieldVisitor& v) {
  v("textMesh", textMesh);
  v("lifeTime", lifeTime);
  v("fadeEnd", fadeEnd);
  v("textColor", textColor);
}

void FloatingText::OnCreate() {
  KPBehaviour::OnCreate();
  // A mesh on this object replaces the one set in the fields; otherwise that one stays.
  if (auto* mesh = gameObject().GetComponent<Engine::TextMesh>()) textMesh = mesh;
}

void FloatingText::OnStart() {
  _timeTemp = static_cast<float>(world().time().time);
  Engine::Destroy(&gameObject(), lifeTime);
}

void FloatingText::OnUpdate() {
  Cam* rig = CAM.Get();
  if (Engine::Camera* camera = rig ? rig->kpCamera.Get() : nullptr) {
    // Facing the way the camera looks, upright to it, is wearing the camera's own rotation.
    transform().rotation(camera->transform().rotation());
  }
  const float now = static_cast<float>(world().time().time);
  // Fades over the last second: with lifeTime 3, alpha is 0.75 at 2.25 seconds. A lifeTime of 0.5
  // starts at about 0.5 alpha.
  if (fadeEnd && now - _timeTemp >= lifeTime - 1.0f)
    _alpha = std::clamp(_timeTemp + lifeTime - now, 0.0f, 1.0f);
  if (Engine::TextMesh* mesh = textMesh.Get()) {
    Engine::Color c = textColor;
    c.a = _alpha;
    mesh->color = c;
  }
}

void FloatingText::SetText(const std::string& text) {
  if (Engine::TextMesh* mesh = textMesh.Get()) mesh->text = text;
}

}  // namespace Tarvio
