// The Tarvio program: command line, world assembly and the frame loop, windowed or headless.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <vector>
#include <thread>

#include <CLI/CLI.hpp>

#include "app/AppLifecycle.h"
#include "app/Autoplay.h"
#include "app/LogFile.h"
#include "app/PlayCheck.h"
#include "app/ScreenMoment.h"
#include "game/core/SceneLoader.h"
#include "kit/analytics/RequestManager.h"
#include "kit/core/ADataManager.h"
#include "kit/core/KPBootstrapper.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "platform/audio/Audio.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PostOutbox.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/resources/Resources.h"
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
  std::string language;  // a language code to store before start ("FR"); empty: keep
  std::string screenshotWhen;
  bool autoplay = false;
  bool check = false;
  bool verbose = false;
  std::string assets;
  Tarvio::App::AutoplayConfig bot;
  std::string apiUrl;  // empty: the configured address
  int windowWidth = 0, windowHeight = 0;  // 0: the default portrait window
};

namespace fs = std::filesystem;

/// The folder the program itself is in, or empty when it cannot be told.
fs::path ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

/// The assets folder: --assets, else beside the program (as installed: bin/../share/tarvio),
/// else the source tree's. Empty with `tried` set when none exists.
fs::path FindAssets(const Options& opt, std::string& tried) {
  std::error_code ec;
  if (!opt.assets.empty()) {
    tried = opt.assets;
    return fs::is_directory(opt.assets, ec) ? fs::path(opt.assets) : fs::path();
  }
  std::vector<fs::path> candidates;
  if (fs::path here = ProgramFolder(); !here.empty()) {
    candidates.push_back(here / "assets");
    candidates.push_back(here.parent_path() / "share" / "tarvio" / "assets");
  }
  candidates.emplace_back(TARVIO_DEFAULT_ASSETS_DIR);
  for (const fs::path& c : candidates) {
    if (fs::is_directory(c / "Scenes", ec)) return c;
    if (!tried.empty()) tried += ", ";
    tried += c.string();
  }
  return {};
}

/// True when a window could be shown: an X or Wayland display is named.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

