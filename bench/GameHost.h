#pragma once
// What the benchmarks of the real game share: a scratch save folder, the program's world
// assembled headless on it (store, silent audio, the kit's hub, the main scene), and a run of
// the whole program read back for its frame count.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "game/core/SceneLoader.h"
#include "kit/core/ADataManager.h"
#include "kit/core/KPBootstrapper.h"
#include "platform/audio/Audio.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"

namespace Tarvio::Bench {

/// A folder of its own under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name) {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("tarvio-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// What a benchmark adds to the assembly, at the point it needs it.
struct GameHostSteps {
  std::function<void()> beforeWorld = nullptr;              // the store is open: preset values
  std::function<void(Engine::World&)> beforeHub = nullptr;  // audio is open: install simulators
  bool scene = true;                                        // the main scene, not the hub alone
};

/// The program's world as `main` assembles it headless, on a scratch folder. One at a time: the
/// store and the hub's references are process-wide.
class GameHost {
 public:
  using Steps = GameHostSteps;

  explicit GameHost(const std::string& name, const Steps& steps = Steps{}) : folder_(name) {
    store_ = Engine::PrefStore::Open(folder_.path() / Engine::PrefStore::kFileName);
    Thornbell::ADataManager::Use(store_.get());
    if (steps.beforeWorld) steps.beforeWorld();
    world_ = std::make_unique<Engine::World>(Engine::WorldConfig{7});
    Thornbell::ADataManager::Use(store_.get());
    Engine::Audio::Open(*world_, Engine::AudioConfig{.nullBackend = true});
    if (steps.beforeHub) steps.beforeHub(*world_);
    ok_ = Thornbell::KPBootstrapper::ExecuteKPManager(*world_) != nullptr &&
          (!steps.scene || SceneLoader::Load(*world_));
  }
  ~GameHost() {
    world_.reset();
    Thornbell::ADataManager::Use(nullptr);
    store_.reset();
  }
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  /// The hub, and the scene when asked for, came up.
  bool ok() const { return ok_; }
  Engine::World& world() { return *world_; }
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  ScratchFolder folder_;
  std::unique_ptr<Engine::PrefStore> store_;
  std::unique_ptr<Engine::World> world_;
  bool ok_ = false;
};

/// One run of the program to its end, with the frame count of its closing line.
struct ProgramRun {
  int exitCode = -1;
  long frames = 0;  // 0: no closing line
  double wallSeconds = 0;
};

/// Runs `program` with `arguments` (already quoted for the shell) on the data folder `dataDir`.
/// The closing line "Stopped after N frames" goes to the console or, when the program keeps a log
/// file, to the log in the data folder; both are read.
inline ProgramRun RunProgram(const std::string& program, const std::string& arguments,
                             const std::filesystem::path& dataDir) {
  ProgramRun run;
  const std::string command = "'" + program + "' " + arguments + " --data-dir '" +
                              dataDir.string() + "' 2>&1";
  auto scan = [&run](FILE* in) {
    char line[512];
    while (std::fgets(line, sizeof line, in))
      if (const char* at = std::strstr(line, "Stopped after "))
        std::sscanf(at, "Stopped after %ld frames", &run.frames);
  };
  const auto start = std::chrono::steady_clock::now();
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return run;
  scan(out);
  run.exitCode = ::pclose(out);
  run.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (run.frames == 0)
    if (FILE* log = std::fopen((dataDir / "tarvio.log").c_str(), "r")) {
      scan(log);
      std::fclose(log);
    }
  return run;
}

}  // namespace Tarvio::Bench
