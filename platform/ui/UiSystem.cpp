#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"

namespace Tarvio::Engine {

UiSystem& UiSystem::Of(World& world) {
  Input::Of(world);  // first, so its frame update runs before ours
  return world.GetOrAddSystem<UiSystem>(world);
}

void UiSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::RemoveCanvas(Canvas* c) {
  // Only canvases in the list are skipped, so a disabled one is walked afresh once back.
  if (c->drawsNothing_) {
    c->drawsNothing_ = false;
    --skippedCanvases_;
  }
  std::erase(canvases_, c);
  std::erase(sorted_, c);
  // The list may still name its elements: drop it, and build it again before the next event.
  items_.clear();
  targets_.clear();
  stale_ = true;
}

InputField* UiSystem::focusedInputField() const {
  return focused_.Get();
}

void UiSystem::Focus(InputField* f) {
  InputField* old = focused_.Get();
  focused_ = Ref<InputField>(f);
  if (old && old != f) old->DeactivateInputField();
}

void UiSystem::Unfocus(InputField* f) {
  if (focused_.Get() == f) focused_ = nullptr;
}

void UiSystem::Opened(Dropdown* d) {
  Dropdown* old = openDropdown_.Get();
  if (old && old != d) old->Hide();
  openDropdown_ = Ref<Dropdown>(d);
}

// ---- layout and draw list -------------------------------------------------------------------

void UiSystem::Rebuild() {
  sorted_.clear();
  const uint64_t reparentEpoch = world_->reparentEpoch();
  // canvases_ holds exactly the canvases between their OnEnable and OnDisable, which the world
  // delivers as soon as one is deactivated, disabled or destroyed: active and enabled already.
  for (Canvas* c : canvases_)
    if (c->RootAsOf(reparentEpoch, nestingEpoch_)) sorted_.push_back(c);
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder() < b->sortingOrder();
  });
  items_.clear();
  targets_.clear();
  tints_.clear();
  stale_ = false;
  projected_ = nullptr;
  viewerKnown_ = false;
  for (Canvas* c : sorted_) {
    // A hidden health bar's tree holds no part to draw until one below it is enabled.
    if (c->drawsNothing_ && c->drawsNothingEpoch_ == reparentEpoch) continue;
    pass_.canvas = c;
    pass_.worldSpace = c->renderMode() == RenderMode::WorldSpace;
    const size_t firstItem = items_.size(), firstTint = tints_.size();
    partsMet_ = 0;
    Walk(c->gameObject(), detail::CanvasRootFrame(*c), true);
    const bool empty = partsMet_ == 0;
    if (empty && !c->drawsNothing_) ++skippedCanvases_;
    if (!empty && c->drawsNothing_) --skippedCanvases_;
    c->drawsNothing_ = empty;
    c->drawsNothingEpoch_ = reparentEpoch;
    // A world-space canvas's items hold root-space rectangles until it is placed in the world:
    // one that draws nothing (a hidden health bar) costs no placement at all.
    if (pass_.worldSpace && items_.size() > firstItem) PlaceWorldCanvas(firstItem, firstTint);
  }

  for (const TintSource& t : tints_) {
    const Graphic* g = t.selectable->targetGraphic();
    for (size_t i = t.firstItem; i < items_.size(); ++i)
      if (items_[i].graphic == g) {
        Color k = t.selectable->CurrentTint();
        Color& c = items_[i].color;
        c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
        break;
      }
  }
  AddOptionRows();
}

void UiSystem::Walk(GameObject& go, const detail::UiFrame& parent, bool root) {
  detail::UiFrame frame = parent;
  const RectTransform* rt = go.uiRect();
  // Without a RectTransform an object is a plain group: its children use the parent's frame
  // and nothing of its own is drawn.
  if (rt) {
    if (rt->graphic_ || rt->selectable_ || rt->layout_) ++partsMet_;
    if (!root) frame = detail::ChildFrame(parent, *rt, go.transform());
    if (rt->layout_) rt->layout_->ApplyLayoutIn(frame.size);
    if (rt->selectable_ && rt->selectable_->targetGraphic())
      tints_.push_back({rt->selectable_, items_.size()});
    if (const Graphic* g = rt->graphic_) {
      UiDrawItem item;
      item.graphic = g;
      item.canvas = pass_.canvas;
      item.worldSpace = pass_.worldSpace;
      item.screenRect = detail::FrameRect(frame);  // world space: projected in PlaceWorldCanvas
      Color c = g->color();
      c.a *= g->canvasAlpha();
      item.color = c;
      item.scale = item.worldSpace ? 1.0f : frame.scale.x;
      if (!item.worldSpace && g->raycastTarget() && item.screenRect.width > 0 &&
          item.screenRect.height > 0)
        targets_.push_back({item.screenRect, static_cast<uint32_t>(items_.size()), g->handle()});
      items_.push_back(item);
    }
  }
  for (Transform* child : go.transform().children())
    if (child->gameObject().activeSelf()) Walk(child->gameObject(), frame, false);
}

