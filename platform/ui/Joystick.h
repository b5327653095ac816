#pragma once
// The on-screen joystick: a 2-D direction with each axis in -1..1 and a length of at most 1.
// Three sources feed it:
//   - dragging: a press inside its area (a raycast-target graphic on its object, usually the
//     background image) grabs it; the direction points from the area's centre to the pointer,
//     divided by the radius (half the smaller side × handleRange) and clamped to length 1; the
//     handle follows; releasing recentres it;
//   - keys: WASD and the arrows, each axis -1, 0 or 1, the diagonal scaled to length 1;
//   - the gamepad's left stick, with a radial dead zone, clamped to length 1.
// When several are active the longest wins; on a tie the drag, then the stick, then the keys.

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace Tarvio::Engine {

class Joystick : public Component, public PointerHandler {
  TARVIO_COMPONENT(Joystick)
 public:
  /// The current direction, length ≤ 1 (x right, y up).
  Vec2 Direction() const;
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  /// The drag part alone, zero while not dragged.
  Vec2 dragDirection() const { return drag_; }
  bool isDragging() const { return dragging_; }

  /// Moved to direction × radius (in canvas units) from the area's centre.
  RectTransform* handle() const { return handle_.Get(); }
  void handle(RectTransform* h) { handle_ = Ref<RectTransform>(h); }
  /// Fraction of the half-size the handle may travel (0..1].
  float handleRange() const { return handleRange_; }
  void handleRange(float r);
  /// Stick lengths below this read as zero (worn sticks rest off centre).
  float stickDeadZone() const { return stickDeadZone_; }
  void stickDeadZone(float d) { stickDeadZone_ = Mathf::Clamp(d, 0.0f, 0.99f); }
  bool useKeys() const { return useKeys_; }
  void useKeys(bool v) { useKeys_ = v; }
  bool useGamepad() const { return useGamepad_; }
  void useGamepad(bool v) { useGamepad_ = v; }

  bool AcceptsPointer() const override { return isActiveAndEnabled(); }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  void VisitFields(FieldVisitor& v) override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void DragTo(Vec2 screen);
  Vec2 KeyDirection() const;
  Vec2 StickDirection() const;

  Ref<RectTransform> handle_;
  float handleRange_ = 1;
  float stickDeadZone_ = 0.1f;
  bool useKeys_ = true;
  bool useGamepad_ = true;
  bool dragging_ = false;
  Vec2 drag_;
};

}  // namespace Tarvio::Engine