int Run(const Options& opt) {
  // The console shows warnings, errors and the autoplay's lines; the system's own lines go to
  // the log file (and to the console with --verbose).
  if (!opt.verbose) Log::SetStderrLevel(LogLevel::Warning);
  if (!opt.headless && !HasDisplay()) {
    std::fprintf(stderr, "tarvio: no display to open a window on; --headless runs without one\n");
    return 7;
  }
  fs::path dataDir = opt.dataDir.empty() ? PrefStore::DefaultDataDir() : fs::path(opt.dataDir);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    Log::Error("cannot create the data folder " + dataDir.string() + ": " + ec.message());
    return 2;
  }
  Tarvio::App::LogFile logFile;
  if (!logFile.Open(dataDir / Tarvio::App::LogFile::kFileName))
    Log::Warning("cannot write the log file " + (dataDir / Tarvio::App::LogFile::kFileName).string());
  std::string tried;
  const fs::path assets = FindAssets(opt, tried);
  if (assets.empty()) {
    Log::Error("no assets folder found (tried " + tried + ")");
    return 4;
  }
  // On a fresh folder the preference store and the analytics outbox each cost a handful of
  // syncs to disk: they are made on a worker while the content loads (the outbox only once the
  // store opened, so a store that fails leaves the folder as it was).
  struct OpenedFiles {
    std::unique_ptr<PrefStore> prefs;
    PrefOpenError error;
    std::unique_ptr<PostOutbox> outbox;
  };
  const fs::path prefsFile = dataDir / PrefStore::kFileName;
  std::future<OpenedFiles> opening;
  // Joins the worker on every way out, so nothing outlives the folder it writes to.
  struct JoinOnExit {
    std::future<OpenedFiles>& f;
    ~JoinOnExit() {
      if (f.valid()) f.wait();
    }
  } joinOpening{opening};
  std::jthread closingPrefs;          // joined last
  std::unique_ptr<PrefStore> prefs;  // outlives the world, whose objects save into it
  std::jthread closingOutbox;        // joined once the world is gone
  // Once the world is gone nothing writes to the store: it closes (its last sync and the removal
  // of its write-ahead log) on a worker while the outbox's worker is waited for.
  struct CloseStoreAfterWorld {
    std::unique_ptr<PrefStore>& store;
    std::jthread& closing;
    ~CloseStoreAfterWorld() {
      if (!store) return;
      try {
        closing = std::jthread([s = std::move(store)]() mutable { s.reset(); });
      } catch (const std::system_error&) {
        store.reset();  // no thread to spare: closed here
      }
    }
  } closeStoreAfterWorld{prefs, closingPrefs};

  World world(WorldConfig{opt.seed});
  Resources::Of(world).SetRoot(assets);
  Log::Info("Assets: " + assets.string());
  // Headless runs are for servers and CI: sound keeps its timing on OpenAL's null backend. The
  // device opens on a worker of its own. First of the workers: choosing OpenAL's backend sets an
  // environment variable, which no other thread may be reading meanwhile.
  Audio::Open(world, AudioConfig{.nullBackend = opt.headless});
  opening = std::async(std::launch::async, [prefsFile] {
    OpenedFiles files;
    files.prefs = PrefStore::Open(prefsFile, &files.error);
    std::string ignored;  // the hub opens it again, and logs why, should this fail
    if (files.prefs)
      files.outbox = PostOutbox::Open(prefsFile.parent_path() / PostOutbox::kFileName, &ignored);
    return files;
  });
  // The scene's and the hub's template files, and those they name, are parsed on a worker
  // meanwhile, the scene's first: the hub's is small and wanted first, so it is read here.
  Resources::Of(world).PrefetchTemplates(
      {std::string(Tarvio::SceneLoader::kMainScene), std::string(Tarvio::Thornbell::KPManager::kTemplatePath)});
  // The libraries of the window and of HTTP load on worker threads while the content loads:
  // every run posts its session at the latest when it quits, and a window opens after the scene.
  // Last of the workers: while the loader maps a library, no other thread can be started.
  HttpClient::Preload();
  if (!opt.headless || !opt.screenshot.empty()) Window::Preload(opt.headless);
  // Device facts and identifiers, and the desktop stand-ins of the phone SDKs, before the hub:
  // its services read them when they are created.
  world.AddSystem<Device>(DeviceConfig{.dataDir = dataDir,
                                       .bundleIdentifier = "com.tarvio.game",
                                       .appVersion = TARVIO_VERSION,
                                       .installerName = "",
                                       .headless = opt.headless});
  SdkServices& sdks = SdkServices::Of(world);
  sdks.InstallSimulators({.dataFolder = dataDir, .seed = opt.seed, .headless = opt.headless});
  // Templates are only read and built here (none of their code runs), which needs no store:
  // the hub's and the scene's load meanwhile. Whatever fails is reported by the loads below.
  Resources::Of(world).PreloadTemplate(Tarvio::Thornbell::KPManager::kTemplatePath);
  Resources::Of(world).PreloadTemplate(Tarvio::SceneLoader::kMainScene);

  OpenedFiles files = opening.get();
  prefs = std::move(files.prefs);
  if (!prefs) {
    Log::Error(files.error.message);
    return 3;
  }
  Log::Info("Preference store: " + prefsFile.string());
  Tarvio::Thornbell::ADataManager::Use(prefs.get());
  if (!opt.language.empty()) Tarvio::Thornbell::KPDataManager::SetLanguage(opt.language);
  Tarvio::Thornbell::RequestManager::OfferOutbox(std::move(files.outbox));
  Tarvio::Thornbell::KPManager::InstallSdks({.analytics = sdks.analytics(),
                                             .attribution = sdks.attribution(),
                                             .social = sdks.social(),
                                             .ads = sdks.ads()});
  // The hub comes first: the scene's components find it when they are created.
  if (!Tarvio::Thornbell::KPBootstrapper::ExecuteKPManager(world)) return 4;
  if (!opt.apiUrl.empty()) Tarvio::App::UseApiUrl(opt.apiUrl);
  Tarvio::Thornbell::RequestManager::OfferOutbox(nullptr);  // not taken: closed here
  if (!Tarvio::SceneLoader::Load(world)) return 4;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  // A window unless headless; a headless run that wants a screenshot draws offscreen.
  Renderer* renderer = nullptr;
  if (!opt.headless || !opt.screenshot.empty()) {
    RendererConfig rc;
    rc.window.offscreen = opt.headless;
    if (opt.windowWidth > 0) {
      rc.window.width = opt.windowWidth;
      rc.window.height = opt.windowHeight;
    }
    // The layout is made for a portrait phone: a wider window shows it between side bars.
    rc.widestAspect = static_cast<float>(Camera::kReferenceWidth) /
                      static_cast<float>(Camera::kReferenceHeight);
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
  // --screenshot-when: stop (and take the screenshot) once that screen has settled.
  std::optional<Tarvio::App::ScreenMoment> moment;
  if (!opt.screenshotWhen.empty()) moment.emplace(opt.screenshotWhen, world);
  std::optional<Tarvio::App::PlayCheck> check;
  if (opt.check) check.emplace(world);
  auto checkFrame = [&] {
    if (!check) return false;
    check->AfterFrame();
    return check->failed();
  };
  auto last = std::chrono::steady_clock::now();
  Tarvio::App::ForegroundWatch foreground;
  for (int frame = 0; (opt.frames < 0 || frame < opt.frames) && !gQuitRequested &&
                      !Tarvio::App::KitRequestedQuit();
       ++frame) {
    if (renderer && foreground.paused()) {
      // In the background the world stands still; the window and the network go on.
      if (!renderer->PollEvents()) break;
      if (foreground.Update(world, renderer)) {
        Tarvio::App::PollNetwork(world);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        --frame;  // a turn in the background is no frame
        continue;
      }
    }
    if (bot) {
      bot->Update();
      if (bot->outcome() != Tarvio::App::Autoplay::Outcome::Running) break;
    }
    if (renderer && !renderer->PollEvents()) break;  // the window was closed
    if (world.GetSystem<Device>()->quitRequested()) break;  // the game asked to quit
    if (foreground.Update(world, renderer)) continue;  // gone to the background
    if (opt.headless) {
      world.Step(kFrame);
    } else {
      auto now = std::chrono::steady_clock::now();
      double dt = std::chrono::duration<double>(now - last).count();
      last = now;
      world.Step(std::min(std::max(dt, 1e-4), kLongestFrame));
    }
    if (checkFrame()) break;
    if (moment && moment->Reached(world.time().time)) break;
  }
  int result = 0;
  if (renderer && !opt.screenshot.empty()) {
    if (renderer->Screenshot(opt.screenshot))
      Log::Info("Screenshot: " + opt.screenshot);
    else
      result = 7;
  }
  world.SendApplicationQuit();
  // Nothing sounds from here on: the device closes on a worker while the program winds down.
  Audio::Of(world).CloseDeviceSoon();
  // The store's checkpoint and syncs run on a worker while the session posted at the quit
  // gets a moment to go out (sets made meanwhile reach the disk when the store closes).
  std::jthread saving([&prefs] { prefs->Save(); });
  Tarvio::App::FinishPendingPosts(world, 1.5);
  // The outbox is idle now; it closes on a worker (joined after the world is gone).
  if (auto outbox = Tarvio::App::TakeOutbox())
    closingOutbox = std::jthread([o = std::move(outbox)]() mutable { o.reset(); });
  saving.join();
  Log::Info("Stopped after " + std::to_string(world.time().frameCount) + " frames");
  if (check && check->failed()) {
    std::fprintf(stderr, "%s\n", check->failure().c_str());
    return 6;
  }
  if (bot && bot->outcome() == Tarvio::App::Autoplay::Outcome::GaveUp) {
    Log::Error("Autoplay gave up: " + bot->reason());
    return 5;
  }
  return result;
}

}  // namespace

