/*
 * Checks that Camera's conversions between screen, viewport and world agree with each other and
 * with the matrices used for drawing, that unusable settings are corrected, and which camera
 * counts as main. The conversion tests place a camera with MakeCamera, which also sets the screen
 * size for the world, then compare points within small tolerances. Screen points carry pixels in x
 * and y, counted from the bottom left, and depth in z.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {
namespace {

// Compares each component on its own, so a failure shows which axis is off.
void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Clip-space point of a world point through the camera's own matrices, as the renderer draws.
struct Clip {
  float x, y, z, w;
};
// The matrix is stored by columns, so a row of it is read in steps of four: m[0], m[4], m[8],
// m[12] make x.
Clip Project(const Mat4& projection, const Mat4& view, Vec3 p) {
  Vec3 e = view.MultiplyPoint(p);
  const float* m = projection.m;
  return {
      m[0] * e.x + m[4] * e.y + m[8] * e.z + m[12], m[1] * e.x + m[5] * e.y + m[9] * e.z + m[13],
      m[2] * e.x + m[6] * e.y + m[10] * e.z + m[14], m[3] * e.x + m[7] * e.y + m[11] * e.z + m[15]};
}

// Angles are in degrees, the size is in pixels, and `fov` is the full vertical angle.
struct PoseCase {
  const char* name;
  Vec3 position;
  Vec3 euler;
  float fov;
  int width, height;
};

const PoseCase kPoses[] = {
    {"identity, portrait reference", {0, 0, 0}, {0, 0, 0}, 60, 1248, 2688},
    {"game view from above", {0, 12, -9}, {50, 0, 0}, 40, 1248, 2688},
    {"turned and rolled, landscape", {3, -2, 5}, {-20, 135, 10}, 75, 1920, 1080},
    {"narrow lens", {-4, 1, 0}, {5, -90, 0}, 15, 800, 600},
};

class CameraTest : public ::testing::Test {
 protected:
  Camera* MakeCamera(const PoseCase& c) {
    GameObject* go = world.CreateObject(c.name);
    go->transform().SetPositionAndRotation(c.position, Quat::Euler(c.euler));
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView(c.fov);
    // The size belongs to the world, not the camera, so each case replaces the one before.
    Camera::SetScreenSize(world, c.width, c.height);
    return cam;
  }
  World world;
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripAndMatchTheMatrices) {
  // Some of these lie outside the smaller screens, such as (1248, 2688) on 800 × 600; conversion
  // must not clamp them.
  const Vec3 screenPoints[] = {{0, 0, 1}, {100, 2000, 7.5f}, {640, 360, 30}, {1248, 2688, 0.5f}};
  for (const PoseCase& c : kPoses) {
    SCOPED_TRACE(c.name);
    Camera* cam = MakeCamera(c);
    for (Vec3 s : screenPoints) {
      Vec3 w = cam->ScreenToWorldPoint(s);
      // The depth is the distance along the camera's forward.
      EXPECT_NEAR(Vec3::Dot(w - c.position, cam->transform().forward()), s.z, 1e-3f);
      ExpectNear(cam->WorldToScreenPoint(w), s, 2e-2f, "screen -> world -> screen");

      // The renderer's matrices put the same point on the same pixel.
      Clip clip = Project(cam->projectionMatrix(), cam->worldToCameraMatrix(), w);
      // Asserted because the next lines divide by w.
      ASSERT_GT(clip.w, 0.0f);
      // Maps -1..1 to pixels: a clip x of 0 on a screen 1248 wide lands at 624.
      EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * c.width, s.x, 2e-2f);
      EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * c.height, s.y, 2e-2f);
      EXPECT_NEAR(clip.w, s.z, 1e-3f);

      // The pixel's ray passes through the point.
      Ray ray = cam->ScreenPointToRay(s);
      EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5f);
      Vec3 toPoint = w - ray.origin;
      // The direction has length 1, so the distance to the point is also the ray parameter. The
      // tolerance grows with depth, to 0.06 at 30.
      ExpectNear(ray.GetPoint(toPoint.Magnitude()), w, 2e-3f * std::max(1.0f, s.z), "ray");
    }
    ExpectNear(cam->cameraToWorldMatrix().MultiplyPoint(
                   cam->worldToCameraMatrix().MultiplyPoint({1, 2, 3})),
               {1, 2, 3}, 1e-4f, "view inverse");
    // Removes this case's camera before the next one is made.
    world.DestroyImmediate(&cam->gameObject());
  }
}

TEST_F(CameraTest, FrustumEdgesLandOnTheScreenEdges) {
  Camera* cam = MakeCamera({"edges", {0, 0, 0}, {0, 0, 0}, 60, 1248, 2688});
  float d = 10;
  // Half of the 60 degree view: 10 × tan 30° is about 5.77 up, and the aspect ratio makes that
  // about 2.68 sideways.
  float halfH = d * std::tan(30 * kDeg2Rad);
  float halfW = halfH * 1248.0f / 2688.0f;
  ExpectNear(cam->WorldToScreenPoint({0, 0, d}), {624, 1344, d}, 1e-2f, "centre");
  ExpectNear(cam->WorldToScreenPoint({0, halfH, d}), {624, 2688, d}, 1e-2f, "top");
  ExpectNear(cam->WorldToScreenPoint({-halfW, -halfH, d}), {0, 0, d}, 1e-2f, "bottom-left");
  ExpectNear(cam->WorldToViewportPoint({halfW, 0, d}), {1, 0.5f, d}, 1e-5f, "right");
  // Behind the camera: negative depth, so callers can tell and skip it.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -3}).z, 0.0f);
  // In the camera's own plane the projection has no answer; it must still be finite.
  Vec3 flat = cam->WorldToScreenPoint({1, 1, 0});
  // A depth of 0 would be a division by zero; the result may be meaningless but not infinite or
  // NaN.
  EXPECT_TRUE(std::isfinite(flat.x) && std::isfinite(flat.y));
}

TEST_F(CameraTest, BadSettingsAreKeptUsable) {
  Camera* cam = MakeCamera(kPoses[0]);
  cam->fieldOfView(NAN);
  cam->fieldOfView(500);
  // Held below 180, where the tangent of half the angle has no finite value.
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 179);
  cam->nearClipPlane(-1);
  EXPECT_GT(cam->nearClipPlane(), 0.0f);
  cam->farClipPlane(0);
  EXPECT_GT(cam->farClipPlane(), cam->nearClipPlane());
  Camera::SetScreenSize(world, 0, -5);
  // Zero and negative sizes become 1, so the aspect ratio never divides by zero.
  EXPECT_EQ(cam->pixelWidth(), 1);
  EXPECT_EQ(cam->pixelHeight(), 1);
  Vec3 p = cam->WorldToScreenPoint({0.2f, 0.1f, 4});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// A tagged camera wins while it is active, and any other active one stands in for it. Disabling
// the component, deactivating the object and destroying it must each drop it.
TEST_F(CameraTest, MainCameraPrefersTheTaggedOneAndDropsDisabledOnes) {
  EXPECT_EQ(Camera::main(world), nullptr);
  auto* ui = world.CreateObject("WorldUI")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(world), ui);  // the only one

  GameObject* mainObj = world.CreateObject("Main");
  mainObj->tag(Camera::kMainCameraTag);
  auto* main = mainObj->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(world), main);

  main->enabled(false);
  EXPECT_EQ(Camera::main(world), ui);
  EXPECT_EQ(Camera::allCameras(world).size(), 1u);
  main->enabled(true);
  mainObj->SetActive(false);
  EXPECT_EQ(Camera::main(world), ui);
  mainObj->SetActive(true);
  EXPECT_EQ(Camera::main(world), main);
  world.DestroyImmediate(mainObj);
  EXPECT_EQ(Camera::main(world), ui);
  // No screen size was set in this test, so the reference size applies.
  EXPECT_EQ(ui->pixelWidth(), Camera::kReferenceWidth);
  EXPECT_EQ(ui->pixelHeight(), Camera::kReferenceHeight);
}

}  // namespace
}  // namespace Tarvio::Engine
