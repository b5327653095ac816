/*
 * Draws one World through OpenGL ES 3.0: instanced mesh batches, then the UI that lives in the
 * world, then the UI laid over the screen. Each Draw first builds plain CPU data (scene_ by the
 * batcher, worldUi_ and overlayUi_ by BuildUi), then UploadDynamic copies it to GPU buffers and
 * Submit issues the draw calls, so the three stages must run in that order. Sprites and glyphs
 * share one atlas: building the UI places them, and the upload stage sends their pixels and makes
 * the texture taller when needed. A null gpu_ marks a renderer that failed to open, and Open, Of,
 * RenderFrame, Draw and ReadPixels all test it. GL calls act on the current context, so Draw and
 * the destructor make the window's context current first.
 */
#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessClock.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace Tarvio::Engine {

namespace {

// The UI atlas: 1024 texels wide, up to 2048 rows (every ES 3.0 GPU takes that size). Its
// texture starts with the rows a start needs and doubles when they fill: a returning start's
// kept images take about 240 rows, and room is left for one more shelf of 128-pixel sprites
// (a level's icons the cache does not hold yet) with their padding.
constexpr int kAtlasWidth = 1024;
// The atlas's v coordinates count over this full height, whatever the texture's height is at the
// moment; BindUiPipeline passes the ratio of the two to the shader.
constexpr int kAtlasMaxRows = 2048;
// The constructor doubles from here until the rows in use and the headroom fit, so the height
// stays a power of two.
constexpr int kFirstAtlasRows = 256;
constexpr int kAtlasHeadroomRows = 136;

// How often a frame may write the sprite cache while new sprites and glyphs keep coming.
constexpr std::chrono::seconds kSpriteCacheSaveInterval{5};

// ---- shaders (GLSL ES 3.00) -----------------------------------------------------------------

constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aTexture;
layout(location = 9) in vec4 aExtra;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vEmission;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // Normals through the cofactor matrix: right under non-uniform scale, and finite when an
  // axis is scaled to zero.
  mat3 m = mat3(model);
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float det = dot(m[0], cross(m[1], m[2]));
  vNormal = cofactor * aNormal * (det < 0.0 ? -1.0 : 1.0);
  vUv = aUv * aTexture.zw + aTexture.xy;
  vColor = aColor;
  vEmission = aExtra.x;
  gl_Position = uViewProjection * world;
}
)";

// The interpolated normal is normalised here because the cofactor matrix leaves it scaled. A face
// turned from the sun gets the ambient light alone, as the dot product is cut off at 0. Shading 2
// skips the light and keeps the plain albedo. Emission adds the albedo once more, scaled, and
// leaves alpha as it was.
constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vEmission;
uniform sampler2D uTexture;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uShading;
out vec4 oColor;
void main() {
  vec4 albedo = texture(uTexture, vUv) * vColor;
  vec3 rgb = albedo.rgb;
  if (uShading != 2) {
    vec3 n = normalize(vNormal);
    rgb = albedo.rgb * (uAmbient + uSunColor * max(dot(n, uToSun), 0.0));
  }
  oColor = vec4(rgb + albedo.rgb * vEmission, albedo.a);
}
)";

// Rescales v from the atlas's full height to the texture's present one. With 2048 atlas rows and a
// 256-row texture uAtlasRows is 8: row 128 has v = 0.0625, which becomes 0.5, again row 128 of the
// 256. Vertices therefore stay valid when the texture grows between building and drawing.
constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aParams;
uniform mat4 uMatrix;
uniform float uAtlasRows;  // the atlas's rows over the texture's: it grows as it fills
out vec2 vUv;
out vec4 vColor;
out vec2 vParams;
void main() {
  vUv = vec2(aUv.x, aUv.y * uAtlasRows);
  vColor = aColor;
  vParams = aParams;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// One shader serves sprites and glyphs, so both can share a draw call. The two parameters arrive
// as bytes scaled to 0..1: a first byte up to 127 (0.498) takes the sprite branch, 128 and above
// the distance field. A second parameter of 1 moves the glyph's edge from 0.5 to 0.42. The lower
// limit on w keeps the two bounds of smoothstep apart, since it is undefined when they are equal.
constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec2 vParams;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
  vec4 t = texture(uAtlas, vUv);
  if (vParams.x < 0.5) {
    oColor = t * vColor;
  } else {
    // Distance field: 0.5 is the glyph's edge; bold moves the edge outwards.
    float edge = 0.5 - vParams.y * 0.08;
    float w = max(fwidth(t.a) * 0.7, 0.004);
    oColor = vec4(vColor.rgb, vColor.a * smoothstep(edge - w, edge + w, t.a));
  }
}
)";

