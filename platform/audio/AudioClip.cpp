/*
 * Turns WAV bytes or ready-made samples into immutable 16-bit clips, and lets content fields name
 * a clip by path. A file load checks the size, reads the whole file into memory and passes it to
 * the decoder, which walks the chunks, validates the format and converts the samples. Failures
 * come back as a null clip plus an optional "label: reason" text, never as a partly filled clip.
 * The clips made here share one piece of state, the counter that numbers them. Content fields
 * instead go through the current world's Audio, so they share its cache.
 */
#include "platform/audio/AudioClip.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <fstream>

#include "platform/audio/Audio.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

namespace {

// Applies to decoded files and code-made samples alike. It also fits an int, so Decode can cast
// the file's unsigned rate without changing it.
constexpr int kMaxFrequency = 384000;
// A minute of stereo 48 kHz is about 11 MB; anything far beyond is not a game sound.
constexpr uintmax_t kMaxWavBytes = 64u << 20;

// Starts at 1, so no constructed clip gets the 0 that serial_ defaults to. Being atomic, it gives
// distinct numbers even when clips are made on several threads.
std::atomic<uint64_t> nextSerial{1};

// Assembles the value byte by byte, so neither the pointer's alignment nor the host's byte order
// matters. Each byte is widened first, because shifting a promoted int by 24 could run into the
// sign bit.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// Returns false so that ReadFormat can report and leave in one statement; callers that return a
// clip ignore the result and return null themselves. A null `error` drops the text.
bool Fail(std::string* error, std::string_view label, const std::string& what) {
  if (error) *error = std::string(label) + ": " + what;
  return false;
}

std::string FormatName(uint16_t tag) {
  switch (tag) {
    case 2:
      return "format 2 (ADPCM)";
    case 3:
      return "format 3 (IEEE float)";
    case 6:
      return "format 6 (A-law)";
    case 7:
      return "format 7 (mu-law)";
    case 0x55:
      return "format 85 (MP3)";
    default:
      return "format " + std::to_string(tag);
  }
}

// Holds usable values only after ReadFormat returned true; a failed check can leave it partly
// filled.
struct WavFormat {
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint16_t blockAlign = 0;
};

// Checks the fmt chunk; every field the decoder relies on is validated here.
bool ReadFormat(const uint8_t* p, uint32_t size, WavFormat& f, std::string_view label,
                std::string* error) {
  // The fields read below end at byte 15, so a shorter chunk would be read past its end.
  if (size < 16)
    return Fail(error, label, "fmt chunk is " + std::to_string(size) + " bytes, not 16");
  uint16_t tag = Le16(p);
  if (tag == 0xFFFE) {
    // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the sub-format GUID.
    if (size < 40) return Fail(error, label, "extensible fmt chunk is too short");
    // From here on the tag is the sub-format's, so an extensible file holding PCM passes the next
    // check like a plain one.
    tag = Le16(p + 24);
  }
  if (tag != 1)
    return Fail(error, label,
                "unsupported " + FormatName(tag) + "; only PCM (format 1) WAV files are read");
  f.channels = Le16(p + 2);
  f.rate = Le32(p + 4);
  f.blockAlign = Le16(p + 12);
  f.bits = Le16(p + 14);
  if (f.channels != 1 && f.channels != 2)
    return Fail(
        error, label,
        "unsupported " + std::to_string(f.channels) + " channels; only mono and stereo are read");
  if (f.bits != 8 && f.bits != 16)
    return Fail(
        error, label,
        "unsupported " + std::to_string(f.bits) + "-bit samples; only 8- and 16-bit PCM are read");
  if (f.rate == 0 || f.rate > uint32_t(kMaxFrequency))
    return Fail(error, label, "sample rate " + std::to_string(f.rate) + " Hz is out of range");
  // For 16-bit stereo this must be 2 * (16 / 8) = 4. With the channel and bit checks above it
  // leaves only 1, 2 or 4, so Decode can divide by it and trust that whole frames match the sample
  // layout.
  if (f.blockAlign != f.channels * (f.bits / 8))
    return Fail(error, label,
                "block align " + std::to_string(f.blockAlign) + " does not match " +
                    std::to_string(f.channels) + " channels of " + std::to_string(f.bits) +
                    " bits");
  return true;
}

}  // namespace

// Checks nothing itself: FromSamples and Decode validate channels, rate and sample count before
// they call it. It is public because std::make_shared has to reach it.
AudioClip::AudioClip(std::string name, std::vector<int16_t> data, int channels, int frequency)
    : name_(std::move(name)),
      data_(std::move(data)),
      channels_(channels),
      frequency_(frequency),
      serial_(nextSerial.fetch_add(1)) {}

// `name` doubles as the label in error texts, so it is moved from only after the last check.
// `error` is left untouched on success.
AudioClipRef AudioClip::FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                    int frequency, std::string* error) {
  if (channels != 1 && channels != 2) {
    Fail(error, name, "a clip has 1 or 2 channels, not " + std::to_string(channels));
    return nullptr;
  }
  if (frequency < 1 || frequency > kMaxFrequency) {
    Fail(error, name, "sample rate " + std::to_string(frequency) + " Hz is out of range");
    return nullptr;
  }
  if (samples.empty()) {
    Fail(error, name, "a clip needs at least one sample");
    return nullptr;
  }
  // Five samples in two channels leave a remainder of 1 and are refused; with one channel the
  // remainder is 0 for any count.
  if (samples.size() % size_t(channels) != 0) {
    Fail(error, name, "the sample count is not a whole number of stereo frames");
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, frequency);
}

