#pragma once
// A kit world for tests: a fresh preference store and assets folder per test (the real hub
// template and configuration asset, plus small generated sound clips), a silent audio device, a
// recording haptics backend, and fake analytics and attribution SDKs installed for the kit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit/attribution/MmpManager.h"
#include "kit/core/ADataManager.h"
#include "kit/core/KPBootstrapper.h"
#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/haptics/Haptics.h"
#include "platform/prefs/PrefStore.h"
#include "platform/resources/Resources.h"
#include "tests/support/Wav.h"
#include "tests/support/FakeAnalyticsSdk.h"
#include "tests/support/FakeAttributionSdk.h"

namespace Tarvio::Thornbell::testing {

namespace fs = std::filesystem;

/// The kit's test clips: 16-bit mono 22,050 Hz tones, 0.1 s unless told.
inline Tarvio::Testing::WavSpec Tone(float seconds = 0.1f, float hz = 440.0f) {
  return {.frames = static_cast<uint32_t>(seconds * 22050),
          .sound = Tarvio::Testing::WavSound::Tone,
          .toneHz = hz};
}

inline void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tarvio_kit_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "assets");
    const fs::path shipped = TARVIO_DEFAULT_ASSETS_DIR;
    fs::create_directories(assets() / "Kit");
    for (const char* f : {"KPManager.json", "KPConfigData.json", "Kit/SoundElement.json"})
      fs::copy_file(shipped / f, assets() / f);
    for (const char* clip : {"Win", "Lose", "Coin", "Punch1"})
      Tarvio::Testing::WriteWav(assets() / "Sounds/Effects" / (std::string(clip) + ".wav"), Tone());
    Tarvio::Testing::WriteWav(assets() / "Sounds/Musics/Theme.wav", Tone(0.5f, 220.0f));
    OpenStore();
  }

  void TearDown() override {
    world_.reset();
    store_.reset();
    fs::remove_all(dir_);
  }

  fs::path assets() const { return dir_ / "assets"; }

  /// Opens (or reopens, as a new app launch does) the preference store of this test.
  void OpenStore() {
    store_.reset();
    store_ = Engine::PrefStore::Open(dir_ / "prefs.sqlite");
    ASSERT_TRUE(store_);
  }

  /// A new world (dropping the previous one) with the kit's statics wired to this test.
  Engine::World& NewWorld() {
    world_.reset();
    world_ = std::make_unique<Engine::World>();
    Engine::Resources::Of(*world_).SetRoot(assets());
    Engine::Audio::Open(*world_, Engine::AudioConfig{.nullBackend = true});
    haptics_ = &world_->AddSystem<Engine::Haptics>(
        *world_, std::make_unique<Engine::RecordingHapticsBackend>());
    ADataManager::Use(store_.get());
    KPManager::InstallSdks({&analytics_, {&attribution_}});
    return *world_;
  }

  /// A new world with the hub created through the bootstrapper; `frames` frames are run.
  KPManager* Boot(int frames = 1) {
    Engine::World& w = NewWorld();
    KPManager* hub = KPBootstrapper::ExecuteKPManager(w);
    if (frames > 0) w.RunFrames(frames);
    return hub;
  }

  /// One app launch after another on the same store: a new world per launch.
  KPManager* Relaunch() {
    world_.reset();
    OpenStore();
    return Boot();
  }

  Engine::World& world() { return *world_; }
  Engine::PrefStore& store() { return *store_; }
  Engine::Haptics& haptics() { return *haptics_; }
  KPConfig& config() { return *KPManager::instance()->kpConfig(); }

  /// Starts the attribution services (as the ads service does once the mediation SDK is ready),
  /// so attribution events reach the fake; the kit keeps milestones back until then.
  void ReadyAttribution() {
    MmpManager* mmp = KPManager::instance()->mmpManager();
    ASSERT_NE(mmp, nullptr);
    mmp->Init();
  }

  Engine::FakeAnalyticsSdk analytics_;
  Engine::FakeAttributionSdk attribution_;

 private:
  fs::path dir_;
  std::unique_ptr<Engine::PrefStore> store_;
  std::unique_ptr<Engine::World> world_;
  Engine::Haptics* haptics_ = nullptr;
};

}  // namespace Tarvio::Thornbell::testing