// Returns a shader the caller must delete, or 0 with the driver's log in `error`; a shader that
// failed is deleted here.
GLuint CompileShader(GLenum type, const char* source, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof(log), nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Returns a program the caller owns, or 0 with the log of the step that failed in `error`.
// Whatever was created before the failure is deleted on each way out.
GLuint LinkProgram(const char* vs, const char* fs, std::string& error) {
  GLuint v = CompileShader(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is merely marked for deletion here; GL frees it together with the program,
  // so the callers have just the program to look after.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof(log), nullptr, log);
    error = log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Column-major orthographic projection of screen pixels (bottom-left origin) to clip space.
Mat4 ScreenMatrix(int w, int h) {
  // Maps x = 0 to -1 and x = w to 1: with w = 720, pixel 360 gives 360 * 2 / 720 - 1 = 0, the
  // middle. The same holds for y from the bottom up. The lower limit of 1 avoids dividing by zero
  // for a window without area.
  Mat4 m;
  m.m[0] = 2.0f / static_cast<float>(std::max(w, 1));
  m.m[5] = 2.0f / static_cast<float>(std::max(h, 1));
  m.m[10] = -1;
  m.m[12] = -1;
  m.m[13] = -1;
  return m;
}

// Alpha is multiplied too, so tinting with a half-transparent colour also fades the result.
Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// ---- GPU objects ------------------------------------------------------------------------------

struct Renderer::Gpu {
  // The vertex array records the attribute layout and the index buffer. The instance attributes
  // are the exception: their pointers are set anew for each batch in SubmitScene.
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  GLuint meshProgram = 0, uiProgram = 0;
  // GL ignores a uniform set at location -1, so a name the driver dropped from a program does no
  // harm.
  GLint uViewProjection = -1, uTexture = -1, uToSun = -1, uSunColor = -1, uAmbient = -1,
        uShading = -1;
  GLint uMatrix = -1, uAtlas = -1, uAtlasRows = -1;
  // Indexed by the mesh library's ids: entry i holds the library's mesh i, which is why entries
  // are appended in id order and none is removed while the renderer lives.
  std::vector<Mesh> meshes;
  // Indexed by the texture library's ids, in the same way as the meshes.
  std::vector<GLuint> textures;
  GLuint atlas = 0;
  /// Rows of the atlas texture: the atlas's upper part, doubled whenever it fills.
  int atlasHeight = 0;
  GLuint instanceBuffer = 0;
  // In bytes, unlike the two UI capacities below, which count vertices and indices. None of the
  // three shrinks.
  size_t instanceCapacity = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  size_t uiVertexCapacity = 0, uiIndexCapacity = 0;
  // Set by the first GL error, after which CheckErrors stays silent, so a fault that repeats in
  // every frame fills one log line.
  bool reportedError = false;

  // Needs the context that made these objects to be current. GL ignores the name 0 in these calls,
  // so an instance that was only partly set up, as after a failed link in the constructor, can be
  // destroyed as well.
  ~Gpu() {
    for (Mesh& m : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    glDeleteTextures(1, &atlas);
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiVbo);
    glDeleteBuffers(1, &uiIbo);
    glDeleteProgram(meshProgram);
    glDeleteProgram(uiProgram);
  }

  // Uploads the meshes added to the library since the last call; the number held so far is the
  // next id to fetch. A mesh already uploaded is not looked at again, so changing its data in the
  // library later would not reach the GPU.
  void EnsureMeshes(const MeshLibrary& lib) {
    while (meshes.size() < lib.count()) {
      const MeshData& d = lib.data(static_cast<uint32_t>(meshes.size()));
      Mesh m;
      glGenVertexArrays(1, &m.vao);
      glBindVertexArray(m.vao);
      glGenBuffers(1, &m.vbo);
      glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(MeshVertex)),
                   d.vertices.data(), GL_STATIC_DRAW);
      glGenBuffers(1, &m.ibo);
      // The index buffer binding is part of the vertex array's state, so the vertex array has to
      // be bound before this line.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
      // Indices take two bytes each, matching GL_UNSIGNED_SHORT in SubmitScene's draw call. A mesh
      // can thus address at most 65536 vertices.
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * 2),
                   d.indices.data(), GL_STATIC_DRAW);
      constexpr GLsizei stride = sizeof(MeshVertex);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
      // Attributes 3 to 9 are the four model matrix columns, the colour, the texture scale and
      // offset, and the extra values. Divisor 1 makes them advance once per instance instead of
      // once per vertex.
      for (GLuint a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
      m.indexCount = static_cast<GLsizei>(d.indices.size());
      meshes.push_back(m);
    }
    // Unbinds the last vertex array, so that a later index buffer binding elsewhere does not
    // change it.
    glBindVertexArray(0);
  }

  // Works like EnsureMeshes: the number of textures held is the next id to upload, and the loop
  // catches up with the library.
  void EnsureTextures(const TextureLibrary& lib) {
    while (textures.size() < lib.count()) {
      const ImageRgba& img = lib.image(static_cast<uint32_t>(textures.size()));
      GLuint t = 0;
      glGenTextures(1, &t);
      glBindTexture(GL_TEXTURE_2D, t);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   img.pixels.data());
      // The smaller levels are averaged here: a software driver makes glGenerateMipmap a draw
      // per level through shaders it compiles first, a tenth of a second at the first frame.
      ImageRgba level;
      // Points at the library's image for the first step and at `level` afterwards. HalfSize
      // returns a new image before the assignment replaces `level`, so reading from it while it is
      // also the target works.
      const ImageRgba* from = &img;
      // Runs until both sides are 1: a 4 × 2 image gives levels of 2 × 1 and 1 × 1. The chain has
      // to reach 1 × 1, because a texture with missing levels is incomplete under a mipmap filter
      // and does not sample its image.
      for (int i = 1; from->width > 1 || from->height > 1; ++i) {
        level = HalfSize(*from);
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.pixels.data());
        from = &level;
      }
      // The size is still this texture's id, as it is pushed at the end. The shadow blob is
      // clamped so that filtering at its border does not mix in the opposite side; the other
      // textures repeat in order to tile.
      bool shadow = textures.size() == TextureLibrary::kShadow;
      GLint wrap = shadow ? GL_CLAMP_TO_EDGE : GL_REPEAT;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      textures.push_back(t);
    }
  }

  // Overwrites `atlas` without deleting what it named, so GrowAtlas keeps the old name first. The
  // new texture is left bound, which GrowAtlas depends on.
  void MakeAtlasTexture(int width, int height) {
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    // Left undefined: only what the atlas hands out is sampled, and it arrives as uploads.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    atlasHeight = height;
  }

  // A taller texture with the rows so far copied over (on the GPU), for an atlas that filled
  // what it had: a whole 2048-square atlas costs 16 MB where a run mostly uses a few hundred rows.
  void GrowAtlas(int width, int needed, int limit) {
    // Doubles until `needed` fits: from 256 rows, a need of 700 passes 512 and ends at 1024.
    // `limit` caps the result.
    int height = atlasHeight;
    while (height < needed && height < limit) height *= 2;
    height = std::min(height, limit);
    // Already tall enough, or at the limit: the texture stays as it is.
    if (height <= atlasHeight) return;
    GLuint old = atlas;
    int oldHeight = atlasHeight;
    // The framebuffer bound now may not be number 0, for example when drawing goes to an offscreen
    // target, so its name is read and put back after the copy.
    GLint readBinding = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, old, 0);
    // Leaves the new texture bound, and the copy below writes into the bound texture while reading
    // from the framebuffer that the old one is attached to. The old texture can be deleted only
    // after that copy.
    MakeAtlasTexture(width, height);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, oldHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &old);
  }

  // Reads one pending error code, which also clears it. `where` finishes the log sentence, as in
  // "OpenGL error 0x0502 while drawing a frame".
  void CheckErrors(const char* where) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR || reportedError) return;
    reportedError = true;
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%04X", e);
    Log::Error(std::string("OpenGL error ") + hex + " " + where);
  }
};

// ---- opening ----------------------------------------------------------------------------------

