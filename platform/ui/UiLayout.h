#pragma once
// Layout arithmetic shared by the UI system's walk and the on-demand rectangle queries. An
// element's frame maps its local units (origin at its pivot) into the canvas root's space:
// screen pixels on screen-space canvases, the canvas plane on world-space ones.

#include "platform/camera/Camera.h"
#include "platform/math/Math.h"
#include "platform/ui/RectTransform.h"

namespace Tarvio::Engine {

class Canvas;
class Transform;

namespace detail {

struct UiFrame {
  Vec2 origin;       // the pivot, in canvas root space
  Vec2 scale{1, 1};  // local units to root space
  Vec2 size;         // own rectangle, local units
  Vec2 pivot{0.5f, 0.5f};
};

UiFrame CanvasRootFrame(const Canvas& canvas);
/// The frame of an element with `rt` (and transform `t`) inside `parent`.
UiFrame ChildFrame(const UiFrame& parent, const RectTransform& rt, const Transform& t);
/// The element's rectangle in canvas root space.
Rect FrameRect(const UiFrame& f);
/// Root-space rectangle to screen pixels; on a world-space canvas fills `corners` with the world
/// corners and returns the projected bounding box (empty when any corner is behind the camera).
Rect RootToScreen(const Canvas& canvas, const Rect& root, Vec3* corners = nullptr);
/// The same with the canvas's projecting camera taken beforehand (null: it has none), for
/// many rectangles of one canvas.
Rect RootToScreen(const Canvas& canvas, const Rect& root, Vec3* corners,
                  const Camera::ScreenProjection* projection);
/// Where a world-space canvas's plane lies: canvas point (x, y) is at origin + x·axisX + y·axisY
/// in the world. Three points through the transform's parents instead of eight per element.
struct CanvasPlane {
  Vec3 origin, axisX, axisY;
  static CanvasPlane Of(const Transform& canvasTransform);
  Vec3 At(float x, float y) const { return origin + axisX * x + axisY * y; }
};
/// The world-space case with the canvas's plane taken beforehand.
Rect WorldRootToScreen(const CanvasPlane& plane, const Rect& root, Vec3* corners,
                       const Camera::ScreenProjection* projection);

}  // namespace detail
}  // namespace Tarvio::Engine