// Returns a non-const clip so that Audio, a friend, can still set the path before sharing it as
// const.
std::shared_ptr<AudioClip> AudioClip::Decode(std::string name, std::span<const uint8_t> bytes,
                                             std::string_view label, std::string* error) {
  const uint8_t* b = bytes.data();
  const size_t n = bytes.size();
  // The length test must come first, since the comparisons read up to byte 11.
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    Fail(error, label, "not a WAV file (no RIFF/WAVE header)");
    return nullptr;
  }
  WavFormat format;
  bool haveFormat = false;
  const uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  // The RIFF size is often wrong in the wild (streamed writers leave it 0 or ~0): the chunks are
  // walked over the bytes that really exist, in whatever order they come.
  size_t at = 12;
  // Needs a full 8-byte chunk header in range, which also keeps `avail` below from wrapping under
  // zero.
  while (at + 8 <= n) {
    const uint8_t* chunk = b + at;
    uint32_t size = Le32(chunk + 4);
    size_t bodyAt = at + 8;
    size_t avail = n - bodyAt;
    // Only the first fmt chunk counts; a later one matches neither branch and is stepped over like
    // an unknown chunk.
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
      if (size > avail) {
        Fail(error, label, "truncated fmt chunk");
        return nullptr;
      }
      if (!ReadFormat(b + bodyAt, size, format, label, error)) return nullptr;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && !data) {
      if (size > avail) {
        Fail(error, label,
             "truncated: the data chunk says " + std::to_string(size) + " bytes but " +
                 std::to_string(avail) + " follow");
        return nullptr;
      }
      // Only the position is kept here. Conversion waits until after the loop because the fmt
      // chunk may come later.
      data = b + bodyAt;
      dataSize = size;
    }
    // Whatever follows the two needed chunks is not looked at, so damage there does not reject the
    // clip.
    if (haveFormat && data) break;
    // Chunks are padded to an even size; a size that runs past the end ends the walk.
    uint64_t next = uint64_t(bodyAt) + size + (size & 1u);
    // The sum is 64-bit so that a size near 4 GiB cannot wrap and send the walk backwards. A
    // 5-byte body at offset 20 gives 20 + 5 + 1 = 26.
    if (next > n) break;
    at = size_t(next);
  }
  if (!haveFormat || !data) {
    Fail(error, label, haveFormat ? "no data chunk" : "no fmt chunk");
    return nullptr;
  }
  // Ten data bytes with a block align of 4 give 2 frames; the last 2 bytes are ignored.
  size_t frames = dataSize / format.blockAlign;  // a trailing partial frame is dropped
  if (frames == 0) {
    Fail(error, label, "the data chunk holds no samples");
    return nullptr;
  }
  std::vector<int16_t> samples(frames * format.channels);
  // Moves the midpoint to zero and scales up: 128 becomes 0, 0 becomes -32768 and 255 becomes
  // 32512.
  if (format.bits == 8) {
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = int16_t((int(data[i]) - 128) * 256);  // 8-bit WAV is unsigned
  } else if constexpr (std::endian::native == std::endian::little) {
    // Copies rather than casting the pointer, as the data chunk may start at an address not
    // aligned for int16_t.
    std::memcpy(samples.data(), data, samples.size() * sizeof(int16_t));  // already our order
  } else {
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(Le16(data + 2 * i));
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), format.channels,
                                     int(format.rate));
}

AudioClipRef AudioClip::FromWavBytes(std::string name, std::span<const uint8_t> bytes,
                                     std::string_view label, std::string* error) {
  return Decode(std::move(name), bytes, label, error);
}

// The error label is the full path while the clip gets only the stem, so "Coin.wav" yields "Coin".
std::shared_ptr<AudioClip> AudioClip::ReadWavFile(const std::filesystem::path& file,
                                                  std::string* error) {
  const std::string label = file.string();
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    Fail(error, label, "cannot be read (" + ec.message() + ")");
    return nullptr;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxWavBytes) {
    Fail(error, label, "is " + std::to_string(size) + " bytes, more than a sound clip may be");
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes(size);
  // A read that delivers fewer than `size` bytes sets the fail bit and ends here. An empty file
  // gets through and is refused by Decode's header check.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
    Fail(error, label, "cannot be read");
    return nullptr;
  }
  return Decode(file.stem().string(), bytes, label, error);
}

AudioClipRef AudioClip::LoadWavFile(const std::filesystem::path& file, std::string* error) {
  return ReadWavFile(file, error);
}

// JSON null clears the field. A wrong type or a missing world reports an error and leaves `v` as
// it was, whereas a failed load leaves it null.
void FieldTraits<AudioClipRef>::Read(AudioClipRef& v, const Json& j, FieldReader& r) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) return detail::ReadError(r, "clip resource path", j);
  World* world = World::Current();
  if (!world) return r.Error("a sound clip can only be loaded while a world exists");
  const std::string path = j.get<std::string>();
  Audio& audio = Audio::Of(*world);
  v = audio.LoadClip(path);
  // LoadClip logs nothing for a missing clip and leaves lastError() empty, so the message for that
  // case is made here; a bad file brings its own text.
  if (!v)
    r.Error(audio.lastError().empty() ? "no sound clip at '" + path + "'" : audio.lastError());
}

// Prefers the resource path, which Read can load again; a clip made in code has none and writes
// its name.
void FieldTraits<AudioClipRef>::Write(const AudioClipRef& v, Json& out, const FieldWriter&) {
  if (!v)
    out = nullptr;
  else
    out = v->path().empty() ? v->name() : v->path();
}

}  // namespace Tarvio::Engine
