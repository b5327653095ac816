#pragma once
// A button: its click listeners run when the pointer is pressed and released on it while it is
// interactable.

#include "platform/ui/Selectable.h"

namespace Tarvio::Engine {

class Button : public Selectable {
  TARVIO_COMPONENT(Button)
 public:
  UiEvent<>& onClick() { return onClick_; }

  /// Runs the click listeners when the button is interactable, as a click would.
  void Press();
  void OnPointerClick(const PointerEventData&) override { Press(); }

 private:
  UiEvent<> onClick_;
};

}  // namespace Tarvio::Engine
