#pragma once
// The real camera: a perspective view from its object's transform into a screen of pixels.
//
// Screen points are pixels with the origin at the bottom-left corner, x to the right and y up;
// their z is the distance in world units in front of the camera, along its forward (+Z). The
// screen size belongs to the world (the window sets it, tests may); headless it is the portrait
// reference 1248 × 2688.
//
// The view matrix is the usual right-handed eye space (camera looks down -Z), so the projection
// is the OpenGL one with depth in [-1, 1] of clip space; the renderer takes both as they are.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class World;

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  TARVIO_COMPONENT(Camera)

 public:
  static constexpr int kReferenceWidth = 1248;
  static constexpr int kReferenceHeight = 2688;
  /// Tag that marks the main camera of a scene.
  static constexpr const char* kMainCameraTag = "MainCamera";

  /// Vertical field of view in degrees, kept within [1, 179].
  float fieldOfView() const { return fieldOfView_; }
  void fieldOfView(float degrees);
  /// Clip planes in world units; 0 < near < far.
  float nearClipPlane() const { return nearClipPlane_; }
  void nearClipPlane(float value);
  float farClipPlane() const { return farClipPlane_; }
  void farClipPlane(float value);
  /// Draw order: cameras with a lower depth draw first.
  float depth() const { return depth_; }
  void depth(float value) { depth_ = value; }
  Color backgroundColor() const { return backgroundColor_; }
  void backgroundColor(Color c) { backgroundColor_ = c; }

  /// The screen size in pixels of this camera's world.
  int pixelWidth() const;
  int pixelHeight() const;
  /// Width over height.
  float aspect() const;

  /// World to eye space (right-handed, looking down -Z); scale of the transform is ignored.
  Mat4 worldToCameraMatrix() const;
  Mat4 cameraToWorldMatrix() const;
  /// Perspective projection from eye space to clip space (OpenGL depth range).
  Mat4 projectionMatrix() const;

  /// Pixels (bottom-left origin) and, in z, the distance in front of the camera; a point behind
  /// the camera gets a negative z and mirrored x/y, as the projection gives them.
  Vec3 WorldToScreenPoint(Vec3 worldPoint) const;
  /// What WorldToScreenPoint reads of the camera and the screen, taken once for many points
  /// while neither changes; its WorldToScreenPoint gives exactly the camera's answer.
  struct ScreenProjection {
    Vec3 position;
    Quat inverseRotation;
    float tanHalf = 1, aspect = 1, width = 1, height = 1;
    Vec3 WorldToViewportPoint(Vec3 worldPoint) const;
    Vec3 WorldToScreenPoint(Vec3 worldPoint) const;
  };
  ScreenProjection screenProjection() const;
  /// The world point at screen pixel (x, y) and `z` world units in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screenPoint) const;
  /// Ray from the near plane through the pixel (x, y) (z is ignored).
  Ray ScreenPointToRay(Vec3 screenPoint) const;
  Ray ScreenPointToRay(Vec2 screenPoint) const {
    return ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  }
  /// Viewport coordinates: (0, 0) bottom-left to (1, 1) top-right, z as for screen points.
  Vec3 WorldToViewportPoint(Vec3 worldPoint) const;
  Vec3 ViewportToWorldPoint(Vec3 viewportPoint) const;

  /// The main camera of `world`: the first enabled camera (in the order they were enabled) on an
  /// object tagged "MainCamera", else the first enabled camera; null when there is none.
  static Camera* main(World& world);
  /// Every enabled camera of `world`, in the order they were enabled.
  static const std::vector<Camera*>& allCameras(World& world);
  /// Sets the screen size in pixels for every camera of `world` (values below 1 become 1).
  static void SetScreenSize(World& world, int width, int height);

  void VisitFields(FieldVisitor& v) override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  float fieldOfView_ = 60.0f;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000.0f;
  float depth_ = 0.0f;
  Color backgroundColor_{0.19f, 0.3f, 0.47f, 1.0f};
};

/// The cameras and screen size of one world; reached through the Camera statics.
class CameraRegistry final : public WorldSystem {
 public:
  static CameraRegistry& Of(World& world);

  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  void SetScreenSize(int width, int height);
  const std::vector<Camera*>& cameras() const { return cameras_; }
  Camera* Main() const;

 private:
  friend class Camera;
  void Add(Camera* camera);
  void Remove(Camera* camera);

  int width_ = Camera::kReferenceWidth;
  int height_ = Camera::kReferenceHeight;
  std::vector<Camera*> cameras_;
};

}  // namespace Tarvio::Engine
