#pragma once
// The rectangle of a UI element, laid out inside its parent's rectangle by anchors, a pivot, an
// anchored position and a size delta (all in canvas units; the canvas scaler turns them into
// screen pixels). It sits beside the object's Transform: the hierarchy is the scene's own, the
// Transform's local scale (x, y) scales the rectangle about its pivot, and its local position
// (x, y) adds to the anchored position, so transform tweens move and pulse UI elements. Local
// rotation is not applied to UI rectangles.
//
// Coordinates have y up, with (0, 0) at the bottom-left of the parent rectangle for anchors.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class Canvas;
class Graphic;
class HorizontalLayoutGroup;
class Selectable;

/// Axis-aligned rectangle; x, y is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  /// Edges included, so touching rectangles both claim the shared edge.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
};

/// Where content sits inside a rectangle (text in its box, children in a layout group).
enum class TextAnchor : uint8_t {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8
};

class RectTransform : public Component {
  TARVIO_COMPONENT(RectTransform)
 public:
  /// Fractions (0..1) of the parent rectangle where the corners of the anchor box sit.
  Vec2 anchorMin() const { return anchorMin_; }
  void anchorMin(Vec2 v) { anchorMin_ = v; }
  Vec2 anchorMax() const { return anchorMax_; }
  void anchorMax(Vec2 v) { anchorMax_ = v; }
  /// Fraction of the own rectangle that the position refers to; (0.5, 0.5) is the centre.
  Vec2 pivot() const { return pivot_; }
  void pivot(Vec2 v) { pivot_ = v; }
  /// The pivot's offset from the anchor box's pivot point, in canvas units.
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  void anchoredPosition(Vec2 v) { anchoredPosition_ = v; }
  /// Size minus the anchor box's size; with equal anchors it is the size itself.
  Vec2 sizeDelta() const { return sizeDelta_; }
  void sizeDelta(Vec2 v) { sizeDelta_ = v; }

  /// Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  /// The own rectangle in local canvas units, relative to the pivot (so x = -width × pivot.x).
  Rect rect() const;
  /// The rectangle in screen pixels (the bounding box of the projected corners on a world-space
  /// canvas), computed from the current fields; a zero rectangle outside any canvas.
  Rect screenRect() const;
  /// The canvas this element is drawn on: the top-most Canvas on this object or above it.
  Canvas* canvas() const;
  /// The RectTransform of the nearest parent that has one.
  RectTransform* parentRect() const;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  friend class Graphic;
  friend class Selectable;
  friend class HorizontalLayoutGroup;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{};
  Vec2 sizeDelta_{100, 100};
  // A part of this object came or went (or this RectTransform did): every canvas on it or above
  // it must be walked again.
  void PartsChanged() const;
  // The enabled UI parts of this object, kept by their OnEnable / OnDisable so the per-frame walk
  // needs no component search.
  Graphic* graphic_ = nullptr;
  Selectable* selectable_ = nullptr;
  HorizontalLayoutGroup* layout_ = nullptr;
};

}  // namespace Tarvio::Engine
