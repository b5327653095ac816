/*
 * Turns anchors, pivot, offsets and scale into actual rectangles. Nothing is cached: a query
 * climbs to the top-most canvas, takes its root frame and folds ChildFrame down through the
 * RectTransforms in between, so field changes show at the next call. The component also holds
 * pointers to the object's enabled graphic, selectable and layout group, and PartsChanged wakes
 * skipped canvases above when these change.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace Tarvio::Engine {

void RectTransform::VisitFields(FieldVisitor& v) {
  v("anchorMin", anchorMin_);
  v("anchorMax", anchorMax_);
  v("pivot", pivot_);
  v("anchoredPosition", anchoredPosition_);
  v("sizeDelta", sizeDelta_);
}

void RectTransform::OnEnable() {
  // Parts enabled before this one was added found no RectTransform: pick them up now.
  GameObject& go = gameObject();
  // With several enabled graphics the first one found takes the slot; selectables and layout
  // groups follow the same rule.
  for (Graphic* g : go.GetComponents<Graphic>())
    if (g->enabled() && !graphic_) graphic_ = g;
  for (Selectable* s : go.GetComponents<Selectable>())
    if (s->enabled() && !selectable_) selectable_ = s;
  for (HorizontalLayoutGroup* l : go.GetComponents<HorizontalLayoutGroup>())
    if (l->enabled() && !layout_) layout_ = l;
  go.uiRect(this);
  PartsChanged();
}

void RectTransform::OnDisable() {
  graphic_ = nullptr;
  selectable_ = nullptr;
  layout_ = nullptr;
  // Another RectTransform may have taken the object's entry since, so only its own is cleared.
  if (gameObject().uiRect() == this) gameObject().uiRect(nullptr);
  PartsChanged();
}

void RectTransform::PartsChanged() const {
  // While no canvas is skipped (a menu being built, say) there is nothing to tell.
  UiSystem* ui = world().GetSystem<UiSystem>();
  if (!ui || ui->skippedCanvases_ == 0) return;
  // Climbs right up to the root, because nested canvases may each have been marked as drawing
  // nothing.
  for (const Transform* t = &transform(); t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    if (go.GetComponent<Canvas>())
      for (Canvas* c : go.GetComponents<Canvas>())
        if (c->drawsNothing_) {
          c->drawsNothing_ = false;
          // The counter goes down only together with a flag being cleared; if the two drifted
          // apart, the early return above would misjudge whether a canvas is still skipped.
          --ui->skippedCanvases_;
        }
  }
}

RectTransform* RectTransform::parentRect() const {
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (auto* r = p->gameObject().GetComponent<RectTransform>()) return r;
  return nullptr;
}

Canvas* RectTransform::canvas() const {
  // Overwritten at each canvas on the way up, so the last one found, the top-most, remains.
  Canvas* top = nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) top = c;
  return top;
}

namespace {
// The frame of `rt`, folded down from its root canvas; false outside any canvas.
bool FrameOf(const RectTransform& rt, detail::UiFrame& out) {
  std::vector<const Transform*> chain;
  const Canvas* canvas = nullptr;
  for (const Transform* t = &rt.transform(); t; t = t->parent()) {
    if (auto* c = t->gameObject().GetComponent<Canvas>()) {
      canvas = c;
      // An outer canvas wins: collect the objects between the element and this one.
      chain.clear();
      // Leaves out the canvas object itself, whose frame comes from CanvasRootFrame; an element on
      // that very object gets an empty chain and the root frame as it is.
      for (const Transform* u = &rt.transform(); u != t; u = u->parent()) chain.push_back(u);
    }
  }
  if (!canvas) return false;
  out = detail::CanvasRootFrame(*canvas);
  // The chain was gathered from the element upwards, so it is walked backwards: a child's frame
  // needs its parent's first. Objects without a RectTransform are passed over, and their position
  // and scale do not count.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (auto* r = (*it)->gameObject().GetComponent<RectTransform>())
      out = detail::ChildFrame(out, *r, **it);
  return true;
}
}  // namespace

Rect RectTransform::rect() const {
  detail::UiFrame f;
  if (!FrameOf(*this, f)) {
    // Outside a canvas the anchors have nothing to stretch over: the size is the delta.
    f.size = sizeDelta_;
    f.pivot = pivot_;
  }
  // The pivot is the origin: size 100 by 40 with pivot (0.5, 0.5) gives x = -50, y = -20.
  return {-f.size.x * f.pivot.x, -f.size.y * f.pivot.y, f.size.x, f.size.y};
}

Rect RectTransform::screenRect() const {
  detail::UiFrame f;
  if (!FrameOf(*this, f)) return {};
  // canvas() finds the same top-most canvas that FrameOf used, so it is not null once FrameOf has
  // succeeded.
  return detail::RootToScreen(*canvas(), detail::FrameRect(f));
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  RectTransform* parent = parentRect();
  float parentSize = 0;
  // For anchors 0 to 1 in a parent 300 wide, asking for 200 stores a delta of -100. Without a
  // parent the size 0 makes the delta equal the requested size.
  if (parent) parentSize = axis == 0 ? parent->rect().width : parent->rect().height;
  if (axis == 0)
    sizeDelta_.x = size - (anchorMax_.x - anchorMin_.x) * parentSize;
  else
    sizeDelta_.y = size - (anchorMax_.y - anchorMin_.y) * parentSize;
}

namespace detail {

UiFrame ChildFrame(const UiFrame& parent, const RectTransform& rt, const Transform& t) {
  Vec2 amin = rt.anchorMin(), amax = rt.anchorMax(), pivot = rt.pivot();
  // The parent's bottom-left corner measured from its pivot, which is where its origin lies.
  Vec2 pmin{-parent.size.x * parent.pivot.x, -parent.size.y * parent.pivot.y};
  Vec2 boxMin{pmin.x + amin.x * parent.size.x, pmin.y + amin.y * parent.size.y};
  Vec2 boxSize{(amax.x - amin.x) * parent.size.x, (amax.y - amin.y) * parent.size.y};
  // The point the anchored position counts from: a full stretch in a 200 by 100 parent, with both
  // pivots at the centre, gives boxMin (-100, -50) and ref (0, 0).
  Vec2 ref{boxMin.x + boxSize.x * pivot.x, boxMin.y + boxSize.y * pivot.y};
  Vec3 lp = t.localPosition(), ls = t.localScale();
  Vec2 at = ref + rt.anchoredPosition() + Vec2{lp.x, lp.y};
  UiFrame f;
  // The offset is scaled by the parent's scale only; the element's own scale goes into f.scale, so
  // it grows about its pivot without shifting it.
  f.origin = {parent.origin.x + parent.scale.x * at.x, parent.origin.y + parent.scale.y * at.y};
  f.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
  f.size = boxSize + rt.sizeDelta();
  f.pivot = pivot;
  return f;
}

Rect FrameRect(const UiFrame& f) {
  float x0 = f.origin.x - f.scale.x * f.size.x * f.pivot.x;
  float y0 = f.origin.y - f.scale.y * f.size.y * f.pivot.y;
  float w = f.scale.x * f.size.x, h = f.scale.y * f.size.y;
  // A negative scale or size mirrors the rectangle; its extent stays the same.
  if (w < 0) x0 += w, w = -w;
  // For example y0 = 10 with h = -50 becomes y0 = -40 with h = 50, which covers the same span.
  if (h < 0) y0 += h, h = -h;
  return {x0, y0, w, h};
}

}  // namespace detail
}  // namespace Tarvio::Engine
