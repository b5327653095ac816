/*
 * Keeps a chosen index within a list of options and mirrors the chosen text into a caption label.
 * The value setters and a replaced list go through Set, which clamps and stores the index,
 * refreshes the caption and only then raises the event; ClearOptions resets the index directly and
 * raises nothing. The open list is just a flag: its rows are worked out on demand from the
 * dropdown's own screen rectangle.
 */
#include "platform/ui/Dropdown.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace Tarvio::Engine {

void Dropdown::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v("options", options_);
  v("value", value_);
  v("captionText", captionText_);
}

void Dropdown::options(std::vector<DropdownOption> o) {
  options_ = std::move(o);
  // Fits the old index to the new list: index 4 with three new options becomes 2, and listeners
  // are told.
  Set(value_, true);
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options_.push_back({t, ""});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::captionText(TextBase* t) {
  captionText_ = Ref<TextBase>(t);
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  TextBase* caption = captionText_.Get();
  if (!caption) return;
  // The index can be out of range here, since VisitFields exposes it without clamping and OnCreate
  // refreshes without calling Set.
  bool valid = value_ >= 0 && value_ < static_cast<int>(options_.size());
  caption->text(valid ? options_[static_cast<size_t>(value_)].text : std::string());
}

void Dropdown::Set(int v, bool notify) {
  int n = static_cast<int>(options_.size());
  // An empty list is handled apart because its upper bound would be -1.
  int next = n == 0 ? 0 : Mathf::Clamp(v, 0, n - 1);
  bool changed = next != value_;
  value_ = next;
  RefreshShownValue();
  if (changed && notify) onValueChanged_.Invoke(value_);
}

void Dropdown::Show() {
  if (!IsInteractable() || options_.empty()) return;
  expanded_ = true;
  UiSystem::Of(world()).Opened(this);
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  expanded_ = false;
}

void Dropdown::OnPointerClick(const PointerEventData&) {
  if (expanded_)
    Hide();
  else
    Show();
}

Rect Dropdown::OptionRect(int index) const {
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return {};
  Rect r = rt->screenRect();
  // With y up, rows go downwards: for y = 100 and height 30, row 0 starts at 70 and row 1 at 40.
  return {r.x, r.y - r.height * static_cast<float>(index + 1), r.width, r.height};
}

int Dropdown::OptionAt(Vec2 screen) const {
  for (int i = 0; i < static_cast<int>(options_.size()); ++i)
    if (OptionRect(i).Contains(screen)) return i;
  return -1;
}

}  // namespace Tarvio::Engine
