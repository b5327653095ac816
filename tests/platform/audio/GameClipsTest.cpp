// The clips the synthesiser wrote into assets/Sounds: every name the game plays is there, and
// each one decodes and is fit to play.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Engine {
namespace {

// The names that must exist: 17 single ones and 24 numbered variants, 41 in all. The variants
// count from 1, so Monster runs from Monster1 to Monster12.
std::set<std::string> GameEffectNames() {
  std::set<std::string> names = {"Win",
                                 "Lose",
                                 "SelectPlay",
                                 "LevelUp",
                                 "SelectMove",
                                 "SelectOk",
                                 "SelectBack",
                                 "Cash",
                                 "Coins",
                                 "Coin",
                                 "GainXp",
                                 "Heal",
                                 "EvolutionMoment",
                                 "ExplosionEvolution",
                                 "EvolutionSuccess",
                                 "Encounter",
                                 "ButtonPush"};
  for (int i = 1; i <= 5; ++i) names.insert("Harvest" + std::to_string(i));
  for (int i = 1; i <= 3; ++i) names.insert("Punch" + std::to_string(i));
  for (int i = 1; i <= 4; ++i) names.insert("Footstep_Grass" + std::to_string(i));
  for (int i = 1; i <= 12; ++i) names.insert("Monster" + std::to_string(i));
  return names;
}

TEST(GameClipsTest, EveryClipLoadsAndIsFitToPlay) {
  World world;
  Audio& audio = Audio::Of(world);
  auto effects = audio.LoadAllClips("Sounds/Effects");
  // LoadAllClips returns a table, so a clip that failed to load is looked for in lastError.
  EXPECT_TRUE(audio.lastError().empty()) << audio.lastError();
  // Checks one direction: each listed name must be present, and further files in the folder are
  // fine.
  for (const std::string& name : GameEffectNames()) EXPECT_TRUE(effects.count(name)) << name;
  auto musics = audio.LoadAllClips("Sounds/Musics");
  // Without this, an empty music folder would pass, as the loop below would have nothing to check.
  EXPECT_FALSE(musics.empty());

  // Holds whole sample buffers by value. Two clips with equal samples collapse into one entry, and
  // the size check at the end then falls short, even when one is an effect and the other music.
  std::set<std::vector<int16_t>> distinct;
  for (auto* table : {&effects, &musics}) {
    for (const auto& [name, clip] : *table) {
      SCOPED_TRACE(name);
      EXPECT_EQ(clip->channels(), 1);
      EXPECT_EQ(clip->frequency(), 22050);
      EXPECT_GT(clip->length(), 0.05f);
      EXPECT_LT(clip->length(), table == &musics ? 30.0f : 3.0f);
      const auto& s = clip->data();
      // Starts and ends on silence (no click), peaks at or below -1 dBFS, and is not quiet.
      EXPECT_EQ(s.front(), 0);
      EXPECT_EQ(s.back(), 0);
      int peak = 0;
      // Widened to int first, because 32768, the magnitude of the lowest sample, doesn't fit in 16
      // bits.
      for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
      EXPECT_LE(peak, 29204);  // 32767 × 10^(-1/20)
      EXPECT_GE(peak, 16384);  // above -6 dBFS
      distinct.insert(s);
    }
  }
  EXPECT_EQ(distinct.size(), effects.size() + musics.size());
}

// Reads the bytes unchanged. A file that can't be opened gives an empty string, so the caller
// checks for existence separately.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The committed clips are what the synthesiser makes today: a recipe changed without
// regenerating (or a clip edited by hand) shows up here.
TEST(GameClipsTest, TheToolRemakesTheCommittedClipsBitForBit) {
  namespace fs = std::filesystem;
  const fs::path assets = TARVIO_DEFAULT_ASSETS_DIR;
  const fs::path tool = assets.parent_path() / "tools" / "soundsynth" / "soundsynth.py";
  // Skips rather than fails where the tool can't run.
  if (!fs::exists(tool) || std::system("python3 --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 or the tool is not here";
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path out = fs::temp_directory_path() / ("tarvio-synth-" + std::to_string(getpid()));
  // Process ids come round again, and files left by an earlier run would be compared as if just
  // made.
  fs::remove_all(out);
  const std::string command =
      "python3 '" + tool.string() + "' --out '" + out.string() + "' 2> /dev/null";
  // Stops the test here on failure, since the loops below need the folders the tool writes.
  ASSERT_EQ(std::system(command.c_str()), 0);
  int compared = 0;
  for (const char* folder : {"Effects", "Musics"}) {
    for (const auto& made : fs::directory_iterator(out / folder)) {
      const fs::path committed = assets / "Sounds" / folder / made.path().filename();
      EXPECT_TRUE(fs::exists(committed)) << committed;
      // Compared inside EXPECT_TRUE so that a failure prints the path and not two binary files.
      EXPECT_TRUE(ReadAll(made.path()) == ReadAll(committed)) << committed << " differs";
      ++compared;
    }
  }
  // The 41 effect names alone exceed this, so a tool that wrote next to nothing can't pass.
  EXPECT_GT(compared, 40);
  fs::remove_all(out);
}

}  // namespace
}  // namespace Tarvio::Engine
