/*
 * Collects the shapes that overlays draw into one flat list and decides whether an overlay or the
 * game gets a pointer event. Drawing walks the overlays forwards and a press walks them backwards,
 * so the one drawn last is asked first. The list holds plain pointers and owns nothing: an overlay
 * has to be removed before it is destroyed.
 */
#include "platform/ui/ScreenOverlay.h"

#include <algorithm>
#include <utility>

#include "platform/core/World.h"

namespace Tarvio::Engine {

void OverlayCanvas::Solid(const Rect& r, Color color) {
  OverlayShape& s = shapes.emplace_back();
  s.kind = OverlayShape::Kind::Solid;
  s.rect = r;
  s.color = color;
}

void OverlayCanvas::Sprite(const Rect& r, std::string sprite, Color color, float borderScale) {
  OverlayShape& s = shapes.emplace_back();
  s.kind = OverlayShape::Kind::Sprite;
  s.rect = r;
  s.color = color;
  s.sprite = std::move(sprite);
  s.borderScale = borderScale;
}

void OverlayCanvas::Text(std::string text, float size, Color color, const Rect& box,
                         TextAnchor anchor, bool bold) {
  OverlayShape& s = shapes.emplace_back();
  s.kind = OverlayShape::Kind::Text;
  s.rect = box;
  s.color = color;
  s.text = std::move(text);
  s.size = size;
  s.anchor = anchor;
  s.bold = bold;
}

ScreenOverlays& ScreenOverlays::Of(World& world) {
  return world.GetOrAddSystem<ScreenOverlays>();
}

// Adding an overlay again changes nothing: it keeps its place in the order.
void ScreenOverlays::Add(ScreenOverlay& overlay) {
  if (std::find(overlays_.begin(), overlays_.end(), &overlay) == overlays_.end())
    overlays_.push_back(&overlay);
}

void ScreenOverlays::Remove(const ScreenOverlay& overlay) {
  std::erase(overlays_, &overlay);
}

bool ScreenOverlays::Route(Pointer event, float x, float y) {
  switch (event) {
    case Pointer::Move:
      return captured_;
    case Pointer::Up: {
      // Read before it is cleared, so the release itself still counts as taken.
      bool captured = captured_;
      captured_ = false;
      return captured;
    }
    case Pointer::Down:
      // An overlay that changes the list from PressOverlay must return true, because going on
      // would use an invalid iterator.
      for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
        if ((*it)->PressOverlay(x, y)) return captured_ = true;
      return false;
  }
  return false;
}

void ScreenOverlays::Draw(OverlayCanvas& canvas) const {
  for (const ScreenOverlay* o : overlays_) o->DrawOverlay(canvas);
}

}  // namespace Tarvio::Engine