Renderer* Renderer::Open(World& world, const RendererConfig& config) {
  // A world gets one Renderer at most. If an earlier try failed, the system is still there without
  // gpu_, and this returns null without trying again.
  if (Renderer* r = world.GetSystem<Renderer>()) return r->gpu_ ? r : nullptr;
  std::string error;
  std::unique_ptr<Window> window = Window::Create(config.window, &error);
  if (!window) {
    Log::Error("Renderer unavailable: " + error);
    return nullptr;
  }
  // The system joins the world before its success is known. When the constructor gives up, the
  // Renderer stays in the world with a null gpu_, which is what the test at the top of this method
  // finds on the next call.
  Renderer& r = world.AddSystem<Renderer>(world, config, std::move(window));
  if (!r.gpu_) return nullptr;  // the constructor logged why
  return &r;
}

// Hides a renderer that failed to start: callers get null for it, just as when no renderer was
// added.
Renderer* Renderer::Of(World& world) {
  Renderer* r = world.GetSystem<Renderer>();
  return r && r->gpu_ ? r : nullptr;
}

Renderer::Renderer(World& world, const RendererConfig& config, std::unique_ptr<Window> window)
    : world_(&world), config_(config), window_(std::move(window)), batcher_(meshes_, textures_),
      atlas_(kAtlasWidth, kAtlasMaxRows) {
  // Has to come before FontFor, which hands the font a pointer to spriteCache_ to keep its glyphs
  // in. Without a device or a data directory the cache keeps its default state, with no file path
  // given.
  if (const Device* device = world.GetSystem<Device>(); device && !device->config().dataDir.empty())
    spriteCache_ = SpriteCache(device->config().dataDir / SpriteCache::kFileName);
  // FontFor falls back to defaultFont_ itself, which is still being set here, so a default font
  // that cannot be loaded leaves no font at all. The text methods test for that.
  defaultFont_ = FontFor(config_.defaultFont);
  RenderList::Of(world);
  UiSystem::Of(world);

  std::string error;
  auto gpu = std::make_unique<Gpu>();
  {
    DriverAllocationScope driverStartup;  // the shader compiler's own lasting allocations
    gpu->meshProgram = LinkProgram(kMeshVertex, kMeshFragment, error);
    if (gpu->meshProgram) gpu->uiProgram = LinkProgram(kUiVertex, kUiFragment, error);
    // Every program is linked: the compiler's own tables (Mesa keeps its built-in functions'
    // code, megabytes) may go; a later compile would bring them back.
    glReleaseShaderCompiler();
  }
  // Returning before gpu_ is set is how failure is reported: the local Gpu is destroyed while the
  // context still exists, and Open sees the null pointer.
  if (!gpu->meshProgram || !gpu->uiProgram) {
    Log::Error("Renderer unavailable: shader failed: " + error);
    return;
  }
  GLuint mp = gpu->meshProgram;
  gpu->uViewProjection = glGetUniformLocation(mp, "uViewProjection");
  gpu->uTexture = glGetUniformLocation(mp, "uTexture");
  gpu->uToSun = glGetUniformLocation(mp, "uToSun");
  gpu->uSunColor = glGetUniformLocation(mp, "uSunColor");
  gpu->uAmbient = glGetUniformLocation(mp, "uAmbient");
  gpu->uShading = glGetUniformLocation(mp, "uShading");
  gpu->uMatrix = glGetUniformLocation(gpu->uiProgram, "uMatrix");
  gpu->uAtlas = glGetUniformLocation(gpu->uiProgram, "uAtlas");
  gpu->uAtlasRows = glGetUniformLocation(gpu->uiProgram, "uAtlasRows");

  glGenBuffers(1, &gpu->instanceBuffer);
  // The texture holds what is placed so far and room for one more shelf of the tallest
  // sprites (a level's icons that the cache does not hold yet); it doubles when that fills.
  PlaceKeptImages();
  // Placed, the kept images live on in the atlas and the file; their copies here may go.
  spriteCache_.ReleasePixels();
  // Whole powers of two: the software rasteriser compiles its texture sampling for those
  // apart from other heights.
  int atlasRows = kFirstAtlasRows;
  // Reads the rows in use, so PlaceKeptImages has to come first. With 240 rows used, 240 + 136 =
  // 376 makes 256 too small and gives 512; with 120 rows used the sum is exactly 256, which is
  // enough.
  while (atlasRows < atlas_.usedRows() + kAtlasHeadroomRows && atlasRows < atlas_.maxRows())
    atlasRows *= 2;
  // Placing images has only queued their pixels. They reach this texture with the first
  // UploadDynamic.
  gpu->MakeAtlasTexture(atlas_.width(), std::min(atlas_.maxRows(), atlasRows));

  glGenVertexArrays(1, &gpu->uiVao);
  glBindVertexArray(gpu->uiVao);
  glGenBuffers(1, &gpu->uiVbo);
  glGenBuffers(1, &gpu->uiIbo);
  glBindBuffer(GL_ARRAY_BUFFER, gpu->uiVbo);
  // Recorded in the UI vertex array, which UploadDynamic relies on. Later refills keep the same
  // buffer names, so these bindings and attribute pointers need no second setup.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->uiIbo);
  constexpr GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // Four colour bytes scaled to 0..1, so 255 arrives in the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, r)));
  glEnableVertexAttribArray(3);
  // Two neighbouring bytes starting at `mode` become the shader's aParams: the choice between
  // sprite and glyph, and the boldness.
  glVertexAttribPointer(3, 2, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, mode)));
  glBindVertexArray(0);
  gpu->CheckErrors("while preparing the renderer");
  // From here on the renderer counts as working. It is set after the last step that can fail, so
  // gpu_ does not point at a half-built set of objects.
  gpu_ = std::move(gpu);
  FitScreenArea();
}

// Fits the game's screen into the window within the widest allowed aspect and passes the result to
// the camera and the input together, so that drawing and pointer positions agree. An unchanged
// area returns early, which makes it cheap enough to call for each size event and each Draw.
void Renderer::FitScreenArea() {
  ScreenArea area = ScreenArea::Fit(window_->width(), window_->height(), config_.widestAspect);
  if (area == area_) return;
  area_ = area;
  width_ = area.width;
  height_ = area.height;
  Camera::SetScreenSize(*world_, width_, height_);
  Input::Of(*world_).screenArea(area_);
}

Renderer::~Renderer() {
  // Writes whatever Draw's save interval was still holding back.
  if (spriteCache_.dirty()) spriteCache_.Save();
  // Deleting GL objects needs their context to be current. gpu_ is then reset by hand, so that
  // this happens while window_ still exists, whatever order the members are destroyed in.
  if (window_) window_->MakeCurrent();
  gpu_.reset();
}

// ---- events ---------------------------------------------------------------------------------