/// "WIDTHxHEIGHT" in pixels, each 16 to 8192; false (and nothing set) otherwise.
bool ParseSize(const std::string& text, int& width, int& height) {
  auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto a = std::from_chars(begin, begin + x, w);
  auto b = std::from_chars(begin + x + 1, end, h);
  if (a.ec != std::errc() || a.ptr != begin + x || b.ec != std::errc() || b.ptr != end) return false;
  if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

/// A whole number of at least `min`, told in a few words when it is not.
CLI::Validator Whole(long long min) {
  return CLI::Validator(
      [min](std::string& text) -> std::string {
        long long v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || v < min)
          return "must be a whole number of at least " + std::to_string(min);
        return {};
      },
      "N>=" + std::to_string(min));
}

int main(int argc, char** argv) {
  Options opt;
  CLI::App app{"Tarvio: pick a monster, fight through the levels, collect and evolve."};
  app.add_flag("--headless", opt.headless, "Run without a window or sound device");
  app.add_option("--frames", opt.frames,
                 "Number of frames to run, then quit (default: until closed)")
      ->check(Whole(0));
  app.add_option("--data-dir", opt.dataDir,
                 "Folder for the saved game and tarvio.log (default: the user's data folder)");
  app.add_option("--assets", opt.assets,
                 "Folder of the game's assets (default: beside the program, then the source tree)");
  app.add_option("--seed", opt.seed, "Seed of the random source (a whole number, 0 or more)")
      ->check(Whole(0));
  app.add_option("--screenshot", opt.screenshot,
                 "Write the last frame drawn to this PNG file (offscreen when --headless)");
  app.add_option("--screenshot-when", opt.screenshotWhen,
                 "With --screenshot: stop once this screen has settled (home, play, boss, win, "
                 "lose)")
      ->check(CLI::IsMember(Tarvio::App::ScreenMoment::Names()));
  app.add_flag("--verbose", opt.verbose, "Also show the system's own log lines on the console");
  auto* autoplay = app.add_flag(
      "--autoplay", opt.autoplay,
      "Let a bot play through the on-screen controls; prints one line per level");
  std::vector<CLI::Option*> implyAutoplay;
  implyAutoplay.push_back(
      app.add_option("--levels", opt.bot.levels,
                     "With --autoplay: levels to win before quitting (default 1)")
          ->check(Whole(1)));
  implyAutoplay.push_back(app.add_flag("--autoplay-passive", opt.bot.passive,
                                       "With --autoplay: the bot never casts a spell"));
  implyAutoplay.push_back(
      app.add_option("--max-losses", opt.bot.maxLosses,
                     "With --autoplay: give up (exit 5) after this many losses in a row (0: never)")
          ->check(Whole(0)));
  std::string style = "win";
  std::string windowSize;
  implyAutoplay.push_back(
      app.add_option("--autoplay-style", style,
                     "With --autoplay: win (every level) or mixed (loses, goes back, retries)")
          ->check(CLI::IsMember({"win", "mixed"})));
  app.add_option("--api-url", opt.apiUrl,
                 "Post analytics to this base address (a development server), e.g. "
                 "http://127.0.0.1:8787/v")
      ->check([](const std::string& url) { return Tarvio::App::ApiUrlProblem(url); });
  app.add_option("--window-size", windowSize,
                 "Size of the window (or offscreen picture) in pixels, e.g. 1560x720 (default "
                 "720x1560, made smaller to fit the display)")
      ->check([](const std::string& text) {
        int w = 0, h = 0;
        return ParseSize(text, w, h) ? std::string() : "a size is WIDTHxHEIGHT, each 16 to 8192";
      });
  app.add_flag("--check", opt.check,
               "Check every frame what a player would notice; a broken rule exits 6");
  app.add_option("--language", opt.language,
                 "Store this language (EN, FR, ES, DE, PT) before start")
      ->transform([](std::string code) {
        for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return code;
      })
      ->check([](const std::string& code) {
        bool letters = code.size() >= 2 && code.size() <= 3;
        for (char c : code) letters = letters && c >= 'A' && c <= 'Z';
        return letters ? std::string() : "a language code is two or three letters, like FR";
      });
  (void)autoplay;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One short line, not the whole help text.
    std::string what = e.what();
    if (auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
    std::fprintf(stderr, "tarvio: %s (see --help)\n", what.c_str());
    return 2;
  }
  for (CLI::Option* o : implyAutoplay)
    if (o->count() > 0) opt.autoplay = true;
  if (!windowSize.empty()) ParseSize(windowSize, opt.windowWidth, opt.windowHeight);
  opt.bot.style =
      style == "mixed" ? Tarvio::App::AutoplayStyle::Mixed : Tarvio::App::AutoplayStyle::Win;
  return Run(opt);
}
