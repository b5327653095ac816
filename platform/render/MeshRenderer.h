#pragma once
// What an object looks like: a procedural mesh (a shape with its size, or a composition of
// shapes named by the renderer) and the materials it is drawn with. The data lives here so that
// game code can paint materials (hit flashes, scrolling textures) headless exactly as windowed;
// the renderer only reads it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

/// One material: a colour and a texture offset, named as shaders name their properties.
struct Material {
  /// "_Color": the tint; its alpha makes the material transparent below 1.
  Color color = Color::White();
  /// "_MainTex" offset, in texture units (scrolls the texture).
  Vec2 mainTextureOffset{0, 0};
  /// Texture resource ("Textures/Water"); empty for a plain colour.
  std::string texture;
  /// Flat, Lambert or Unlit (effects); unknown names draw Lambert.
  std::string shading = "Lambert";
  /// Extra brightness added to the colour (glowing spirits, sparks); 0..1.
  float emission = 0;

  void VisitFields(FieldVisitor& v);

  /// Property access by shader name; false when the material has no such property.
  bool SetColor(std::string_view property, Color value);
  bool GetColor(std::string_view property, Color& out) const;
  bool SetTextureOffset(std::string_view property, Vec2 value);
  bool GetTextureOffset(std::string_view property, Vec2& out) const;
};

class MeshRenderer : public Component {
  TARVIO_COMPONENT(MeshRenderer)
 public:
  /// The shape drawn: "box", "sphere", "capsule", "cylinder", "cone", "plane", "rounded_box"
  /// (the renderer documents the full list and what `size` means for each).
  std::string mesh = "box";
  /// Shape extent in local units before the transform's scale.
  Vec3 size{1, 1, 1};
  /// Offset of the shape from the object's origin, local units.
  Vec3 center{0, 0, 0};
  /// One material per sub-mesh; a shape has one.
  std::vector<Material> materials{Material{}};
  bool castShadows = true;

  /// The first material, or null when there is none.
  Material* material() { return materials.empty() ? nullptr : &materials.front(); }

  void VisitFields(FieldVisitor& v) override;
};

/// Text drawn in the world, facing wherever its object faces (floating damage numbers).
class TextMesh : public Component {
  TARVIO_COMPONENT(TextMesh)
 public:
  std::string text;
  Color color = Color::White();
  /// Height of a line in world units.
  float characterSize = 0.5f;
  /// 0 left, 1 centre, 2 right of the object's origin.
  int alignment = 1;

  void VisitFields(FieldVisitor& v) override;
};

void RegisterRenderComponents();

}  // namespace Tarvio::Engine
