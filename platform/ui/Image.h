#pragma once
// A sprite drawn in its rectangle, tinted by its colour; a Filled image shows only `fillAmount`
// of itself (a health bar, a cooldown mask), swept by its fill method.

#include <cstdint>
#include <string>

#include "platform/ui/Graphic.h"

namespace Tarvio::Engine {

class Image : public Graphic {
  TARVIO_COMPONENT(Image)
 public:
  enum class Type : uint8_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod : uint8_t {
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4
  };

  /// Sprite resource name ("Sprites/Coin"); empty draws a plain coloured rectangle.
  const std::string& sprite() const { return sprite_; }
  void sprite(std::string name) { sprite_ = std::move(name); }
  /// Content files call this field "imageType": "type" names the component there.
  Type type() const { return type_; }
  void type(Type t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void fillMethod(FillMethod m) { fillMethod_ = m; }
  /// 0..1, clamped; only drawn with Type::Filled.
  float fillAmount() const { return Mathf::Clamp01(fillAmount_); }
  void fillAmount(float f) { fillAmount_ = Mathf::Clamp01(f); }
  bool fillClockwise() const { return fillClockwise_; }
  void fillClockwise(bool v) { fillClockwise_ = v; }
  /// Where the fill starts: for Horizontal 0 left / 1 right, Vertical 0 bottom / 1 top, Radial
  /// 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin() const { return fillOrigin_; }
  void fillOrigin(int o) { fillOrigin_ = o; }
  bool preserveAspect() const { return preserveAspect_; }
  void preserveAspect(bool v) { preserveAspect_ = v; }

  void VisitFields(FieldVisitor& v) override;

 private:
  std::string sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1;
  bool fillClockwise_ = true;
  int fillOrigin_ = 2;
  bool preserveAspect_ = false;
};

}  // namespace Tarvio::Engine
