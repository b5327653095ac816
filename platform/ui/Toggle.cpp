/*
 * Switches toggles on and off and keeps those of a group in step. Changes made by code, by clicks
 * and by the group go through Set, which updates the graphic, has the group switch off the others
 * and then calls the listeners.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace Tarvio::Engine {

void Toggle::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v("isOn", isOn_);
  v("graphic", graphic_);
  v("group", group_);
}

void Toggle::OnCreate() {
  // The group reference came from data: join it now that both exist.
  JoinGroup(false);
}

void Toggle::JoinGroup(bool notify) {
  ToggleGroup* g = group_.Get();
  if (!g) return;
  // Joining first puts this toggle in the list, so while it is on ActiveToggles is not empty and
  // front() is valid.
  g->Join(this);
  // The group keeps the toggle that was on first.
  if (isOn_ && g->ActiveToggles().front() != this) Set(false, notify);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  // Loading writes isOn directly, without Set, so the graphic is brought into line here.
  UpdateGraphic();
}

void Toggle::graphic(Graphic* g) {
  graphic_ = Ref<Graphic>(g);
  UpdateGraphic();
}

void Toggle::group(ToggleGroup* g) {
  if (ToggleGroup* old = group_.Get()) old->Leave(this);
  group_ = Ref<ToggleGroup>(g);
  JoinGroup(true);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic_.Get()) g->canvasAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::Set(bool v, bool notify) {
  if (v == isOn_) return;
  // Stored before the group is told, so the group already sees this toggle as on. The others go
  // off, and notify their listeners, before this one notifies its own.
  isOn_ = v;
  UpdateGraphic();
  if (v)
    if (ToggleGroup* g = group_.Get()) g->TurnedOn(this, notify);
  if (notify) onValueChanged_.Invoke(v);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  ToggleGroup* g = group_.Get();
  // This blocks clicks alone; code can still switch the last toggle off.
  if (isOn_ && g && !g->allowSwitchOff()) return;
  isOn(!isOn_);
}

void ToggleGroup::VisitFields(FieldVisitor& v) {
  v("allowSwitchOff", allowSwitchOff_);
}

void ToggleGroup::Join(Toggle* t) {
  for (const Ref<Toggle>& r : toggles_)
    if (r.Get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Leave(Toggle* t) {
  // Also drops references whose toggle is gone.
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return r.Get() == t || !r; });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& r : toggles_)
    if (Toggle* t = r.Get(); t && t->isOn()) out.push_back(t);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const {
  return !ActiveToggles().empty();
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  for (Toggle* t : ActiveToggles()) t->Set(false, notify);
}

void ToggleGroup::TurnedOn(Toggle* on, bool notify) {
  // ActiveToggles returns a copy, so a listener that joins or leaves the group does not disturb
  // this loop. Switching off does not call back into the group, so there is no recursion.
  for (Toggle* t : ActiveToggles())
    if (t != on) t->Set(false, notify);
}

}  // namespace Tarvio::Engine