void UiSystem::PlaceWorldCanvas(size_t firstItem, size_t firstTint) {
  const Canvas& canvas = *pass_.canvas;
  const detail::CanvasPlane plane = detail::CanvasPlane::Of(canvas.transform());
  if (OutOfView(plane, firstItem)) {
    // Nothing of it is in this frame's list: its tints have nothing to colour either.
    auto culled = [&](const TintSource& t) {
      const Graphic* g = t.selectable->targetGraphic();
      for (size_t i = firstItem; i < items_.size(); ++i)
        if (items_[i].graphic == g) return true;
      return false;
    };
    tints_.erase(std::remove_if(tints_.begin() + static_cast<std::ptrdiff_t>(firstTint),
                                tints_.end(), culled),
                 tints_.end());
    items_.resize(firstItem);
    return;
  }
  const Camera::ScreenProjection* projection = nullptr;
  if (const Camera* cam = canvas.projectingCamera()) {
    // The same camera projects a whole crowd of canvases: taken once per rebuild.
    if (cam != projected_) {
      projection_ = cam->screenProjection();
      projected_ = cam;
    }
    projection = &projection_;
  }
  for (size_t i = firstItem; i < items_.size(); ++i) {
    UiDrawItem& item = items_[i];
    item.screenRect =
        detail::WorldRootToScreen(plane, item.screenRect, item.worldCorners, projection);
    const Graphic* g = item.graphic;
    if (g->raycastTarget() && item.screenRect.width > 0 && item.screenRect.height > 0)
      targets_.push_back({item.screenRect, static_cast<uint32_t>(i), g->handle()});
  }
}

bool UiSystem::OutOfView(const detail::CanvasPlane& plane, size_t firstItem) {
  if (!viewerKnown_) {
    viewerKnown_ = true;
    const Camera* viewer = Camera::main(*world_);
    hasViewer_ = viewer != nullptr;
    if (hasViewer_) viewProjection_ = viewer->projectionMatrix() * viewer->worldToCameraMatrix();
  }
  if (!hasViewer_) return false;
  // Only images are left out: they draw inside their rectangles, where text may spill over its
  // box, and a pointer target stays in the list for hit-testing wherever it lies.
  Rect bounds;
  for (size_t i = firstItem; i < items_.size(); ++i) {
    const UiDrawItem& item = items_[i];
    if (item.graphic->raycastTarget() || !dynamic_cast<const Image*>(item.graphic)) return false;
    const Rect& r = item.screenRect;
    if (i == firstItem) {
      bounds = r;
    } else {
      float x0 = std::min(bounds.x, r.x), y0 = std::min(bounds.y, r.y);
      float x1 = std::max(bounds.xMax(), r.xMax()), y1 = std::max(bounds.yMax(), r.yMax());
      bounds = {x0, y0, x1 - x0, y1 - y0};
    }
  }
  // The world layer is drawn through the main camera: a canvas is out when all four corners of
  // what it draws lie beyond one and the same side of that camera's clip volume. The margin
  // keeps a quad that merely touches an edge in.
  const float* m = viewProjection_.m;
  const Vec3 corners[4] = {plane.At(bounds.x, bounds.y), plane.At(bounds.xMax(), bounds.y),
                           plane.At(bounds.xMax(), bounds.yMax()),
                           plane.At(bounds.x, bounds.yMax())};
  unsigned outside = 0x3f;
  for (const Vec3& p : corners) {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    float reach = std::fabs(w) * 1.01f + 1e-4f;
    unsigned sides = (x > reach ? 1u : 0u) | (x < -reach ? 2u : 0u) | (y > reach ? 4u : 0u) |
                     (y < -reach ? 8u : 0u) | (z < -reach ? 16u : 0u) | (z > reach ? 32u : 0u);
    outside &= sides;
    if (!outside) return false;
  }
  return true;
}

