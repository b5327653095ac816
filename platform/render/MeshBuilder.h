#pragma once
// The procedural shapes the renderer draws, built on the CPU once and cached by the shape and,
// where the size changes the geometry (capsule, rounded box), the size. Shapes that stretch
// without distortion (box, sphere, cylinder, cone, plane, quad) are built at unit size and
// stretched by the model matrix, so every size of them shares one mesh and one instanced draw.
//
// Triangles wind so that (b − a) × (c − a) points out of the shape.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"

namespace Tarvio::Engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangles
  /// Half the extent of the shape in each axis (about the origin).
  Vec3 halfExtent;
};

enum class MeshShape : uint8_t { Box, RoundedBox, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

/// The shape for a content name ("box", "rounded_box", ...); false for an unknown name.
bool ParseMeshShape(std::string_view name, MeshShape& out);
/// Whether the shape is built at unit size and stretched by the model matrix.
bool StretchesWithSize(MeshShape shape);

/// Builds `shape` at `size` (use Vec3::One() for the stretching shapes).
MeshData BuildMesh(MeshShape shape, Vec3 size);
/// The same surface with every triangle on its own vertices, normals along the face: the
/// faceted low-poly look.
MeshData Facet(const MeshData& smooth);

/// The cache of built meshes. Ids are dense from 0, in the order meshes were first asked for.
class MeshLibrary {
 public:
  struct Entry {
    uint32_t id = 0;
    /// The model matrix stretches the mesh by the renderer's size.
    bool stretch = false;
  };

  /// The mesh for a renderer's shape name and size. An unknown name gives the box and one
  /// warning per name; a size component that is not finite or is negative counts as 0.
  /// `faceted` asks for the flat-shaded version (Facet).
  Entry Get(std::string_view shapeName, Vec3 size, bool faceted = false);
  Entry Get(MeshShape shape, Vec3 size, bool faceted = false);
  const MeshData& data(uint32_t id) const { return meshes_[id]; }
  size_t count() const { return meshes_.size(); }

 private:
  struct Key {
    MeshShape shape;
    bool faceted;
    int32_t x, y, z;  // size in millimetres; zero for stretching shapes
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = (static_cast<uint64_t>(k.shape) * 2 + k.faceted) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<uint64_t>(static_cast<uint32_t>(k.x)) + 0x632BE59BD9B4E019ull + (h << 6);
      h ^= static_cast<uint64_t>(static_cast<uint32_t>(k.y)) + 0x8CB92BA72F3D8DD7ull + (h << 6);
      h ^= static_cast<uint64_t>(static_cast<uint32_t>(k.z)) + 0xA0761D6478BD642Full + (h << 6);
      return static_cast<size_t>(h);
    }
  };
  std::unordered_map<Key, uint32_t, KeyHash> ids_;
  std::vector<MeshData> meshes_;
  std::vector<std::string> warned_;
};

}  // namespace Tarvio::Engine
