/*
 * Turns a list of mesh renderers into sorted, merged instanced draws. SceneBatcher::Build walks
 * the list once, skips what is disabled, almost fully transparent or out of view, and files the
 * rest as items in three lists. A 64-bit key packs shading, texture and mesh, so sorting by it
 * brings equal draw state together. Emit then unpacks the keys into batches, whose ranges index
 * one shared instance array. Mesh and texture ids come from the two libraries, which must outlive
 * the batcher.
 */
#include "platform/render/SceneBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"

namespace Tarvio::Engine {

// Matching is exact and case-sensitive: "flat" gives Lambert.
Shading ParseShading(std::string_view name) {
  if (name == "Flat") return Shading::Flat;
  if (name == "Unlit") return Shading::Unlit;
  return Shading::Lambert;
}

// names_ and images_ run in parallel and their index is the id, so this order must agree with
// kWhite = 0 and kShadow = 1.
TextureLibrary::TextureLibrary() {
  ImageRgba white(4, 4);
  std::fill(white.pixels.begin(), white.pixels.end(), uint8_t{255});
  names_ = {"", "#shadow"};
  images_.push_back(std::move(white));
  images_.push_back(MakeShadowBlob());
}

uint32_t TextureLibrary::Get(std::string_view name) {
  if (name.empty()) return kWhite;
  // Starts past the two built-in entries, so a material that names "#shadow" does not get the blob
  // through this search.
  for (size_t i = 2; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<uint32_t>(i);
  // A name that failed once is remembered, which spares another attempt to generate it and keeps
  // the warning to one.
  if (std::find(unknown_.begin(), unknown_.end(), name) != unknown_.end()) return kWhite;
  ImageRgba img;
  if (!MakeTexture(name, img)) {
    unknown_.emplace_back(name);
    Log::Warning("Unknown texture \"" + std::string(name) + "\": drawn plain");
    return kWhite;
  }
  names_.emplace_back(name);
  // Growing images_ can move its elements, so a reference from image() must not be held across a
  // call that adds a texture.
  images_.push_back(std::move(img));
  return static_cast<uint32_t>(images_.size() - 1);
}

namespace {

struct Plane {
  float a, b, c, d;
};

// The six planes of the view volume (Gribb and Hartmann), normals inwards.
void FrustumPlanes(const Mat4& vp, Plane out[6]) {
  // The matrix is stored by columns, so the elements of one row lie four apart.
  auto row = [&](int r) { return Plane{vp.m[r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]}; };
  Plane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](Plane x, Plane y, float s) {
    return Plane{x.a + s * y.a, x.b + s * y.b, x.c + s * y.c, x.d + s * y.d};
  };
  // A point is inside when -w <= x <= w in clip space. The left side reads w + x >= 0, which is
  // row 3 plus row 0; the right side takes the difference.
  out[0] = add(r3, r0, 1);
  out[1] = add(r3, r0, -1);
  out[2] = add(r3, r1, 1);
  out[3] = add(r3, r1, -1);
  // The near plane follows from -w <= z, the depth range of OpenGL.
  out[4] = add(r3, r2, 1);
  out[5] = add(r3, r2, -1);
}

bool SphereVisible(const Plane planes[6], Vec3 c, float r) {
  for (int i = 0; i < 6; ++i) {
    const Plane& p = planes[i];
    // The planes are not normalised, so the radius is scaled instead: with a normal of length 2
    // and r = 3, the sphere is outside below -6.
    float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r * len) return false;
  }
  return true;
}

// Zero and negative sizes become 0 as well, not just NaN and infinity.
float Finite(float v) {
  return std::isfinite(v) && v > 0 ? v : 0.0f;
}

// Shading takes the bits from 56 up, texture bits 32 to 55 and mesh the low 32. Shading 2, texture
// 1 and mesh 5 give 0x0200000100000005. The mask keeps a large texture id out of the shading bits;
// Emit must unpack the same layout.
uint64_t KeyOf(uint32_t mesh, uint32_t texture, Shading shading) {
  return (static_cast<uint64_t>(shading) << 56) |
         (static_cast<uint64_t>(texture & 0xFFFFFFu) << 32) | mesh;
}

}  // namespace