void UiSystem::AddOptionRows() {
  Dropdown* d = openDropdown_.Get();
  if (!d || !d->IsExpanded() || !d->isActiveAndEnabled()) return;
  const Canvas* canvas = d->gameObject().GetComponent<RectTransform>()
                             ? d->gameObject().GetComponent<RectTransform>()->canvas()
                             : nullptr;
  for (int i = 0; i < static_cast<int>(d->options().size()); ++i) {
    UiDrawItem row;
    row.canvas = canvas;
    row.screenRect = d->OptionRect(i);
    row.color = i == d->value() ? d->pressedColor() : d->normalColor();
    row.scale = canvas ? canvas->scaleFactor() : 1.0f;
    row.dropdown = d;
    row.optionIndex = i;
    row.optionText = d->options()[static_cast<size_t>(i)].text;
    items_.push_back(row);
  }
}

// ---- hit-testing ----------------------------------------------------------------------------

Graphic* UiSystem::Raycast(Vec2 screen) const {
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    if (!it->rect.Contains(screen)) continue;
    // The element may have gone since the list was built.
    auto* g = static_cast<Graphic*>(Object::Resolve(it->id));
    if (g == items_[it->item].graphic && g->isActiveAndEnabled() && g->raycastTarget()) return g;
  }
  return nullptr;
}

PointerHandler* UiSystem::HandlerAt(Vec2 screen) const {
  Graphic* g = Raycast(screen);
  if (!g) return nullptr;
  for (Transform* t = &g->transform(); t; t = t->parent()) {
    GameObject& go = t->gameObject();
    if (auto* h = go.GetComponent<PointerHandler>()) return h;
    if (auto* c = go.GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return nullptr;
}

// ---- pointer dispatch -----------------------------------------------------------------------

void UiSystem::OnFrameBegin(World&) {
  Input& input = Input::Of(*world_);
  input.Update();
  Rebuild();
  DispatchPointer();
  if (InputField* f = focused_.Get()) f->ProcessTyping(input);
}

void UiSystem::DispatchPointer() {
  // Copied: a handler may push input, which must wait for the next frame.
  std::vector<InputEvent> events = Input::Of(*world_).pointerEvents();
  for (const InputEvent& e : events) {
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        PointerDown(e.position);
        break;
      case InputEvent::Type::PointerMove:
        PointerMove(e.position);
        break;
      case InputEvent::Type::PointerUp:
        PointerUp(e.position);
        break;
      default:
        break;
    }
  }
}

namespace {
PointerHandler* AsHandler(Object* o) {
  return dynamic_cast<PointerHandler*>(o);
}
Object* AsObject(PointerHandler* h) {
  return dynamic_cast<Object*>(h);
}
}  // namespace

bool UiSystem::DropdownTakes(Vec2 p) {
  Dropdown* d = openDropdown_.Get();
  if (!d || !d->IsExpanded()) return false;
  int row = d->isActiveAndEnabled() ? d->OptionAt(p) : -1;
  d->Hide();
  openDropdown_ = nullptr;
  if (row >= 0) d->value(row);
  swallowRelease_ = true;
  return true;
}

void UiSystem::PointerDown(Vec2 p) {
  lastPosition_ = p;
  pressPosition_ = p;
  pressed_ = nullptr;
  if (DropdownTakes(p)) {
    stale_ = true;  // the list is gone: what was under it shows again
    return;
  }
  if (stale_) Rebuild();
  PointerHandler* h = HandlerAt(p);
  if (InputField* f = focused_.Get(); f && AsHandler(f) != h) f->DeactivateInputField();
  if (!h || !h->AcceptsPointer()) return;
  pressed_ = Ref<Object>(AsObject(h));
  h->OnPointerDown({p, p, {}});
  stale_ = true;
}

void UiSystem::PointerMove(Vec2 p) {
  Vec2 delta = p - lastPosition_;
  lastPosition_ = p;
  if (PointerHandler* h = AsHandler(pressed_.Get())) {
    h->OnDrag({p, pressPosition_, delta});
    stale_ = true;
  }
}

void UiSystem::PointerUp(Vec2 p) {
  Vec2 delta = p - lastPosition_;
  lastPosition_ = p;
  if (swallowRelease_) {
    swallowRelease_ = false;
    return;
  }
  PointerHandler* h = AsHandler(pressed_.Get());
  pressed_ = nullptr;
  if (!h) return;
  PointerEventData data{p, pressPosition_, delta};
  Object* pressedObject = AsObject(h);
  HandleId id = pressedObject->handle();
  h->OnPointerUp(data);
  // The release handler may have destroyed the element or changed what is under the pointer.
  if (Object::Resolve(id) != pressedObject) return;
  if (stale_) Rebuild();
  if (HandlerAt(p) == h && h->AcceptsPointer()) {
    h->OnPointerClick(data);
    stale_ = true;
  }
}

}  // namespace Tarvio::Engine
