// The Tarvio program: command line, world assembly and the frame loop, windowed or headless.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "app/Autoplay.h"
#include "game/core/SceneLoader.h"
#include "kit/core/ADataManager.h"
#include "kit/core/KPBootstrapper.h"
#include "kit/core/KPManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/SdkServices.h"

namespace {

using namespace Tarvio::Engine;

std::atomic<bool> gQuitRequested{false};
void OnSignal(int) {
  gQuitRequested = true;
}

struct Options {
  bool headless = false;
  int frames = -1;  // -1: run until asked to quit
  std::string dataDir;
  uint64_t seed = 1;
  std::string screenshot;
  bool autoplay = false;
  Tarvio::App::AutoplayConfig bot;
};

int Run(const Options& opt) {
  namespace fs = std::filesystem;
  fs::path dataDir = opt.dataDir.empty() ? PrefStore::DefaultDataDir() : fs::path(opt.dataDir);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    Log::Error("cannot create the data folder " + dataDir.string() + ": " + ec.message());
    return 2;
  }
  PrefOpenError error;
  auto prefs = PrefStore::Open(dataDir / PrefStore::kFileName, &error);
  if (!prefs) {
    Log::Error(error.message);
    return 3;
  }
  Log::Info("Preference store: " + (dataDir / PrefStore::kFileName).string());

  Tarvio::Thornbell::ADataManager::Use(prefs.get());

  World world(WorldConfig{opt.seed});
  // Device facts and identifiers, and the desktop stand-ins of the phone SDKs, before the hub:
  // its services read them when they are created.
  world.AddSystem<Device>(DeviceConfig{.dataDir = dataDir,
                                       .bundleIdentifier = "com.tarvio.game",
                                       .appVersion = TARVIO_VERSION,
                                       .installerName = "",
                                       .headless = opt.headless});
  // Headless runs are for servers and CI: sound keeps its timing on OpenAL's null backend.
  Audio::Open(world, AudioConfig{.nullBackend = opt.headless});
  SdkServices& sdks = SdkServices::Of(world);
  sdks.InstallSimulators({.dataFolder = dataDir, .seed = opt.seed, .headless = opt.headless});
  Tarvio::Thornbell::KPManager::InstallSdks(
      {.analytics = sdks.analytics(), .attribution = {sdks.attribution()}});
  // The hub comes first: the scene's components find it when they are created.
  if (!Tarvio::Thornbell::KPBootstrapper::ExecuteKPManager(world)) return 4;
  if (!Tarvio::SceneLoader::Load(world)) return 4;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  // A window unless headless; a headless run that wants a screenshot draws offscreen.
  Renderer* renderer = nullptr;
  if (!opt.headless || !opt.screenshot.empty()) {
    RendererConfig rc;
    rc.window.offscreen = opt.headless;
    renderer = Renderer::Open(world, rc);
    if (!renderer) {
      Log::Error(opt.headless ? "Cannot draw offscreen for the screenshot"
                              : "Cannot open a window; --headless runs without one");
      return 7;
    }
  }

  // Headless frames are a fixed 1/60 s of game and real time, so a seeded run repeats exactly;
  // windowed frames follow the wall clock (the swap waits for the display).
  constexpr double kFrame = 1.0 / 60.0;
  constexpr double kLongestFrame = 0.1;  // a stall (a dragged window) is not a leap in game time
  std::optional<Tarvio::App::Autoplay> bot;
  if (opt.autoplay) bot.emplace(world, opt.bot);
  auto last = std::chrono::steady_clock::now();
  for (int frame = 0; (opt.frames < 0 || frame < opt.frames) && !gQuitRequested; ++frame) {
    if (bot) {
      bot->Update();
      if (bot->outcome() != Tarvio::App::Autoplay::Outcome::Running) break;
    }
    if (renderer && !renderer->PollEvents()) break;  // the window was closed
    if (opt.headless) {
      world.Step(kFrame);
      continue;
    }
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    world.Step(std::min(std::max(dt, 1e-4), kLongestFrame));
  }
  int result = 0;
  if (renderer && !opt.screenshot.empty()) {
    if (renderer->Screenshot(opt.screenshot))
      Log::Info("Screenshot: " + opt.screenshot);
    else
      result = 7;
  }
  world.SendApplicationQuit();
  prefs->Save();
  Log::Info("Stopped after " + std::to_string(world.time().frameCount) + " frames");
  if (bot && bot->outcome() == Tarvio::App::Autoplay::Outcome::GaveUp) {
    Log::Error("Autoplay gave up: " + bot->reason());
    return 5;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  CLI::App app{"Tarvio: pick a monster, fight through the levels, collect and evolve."};
  app.add_flag("--headless", opt.headless, "Run without a window or sound device");
  app.add_option("--frames", opt.frames,
                 "Number of frames to run, then quit (default: until closed)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--data-dir", opt.dataDir,
                 "Folder for the saved game (default: the user's data folder)");
  app.add_option("--seed", opt.seed, "Seed of the random source");
  app.add_option("--screenshot", opt.screenshot,
                 "Write the last frame drawn to this PNG file (offscreen when --headless)");
  app.add_flag("--autoplay", opt.autoplay,
               "Let a bot play through the on-screen controls; prints one line per level");
  auto* levels = app.add_option("--levels", opt.bot.levels,
                                "With --autoplay: levels to win before quitting (default 1)")
                     ->check(CLI::PositiveNumber);
  app.add_flag("--autoplay-passive", opt.bot.passive,
               "With --autoplay: the bot never casts a spell");
  app.add_option("--max-losses", opt.bot.maxLosses,
                 "With --autoplay: give up (exit 5) after this many losses in a row (0: never)")
      ->check(CLI::NonNegativeNumber);
  CLI11_PARSE(app, argc, argv);
  if (levels->count() > 0) opt.autoplay = true;
  return Run(opt);
}
