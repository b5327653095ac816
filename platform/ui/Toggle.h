#pragma once
// An on/off switch. Its graphic (a check mark) is shown while it is on, through the graphic's
// canvasAlpha, so the graphic's colour stays the game's. onValueChanged runs only on a real
// change. In a ToggleGroup at most one toggle is on; switching one on switches the others off,
// and unless the group allows it the on toggle cannot be switched off by a click.

#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace Tarvio::Engine {

class ToggleGroup;

class Toggle : public Selectable {
  TARVIO_COMPONENT(Toggle)
 public:
  bool isOn() const { return isOn_; }
  void isOn(bool v) { Set(v, true); }
  void SetIsOnWithoutNotify(bool v) { Set(v, false); }

  Graphic* graphic() const { return graphic_.Get(); }
  void graphic(Graphic* g);
  ToggleGroup* group() const { return group_.Get(); }
  /// Joins `g` (or leaves any group with null); joining while on when another toggle of the group
  /// is on turns this one off.
  void group(ToggleGroup* g);

  UiEvent<bool>& onValueChanged() { return onValueChanged_; }

  /// A click flips the toggle (unless the group keeps its on toggle on).
  void OnPointerClick(const PointerEventData&) override;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;

 protected:
  /// Shows the state on the graphic; a toggle that shows it differently overrides this.
  virtual void UpdateGraphic();

 private:
  friend class ToggleGroup;
  void Set(bool v, bool notify);
  void JoinGroup(bool notify);

  bool isOn_ = true;
  Ref<Graphic> graphic_;
  Ref<ToggleGroup> group_;
  UiEvent<bool> onValueChanged_;
};

class ToggleGroup : public Component {
  TARVIO_COMPONENT(ToggleGroup)
 public:
  bool allowSwitchOff() const { return allowSwitchOff_; }
  void allowSwitchOff(bool v) { allowSwitchOff_ = v; }
  bool AnyTogglesOn() const;
  /// The toggles of this group that are on, in the order they joined.
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);

  void VisitFields(FieldVisitor& v) override;

 private:
  friend class Toggle;
  void Join(Toggle* t);
  void Leave(Toggle* t);
  void TurnedOn(Toggle* t, bool notify);

  bool allowSwitchOff_ = false;
  std::vector<Ref<Toggle>> toggles_;  // run time only
};

}  // namespace Tarvio::Engine
