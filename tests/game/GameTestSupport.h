#pragma once
// A real game world for tests: a preference store in a fresh folder, the kit's hub from its
// template and the main scene, all from the shipped assets. Sound clips come from a copy of the
// assets folder whose effects are replaced by two short generated clips ("Win", "Lose"), so what
// the game plays can be read from the audio records whatever the shipped sounds are.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "game/core/SceneLoader.h"
#include "game/core/KPBehaviour.h"
#include "kit/core/ADataManager.h"
#include "kit/core/KPBootstrapper.h"
#include "kit/core/KPManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/haptics/Haptics.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PrefStore.h"
#include "platform/resources/Resources.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/Wav.h"

namespace Tarvio::testing {

namespace fs = std::filesystem;
using TempDir = Tarvio::Testing::ScratchDir;

/// Counts the reset broadcasts it hears.
class ResetProbe : public KPBehaviour {
  TARVIO_COMPONENT(ResetProbe)
 public:
  int resets = 0;
  void OnReset() override { ++resets; }
};

/// A 0.1 s silent 16-bit mono WAV file.
inline void WriteSilentWav(const fs::path& file) {
  Tarvio::Testing::WriteWav(
      file, {.rate = 8000, .frames = 800, .sound = Tarvio::Testing::WavSound::Silence});
}

/// A store in its own folder, installed for ADataManager for the object's lifetime.
class StoreFixture {
 public:
  StoreFixture() {
    store = Engine::PrefStore::Open(dir.path() / "prefs.sqlite");
    Thornbell::ADataManager::Use(store.get());
  }
  ~StoreFixture() { Thornbell::ADataManager::Use(nullptr); }

  TempDir dir;
  std::unique_ptr<Engine::PrefStore> store;
};

class GameWorldTest : public ::testing::Test {
 protected:
  /// The assets folder with every entry of the shipped one but the sounds.
  void PrepareAssets() {
    if (!assets.empty()) return;
    assets = store.dir.path() / "assets";
    fs::create_directories(assets / "Sounds" / "Effects");
    fs::create_directories(assets / "Sounds" / "Musics");
    for (const auto& entry : fs::directory_iterator(TARVIO_DEFAULT_ASSETS_DIR))
      if (entry.path().filename() != "Sounds")
        fs::create_directory_symlink(fs::absolute(entry.path()), assets / entry.path().filename());
    WriteSilentWav(assets / "Sounds" / "Effects" / "Win.wav");
    WriteSilentWav(assets / "Sounds" / "Effects" / "Lose.wav");
  }

  /// A world on the test assets with silent audio and the kit's hub, but no scene.
  void StartWorldWithHub() {
    PrepareAssets();
    world = std::make_unique<Engine::World>();
    // A world's teardown takes the store away with the kit's other statics.
    Thornbell::ADataManager::Use(store.store.get());
    Engine::Resources::Of(*world).SetRoot(assets);
    Engine::AudioConfig silent;
    silent.nullBackend = true;
    Engine::Audio::Open(*world, silent);
    hub = Thornbell::KPBootstrapper::ExecuteKPManager(*world);
  }

  /// For focused tests that build their own objects: the hub with its sound effects on, a
  /// silent clip for each name in `clips`, and physics without gravity. Check `hub` after.
  void StartHubWorld(std::initializer_list<const char*> clips) {
    PrepareAssets();
    for (const char* clip : clips)
      WriteSilentWav(assets / "Sounds" / "Effects" / (std::string(clip) + ".wav"));
    StartWorldWithHub();
    if (!hub) return;
    hub->kpConfig()->SoundEffect = true;
    Engine::Physics::Of(*world).gravity({0, 0, 0});
  }

  /// Builds the hub and the main scene; the first frame has not run yet.
  void Build() {
    StartWorldWithHub();
    ASSERT_NE(hub, nullptr) << logs.lines().size();
    // The effects and haptics switches of the shipped configuration do not matter here.
    hub->kpConfig()->SoundEffect = true;
    hub->kpConfig()->Vibration = true;
    ASSERT_TRUE(SceneLoader::Load(*world));
  }

  void TearDown() override { world.reset(); }

  void Frames(int n) { world->RunFrames(n, 1.0 / 60.0); }

  /// Names of the clips played since the last call.
  std::vector<std::string> TakeSounds() {
    std::vector<std::string> names;
    for (const auto& r : Engine::Audio::Of(*world).TakeRecords())
      if (r.kind == Engine::AudioPlayRecord::Kind::Play ||
          r.kind == Engine::AudioPlayRecord::Kind::OneShot)
        names.push_back(r.clip);
    return names;
  }
  /// Heavy impacts asked for since the last call.
  int TakeHeavyImpacts() {
    int n = 0;
    for (const auto& r : Engine::Haptics::Of(*world).TakeRecords())
      n += r.kind == Engine::HapticRecord::Kind::Preset &&
           r.preset == Engine::HapticPreset::HeavyImpact;
    return n;
  }

  StoreFixture store;
  fs::path assets;
  Engine::LogCapture logs;
  std::unique_ptr<Engine::World> world;
  Thornbell::KPManager* hub = nullptr;
};

}  // namespace Tarvio::testing