bool Renderer::FilterEvent(const void* sdlEvent, void* self) {
  // Static, because the window takes a plain function: PollEvents passes the renderer along as
  // `self`. Size changes are handled here, pointer events go to the screen overlays, and for those
  // the result is the overlays' own answer. Other events return false.
  auto* r = static_cast<Renderer*>(self);
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    // The screen follows at once, so this frame's pointer events map through the new area.
    r->FitScreenArea();
    return true;
  }
  auto* overlays = r->world_->GetSystem<ScreenOverlays>();
  if (!overlays) return false;
  bool down = false, up = false, move = false;
  float wx = 0, wy = 0;  // window pixels, top-left origin, y down
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also reports touches as mouse events carrying this id. The finger events below already
      // cover them, so counting both would route one touch twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      down = e.type == SDL_MOUSEBUTTONDOWN;
      up = !down;
      wx = static_cast<float>(e.button.x);
      wy = static_cast<float>(e.button.y);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
      down = e.type == SDL_FINGERDOWN;
      up = !down;
      // SDL gives finger positions as fractions of the window: 0.5 across a window 1080 wide is
      // pixel 540. After this, mouse and touch share the same units.
      wx = e.tfinger.x * static_cast<float>(r->area_.windowWidth);
      wy = e.tfinger.y * static_cast<float>(r->area_.windowHeight);
      break;
    case SDL_MOUSEMOTION:
    case SDL_FINGERMOTION:
      move = true;
      break;
    default:
      return false;
  }
  using Pointer = ScreenOverlays::Pointer;
  // Moves are passed on without a position, so overlays learn that the pointer moved but not where
  // to.
  if (move) return overlays->Route(Pointer::Move, 0, 0);
  // A press on a bar beside the game's screen goes nowhere (the input drops it too).
  if (down && !r->area_.Contains(wx, wy)) return false;
  // Overlays count normalised over the game's screen, top-left origin, y down.
  Vec2 p = r->area_.FromWindow(wx, wy);
  // FromWindow's y grows upwards, hence the flip: in a screen 1560 high, y = 390 gives 1 - 0.25 =
  // 0.75, three quarters of the way down. Releases on a side bar do get this far, unlike presses,
  // so a press begun on an overlay still receives its end.
  float nx = p.x / static_cast<float>(std::max(r->width_, 1));
  float ny = 1.0f - p.y / static_cast<float>(std::max(r->height_, 1));
  return overlays->Route(up ? Pointer::Up : Pointer::Down, nx, ny);
}

// Feeds the window's events to the input, with FilterEvent seeing them on the way.
bool Renderer::PollEvents() {
  return window_->PumpEvents(Input::Of(*world_), &Renderer::FilterEvent, this);
}

void Renderer::OnFrameBegin(World&) {
  // Comes before the key test, so that the test reads the input with this frame's events in it.
  PollEvents();
  if (Input::Of(*world_).GetKeyDown(Key::F3)) config_.showFrameCounter = !config_.showFrameCounter;
}

// ---- frame ----------------------------------------------------------------------------------

void Renderer::RenderFrame() {
  // Draws a frame and shows it. ReadPixels uses Draw without this method, so its frames are
  // neither shown nor counted in the smoothed time.
  if (!gpu_) return;
  auto now = std::chrono::steady_clock::now();
  // A time point still at the epoch means there was no earlier frame, so there is no interval to
  // measure yet.
  if (lastFrame_.time_since_epoch().count() != 0) {
    double ms = std::chrono::duration<double, std::milli>(now - lastFrame_).count();
    // A running average in which a new frame weighs a tenth: 16 ms followed by a 26 ms frame gives
    // 14.4 + 2.6 = 17 ms. The first interval is taken whole, or the figure would climb slowly from
    // zero.
    smoothedFrameMs_ = smoothedFrameMs_ == 0 ? ms : smoothedFrameMs_ * 0.9 + ms * 0.1;
  }
  lastFrame_ = now;
  Draw();
  window_->SwapBuffers();
  static bool firstShown = false;  // once per process: how long a start takes to show anything
  if (!firstShown && !window_->offscreen()) {
    firstShown = true;
    char ms[32];
    std::snprintf(ms, sizeof(ms), "%.0f", MillisecondsSinceProcessStart());
    Log::Info(std::string("[Renderer] First frame shown after ") + ms + " ms");
  }
}

void Renderer::Draw() {
  // Shared by RenderFrame and ReadPixels; it leaves the finished picture in the framebuffer
  // without swapping.
  if (!gpu_) return;
  auto start = std::chrono::steady_clock::now();
  window_->MakeCurrent();
  // Comes before the scene and UI are built, as both depend on the size set here: the camera
  // through SetScreenSize, the overlays through width_ and height_.
  FitScreenArea();
  stats_ = {};
  batcher_.Build(RenderList::Of(*world_), Camera::main(*world_), config_.scene, scene_);
  // Laying out text and looking up sprites can add images to the atlas, so this has to finish
  // before UploadDynamic collects them.
  BuildUi();
  stats_.buildMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  {
    // The software driver compiles each state's shader variant at its first draw and keeps it.
    DriverAllocationScope driverWork;
    // Submit uses the mesh and texture ids in the batches as indices into the GPU lists, and reads
    // the atlas texture's height. Both are brought up to date here.
    UploadDynamic();
    Submit();
  }
  stats_.instances = static_cast<int>(scene_.instances.size());
  stats_.culled = scene_.culled;
  stats_.uiVertices = static_cast<int>(worldUi_.vertices.size() + overlayUi_.vertices.size());
  // Covers building, uploading and issuing the calls. The GPU may still be working on the frame,
  // so this is not the full cost of drawing it.
  stats_.cpuMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The frame counter's text is built before its own frame has been measured, so it shows this
  // copy from the Draw before.
  shownStats_ = stats_;
  gpu_->CheckErrors("while drawing a frame");
  // Sprites drawn for this frame are kept for the next start: the first time at once, then at
  // most every few seconds (not in every frame that meets a new glyph), and when it closes.
  if (spriteCache_.dirty() && (spriteCacheSaved_ == std::chrono::steady_clock::time_point{} ||
                               start - spriteCacheSaved_ >= kSpriteCacheSaveInterval)) {
    // Pixels are dropped only after a successful write, since a failed one still needs them. The
    // time is noted in both cases, so a failed write also waits for the interval before the next
    // try.
    if (spriteCache_.Save()) spriteCache_.ReleasePixels();
    spriteCacheSaved_ = start;
  }
}

