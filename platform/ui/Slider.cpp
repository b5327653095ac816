/*
 * Keeps one value inside a range and mirrors it in the anchors of the fill and handle rectangles.
 * The value and range setters, creation and the pointer all end in Set, which constrains the
 * value, moves the visuals and then tells the listeners. Pointer positions are first turned into a
 * 0..1 share of the slider's screen rectangle.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace Tarvio::Engine {

void Slider::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v("minValue", minValue_);
  v("maxValue", maxValue_);
  v("wholeNumbers", wholeNumbers_);
  v("value", value_);
  v("direction", direction_);
  v("fillRect", fillRect_);
  v("handleRect", handleRect_);
}

void Slider::OnCreate() {
  // Loaded values may lie outside the loaded range; nobody listens yet.
  Set(value_, false);
}

float Slider::Constrain(float v) const {
  // The ends may be given in either order.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  // NaN or infinity leaves the value where it was instead of jumping to an end.
  if (!std::isfinite(v)) v = value_;
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  float next = Constrain(v);
  bool changed = next != value_;
  value_ = next;
  // Needed even when the value stays: with value 5, changing the range from 0..10 to 0..20 moves
  // the handle from 0.5 to 0.25.
  UpdateVisuals();
  if (changed && notify) onValueChanged_.Invoke(value_);
}

void Slider::minValue(float v) {
  if (v == minValue_) return;
  minValue_ = v;
  Set(value_, true);
}

void Slider::maxValue(float v) {
  if (v == maxValue_) return;
  maxValue_ = v;
  Set(value_, true);
}

void Slider::wholeNumbers(bool w) {
  if (w == wholeNumbers_) return;
  wholeNumbers_ = w;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  if (minValue_ == maxValue_) return 0;
  return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::normalizedValue(float t) {
  value(Mathf::LerpUnclamped(minValue_, maxValue_, Mathf::Clamp01(t)));
}

void Slider::fillRect(RectTransform* r) {
  fillRect_ = Ref<RectTransform>(r);
  UpdateVisuals();
}

void Slider::handleRect(RectTransform* r) {
  handleRect_ = Ref<RectTransform>(r);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  int axis = vertical ? 1 : 0;
  auto setAxis = [axis](Vec2 v, float value) {
    (axis == 0 ? v.x : v.y) = value;
    return v;
  };
  if (RectTransform* fill = fillRect_.Get()) {
    // Reversed directions grow from the far end: at t = 0.25 the fill spans 0.75 to 1 instead of 0
    // to 0.25.
    Vec2 amin = setAxis(fill->anchorMin(), reversed ? 1 - t : 0);
    Vec2 amax = setAxis(fill->anchorMax(), reversed ? 1 : t);
    // The cross axis stretches over the whole slider.
    fill->anchorMin(axis == 0 ? Vec2{amin.x, 0} : Vec2{0, amin.y});
    fill->anchorMax(axis == 0 ? Vec2{amax.x, 1} : Vec2{1, amax.y});
  }
  if (RectTransform* h = handleRect_.Get()) {
    float at = reversed ? 1 - t : t;
    h->anchorMin(axis == 0 ? Vec2{at, 0} : Vec2{0, at});
    h->anchorMax(axis == 0 ? Vec2{at, 1} : Vec2{1, at});
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  Rect r = rt->screenRect();
  bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  // For a rectangle at x = 100 with width 200, a press at x = 150 gives 0.25, which becomes 0.75
  // for right to left. A rectangle without size gives 0 here rather than a division by zero.
  float t = vertical ? (r.height > 0 ? (screen.y - r.y) / r.height : 0)
                     : (r.width > 0 ? (screen.x - r.x) / r.width : 0);
  t = Mathf::Clamp01(t);
  normalizedValue(reversed ? 1 - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  // A slider made non-interactable in the middle of a drag stops following the pointer.
  if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace Tarvio::Engine
