#pragma once
// A choice of one option from a list. A click opens the list, drawn below the dropdown's own
// rectangle as one row per option of the same size; while it is open it sits above everything
// else: a click on a row picks that option and closes the list, a click anywhere else only
// closes it. The caption shows the chosen option's text. onValueChanged runs on a real change.

#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Tarvio::Engine {

struct DropdownOption {
  std::string text;
  std::string image;  // sprite name, may be empty
  void VisitFields(FieldVisitor& v) {
    v("text", text);
    v("image", image);
  }
  bool operator==(const DropdownOption&) const = default;
};

class Dropdown : public Selectable {
  TARVIO_COMPONENT(Dropdown)
 public:
  const std::vector<DropdownOption>& options() const { return options_; }
  void options(std::vector<DropdownOption> o);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  /// Index of the chosen option, kept within the options (0 when there are none).
  int value() const { return value_; }
  void value(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  TextBase* captionText() const { return captionText_.Get(); }
  void captionText(TextBase* t);
  /// Writes the chosen option's text into the caption.
  void RefreshShownValue();

  bool IsExpanded() const { return expanded_; }
  void Show();
  void Hide() { expanded_ = false; }
  /// Screen rectangle of option row `index` while the list is open.
  Rect OptionRect(int index) const;
  /// The row under `screen`, or -1.
  int OptionAt(Vec2 screen) const;

  UiEvent<int>& onValueChanged() { return onValueChanged_; }

  void OnPointerClick(const PointerEventData&) override;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override { RefreshShownValue(); }
  void OnDisable() override;

 private:
  void Set(int v, bool notify);

  std::vector<DropdownOption> options_;
  int value_ = 0;
  Ref<TextBase> captionText_;
  bool expanded_ = false;
  UiEvent<int> onValueChanged_;
};

}  // namespace Tarvio::Engine
