/*
 * Turns a control's flags into a tint, gates clicks on them, and ties the control to the
 * RectTransform on its own object while it is enabled.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Tarvio::Engine {

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled();
}

Color Selectable::CurrentTint() const {
  if (!IsInteractable()) return disabledColor_;
  return pressed_ ? pressedColor_ : normalColor_;
}

void Selectable::OnEnable() {
  auto* rt = gameObject().GetComponent<RectTransform>();
  // The first selectable enabled on the object holds the slot; a later one leaves it alone, and
  // OnDisable clears it only for its holder.
  if (rt && !rt->selectable_) {
    rt->selectable_ = this;
    rt->PartsChanged();
  }
}

void Selectable::OnDisable() {
  // Without this, a control disabled while held would still look pressed when enabled again.
  pressed_ = false;
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (rt && rt->selectable_ == this) {
    rt->selectable_ = nullptr;
    rt->PartsChanged();
  }
}

void Selectable::VisitFields(FieldVisitor& v) {
  v("interactable", interactable_);
  v("targetGraphic", targetGraphic_);
  v("normalColor", normalColor_);
  v("pressedColor", pressedColor_);
  v("disabledColor", disabledColor_);
}

void Button::Press() {
  if (!IsInteractable()) return;
  onClick_.Invoke();
}

}  // namespace Tarvio::Engine
