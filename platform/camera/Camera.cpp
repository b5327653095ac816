/*
 * Converts points between world space, viewport and screen pixels for a perspective camera, and
 * keeps each world's enabled cameras and screen size in a CameraRegistry. Projection goes through
 * ScreenProjection, a snapshot of pose, lens and screen; the way back goes through
 * ViewportToWorldPoint, which must stay the exact inverse of the same formulas. OnEnable and
 * OnDisable enter and remove the camera in the registry, and the aspect and pixel sizes are read
 * from there at each call.
 */
#include "platform/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

void Camera::fieldOfView(float degrees) {
  if (!std::isfinite(degrees)) return;
  fieldOfView_ = Mathf::Clamp(degrees, 1.0f, 179.0f);
}

void Camera::nearClipPlane(float value) {
  if (!std::isfinite(value)) return;
  nearClipPlane_ = std::max(value, 1e-4f);
  // Keeps far beyond near when near is pushed past it: near 5 with far 3 gives far 10.
  if (farClipPlane_ <= nearClipPlane_) farClipPlane_ = nearClipPlane_ * 2.0f;
}

void Camera::farClipPlane(float value) {
  if (!std::isfinite(value)) return;
  // The small margin keeps n - fa in projectionMatrix from becoming zero.
  farClipPlane_ = std::max(value, nearClipPlane_ * 1.0001f);
}

int Camera::pixelWidth() const {
  return CameraRegistry::Of(world()).screenWidth();
}
int Camera::pixelHeight() const {
  return CameraRegistry::Of(world()).screenHeight();
}
float Camera::aspect() const {
  const CameraRegistry& r = CameraRegistry::Of(world());
  return static_cast<float>(r.screenWidth()) / static_cast<float>(r.screenHeight());
}

Mat4 Camera::cameraToWorldMatrix() const {
  Mat4 flip;
  flip.m[10] = -1.0f;
  return Mat4::TRS(transform().position(), transform().rotation(), Vec3::One()) * flip;
}

Mat4 Camera::worldToCameraMatrix() const {
  Mat4 flip;
  flip.m[10] = -1.0f;
  // The inverse of cameraToWorldMatrix: the factors swap order, and the z flip is its own inverse.
  return flip *
         Mat4::TRS(transform().position(), transform().rotation(), Vec3::One()).InverseAffine();
}

Mat4 Camera::projectionMatrix() const {
  // Cotangent of half the vertical angle: 60 degrees gives about 1.732.
  float f = 1.0f / std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
  float n = nearClipPlane_, fa = farClipPlane_;
  Mat4 p;
  p.m[0] = f / aspect();
  p.m[5] = f;
  p.m[10] = (fa + n) / (n - fa);
  // Makes clip w the distance in front of the eye (-z), so the divide by w gives perspective;
  // m[15] must then be 0. A point on the near plane ends at depth -1, one on the far plane at 1.
  p.m[11] = -1.0f;
  p.m[14] = 2.0f * fa * n / (n - fa);
  p.m[15] = 0.0f;
  return p;
}

Camera::ScreenProjection Camera::screenProjection() const {
  ScreenProjection p;
  p.position = transform().position();
  p.inverseRotation = transform().rotation().Inverse();
  p.tanHalf = std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
  p.aspect = aspect();
  p.width = static_cast<float>(pixelWidth());
  p.height = static_cast<float>(pixelHeight());
  return p;
}

Vec3 Camera::ScreenProjection::WorldToViewportPoint(Vec3 worldPoint) const {
  Vec3 local = inverseRotation * (worldPoint - position);
  // A point in the camera's own plane has no projection; nudge it just in front (or behind) so
  // the result stays finite.
  float z = local.z;
  if (std::fabs(z) < kEpsilon) z = z < 0.0f ? -kEpsilon : kEpsilon;
  float ndcX = local.x / (z * tanHalf * aspect);
  float ndcY = local.y / (z * tanHalf);
  // Returns the unnudged depth. With a 90 degree view and aspect 1, local (1, 0, 2) has ndcX 0.5
  // and so viewport (0.75, 0.5, 2).
  return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, local.z};
}

