/*
 * Answers what UI layout asks of a canvas: whether it is top-most, how many pixels a unit covers,
 * and where a rectangle in its units lands on the screen. Enabled canvases are registered with the
 * world's UiSystem, whose nesting epoch is bumped here when a canvas comes or goes above another.
 * Answers about the tree are cached against such epochs and recomputed when one has moved.
 * Screen-space rectangles pass through unchanged, while world-space ones go through the canvas's
 * plane and then a camera projection.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace Tarvio::Engine {

void Canvas::VisitFields(FieldVisitor& v) {
  v("renderMode", renderMode_);
  v("sortingOrder", sortingOrder_);
  v("worldCamera", worldCamera_);
}

void Canvas::OnCreate() {
  // A canvas appearing above others makes them nested ones.
  if (HasCanvasBelow()) ++UiSystem::Of(world()).nestingEpoch_;
}

void Canvas::OnDestroy() {
  // Canvases below may become top-most once this one is gone, so their kept root answers must
  // expire. With none below, nobody else's answer changes.
  if (HasCanvasBelow()) ++UiSystem::Of(world()).nestingEpoch_;
}

bool Canvas::HasCanvasBelow() const {
  // Depth-first and stops at the first canvas found; the starting object itself is not tested. The
  // lambda receives itself as a parameter to recurse, and needs the explicit return type because
  // it is called before one could be deduced.
  auto below = [](auto& self, const Transform& t) -> bool {
    for (const Transform* child : t.children())
      if (child->gameObject().GetComponent<Canvas>() || self(self, *child)) return true;
    return false;
  };
  return below(below, transform());
}

void Canvas::OnEnable() {
  UiSystem::Of(world()).AddCanvas(this);
}

void Canvas::OnDisable() {
  UiSystem::Of(world()).RemoveCanvas(this);
}

Camera* Canvas::worldCamera() const {
  return worldCamera_.Get();
}

// Can still be null when the world has no main camera, so callers must check.
Camera* Canvas::projectingCamera() const {
  if (Camera* c = worldCamera_.Get()) return c;
  return Camera::main(world());
}

void Canvas::worldCamera(Camera* camera) {
  worldCamera_ = Ref<Camera>(camera);
}

Vec2 Canvas::screenSize() const {
  const CameraRegistry& r = CameraRegistry::Of(world());
  return {static_cast<float>(r.screenWidth()), static_cast<float>(r.screenHeight())};
}

float Canvas::scaleFactor() const {
  if (renderMode_ == RenderMode::WorldSpace) return 1;
  // A disabled scaler counts as none.
  const CanvasScaler* s = gameObject().GetComponent<CanvasScaler>();
  return s && s->enabled() ? s->FactorFor(screenSize()) : 1.0f;
}

void Canvas::RefreshTreeCache() const {
  uint64_t epoch = world().structureEpoch();
  // The epoch starts at the largest value, so the first call normally fills the cache. The raw
  // rect_ pointer is good only while the epoch stands still; read it through rectTransform().
  if (treeEpoch_ == epoch) return;
  root_ = true;
  // Ends at the nearest canvas above, since one is enough to make this canvas nested.
  for (Transform* p = transform().parent(); p && root_; p = p->parent())
    if (p->gameObject().GetComponent<Canvas>()) root_ = false;
  rect_ = gameObject().GetComponent<RectTransform>();
  treeEpoch_ = epoch;
}

bool Canvas::RootAsOf(uint64_t reparentEpoch, uint64_t nestingEpoch) const {
  // Both epochs must match: reparenting can change the answer without a canvas being made or
  // destroyed, and the reverse.
  if (rootReparentEpoch_ != reparentEpoch || rootNestingEpoch_ != nestingEpoch) {
    rootKept_ = isRootCanvas();
    rootReparentEpoch_ = reparentEpoch;
    rootNestingEpoch_ = nestingEpoch;
  }
  return rootKept_;
}

bool Canvas::isRootCanvas() const {
  RefreshTreeCache();
  return root_;
}

const RectTransform* Canvas::rectTransform() const {
  RefreshTreeCache();
  return rect_;
}

void CanvasScaler::VisitFields(FieldVisitor& v) {
  v("uiScaleMode", uiScaleMode_);
  v("referenceResolution", referenceResolution_);
  v("matchWidthOrHeight", matchWidthOrHeight_);
  v("scaleFactor", scaleFactor_);
}

float CanvasScaler::FactorFor(Vec2 screen) const {
  if (uiScaleMode_ == ScaleMode::ConstantPixelSize) return scaleFactor_ > 0 ? scaleFactor_ : 1.0f;
  Vec2 ref = referenceResolution_;
  // Written as a negated test so that NaN also yields 1, and no zero or negative ratio reaches the
  // logarithm.
  if (!(ref.x > 0 && ref.y > 0 && screen.x > 0 && screen.y > 0)) return 1;
  // Interpolated in log space, so a screen twice as wide and half as tall gives 1 at match 0.5.
  float m = Mathf::Clamp01(matchWidthOrHeight_);
  // With a 1248 x 2688 reference and a 624 x 2688 screen, logW is -1 and logH is 0: match 0 gives
  // 0.5, match 0.5 about 0.71 and match 1 gives 1.
  float logW = std::log2(screen.x / ref.x), logH = std::log2(screen.y / ref.y);
  return std::exp2(logW + (logH - logW) * m);
}

namespace detail {

UiFrame CanvasRootFrame(const Canvas& canvas) {
  UiFrame f;
  if (canvas.renderMode() == RenderMode::WorldSpace) {
    if (const auto* rt = canvas.rectTransform()) {
      f.size = rt->sizeDelta();
      f.pivot = rt->pivot();
    } else {
      f.size = {100, 100};
    }
    return f;
  }
  Vec2 screen = canvas.screenSize();
  float k = canvas.scaleFactor();
  f.origin = screen * 0.5f;
  f.scale = {k, k};
  // The size is in canvas units: a 1000 x 2000 screen at factor 0.5 is 2000 x 4000 units, with the
  // origin at pixel (500, 1000). The factor must therefore never be zero.
  f.size = screen / k;
  return f;
}

Rect RootToScreen(const Canvas& canvas, const Rect& root, Vec3* corners) {
  // Corners are left untouched for screen-space canvases, so callers must not read them in that
  // case.
  if (canvas.renderMode() != RenderMode::WorldSpace) return root;
  const Camera* cam = canvas.projectingCamera();
  Camera::ScreenProjection projection;
  if (cam) projection = cam->screenProjection();
  return RootToScreen(canvas, root, corners, cam ? &projection : nullptr);
}

Rect RootToScreen(const Canvas& canvas, const Rect& root, Vec3* corners,
                  const Camera::ScreenProjection* projection) {
  if (canvas.renderMode() != RenderMode::WorldSpace) return root;
  return WorldRootToScreen(CanvasPlane::Of(canvas.transform()), root, corners, projection);
}

CanvasPlane CanvasPlane::Of(const Transform& t) {
  Vec3 o = t.TransformPoint({0, 0, 0});
  // Subtracting the origin leaves the world-space step for one canvas unit along each axis, with
  // rotation and scale included. An unrotated canvas scaled by 0.01 gets an x step of (0.01, 0,
  // 0).
  return {o, t.TransformPoint({1, 0, 0}) - o, t.TransformPoint({0, 1, 0}) - o};
}

Rect WorldRootToScreen(const CanvasPlane& plane, const Rect& root, Vec3* corners,
                       const Camera::ScreenProjection* projection) {
  Vec3 world[4] = {plane.At(root.x, root.y), plane.At(root.xMax(), root.y),
                   plane.At(root.xMax(), root.yMax()), plane.At(root.x, root.yMax())};
  // Filled before the early returns below, so the corners are valid even when the returned
  // rectangle is empty.
  if (corners)
    for (int i = 0; i < 4; ++i) corners[i] = world[i];
  if (!projection) return {};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < 4; ++i) {
    Vec3 s = projection->WorldToScreenPoint(world[i]);
    if (s.z <= 0) return {};  // behind the camera: nothing sensible to hit or draw
    // The first corner seeds all four bounds; otherwise the initial zeros would stretch the box to
    // the screen origin. The result encloses the projected corners, so for a tilted canvas it
    // covers more than the visible shape.
    if (i == 0 || s.x < x0) x0 = s.x;
    if (i == 0 || s.y < y0) y0 = s.y;
    if (i == 0 || s.x > x1) x1 = s.x;
    if (i == 0 || s.y > y1) y1 = s.y;
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace detail
}  // namespace Tarvio::Engine
