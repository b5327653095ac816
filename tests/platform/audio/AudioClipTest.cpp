/*
 * Checks how WAV bytes, raw samples and resource files become audio clips, and how bad input is
 * refused. The table test builds a file from a WavSpec, may damage it, and expects either a clip
 * of known shape or an error that names the file. The loading tests write a small folder of good
 * and bad files, point the world's Resources at it and go through that world's Audio, which hands
 * out shared clips and logs files it cannot read.
 */
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace Tarvio::Engine {
namespace {

using testing::MakeWav;
using testing::ScratchDir;
using testing::WavSpec;

struct WavCase {
  const char* label;
  WavSpec spec;
  std::vector<uint8_t> (*mangle)(std::vector<uint8_t>);  // optional damage after building
  int channels;                                          // 0: must be refused
  // Read only when channels is 0, so the accepted cases leave it null.
  const char* errorFragment;
};

std::vector<uint8_t> CutTail(std::vector<uint8_t> b) {
  // The default spec holds 100 mono 16-bit frames, which is 200 bytes of data. Cutting 31 leaves
  // the 169 named in the expected message.
  b.resize(b.size() - 31);
  return b;
}
std::vector<uint8_t> HeaderOnly(std::vector<uint8_t> b) {
  // Ten bytes are fewer than the 12 of the RIFF header, so reading must stop before any chunk is
  // looked at.
  b.resize(10);
  return b;
}
std::vector<uint8_t> NotRiff(std::vector<uint8_t> b) {
  b[0] = 'R', b[1] = 'I', b[2] = 'F', b[3] = 'X';
  return b;
}
// A chunk size that points far past the end must stop the walk, not read beyond the bytes.
std::vector<uint8_t> HugeJunkChunk(std::vector<uint8_t> b) {
  const uint8_t junk[8] = {'L', 'I', 'S', 'T', 0xF0, 0xFF, 0xFF, 0xFF};
  // Offset 12 is just behind the RIFF header, which puts the junk before the fmt chunk. The size
  // bytes are little-endian and read 0xFFFFFFF0, so adding them to a 32-bit offset could wrap
  // around. The fmt chunk behind the junk is never reached, hence the "no fmt chunk" error.
  b.insert(b.begin() + 12, std::begin(junk), std::end(junk));
  return b;
}

TEST(AudioClipTest, WavTable) {
  // An empty spec means mono, 16-bit, 22050 Hz and 100 frames, and each case changes only what it
  // names. A wrong RIFF size is tolerated, while a data size beyond the bytes present is refused.
  // The data chunk may come before the fmt chunk.
  const WavCase cases[] = {
      {"mono 16-bit", {}, nullptr, 1, nullptr},
      {"stereo 16-bit", {.channels = 2}, nullptr, 2, nullptr},
      {"mono 8-bit", {.bits = 8}, nullptr, 1, nullptr},
      {"stereo 8-bit", {.channels = 2, .bits = 8}, nullptr, 2, nullptr},
      {"RIFF size that lies", {.riffSize = 4}, nullptr, 1, nullptr},
      {"RIFF size of a streamed writer", {.riffSize = 0xFFFFFFFF}, nullptr, 1, nullptr},
      {"truncated data", {}, &CutTail, 0, "truncated: the data chunk says 200 bytes but 169"},
      {"data size past the end", {.dataSize = 1 << 30}, nullptr, 0, "truncated"},
      {"ten bytes", {}, &HeaderOnly, 0, "not a WAV file"},
      {"not RIFF", {}, &NotRiff, 0, "not a WAV file"},
      {"junk chunk claiming 4 GB", {}, &HugeJunkChunk, 0, "no fmt chunk"},
      {"IEEE float", {.format = 3, .bits = 32}, nullptr, 0, "unsupported format 3 (IEEE float)"},
      {"mu-law", {.format = 7, .bits = 8}, nullptr, 0, "format 7"},
      {"24-bit PCM", {.bits = 24}, nullptr, 0, "unsupported 24-bit samples"},
      {"six channels", {.channels = 6}, nullptr, 0, "unsupported 6 channels"},
      {"zero channels", {.channels = 0}, nullptr, 0, "unsupported 0 channels"},
      {"zero rate", {.rate = 0}, nullptr, 0, "sample rate 0 Hz"},
      {"block align that lies", {.channels = 2, .blockAlign = 1}, nullptr, 0, "block align 1"},
      {"no data", {.withData = false}, nullptr, 0, "no data chunk"},
      {"no fmt", {.withFmt = false}, nullptr, 0, "no fmt chunk"},
      {"data before fmt", {.dataBeforeFmt = true}, nullptr, 1, nullptr},
      {"empty data", {.frames = 0}, nullptr, 0, "holds no samples"},
  };
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> bytes = MakeWav(c.spec);
    if (c.mangle) bytes = c.mangle(std::move(bytes));
    std::string error;
    AudioClipRef clip = AudioClip::FromWavBytes("Probe", bytes, "Sounds/Probe.wav", &error);
    if (c.channels == 0) {
      EXPECT_EQ(clip, nullptr);
      // The error must begin with the path passed in, so that a log line points to the file.
      EXPECT_EQ(error.rfind("Sounds/Probe.wav: ", 0), 0u) << error;
      EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
      continue;
    }
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), 22050);
    // A frame is one sample for each channel, so the stereo cases also have 100 frames and the
    // same length as the mono ones.
    EXPECT_EQ(clip->frames(), 100);
    EXPECT_FLOAT_EQ(clip->length(), 100.0f / 22050.0f);
    // 8-bit WAV is unsigned around 128; 16-bit little-endian signed.
    if (c.spec.bits == 8) {
      EXPECT_EQ(clip->data()[0], 0);
      // 8-bit samples are scaled up to 16 bits: a byte of 129 is one step above the middle and
      // becomes (129 - 128) * 256 = 256.
      EXPECT_EQ(clip->data()[1], 256);
    } else {
      EXPECT_EQ(clip->data()[0], 0);
      EXPECT_EQ(clip->data()[1], 1);
    }
  }
}

