#pragma once
// The UI of one world. At the start of every frame (after Input's update) it lays out every
// canvas, builds the draw list, and hands the frame's pointer events to the elements:
//
//   - draw order: canvases by sortingOrder (ties in the order they were enabled), and inside a
//     canvas the hierarchy in depth-first order, so children draw over their parent and later
//     siblings over earlier ones; inactive objects and disabled graphics are skipped;
//   - a pointer event goes to the top-most raycast target under it (an open dropdown's list
//     comes before everything). The nearest PointerHandler on that element's object or above it
//     (up to the canvas) receives it; if that handler does not accept the pointer now (a
//     non-interactable or disabled button), the event stops there: it never falls through to
//     what is drawn below. A raycast target without a handler (a panel's background) stops it
//     as well;
//   - a click is a press and a release on the same handler; the pressed handler receives the
//     drags and the release wherever the pointer goes;
//   - after a handler ran, the next event of the frame is tested against a fresh layout, so a
//     press that opens a popup and a release inside that popup behave as they look.
//
// Everything works without a window: tests and the bot feed pointer events through Input.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"

namespace Tarvio::Engine {

class Canvas;
class Dropdown;
class GameObject;
class Selectable;
class Graphic;
class InputField;
class PointerHandler;
class World;

/// One thing to draw, in draw order.
struct UiDrawItem {
  /// The element; null for an open dropdown's option row.
  const Graphic* graphic = nullptr;
  const Canvas* canvas = nullptr;
  /// Screen pixels (bottom-left origin); on a world-space canvas, the projected bounding box.
  Rect screenRect;
  /// Colour × control tint × canvas alpha.
  Color color;
  /// Canvas units to pixels (font sizes are in canvas units).
  float scale = 1;
  /// World-space canvases: the rectangle's corners in the world (bottom-left, bottom-right,
  /// top-right, top-left), for drawing in perspective.
  bool worldSpace = false;
  Vec3 worldCorners[4];
  /// Option rows: the dropdown, the row and its text.
  const Dropdown* dropdown = nullptr;
  int optionIndex = -1;
  std::string_view optionText;
};

class UiSystem final : public WorldSystem {
 public:
  explicit UiSystem(World& world) : world_(&world) {}
  /// The world's UI, added (with Input) on first use.
  static UiSystem& Of(World& world);

  /// Lays out every canvas and rebuilds the draw list from the current fields. Runs at frame
  /// begin; the renderer runs it again before drawing so changes of the frame show.
  void Rebuild();
  /// The list of the last Rebuild, in draw order.
  const std::vector<UiDrawItem>& drawList() const { return items_; }

  /// The top-most raycast-target graphic under `screen` in the last Rebuild's list, or null.
  Graphic* Raycast(Vec2 screen) const;
  /// The handler a pointer event at `screen` goes to: null when no target is there or the
  /// top-most one has no handler (Raycast tells the two apart).
  PointerHandler* HandlerAt(Vec2 screen) const;

  /// The field that takes the typing, if any.
  InputField* focusedInputField() const;
  /// Canvases in draw order, as of the last Rebuild.
  const std::vector<Canvas*>& canvases() const { return sorted_; }

  void OnFrameBegin(World& world) override;

 private:
  friend class Canvas;
  friend class RectTransform;
  friend class InputField;
  friend class Dropdown;
  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  void Focus(InputField* f);
  void Unfocus(InputField* f);
  void Opened(Dropdown* d);

  void DispatchPointer();
  void PointerDown(Vec2 p);
  void PointerMove(Vec2 p);
  void PointerUp(Vec2 p);
  bool DropdownTakes(Vec2 p);
  void Walk(GameObject& go, const detail::UiFrame& parent, bool root);
  // The canvas being walked.
  struct CanvasPass {
    const Canvas* canvas = nullptr;
    bool worldSpace = false;
  };
  CanvasPass pass_;
  size_t partsMet_ = 0;  // UI parts the walk of the current canvas met
  uint64_t nestingEpoch_ = 0;  // moves when a canvas with canvases below it comes or goes
  size_t skippedCanvases_ = 0;  // canvases with drawsNothing_ set, all of them in canvases_
  // Places the world-space canvas whose items start at `firstItem` (tint sources at
  // `firstTint`): projects them, or leaves them all out when the canvas is out of view.
  void PlaceWorldCanvas(size_t firstItem, size_t firstTint);
  bool OutOfView(const detail::CanvasPlane& plane, size_t firstItem);
  // What the canvases of one rebuild share, taken on first use: the projection of the camera
  // last asked for, and the main camera's clip transform.
  Camera::ScreenProjection projection_;
  const Camera* projected_ = nullptr;
  bool viewerKnown_ = false, hasViewer_ = false;
  Mat4 viewProjection_;
  void AddOptionRows();

  struct Target {
    Rect rect;
    uint32_t item;  // index into items_
    HandleId id;    // the graphic's handle, checked before use
  };

  World* world_;
  std::vector<Canvas*> canvases_;  // enable order
  std::vector<Canvas*> sorted_;
  std::vector<UiDrawItem> items_;
  std::vector<Target> targets_;  // raycast targets, in draw order
  Ref<Object> pressed_;          // the handler's component
  Vec2 pressPosition_, lastPosition_;
  Ref<InputField> focused_;
  Ref<Dropdown> openDropdown_;
  bool swallowRelease_ = false;  // the press that closed a dropdown: its release clicks nothing
  // A handler ran since the last Rebuild: the list may be out of date.
  bool stale_ = false;
  struct TintSource {
    const Selectable* selectable;
    size_t firstItem;  // its target graphic is drawn at or after this item
  };
  std::vector<TintSource> tints_;
};

}  // namespace Tarvio::Engine