// Finds a sprite's place in the atlas: an empty name gives plain white, a name seen before comes
// from sprites_, a new one is fetched from the cache and placed, and an unknown one is replaced by
// the fallback.
const SpriteRegion& Renderer::SpriteFor(std::string_view name) {
  // A plain rectangle: the atlas's white texel.
  static SpriteRegion white;
  // Both corners are the same point, so the whole rectangle samples one texel. The region is
  // static, shared by all renderers in the process, while the atlas belongs to this one, so the
  // position is written afresh on each call.
  white.uv = {atlas_.whiteU(), atlas_.whiteV(), atlas_.whiteU(), atlas_.whiteV()};
  if (name.empty()) return white;
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  // Sprites join the atlas on first use, like glyphs.
  if (const SpriteImage* s = spriteCache_.Get(name)) {
    SpriteRegion region;
    region.width = s->image.width;
    region.height = s->image.height;
    region.border = s->border;
    // The 2 is the padding around the image; PlaceKeptImages counts it on both sides as 4 extra
    // rows. If there is no room, the white region is stored under the sprite's name, so the
    // warning appears once and later frames do not try to place it again.
    if (!atlas_.Place(s->image, 2, region.uv)) {
      Log::Warning("Sprite atlas is full: \"" + std::string(name) + "\" drawn plain");
      region = white;
    }
    return sprites_.emplace(std::string(name), region).first->second;
  }
  // Unknown names do not enter sprites_ and would arrive here on each use. This list limits the
  // warning to one per name.
  if (std::find(unknownSprites_.begin(), unknownSprites_.end(), name) == unknownSprites_.end()) {
    unknownSprites_.emplace_back(name);
    Log::Warning("Unknown sprite \"" + std::string(name) + "\": drawn as a rounded rectangle");
  }
  // Calls itself once with the fallback's name. The cache must be able to supply that sprite, or
  // the recursion would not end.
  return SpriteFor(kFallbackSprite);
}

void Renderer::PlaceKeptImages() {
  // Shelves fill best from the tallest item down: in the order of first use the same images
  // took half as many rows again, so the texture (which holds every row) started larger.
  struct Item {
    // The height used for sorting, padding included.
    int rows;
    std::string_view sprite;  // or else a glyph of the default font
    // Read only when `sprite` is empty; the placing loop tells the two kinds apart by that.
    char32_t glyph;
  };
  std::vector<Item> items;
  // Takes just the entries named as sprites; glyphs are collected from the default font below.
  // Items hold views of the cache's names, not copies, so those names must stay alive until the
  // last loop is done.
  spriteCache_.ForEach([&](std::string_view name, const SpriteImage& s) {
    if (name.starts_with("Sprites/")) items.push_back({s.image.height + 4, name, 0});
  });
  if (defaultFont_)
    for (const auto& [codepoint, field] : defaultFont_->KeptGlyphs())
      items.push_back({field->image.height + 2, {}, codepoint});
  // Stable, so images of equal height keep the order they were collected in: rows of 30, 130 and
  // 30 become 130, then the first 30, then the second.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.rows > b.rows; });
  // Places images through the same calls that drawing uses, so later lookups find them in place.
  for (const Item& item : items) {
    if (item.sprite.empty())
      defaultFont_->GetGlyph(item.glyph, atlas_);
    else
      SpriteFor(item.sprite);
  }
}

// Loads a font on first use and remembers the outcome under its name, an empty name meaning the
// configured default. A font that failed is stored as null, so the file is not searched for again
// and the error is logged once; callers then get defaultFont_, which may itself be null.
Font* Renderer::FontFor(const std::string& name) {
  const std::string& key = name.empty() ? config_.defaultFont : name;
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second ? it->second.get() : defaultFont_;
  std::unique_ptr<Font> font;
  auto file = Resources::Of(*world_).Locate(key, {".ttf", ".otf"});
  if (!file) {
    Log::Error("Font not found: " + key);
  } else {
    std::string error;
    font = Font::Load(*file, &error);
    if (!font) Log::Error("Font unusable: " + error);
    else font->KeepGlyphsIn(&spriteCache_);
  }
  // Taken before the move below empties `font`. The object itself stays where it is on the heap,
  // so the pointer remains good once the map owns it.
  Font* result = font.get();
  fonts_.emplace(key, std::move(font));
  return result ? result : defaultFont_;
}

// Lays out one run of plain text in the default font and adds it to `mesh`. Without a default
// font, or with empty text, nothing is drawn.
void Renderer::Text(UiMesh& mesh, const UiPlane& plane, const std::string& text, float size,
                    Color color, const Rect& box, TextAnchor anchor, bool bold) {
  if (!defaultFont_ || text.empty()) return;
  TextRun run;
  run.text = text;
  run.color = color;
  run.fontSize = size;
  run.bold = bold;
  // The scratch layout is a member shared by the text methods so that its memory is reused; it has
  // to be emptied before each layout.
  textScratch_.quads.clear();
  LayoutText(*defaultFont_, atlas_, {run}, {box, anchor, 1, true}, textScratch_);
  mesh.Text(plane, textScratch_, atlas_);
}

// Fills both UI layers from scratch. The overlay layer is drawn without a depth test, so the order
// of adding is the order of painting: UI items first, screen overlays over them, the frame counter
// on top.
void Renderer::BuildUi() {
  worldUi_.Clear();
  overlayUi_.Clear();
  UiSystem& ui = UiSystem::Of(*world_);
  ui.Rebuild();
  AddTextMeshes();
  for (const UiDrawItem& item : ui.drawList()) AddUiItem(item);
  if (const auto* overlays = world_->GetSystem<ScreenOverlays>()) AddScreenOverlays(*overlays);
  if (config_.showFrameCounter) AddFrameCounter();
}

