#pragma once
// Lays out the active children that have a RectTransform in a row, left to right, each at its
// own size, with `spacing` between them and `padding` inside the group's rectangle; the row and
// each child sit in the group's rectangle by childAlignment. UiSystem applies it before drawing
// and hit-testing, so a change shows in the same frame; ApplyLayout runs it on demand.

#include "platform/ui/RectTransform.h"

namespace Tarvio::Engine {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  void VisitFields(FieldVisitor& v) {
    v("left", left);
    v("right", right);
    v("top", top);
    v("bottom", bottom);
  }
};

class HorizontalLayoutGroup : public Component {
  TARVIO_COMPONENT(HorizontalLayoutGroup)
 public:
  /// Canvas units between neighbours; may be negative (overlap).
  float spacing() const { return spacing_; }
  void spacing(float s) { spacing_ = s; }
  const RectOffset& padding() const { return padding_; }
  void padding(RectOffset p) { padding_ = p; }
  TextAnchor childAlignment() const { return childAlignment_; }
  void childAlignment(TextAnchor a) { childAlignment_ = a; }
  bool reverseArrangement() const { return reverseArrangement_; }
  void reverseArrangement(bool v) { reverseArrangement_ = v; }

  /// Positions the children now (their anchors are set to the group's bottom-left corner).
  void ApplyLayout();
  /// Positions the children inside a group rectangle of `size` canvas units.
  void ApplyLayoutIn(Vec2 size);

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float spacing_ = 0;
  RectOffset padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  bool reverseArrangement_ = false;
};

}  // namespace Tarvio::Engine
