/*
 * Registers a graphic with the RectTransform on its object while it is enabled, and lists the
 * stored fields of graphics and images. The slot holds one graphic: the first to enable takes it,
 * and a later one leaves it alone.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Tarvio::Engine {

RectTransform* Graphic::rectTransform() const {
  return gameObject().GetComponent<RectTransform>();
}

void Graphic::OnEnable() {
  if (RectTransform* rt = rectTransform(); rt && !rt->graphic_) {
    rt->graphic_ = this;
    rt->PartsChanged();
  }
}

void Graphic::OnDisable() {
  // Only the registered graphic may empty the slot, so disabling a second one on the same object
  // does not unregister the first.
  if (RectTransform* rt = rectTransform(); rt && rt->graphic_ == this) {
    rt->graphic_ = nullptr;
    rt->PartsChanged();
  }
}

void Graphic::VisitFields(FieldVisitor& v) {
  v("color", color_);
  v("raycastTarget", raycastTarget_);
}

void Image::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  v("sprite", sprite_);
  v("imageType", type_);  // "type" names the component in content files
  v("fillMethod", fillMethod_);
  v("fillAmount", fillAmount_);
  v("fillClockwise", fillClockwise_);
  v("fillOrigin", fillOrigin_);
  v("preserveAspect", preserveAspect_);
}

}  // namespace Tarvio::Engine
