/*
 * Places a group's active children in a row by rewriting their anchors, size and anchored
 * position. ApplyLayoutIn first measures the children against the given size, then derives the
 * row's start from the alignment and walks along it. While enabled, the group is registered in its
 * RectTransform's layout slot, which holds one group at a time.
 */
#include "platform/ui/LayoutGroup.h"

#include <vector>

#include "platform/core/GameObject.h"

namespace Tarvio::Engine {

void HorizontalLayoutGroup::VisitFields(FieldVisitor& v) {
  v("spacing", spacing_);
  v("padding", padding_);
  v("childAlignment", childAlignment_);
  v("reverseArrangement", reverseArrangement_);
}

void HorizontalLayoutGroup::OnEnable() {
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (rt && !rt->layout_) {
    rt->layout_ = this;
    rt->PartsChanged();
  }
}

void HorizontalLayoutGroup::OnDisable() {
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (rt && rt->layout_ == this) {
    rt->layout_ = nullptr;
    rt->PartsChanged();
  }
}

void HorizontalLayoutGroup::ApplyLayout() {
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  ApplyLayoutIn(rt->rect().size());
}

void HorizontalLayoutGroup::ApplyLayoutIn(Vec2 size) {
  struct Item {
    RectTransform* rt;
    Vec2 size;
  };
  std::vector<Item> items;
  for (Transform* child : transform().children()) {
    GameObject& go = child->gameObject();
    if (!go.activeSelf()) continue;
    RectTransform* rt = go.GetComponent<RectTransform>();
    if (!rt) continue;
    Vec2 box = rt->anchorMax() - rt->anchorMin();
    // Resolves stretching to a plain size: anchors spanning 0 to 0.5 of a 400-wide group with
    // delta -20 give 180. The size is written back below with equal anchors, so a second pass
    // measures the same 180, but the child no longer follows the group's size.
    items.push_back({rt, Vec2{box.x * size.x, box.y * size.y} + rt->sizeDelta()});
  }
  // Also keeps size() - 1 below from wrapping around, as it is unsigned.
  if (items.empty()) return;
  if (reverseArrangement_) std::reverse(items.begin(), items.end());

  float total = spacing_ * static_cast<float>(items.size() - 1);
  for (const Item& i : items) total += i.size.x;
  int a = static_cast<int>(childAlignment_);
  // The anchors are numbered row by row in threes: MiddleRight is 5, so 5 % 3 = 2 gives column 1
  // and 5 / 3 = 1 gives row 0.5.
  float column = (a % 3) * 0.5f;      // 0 left, 0.5 centre, 1 right
  float row = 1.0f - (a / 3) * 0.5f;  // 1 upper, 0.5 middle, 0 lower
  float innerW = size.x - padding_.left - padding_.right;
  float innerH = size.y - padding_.top - padding_.bottom;
  // A row wider than the inner width makes the difference negative: it spills to the right when
  // left-aligned, to both sides when centred, to the left when right-aligned.
  float x = padding_.left + (innerW - total) * column;
  for (const Item& i : items) {
    float y = padding_.bottom + (innerH - i.size.y) * row;
    Vec2 pivot = i.rt->pivot();
    // Anchored at the group's bottom-left corner, so the position is plain offsets.
    i.rt->anchorMin({0, 0});
    i.rt->anchorMax({0, 0});
    i.rt->sizeDelta(i.size);
    i.rt->anchoredPosition({x + i.size.x * pivot.x, y + i.size.y * pivot.y});
    x += i.size.x + spacing_;
  }
}

}  // namespace Tarvio::Engine