// Turns one entry of the UI's draw list into quads. An entry is either an option row of an open
// dropdown or a graphic, and a graphic is drawn if it is an Image or a text; other kinds add
// nothing.
void Renderer::AddUiItem(const UiDrawItem& item) {
  UiMesh& mesh = item.worldSpace ? worldUi_ : overlayUi_;
  if (item.dropdown) {
    if (item.worldSpace) return;
    overlayUi_.Solid(UiPlane::Screen(), item.screenRect, item.color, atlas_);
    const TextBase* caption = item.dropdown->captionText();
    // Options take the caption's font size, or 28 without a caption, converted to pixels: at a
    // scale of 2 that default becomes 56.
    float size = (caption ? caption->fontSize() : 28.0f) * item.scale;
    Rect box = item.screenRect;
    // Insets the text by 10 units on the left and on the right, which is why the width loses 20.
    box.x += 10 * item.scale;
    box.width -= 20 * item.scale;
    Text(overlayUi_, UiPlane::Screen(), std::string(item.optionText), size, Color::Black(), box,
         TextAnchor::MiddleLeft);
    return;
  }
  const Graphic* g = item.graphic;
  if (!g) return;
  UiPlane plane = UiPlane::Screen();
  Rect r = item.screenRect;
  float units = item.scale;
  // World items are laid out in their own local rectangle, and the plane stretches it onto the
  // four world corners. Those corners fix the size in the world, so borders and text use a scale
  // of 1 rather than the screen's.
  if (item.worldSpace) {
    const RectTransform* rt = g->rectTransform();
    if (!rt) return;
    r = rt->rect();
    plane = UiPlane::World(r, item.worldCorners);
    units = 1;
  }
  // A rectangle with no area, or a negative one, has nothing to show.
  if (r.width <= 0 || r.height <= 0) return;

  if (const auto* img = dynamic_cast<const Image*>(g)) {
    // A held button shrinks a little under the finger.
    if (const auto* sel = g->gameObject().GetComponent<Selectable>();
        sel && sel->targetGraphic() == g && sel->isPressed() && sel->IsInteractable()) {
      // Shrinks about the centre: a button 200 wide moves 5 to the right and becomes 190 wide.
      // Only the local copy of the rectangle changes, so the item itself keeps its size.
      float k = 0.95f;
      r = {r.x + r.width * (1 - k) * 0.5f, r.y + r.height * (1 - k) * 0.5f, r.width * k,
           r.height * k};
    }
    ImageStyle style;
    style.type = img->type();
    style.fillMethod = img->fillMethod();
    style.fillAmount = img->fillAmount();
    style.fillClockwise = img->fillClockwise();
    style.fillOrigin = img->fillOrigin();
    style.preserveAspect = img->preserveAspect();
    // Converts nine-slice borders from sprite pixels to this plane's units, so corners scale along
    // with the rest of the UI.
    style.borderScale = units;
    mesh.Sprite(plane, r, SpriteFor(img->sprite()), item.color, style);
    return;
  }
  if (const auto* text = dynamic_cast<const TextBase*>(g)) {
    if (text->text().empty()) return;
    Font* font = FontFor(text->font());
    if (!font) return;
    std::vector<TextRun> runs = text->Runs();
    // The draw list's colour carries tints and fades; apply them over each run's own colour.
    Color own = g->color();
    // Dividing by the graphic's own colour leaves just the tint: an own alpha of 0.8 shown at 0.4
    // gives 0.5, and each run's alpha is halved. When the own channel is practically zero there is
    // nothing to divide by, and the item's value is used directly.
    auto ratio = [](float a, float b) { return b > 1e-4f ? a / b : a; };
    Color k{ratio(item.color.r, own.r), ratio(item.color.g, own.g), ratio(item.color.b, own.b),
            ratio(item.color.a, own.a)};
    for (TextRun& run : runs) run.color = Multiply(run.color, k);
    textScratch_.quads.clear();
    LayoutText(*font, atlas_, runs, {r, text->alignment(), units, true}, textScratch_);
    mesh.Text(plane, textScratch_, atlas_);
  }
}

// Adds world-space labels to the world UI layer. They take their axes from the camera rather than
// from their own rotation, so they face the viewer from any side.
void Renderer::AddTextMeshes() {
  const auto& texts = RenderList::Of(*world_).textMeshes();
  const Camera* cam = Camera::main(*world_);
  if (texts.empty() || !cam || !defaultFont_) return;
  Vec3 right = cam->transform().right(), up = cam->transform().up();
  // How tall one line is for a font size of 1. Descent is subtracted because it counts as negative
  // below the baseline.
  float lineHeightPerEm =
      (defaultFont_->ascent() - defaultFont_->descent() + defaultFont_->lineGap()) /
      Font::kBaseSize;
  for (const TextMesh* tm : texts) {
    if (!tm || !tm->isActiveAndEnabled() || tm->text.empty()) continue;
    Vec3 scale = tm->transform().lossyScale();
    // Characters are sized by the height of a line in world units; the absolute value keeps a
    // mirrored object's text at a positive size.
    float lineHeight = tm->characterSize * std::fabs(scale.y);
    // Written as a negated comparison so that NaN is skipped too, along with zero and infinity.
    if (!(lineHeight > 0) || !std::isfinite(lineHeight)) continue;
    TextRun base;
    base.color = tm->color;
    base.fontSize = lineHeight / lineHeightPerEm;
    std::vector<TextRun> runs = ParseRichText(tm->text, base);
    static constexpr TextAnchor kAnchors[] = {TextAnchor::MiddleLeft, TextAnchor::MiddleCenter,
                                              TextAnchor::MiddleRight};
    // Values outside the three anchors are clamped: -1 acts as left, 5 as right.
    TextAnchor anchor = kAnchors[std::clamp(tm->alignment, 0, 2)];
    textScratch_.quads.clear();
    // The box has no size and sits at the origin, so the anchor alone decides how the text lies
    // around the object's position.
    LayoutText(*defaultFont_, atlas_, runs, {{0, 0, 0, 0}, anchor, 1, false}, textScratch_);
    UiPlane plane;
    plane.world = true;
    // A local square of side 1 on axes taken straight from the camera: one layout unit is one
    // world unit.
    plane.local = {0, 0, 1, 1};
    plane.origin = tm->transform().position();
    plane.axisX = right;
    plane.axisY = up;
    worldUi_.Text(plane, textScratch_, atlas_);
  }
}

// Overlays describe themselves as a list of shapes, which is then turned into quads of the overlay
// layer in the same order, so later shapes cover earlier ones.
void Renderer::AddScreenOverlays(const ScreenOverlays& overlays) {
  overlayCanvas_.width = static_cast<float>(width_);
  overlayCanvas_.height = static_cast<float>(height_);
  // The canvas is kept between frames, so last frame's shapes have to go before Draw adds new
  // ones.
  overlayCanvas_.shapes.clear();
  overlays.Draw(overlayCanvas_);
  const UiPlane s = UiPlane::Screen();
  for (const OverlayShape& shape : overlayCanvas_.shapes) {
    switch (shape.kind) {
      case OverlayShape::Kind::Solid:
        overlayUi_.Solid(s, shape.rect, shape.color, atlas_);
        break;
      case OverlayShape::Kind::Sprite: {
        ImageStyle style;
        style.borderScale = shape.borderScale;
        overlayUi_.Sprite(s, shape.rect, SpriteFor(shape.sprite), shape.color, style);
        break;
      }
      case OverlayShape::Kind::Text:
        Text(overlayUi_, s, shape.text, shape.size, shape.color, shape.rect, shape.anchor,
             shape.bold);
        break;
    }
  }
}

