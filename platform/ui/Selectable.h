#pragma once
// What the pointer talks to. UiSystem finds the top-most raycast target under the pointer and
// hands the pointer's events to the nearest PointerHandler on that element's object or above it
// (so the label inside a button clicks the button). Selectable is the base of the controls: an
// interactable flag, a tint for drawing, and listeners that live only at run time (copies and
// loaded templates start with none).

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "platform/ui/Graphic.h"

namespace Tarvio::Engine {

struct PointerEventData {
  Vec2 position;       // screen pixels
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // movement since the previous event
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  /// The pressed element hears the release wherever it happens.
  virtual void OnPointerUp(const PointerEventData&) {}
  /// Press and release on the same element.
  virtual void OnPointerClick(const PointerEventData&) {}
  /// Movement while pressed, to the pressed element.
  virtual void OnDrag(const PointerEventData&) {}
  /// Whether the handler takes the pointer now; false swallows the event (a disabled button
  /// under the pointer stays a wall, it does not pass the click to what is below).
  virtual bool AcceptsPointer() const { return true; }
};

/// Listeners of a UI event. Added during an invoke, a listener first runs on the next one;
/// removed during an invoke, it is not called again.
template <class... Args>
class UiEvent {
 public:
  using Id = uint64_t;
  Id AddListener(std::function<void(Args...)> f) {
    Id id = ++lastId_;
    subs_.emplace_back(id, event_.Subscribe(std::move(f)));
    return id;
  }
  bool RemoveListener(Id id) {
    for (auto it = subs_.begin(); it != subs_.end(); ++it)
      if (it->first == id) {
        subs_.erase(it);  // the subscription cancels itself
        return true;
      }
    return false;
  }
  void RemoveAllListeners() { subs_.clear(); }
  size_t listenerCount() const { return subs_.size(); }
  void Invoke(Args... args) { event_.Invoke(args...); }

 private:
  Event<Args...> event_;
  std::vector<std::pair<Id, Subscription>> subs_;
  Id lastId_ = 0;
};

class Selectable : public Component, public PointerHandler {
 public:
  bool interactable() const { return interactable_; }
  void interactable(bool v) { interactable_ = v; }
  /// Interactable, enabled and on an active object.
  bool IsInteractable() const;
  /// Held down by the pointer right now (for drawing).
  bool isPressed() const { return pressed_; }

  /// The graphic tinted by the control's state; the tint is applied when drawing.
  Graphic* targetGraphic() const { return targetGraphic_.Get(); }
  void targetGraphic(Graphic* g) { targetGraphic_ = Ref<Graphic>(g); }
  Color normalColor() const { return normalColor_; }
  void normalColor(Color c) { normalColor_ = c; }
  Color pressedColor() const { return pressedColor_; }
  void pressedColor(Color c) { pressedColor_ = c; }
  Color disabledColor() const { return disabledColor_; }
  void disabledColor(Color c) { disabledColor_ = c; }
  /// The tint for the current state.
  Color CurrentTint() const;

  bool AcceptsPointer() const override { return IsInteractable(); }
  void OnPointerDown(const PointerEventData&) override { pressed_ = true; }
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }

  void VisitFields(FieldVisitor& v) override;
  /// Subclasses that override these call them: the tint is drawn through them.
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  Ref<Graphic> targetGraphic_;
  Color normalColor_ = Color::White();
  Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
};

}  // namespace Tarvio::Engine
