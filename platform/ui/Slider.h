#pragma once
// A value between minValue and maxValue, shown by stretching its fill rectangle and placing its
// handle; dragged by the pointer along its direction. The value is kept clamped to the range
// (and rounded with wholeNumbers); onValueChanged runs only when the value really changes, also
// when a new range moves it.

#include <cstdint>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace Tarvio::Engine {

class Slider : public Selectable {
  TARVIO_COMPONENT(Slider)
 public:
  enum class Direction : uint8_t {
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3
  };

  float minValue() const { return minValue_; }
  void minValue(float v);
  float maxValue() const { return maxValue_; }
  void maxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void wholeNumbers(bool v);
  float value() const { return value_; }
  void value(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  /// The value as 0..1 of the range (0 when the range is empty).
  float normalizedValue() const;
  void normalizedValue(float t);
  Direction direction() const { return direction_; }
  void direction(Direction d) { direction_ = d; }

  /// Stretched from the slider's start to the value (its anchors are set).
  RectTransform* fillRect() const { return fillRect_.Get(); }
  void fillRect(RectTransform* r);
  /// Placed at the value (its anchors are set).
  RectTransform* handleRect() const { return handleRect_.Get(); }
  void handleRect(RectTransform* r);

  UiEvent<float>& onValueChanged() { return onValueChanged_; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;

 private:
  void Set(float v, bool notify);
  float Constrain(float v) const;
  void UpdateVisuals();
  void SetFromPointer(Vec2 screen);

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> fillRect_;
  Ref<RectTransform> handleRect_;
  UiEvent<float> onValueChanged_;
};

}  // namespace Tarvio::Engine
