#pragma once
// Base of everything a canvas draws: a colour, whether it catches the pointer, and the
// rectangle of the RectTransform on the same object (an element without one is not drawn).

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class RectTransform;

class Graphic : public Component {
 public:
  Color color() const { return color_; }
  void color(Color c) { color_ = c; }
  /// When true the element catches the pointer: it takes the clicks over it and hides from them
  /// whatever is drawn below, whether or not something reacts to them.
  bool raycastTarget() const { return raycastTarget_; }
  void raycastTarget(bool v) { raycastTarget_ = v; }
  /// Opacity kept apart from the colour (0..1), for controls that fade a part of themselves
  /// (a toggle's check mark) without touching the colour the game set.
  float canvasAlpha() const { return canvasAlpha_; }
  void canvasAlpha(float a) { canvasAlpha_ = Mathf::Clamp01(a); }

  RectTransform* rectTransform() const;

  void VisitFields(FieldVisitor& v) override;
  /// Subclasses that override these call them: they tell the RectTransform it has a graphic.
  void OnEnable() override;
  void OnDisable() override;

 private:
  Color color_ = Color::White();
  bool raycastTarget_ = true;
  float canvasAlpha_ = 1;
};

}  // namespace Tarvio::Engine
