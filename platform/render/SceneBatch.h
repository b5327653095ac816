#pragma once
// The 3-D part of a frame, built on the CPU: every visible mesh renderer becomes one instance
// (model matrix, colour, texture offset and tiling, emission), and instances that share a mesh,
// a texture and a shading go out as one instanced draw. Opaque batches come first, sorted by
// state, the floors and walls after the props; then the blob shadows; then transparent
// instances (alpha below 1), back to front, neighbours of one kind merged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/ProceduralImages.h"

namespace Tarvio::Engine {

class Camera;
class RenderList;

enum class Shading : uint8_t { Lambert = 0, Flat = 1, Unlit = 2 };
/// "Flat", "Unlit", anything else Lambert.
Shading ParseShading(std::string_view name);

/// The per-instance attributes, as the GPU reads them.
struct InstanceData {
  float model[16];
  float color[4];
  float texture[4];  // offset u, v, tiling u, v
  float extra[4];    // emission, unused
};

enum class RenderPass : uint8_t { Opaque = 0, Shadow = 1, Transparent = 2 };

struct DrawBatch {
  RenderPass pass = RenderPass::Opaque;
  uint32_t mesh = 0;
  uint32_t texture = 0;
  Shading shading = Shading::Lambert;
  uint32_t firstInstance = 0;
  uint32_t instanceCount = 0;
};

/// Textures by name, generated on first use. Id 0 is plain white, 1 the shadow blob.
class TextureLibrary {
 public:
  static constexpr uint32_t kWhite = 0;
  static constexpr uint32_t kShadow = 1;

  TextureLibrary();
  /// The id for a material's texture: white for an empty or unknown name (one warning per
  /// unknown name).
  uint32_t Get(std::string_view name);
  const ImageRgba& image(uint32_t id) const { return images_[id]; }
  size_t count() const { return images_.size(); }

 private:
  std::vector<std::string> names_;
  std::vector<ImageRgba> images_;
  std::vector<std::string> unknown_;
};

struct SceneSettings {
  /// Height of the ground that blob shadows lie on.
  float shadowGroundHeight = 0;
  /// Objects wider than this (world units) cast no blob: floors and walls.
  float shadowMaxFootprint = 6;
  /// Opacity of a blob under an object standing on the ground.
  float shadowStrength = 0.35f;
  /// Skip objects whose bounds are outside the camera's view.
  bool frustumCulling = true;
};

struct SceneFrame {
  bool hasCamera = false;
  Mat4 view, projection, viewProjection;
  Vec3 cameraPosition;
  Color clearColor{0, 0, 0, 1};
  std::vector<InstanceData> instances;
  std::vector<DrawBatch> batches;
  int culled = 0;
};

class SceneBatcher {
 public:
  SceneBatcher(MeshLibrary& meshes, TextureLibrary& textures)
      : meshes_(&meshes), textures_(&textures) {}

  /// Fills `out` from the renderers in `list` as `camera` sees them; without a camera the frame
  /// has no batches.
  void Build(const RenderList& list, const Camera* camera, const SceneSettings& settings,
             SceneFrame& out);

 private:
  struct Item {
    uint64_t key;
    float depth;
    bool backdrop;  // a floor or wall: wider than a blob shadow is cast for
    InstanceData data;
  };
  void Emit(std::vector<Item>& items, RenderPass pass, SceneFrame& out);

  MeshLibrary* meshes_;
  TextureLibrary* textures_;
  std::vector<Item> opaque_, shadows_, transparent_;
};

}  // namespace Tarvio::Engine