TEST(AudioClipTest, FromSamplesChecksItsShape) {
  std::string error;
  // Three samples cannot be shared out over two channels, as that would be one and a half frames.
  EXPECT_EQ(AudioClip::FromSamples("odd", {1, 2, 3}, 2, 22050, &error), nullptr);
  EXPECT_NE(error.find("whole number"), std::string::npos);
  EXPECT_EQ(AudioClip::FromSamples("three", {1, 2, 3}, 3, 22050, &error), nullptr);
  EXPECT_EQ(AudioClip::FromSamples("slow", {1}, 1, 0, &error), nullptr);
  EXPECT_EQ(AudioClip::FromSamples("empty", {}, 1, 22050, &error), nullptr);
  // 44100 samples in two channels are 22050 frames, which last 0.5 s at 44100 Hz. The error
  // argument may be left out.
  AudioClipRef ok = AudioClip::FromSamples("tone", std::vector<int16_t>(44100), 2, 44100);
  ASSERT_NE(ok, nullptr);
  EXPECT_FLOAT_EQ(ok->length(), 0.5f);
  // The serial belongs to the clip object and not to its name, so two clips called "tone" differ.
  EXPECT_NE(ok->serial(), AudioClip::FromSamples("tone", {0}, 1, 8000)->serial());
}

// Gives each test a folder with two good clips, one in an unsupported format and one file that is
// not a WAV at all. The folder is declared before the world, so the world is destroyed first.
class ClipLoadingTest : public ::testing::Test {
 protected:
  ClipLoadingTest() {
    dir.Write("Sounds/Effects/Coin.wav", MakeWav({}));
    dir.Write("Sounds/Effects/Wide.wav", MakeWav({.channels = 2}));
    dir.Write("Sounds/Effects/Broken.wav", MakeWav({.format = 3, .bits = 32}));
    dir.Write("Sounds/Effects/notes.txt", {'h', 'i'});
    Resources::Of(world).SetRoot(dir.path());
  }
  ScratchDir dir;
  World world;
};

TEST_F(ClipLoadingTest, LoadsByResourcePathOncePerWorld) {
  Audio& audio = Audio::Of(world);
  AudioClipRef coin = audio.LoadClip("Sounds/Effects/Coin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->name(), "Coin");
  EXPECT_EQ(coin->path(), "Sounds/Effects/Coin");
  // A second load of the same path returns the same clip object and does not build another.
  EXPECT_EQ(audio.LoadClip("Sounds/Effects/Coin"), coin);
}

TEST_F(ClipLoadingTest, MissingIsSilentBadNamesTheFile) {
  Audio& audio = Audio::Of(world);
  LogCapture logs;
  // A missing clip gives null without a log line, so callers can probe for optional sounds. A file
  // that exists but cannot be read is logged as an error.
  EXPECT_EQ(audio.LoadClip("Sounds/Effects/Nothing"), nullptr);
  EXPECT_TRUE(logs.lines().empty());

  EXPECT_EQ(audio.LoadClip("Sounds/Effects/Broken"), nullptr);
  const std::string file = (dir.path() / "Sounds/Effects/Broken.wav").string();
  EXPECT_TRUE(logs.Contains(LogLevel::Error,
                            file + ": unsupported format 3 (IEEE float); only PCM (format 1) "
                                   "WAV files are read"));
  EXPECT_EQ(audio.lastError().rfind(file, 0), 0u);

  // A path that climbs out of the resource root is refused, and the reason is left in lastError.
  EXPECT_EQ(audio.LoadClip("../outside"), nullptr);
  EXPECT_FALSE(audio.lastError().empty());
}

TEST_F(ClipLoadingTest, FolderGivesEveryGoodClipByName) {
  Audio& audio = Audio::Of(world);
  LogCapture logs;
  auto clips = audio.LoadAllClips("Sounds/Effects");
  // Of the four files only Coin and Wide become clips. Broken is logged and left out without
  // failing the whole folder, and the text file is not loaded.
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips.at("Coin")->channels(), 1);
  EXPECT_EQ(clips.at("Wide")->channels(), 2);
  EXPECT_TRUE(logs.ContainsFragment("Broken.wav: unsupported format 3"));
  // A folder that does not exist gives an empty result, as does one outside the root, but the
  // latter is also logged.
  EXPECT_TRUE(audio.LoadAllClips("Sounds/Nothing").empty());
  EXPECT_TRUE(audio.LoadAllClips("../Sounds").empty());
  EXPECT_TRUE(logs.ContainsFragment("bad resource folder '../Sounds'"));
}

}  // namespace
}  // namespace Tarvio::Engine