void Renderer::AddFrameCounter() {
  // Scales the panel with the smaller side ratio, but not below half size: 1080 × 2340 gives 1.5,
  // while 360 × 640 would give 0.41 and gets 0.5.
  const float k = std::max(
      std::min(static_cast<float>(width_) / 720.0f, static_cast<float>(height_) / 1560.0f), 0.5f);
  char text[160];
  // Stays 0 until two frames have been shown, as there is no interval before that.
  double fps = smoothedFrameMs_ > 0 ? 1000.0 / smoothedFrameMs_ : 0;
  std::snprintf(text, sizeof(text), "%.0f fps  %.1f ms\ndraws %d  cpu %.2f ms\nframe %lld", fps,
                smoothedFrameMs_, shownStats_.drawCalls, shownStats_.cpuMilliseconds,
                static_cast<long long>(world_->time().frameCount));
  // At the left edge below the middle: clear of the Back button and Gold at the top, the
  // joystick and spell buttons at the bottom.
  Rect box{12 * k, static_cast<float>(height_) * 0.3f, 330 * k, 108 * k};
  overlayUi_.Solid(UiPlane::Screen(), box, {0, 0, 0, 0.55f}, atlas_);
  Rect inner{box.x + 10 * k, box.y, box.width - 20 * k, box.height};
  Text(overlayUi_, UiPlane::Screen(), text, 24 * k, {0.6f, 1.0f, 0.6f, 1}, inner,
       TextAnchor::MiddleLeft);
}

// ---- GPU submission ---------------------------------------------------------------------------

void Renderer::UploadDynamic() {
  // Sends everything the coming draw calls read to the GPU, after BuildUi has finished and before
  // Submit starts.
  Gpu& g = *gpu_;
  g.EnsureMeshes(meshes_);
  g.EnsureTextures(textures_);
  if (atlas_.hasUploads()) {
    std::vector<AtlasUpload> uploads = atlas_.TakeUploads();
    // The lowest row any new image reaches. An image 40 rows high placed at row 250 needs 290, so
    // a texture of 256 rows is doubled to 512.
    int needed = 0;
    for (const AtlasUpload& up : uploads) needed = std::max(needed, up.y + up.image.height);
    if (needed > g.atlasHeight) g.GrowAtlas(atlas_.width(), needed, atlas_.maxRows());
    // Bound after the growth above, which replaces g.atlas with another texture.
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (const AtlasUpload& up : uploads)
      glTexSubImage2D(GL_TEXTURE_2D, 0, up.x, up.y, up.image.width, up.image.height, GL_RGBA,
                      GL_UNSIGNED_BYTE, up.image.pixels.data());
  }
  // Orphan and refill: the driver may still read last frame's contents.
  size_t instanceBytes = scene_.instances.size() * sizeof(InstanceData);
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
  // Grows to the largest frame so far, with a floor of 4096 bytes, so the size of the allocation
  // soon stops changing from frame to frame.
  g.instanceCapacity = std::max(g.instanceCapacity, std::max<size_t>(instanceBytes, 4096));
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instanceCapacity), nullptr,
               GL_STREAM_DRAW);
  if (instanceBytes)
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instanceBytes),
                    scene_.instances.data());

  // One buffer for both UI layers: the world layer's vertices first, then the overlay's.
  size_t vcount = worldUi_.vertices.size() + overlayUi_.vertices.size();
  size_t icount = worldUi_.indices.size() + overlayUi_.indices.size();
  // Binding the vertex array also binds its index buffer. The GL_ELEMENT_ARRAY_BUFFER calls below
  // depend on that, as they do not bind uiIbo themselves.
  glBindVertexArray(g.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
  // The floors match each other: 1024 vertices make 256 quads of four, and 256 quads of six
  // indices make the 1536 used below.
  g.uiVertexCapacity = std::max(g.uiVertexCapacity, std::max<size_t>(vcount, 1024));
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.uiVertexCapacity * sizeof(UiVertex)),
               nullptr, GL_STREAM_DRAW);
  if (!worldUi_.vertices.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(worldUi_.vertices.size() * sizeof(UiVertex)),
                    worldUi_.vertices.data());
  if (!overlayUi_.vertices.empty())
    glBufferSubData(GL_ARRAY_BUFFER,
                    static_cast<GLintptr>(worldUi_.vertices.size() * sizeof(UiVertex)),
                    static_cast<GLsizeiptr>(overlayUi_.vertices.size() * sizeof(UiVertex)),
                    overlayUi_.vertices.data());
  g.uiIndexCapacity = std::max(g.uiIndexCapacity, std::max<size_t>(icount, 1536));
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.uiIndexCapacity * 4), nullptr,
               GL_STREAM_DRAW);
  if (!worldUi_.indices.empty())
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(worldUi_.indices.size() * 4), worldUi_.indices.data());
  if (!overlayUi_.indices.empty()) {
    // The overlay's indices count from the start of its own vertices: shift them past the
    // world layer's.
    uint32_t base = static_cast<uint32_t>(worldUi_.vertices.size());
    if (base)
      for (uint32_t& i : overlayUi_.indices) i += base;
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(worldUi_.indices.size() * 4),
                    static_cast<GLsizeiptr>(overlayUi_.indices.size() * 4),
                    overlayUi_.indices.data());
  }
  glBindVertexArray(0);
}

// The order matters: the scene writes the depth that the world UI is tested against, and the
// overlay covers both. SubmitScreenUi also uses the pipeline that SubmitWorldUi binds.
void Renderer::Submit() {
  SubmitScene();
  SubmitWorldUi();
  SubmitScreenUi();
  glBindVertexArray(0);
  // The UI turned depth writing off; it is left on for whatever clears or draws next.
  glDepthMask(GL_TRUE);
}

