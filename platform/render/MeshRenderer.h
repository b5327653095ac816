#pragma once
// What an object looks like: a procedural mesh (a shape with its size) and the materials it is
// drawn with. The data lives here so that game code can paint materials (hit flashes, scrolling
// textures) headless exactly as windowed; the renderer only reads it.
//
// Shapes (`mesh`), with what `size` means for each (local units, before the transform's scale):
//   "box"          extent x × y × z
//   "rounded_box"  extent x × y × z, edges rounded by a fifth of the smallest extent
//   "sphere"       diameters along x, y and z
//   "capsule"      diameter x (and z), total height y (the caps are half-spheres)
//   "cylinder"     diameter x (and z), height y
//   "cone"         base diameter x (and z), height y; the tip points along +y
//   "plane"        x × z, facing +y (one-sided; y is ignored)
//   "quad"         x × y, facing −z (one-sided; z is ignored)
// Every shape is centred on `center`. An unknown name draws a box (with one warning).
//
// Textures (`Material::texture`) are generated in code: "Textures/Checker", "Textures/Stripes",
// "Textures/Noise", "Textures/Grass", "Textures/Water", "Textures/Sand", "Textures/Dots" and
// "Textures/Bricks" (grey-scale patterns the colour tints). Faces carry 0..1 texture
// coordinates; `textureScale` repeats the texture across a face, `mainTextureOffset` slides it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class World;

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
  /// "_MainTex" tiling: how many times the texture repeats across a face.
  Vec2 textureScale{1, 1};

  void VisitFields(FieldVisitor& v);

  /// Property access by shader name; false when the material has no such property.
  bool SetColor(std::string_view property, Color value);
  bool GetColor(std::string_view property, Color& out) const;
  bool SetTextureOffset(std::string_view property, Vec2 value);
  bool GetTextureOffset(std::string_view property, Vec2& out) const;
  bool SetTextureScale(std::string_view property, Vec2 value);
  bool GetTextureScale(std::string_view property, Vec2& out) const;
};

class MeshRenderer : public Component {
  TARVIO_COMPONENT(MeshRenderer)
 public:
  /// The shape drawn; the list and what `size` means for each are at the top of this file.
  std::string mesh = "box";
  /// Shape extent in local units before the transform's scale.
  Vec3 size{1, 1, 1};
  /// Offset of the shape from the object's origin, local units.
  Vec3 center{0, 0, 0};
  /// One material per sub-mesh; a shape has one.
  std::vector<Material> materials{Material{}};
  /// A soft round shadow on the ground below the object.
  bool castShadows = true;

  /// The first material, or null when there is none.
  Material* material() { return materials.empty() ? nullptr : &materials.front(); }

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderList;
  int renderSlot_ = -1;  // index in the world's render list while enabled
};

/// Text drawn in the world, turned towards the camera (floating damage numbers).
class TextMesh : public Component {
  TARVIO_COMPONENT(TextMesh)
 public:
  std::string text;
  Color color = Color::White();
  /// Height of a line in world units (times the transform's scale).
  float characterSize = 0.5f;
  /// 0 left, 1 centre, 2 right of the object's origin.
  int alignment = 1;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderList;
  int renderSlot_ = -1;  // index in the world's render list while enabled
};

/// The enabled mesh renderers and text meshes of a world, in the order they were enabled, so a
/// frame is drawn without walking the scene.
///
/// Each entry knows its slot, so enabling and disabling cost O(1) however many there are (a
/// level that destroys thousands of objects a frame would otherwise scan the list for each). A
/// disabled entry leaves a null slot behind; the list closes the gaps once they are half of it,
/// keeping the order. Readers skip null entries.
class RenderList final : public WorldSystem {
 public:
  /// The world's list, added on first use.
  static RenderList& Of(World& world);

  /// Enabled renderers in enabling order, with null gaps where some were disabled since.
  const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_.items; }
  const std::vector<TextMesh*>& textMeshes() const { return texts_.items; }
  /// How many entries are live (the lists above also hold gaps).
  size_t meshRendererCount() const { return meshes_.items.size() - meshes_.holes; }
  size_t textMeshCount() const { return texts_.items.size() - texts_.holes; }

 private:
  friend class MeshRenderer;
  friend class TextMesh;
  template <class T>
  struct Slots {
    std::vector<T*> items;
    size_t holes = 0;
    void Add(T* item);
    void Remove(T* item);
  };
  Slots<MeshRenderer> meshes_;
  Slots<TextMesh> texts_;
};

}  // namespace Tarvio::Engine