void SceneBatcher::Build(const RenderList& list, const Camera* camera,
                         const SceneSettings& settings, SceneFrame& out) {
  out.instances.clear();
  out.batches.clear();
  out.culled = 0;
  // Without a camera the matrices and clear colour are left as they were, so readers check
  // hasCamera first.
  out.hasCamera = camera != nullptr;
  if (!camera) return;
  out.view = camera->worldToCameraMatrix();
  out.projection = camera->projectionMatrix();
  out.viewProjection = out.projection * out.view;
  out.cameraPosition = camera->transform().position();
  out.clearColor = camera->backgroundColor();
  Vec3 forward = camera->transform().forward();
  Plane planes[6];
  FrustumPlanes(out.viewProjection, planes);

  opaque_.clear();
  shadows_.clear();
  transparent_.clear();
  const uint32_t planeMesh = meshes_->Get(MeshShape::Plane, Vec3::One()).id;
  static const Material kDefaultMaterial{};

  for (MeshRenderer* mr : list.meshRenderers()) {
    if (!mr || !mr->isActiveAndEnabled()) continue;
    // Just the first material counts; the default is static so that the reference stays valid.
    const Material& mat = mr->materials.empty() ? kDefaultMaterial : mr->materials.front();
    if (mat.color.a <= 0.002f) continue;
    Vec3 size{Finite(mr->size.x), Finite(mr->size.y), Finite(mr->size.z)};
    Shading shading = ParseShading(mat.shading);
    MeshLibrary::Entry mesh = meshes_->Get(mr->mesh, size, shading == Shading::Flat);
    // With stretch set, the size is applied here as a scale; otherwise the scale stays one, so the
    // size is not applied twice.
    Mat4 model = mr->transform().localToWorldMatrix() *
                 Mat4::TRS(mr->center, Quat::Identity(), mesh.stretch ? size : Vec3::One());
    const MeshData& data = meshes_->data(mesh.id);
    Vec3 h = data.halfExtent;
    // Absolute values make the box enclose the rotated shape: half extents of 1 turned 45 degrees
    // about y reach 0.71 + 0.71 = 1.41 along x.
    const float* m = model.m;
    // World-space half extents of the shape's box, and its centre.
    Vec3 ext{std::fabs(m[0]) * h.x + std::fabs(m[4]) * h.y + std::fabs(m[8]) * h.z,
             std::fabs(m[1]) * h.x + std::fabs(m[5]) * h.y + std::fabs(m[9]) * h.z,
             std::fabs(m[2]) * h.x + std::fabs(m[6]) * h.y + std::fabs(m[10]) * h.z};
    Vec3 centre{m[12], m[13], m[14]};
    // One NaN or infinite term spoils the sum, so a single test covers all six. A NaN depth would
    // also break the ordering that the transparent sort needs.
    if (!std::isfinite(ext.x + ext.y + ext.z + centre.x + centre.y + centre.z)) continue;
    // The length of the half extents is the radius of a sphere around the box: (1, 2, 2) gives 3.
    // A culled object loses its blob shadow too.
    if (settings.frustumCulling && !SphereVisible(planes, centre, ext.Magnitude())) {
      ++out.culled;
      continue;
    }
    // Looked up after culling, so a texture is not generated for an object out of view.
    uint32_t texture = textures_->Get(mat.texture);
    Item item;
    item.key = KeyOf(mesh.id, texture, shading);
    std::memcpy(item.data.model, model.m, sizeof(item.data.model));
    Color c = mat.color;
    item.data.color[0] = c.r;
    item.data.color[1] = c.g;
    item.data.color[2] = c.b;
    item.data.color[3] = Mathf::Clamp01(c.a);
    item.data.texture[0] = mat.mainTextureOffset.x;
    item.data.texture[1] = mat.mainTextureOffset.y;
    item.data.texture[2] = mat.textureScale.x;
    item.data.texture[3] = mat.textureScale.y;
    item.data.extra[0] = std::max(mat.emission, 0.0f);
    item.data.extra[1] = item.data.extra[2] = item.data.extra[3] = 0;
    // Distance along the view direction, not straight-line distance to the camera.
    item.depth = Vec3::Dot(centre - out.cameraPosition, forward);
    bool transparent = c.a < 0.999f;
    // Opaque floors and walls go after the props in front of them: the depth test then spares
    // their (textured, screen-filling) pixels wherever something nearer already stands.
    item.backdrop = !transparent && 2.0f * std::max(ext.x, ext.z) > settings.shadowMaxFootprint;
    (transparent ? transparent_ : opaque_).push_back(item);

    if (mr->castShadows && !transparent) {
      float bottom = centre.y - ext.y;
      float footprint = 2.0f * std::max(ext.x, ext.z);
      float height = bottom - settings.shadowGroundHeight;
      // The small negative margin lets objects sunk slightly into the ground keep their shadow.
      if (height >= -0.05f && footprint <= settings.shadowMaxFootprint && footprint > 0) {
        // Full strength on the ground, 0.75 at height 1, nothing from height 4 up.
        float fade = Mathf::Clamp01(1.0f - height / 4.0f);
        if (fade > 0) {
          Item s;
          s.backdrop = false;
          s.key = KeyOf(planeMesh, TextureLibrary::kShadow, Shading::Unlit);
          // Wider and fainter the higher the object is.
          float d = footprint * (1.4f + 0.4f * (1.0f - fade));
          // A footprint of 2 at height 1 gives a blob 2 * (1.4 + 0.1) = 3 wide. The lift of 0.02
          // keeps it from fighting with the ground in the depth test.
          Mat4 sm = Mat4::TRS({centre.x, settings.shadowGroundHeight + 0.02f, centre.z},
                              Quat::Identity(), {d, 1, d});
          std::memcpy(s.data.model, sm.m, sizeof(s.data.model));
          s.data.color[0] = s.data.color[1] = s.data.color[2] = 0;
          s.data.color[3] = settings.shadowStrength * fade;
          s.data.texture[0] = s.data.texture[1] = 0;
          s.data.texture[2] = s.data.texture[3] = 1;
          s.data.extra[0] = s.data.extra[1] = s.data.extra[2] = s.data.extra[3] = 0;
          s.depth = item.depth;
          shadows_.push_back(s);
        }
      }
    }
  }

  // Opaque: the props grouped by state, then the floors and walls grouped by state (front to
  // back inside a group would not change the image).
  std::stable_sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    // When the flags differ, the item that is not a backdrop sorts first; the key decides just
    // within the same kind.
    return a.backdrop != b.backdrop ? b.backdrop : a.key < b.key;
  });
  // Transparent: far to near, so nearer layers blend over farther ones.
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Item& a, const Item& b) { return a.depth > b.depth; });
  Emit(opaque_, RenderPass::Opaque, out);
  Emit(shadows_, RenderPass::Shadow, out);
  Emit(transparent_, RenderPass::Transparent, out);
}

void SceneBatcher::Emit(std::vector<Item>& items, RenderPass pass, SceneFrame& out) {
  for (const Item& it : items) {
    // Looks at the last batch alone, which preserves the item order: keys A, A, B, A give three
    // batches. Comparing the pass stops a run from crossing into the next list.
    bool extend = !out.batches.empty() && out.batches.back().pass == pass &&
                  KeyOf(out.batches.back().mesh, out.batches.back().texture,
                        out.batches.back().shading) == it.key;
    if (!extend) {
      DrawBatch b;
      b.pass = pass;
      b.mesh = static_cast<uint32_t>(it.key & 0xFFFFFFFFu);
      b.texture = static_cast<uint32_t>((it.key >> 32) & 0xFFFFFFu);
      b.shading = static_cast<Shading>(it.key >> 56);
      // Taken before the instance is pushed, so the batch covers instanceCount entries from here
      // on.
      b.firstInstance = static_cast<uint32_t>(out.instances.size());
      out.batches.push_back(b);
    }
    out.instances.push_back(it.data);
    ++out.batches.back().instanceCount;
  }
}

}  // namespace Tarvio::Engine