void Renderer::SubmitScene() {
  Gpu& g = *gpu_;
  // Clearing obeys the write masks, so with depth writing off the depth buffer would keep its old
  // contents.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Without a camera the screen still gets a defined colour, a dark grey.
  Color bg = scene_.hasCamera ? scene_.clearColor : Color{0.08f, 0.08f, 0.1f, 1};
  if (area_.letterboxed()) {
    // Black bars beside the game's screen; everything after draws inside it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // glClear ignores the viewport and obeys the scissor rectangle, so that is what limits the
    // background colour to the game's screen. Depth was already cleared for the whole window
    // above.
    glEnable(GL_SCISSOR_TEST);
    glScissor(area_.x, area_.y, width_, height_);
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  } else {
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glViewport(area_.x, area_.y, width_, height_);
  // Our world frame is left-handed and the camera's view flips z, so faces that wind
  // counter-clockwise seen from outside reach the screen clockwise.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  // Alpha has its own factors so that blending onto an opaque picture keeps it opaque: a source
  // alpha of 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour's factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);

  if (scene_.hasCamera && !scene_.batches.empty()) {
    glUseProgram(g.meshProgram);
    glUniformMatrix4fv(g.uViewProjection, 1, GL_FALSE, scene_.viewProjection.m);
    // The configured direction is the way the light travels; the shader wants the way back to the
    // sun. A zero direction falls back to light from straight above.
    Vec3 toSun = (-config_.sunDirection).Normalized();
    if (toSun.SqrMagnitude() == 0) toSun = Vec3::Up();
    glUniform3f(g.uToSun, toSun.x, toSun.y, toSun.z);
    glUniform3f(g.uSunColor, config_.sunColor.r, config_.sunColor.g, config_.sunColor.b);
    glUniform3f(g.uAmbient, config_.ambientColor.r, config_.ambientColor.g, config_.ambientColor.b);
    glUniform1i(g.uTexture, 0);
    RenderPass current = RenderPass::Opaque;
    // Forces the state to be set for the first batch, which would otherwise be skipped when it is
    // opaque and so equal to the starting value of `current`.
    bool first = true;
    int shading = -1;
    GLuint boundTexture = 0;
    for (const DrawBatch& b : scene_.batches) {
      // Depth and blend state change only where the pass does. Culling and the depth test are
      // enabled here as well, since the UI of the previous frame switched them off.
      if (first || b.pass != current) {
        current = b.pass;
        first = false;
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        if (b.pass == RenderPass::Opaque) {
          glDepthFunc(GL_LESS);
          glDepthMask(GL_TRUE);
          glDisable(GL_BLEND);
          glDisable(GL_POLYGON_OFFSET_FILL);
        } else {
          // Blended surfaces are still hidden by opaque ones in front of them, but write no depth,
          // so they do not cut holes into each other.
          glDepthFunc(GL_LEQUAL);
          glDepthMask(GL_FALSE);
          glEnable(GL_BLEND);
          if (b.pass == RenderPass::Shadow) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pulls shadows slightly towards the viewer in depth, so that one lying flat on a
            // surface does not flicker against it.
            glPolygonOffset(-1, -4);
          } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
          }
        }
      }
      // Starts at -1, so the first batch sets the uniform; after that it is set only on a change.
      if (static_cast<int>(b.shading) != shading) {
        shading = static_cast<int>(b.shading);
        glUniform1i(g.uShading, shading);
      }
      GLuint tex = g.textures[b.texture];
      if (tex != boundTexture) {
        glBindTexture(GL_TEXTURE_2D, tex);
        boundTexture = tex;
      }
      const Gpu::Mesh& m = g.meshes[b.mesh];
      glBindVertexArray(m.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
      // ES 3.0 has no base instance: point the instance attributes at this batch's first one.
      size_t base = static_cast<size_t>(b.firstInstance) * sizeof(InstanceData);
      constexpr GLsizei stride = sizeof(InstanceData);
      // The matrix columns are 16 bytes apart, so column 2 starts at base + 32. This requires the
      // matrix to be the first member of InstanceData.
      for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + c * 16));
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(InstanceData, color)));
      glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(InstanceData, texture)));
      glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(InstanceData, extra)));
      glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(b.instanceCount));
      ++stats_.drawCalls;
      // A mesh of 36 indices drawn 5 times counts as 12 * 5 = 60 triangles.
      stats_.triangles += m.indexCount / 3 * static_cast<int>(b.instanceCount);
    }
    glBindVertexArray(0);
  }
}

// Sets the state both UI layers share; each layer adds its own matrix and depth test. It relies on
// texture unit 0, which SubmitScene made active.
void Renderer::BindUiPipeline() {
  Gpu& g = *gpu_;
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(g.uiProgram);
  glUniform1i(g.uAtlas, 0);
  // Set for each frame, as the texture may just have grown: 2048 rows over a texture of 512 gives
  // 4.
  glUniform1f(g.uAtlasRows,
              static_cast<float>(atlas_.maxRows()) / static_cast<float>(g.atlasHeight));
  glBindTexture(GL_TEXTURE_2D, g.atlas);
  glBindVertexArray(g.uiVao);
}

void Renderer::SubmitWorldUi() {
  Gpu& g = *gpu_;
  // Runs even when there is no world UI to draw, because SubmitScreenUi draws with this state and
  // does not bind it itself.
  BindUiPipeline();
  if (!worldUi_.indices.empty() && scene_.hasCamera) {
    // Tests against the scene's depth, so meshes in front of a label hide it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUniformMatrix4fv(g.uMatrix, 1, GL_FALSE, scene_.viewProjection.m);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(worldUi_.indices.size()), GL_UNSIGNED_INT,
                   nullptr);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(worldUi_.indices.size() / 3);
  }
}

// Draws the overlay in screen pixels over everything else, with SubmitWorldUi's pipeline still
// bound.
void Renderer::SubmitScreenUi() {
  Gpu& g = *gpu_;
  if (!overlayUi_.indices.empty()) {
    glDisable(GL_DEPTH_TEST);
    Mat4 screen = ScreenMatrix(width_, height_);
    glUniformMatrix4fv(g.uMatrix, 1, GL_FALSE, screen.m);
    // Skips the world layer's indices in the shared buffer: 600 of them put the start at byte
    // 2400. They are in the buffer even when no camera was there to draw them, so the offset holds
    // in that case too.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(overlayUi_.indices.size()), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(worldUi_.indices.size() * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(overlayUi_.indices.size() / 3);
  }
}

// ---- read-back ------------------------------------------------------------------------------

RenderedImage Renderer::ReadPixels() {
  // Draws a fresh frame and reads it before any swap, since a swap may leave the back buffer's
  // contents undefined. Without a working GPU the image comes back empty.
  RenderedImage img;
  if (!gpu_) return img;
  Draw();
  img.width = width_;
  img.height = height_;
  img.pixels.resize(static_cast<size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads the game's screen without the bars beside it. GL delivers the bottom row first, the
  // reverse of ImageRgba's order.
  glReadPixels(area_.x, area_.y, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  gpu_->CheckErrors("while reading the frame back");
  return img;
}

}  // namespace Tarvio::Engine
