#pragma once
// A canvas draws the UI elements below it. A screen-space canvas covers the whole screen and its
// units are screen pixels divided by the CanvasScaler's factor; a world-space canvas is a
// rectangle (its own RectTransform) placed in the world by its Transform and seen through its
// world camera. Canvases draw in ascending sortingOrder; equal orders draw in the order the
// canvases were enabled. Only top-most canvases count: a Canvas below another lays out as an
// ordinary element of the outer one.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class Camera;
class RectTransform;

enum class RenderMode : uint8_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
  TARVIO_COMPONENT(Canvas)
 public:
  /// ScreenSpaceCamera lays out and hits like an overlay; the renderer may place it at the
  /// camera's plane.
  RenderMode renderMode() const { return renderMode_; }
  void renderMode(RenderMode m) { renderMode_ = m; }
  int sortingOrder() const { return sortingOrder_; }
  void sortingOrder(int order) { sortingOrder_ = order; }
  /// The camera set for a world-space canvas; null when none is set (or it was destroyed).
  Camera* worldCamera() const;
  void worldCamera(Camera* camera);
  /// The camera that projects it: worldCamera, else the world's main camera.
  Camera* projectingCamera() const;
  /// Canvas units to screen pixels: the scaler's factor (1 without a scaler) on screen space,
  /// 1 on world space (where the Transform's scale turns units into world units).
  float scaleFactor() const;
  /// Screen size in pixels of this canvas's world.
  Vec2 screenSize() const;
  bool isRootCanvas() const;
  /// The RectTransform on the canvas's own object, if any.
  const RectTransform* rectTransform() const;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  Ref<Camera> worldCamera_;
  friend class UiSystem;
  friend class RectTransform;
  // A rebuild's walk met no UI part (graphic, selectable, layout group) below this canvas, as of
  // the world's reparenting epoch: later rebuilds skip it until a part below it comes or goes.
  bool drawsNothing_ = false;
  uint64_t drawsNothingEpoch_ = 0;
  // What the tree said last time, kept while the world's structure stays as it was: every
  // frame's layout asks both for each canvas.
  void RefreshTreeCache() const;
  mutable uint64_t treeEpoch_ = ~uint64_t{0};
  mutable bool root_ = true;
  mutable const RectTransform* rect_ = nullptr;
  // isRootCanvas for the UI system's rebuilds, kept while no object was reparented and no
  // canvas came or went above another: asked of every canvas every frame, while the structure
  // epoch moves with every object made or destroyed.
  bool RootAsOf(uint64_t reparentEpoch, uint64_t nestingEpoch) const;
  mutable uint64_t rootReparentEpoch_ = ~uint64_t{0}, rootNestingEpoch_ = ~uint64_t{0};
  mutable bool rootKept_ = true;
  // Whether another canvas sits anywhere below this one's object.
  bool HasCanvasBelow() const;
};

/// Scales a screen-space canvas so a layout made for the reference resolution fits the screen:
/// the factor is width ratio^(1 − match) × height ratio^match (match 0 follows the width, 1 the
/// height).
class CanvasScaler : public Component {
  TARVIO_COMPONENT(CanvasScaler)
 public:
  enum class ScaleMode : uint8_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

  ScaleMode uiScaleMode() const { return uiScaleMode_; }
  void uiScaleMode(ScaleMode m) { uiScaleMode_ = m; }
  Vec2 referenceResolution() const { return referenceResolution_; }
  void referenceResolution(Vec2 r) { referenceResolution_ = r; }
  /// 0..1, clamped.
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  void matchWidthOrHeight(float m) { matchWidthOrHeight_ = Mathf::Clamp01(m); }
  /// The factor for ConstantPixelSize.
  float scaleFactor() const { return scaleFactor_; }
  void scaleFactor(float f) { scaleFactor_ = f; }

  /// Canvas units to pixels on a screen of `screen` pixels.
  float FactorFor(Vec2 screen) const;

  void VisitFields(FieldVisitor& v) override;

 private:
  ScaleMode uiScaleMode_ = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution_{1248, 2688};
  float matchWidthOrHeight_ = 0;
  float scaleFactor_ = 1;
};

}  // namespace Tarvio::Engine
