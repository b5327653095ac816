// Starting the window system on a worker while the content loads: every other SDL path waits
// for that start, and the window made after it draws.
#include <GLES3/gl3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/render/SdlLibrary.h"
#include "platform/render/Window.h"

namespace Tarvio::Engine {
namespace {

std::atomic<bool> gStartFinished{false};

TEST(WindowStartTest, SdlUseOnAnotherThreadWaitsForTheBackgroundStart) {
  ASSERT_TRUE(StartSdlInBackground([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    gStartFinished = true;
  }));
  if (!LoadSdl()) GTEST_SKIP() << "no SDL2 on this machine";
  EXPECT_TRUE(gStartFinished) << "LoadSdl returned while the start was still running";
  // One start per process: a second is refused and runs nothing.
  EXPECT_FALSE(StartSdlInBackground([] { std::abort(); }));
}

TEST(WindowStartTest, APreloadedOffscreenStartGivesAWindowThatDraws) {
  Window::Preload(/*offscreen=*/true);
  WindowConfig config;
  config.offscreen = true;
  config.width = 32;
  config.height = 48;
  config.vsync = false;
  std::string error;
  std::unique_ptr<Window> window = Window::Create(config, &error);
  if (!window) GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine: " << error;
  EXPECT_TRUE(window->offscreen());
  EXPECT_EQ(window->width(), 32);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {};
  glReadPixels(16, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  // A second window after the first closed starts the video system afresh.
  window.reset();
  window = Window::Create(config, &error);
  ASSERT_TRUE(window) << error;
}

}  // namespace
}  // namespace Tarvio::Engine