Vec3 Camera::ScreenProjection::WorldToScreenPoint(Vec3 worldPoint) const {
  Vec3 v = WorldToViewportPoint(worldPoint);
  return {v.x * width, v.y * height, v.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 worldPoint) const {
  return screenProjection().WorldToViewportPoint(worldPoint);
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewportPoint) const {
  float tanHalf = std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
  float z = viewportPoint.z;
  float ndcX = viewportPoint.x * 2.0f - 1.0f;
  float ndcY = viewportPoint.y * 2.0f - 1.0f;
  // The view widens in proportion to z, so at z = 0 every viewport point lands on the camera's
  // position.
  Vec3 local{ndcX * tanHalf * aspect() * z, ndcY * tanHalf * z, z};
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 worldPoint) const {
  return screenProjection().WorldToScreenPoint(worldPoint);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screenPoint) const {
  return ViewportToWorldPoint({screenPoint.x / static_cast<float>(pixelWidth()),
                               screenPoint.y / static_cast<float>(pixelHeight()), screenPoint.z});
}

// Takes two points on the pixel's line of sight, one unit apart in depth, so their difference has
// a usable length for normalising even when the near plane is very close.
Ray Camera::ScreenPointToRay(Vec3 screenPoint) const {
  Vec3 nearPoint = ScreenToWorldPoint({screenPoint.x, screenPoint.y, nearClipPlane_});
  Vec3 farPoint = ScreenToWorldPoint({screenPoint.x, screenPoint.y, nearClipPlane_ + 1.0f});
  return {nearPoint, (farPoint - nearPoint).Normalized()};
}

Camera* Camera::main(World& world) {
  return CameraRegistry::Of(world).Main();
}

const std::vector<Camera*>& Camera::allCameras(World& world) {
  return CameraRegistry::Of(world).cameras();
}

void Camera::SetScreenSize(World& world, int width, int height) {
  CameraRegistry::Of(world).SetScreenSize(width, height);
}

void Camera::VisitFields(FieldVisitor& v) {
  v("fieldOfView", fieldOfView_);
  v("nearClipPlane", nearClipPlane_);
  v("farClipPlane", farClipPlane_);
  v("depth", depth_);
  v("backgroundColor", backgroundColor_);
}

void Camera::OnEnable() {
  // Content may set the planes directly; bring them back into a usable range once live.
  fieldOfView(fieldOfView_);
  // Near goes before far, as far's lower limit is computed from it. With both planes at 0, near
  // becomes 0.0001 and far 0.0002.
  nearClipPlane(nearClipPlane_);
  farClipPlane(farClipPlane_);
  CameraRegistry::Of(world()).Add(this);
}

void Camera::OnDisable() {
  CameraRegistry::Of(world()).Remove(this);
}

CameraRegistry& CameraRegistry::Of(World& world) {
  return world.GetOrAddSystem<CameraRegistry>();
}

void CameraRegistry::SetScreenSize(int width, int height) {
  // A size of at least 1 keeps aspect() from dividing by zero, for instance when a window reports
  // height 0.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

Camera* CameraRegistry::Main() const {
  for (Camera* c : cameras_)
    if (c->gameObject().CompareTag(Camera::kMainCameraTag)) return c;
  return cameras_.empty() ? nullptr : cameras_.front();
}

void CameraRegistry::Add(Camera* camera) {
  // A second Add keeps the camera's place; disabling and enabling it again moves it to the end,
  // which can change what Main() returns.
  if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end())
    cameras_.push_back(camera);
}

void CameraRegistry::Remove(Camera* camera) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), camera), cameras_.end());
}

}  // namespace Tarvio::Engine
