/*
 * Combines pointer drag, gamepad stick and keys into one direction, and moves a handle to show it.
 * Pointer events keep the drag vector up to date between frames, while stick and keys are read
 * afresh whenever Direction is called. OnUpdate places the handle from that combined result, so it
 * also moves for keys and stick.
 */
#include "platform/ui/Joystick.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace Tarvio::Engine {

void Joystick::VisitFields(FieldVisitor& v) {
  v("handle", handle_);
  v("handleRange", handleRange_);
  v("stickDeadZone", stickDeadZone_);
  v("useKeys", useKeys_);
  v("useGamepad", useGamepad_);
}

void Joystick::handleRange(float r) {
  handleRange_ = Mathf::Clamp(r, 0.01f, 1.0f);
}

void Joystick::DragTo(Vec2 screen) {
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  Rect r = rt->screenRect();
  // In screen pixels, like the pointer: an area of 200 by 100 at range 1 has radius 50, so a
  // pointer 25 to the right of the centre gives x = 0.5. The range is clamped again because
  // VisitFields bypasses the setter.
  float radius = std::min(r.width, r.height) * 0.5f * Mathf::Clamp(handleRange_, 0.01f, 1.0f);
  // Written as a negation so that NaN is refused along with zero; the previous drag then stays.
  if (!(radius > 0)) return;
  drag_ = Vec2::ClampMagnitude((screen - r.center()) / radius, 1.0f);
}

void Joystick::OnPointerDown(const PointerEventData& e) {
  dragging_ = true;
  DragTo(e.position);
}

void Joystick::OnDrag(const PointerEventData& e) {
  // After OnDisable has dropped the drag, further moves of the same press are ignored until a new
  // press.
  if (dragging_) DragTo(e.position);
}

void Joystick::OnPointerUp(const PointerEventData&) {
  dragging_ = false;
  drag_ = {};
}

void Joystick::OnDisable() {
  dragging_ = false;
  drag_ = {};
}

Vec2 Joystick::KeyDirection() const {
  const Input& in = Input::Of(world());
  auto held = [&](Key a, Key b) { return in.GetKey(a) || in.GetKey(b); };
  Vec2 d{(held(Key::D, Key::Right) ? 1.0f : 0.0f) - (held(Key::A, Key::Left) ? 1.0f : 0.0f),
         (held(Key::W, Key::Up) ? 1.0f : 0.0f) - (held(Key::S, Key::Down) ? 1.0f : 0.0f)};
  // Opposite keys cancel out; right and up together give (1, 1), shortened to about (0.71, 0.71).
  return Vec2::ClampMagnitude(d, 1.0f);
}

Vec2 Joystick::StickDirection() const {
  Vec2 s = Vec2::ClampMagnitude(Input::Of(world()).gamepadLeftStick(), 1.0f);
  // Lengths past the dead zone are not rescaled: with 0.1, a length of 0.09 reads as zero and 0.11
  // stays 0.11.
  return s.Magnitude() < stickDeadZone_ ? Vec2{} : s;
}

Vec2 Joystick::Direction() const {
  if (!isActiveAndEnabled()) return {};
  // Longest wins; on a tie the earlier source (drag, stick, keys).
  Vec2 best = drag_;
  float bestLen = best.SqrMagnitude();
  Vec2 sources[2] = {useGamepad_ ? StickDirection() : Vec2{}, useKeys_ ? KeyDirection() : Vec2{}};
  for (Vec2 s : sources)
    if (s.SqrMagnitude() > bestLen) {
      best = s;
      bestLen = s.SqrMagnitude();
    }
  return best;
}

void Joystick::OnUpdate() {
  RectTransform* h = handle_.Get();
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!h || !rt) return;
  // The handle moves in canvas units: the area's own size, not its pixels.
  Rect local = rt->rect();
  float radius = std::min(local.width, local.height) * 0.5f * handleRange_;
  h->anchoredPosition(Direction() * radius);
}

}  // namespace Tarvio::Engine
