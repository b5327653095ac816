#pragma once
// Decoded sound: 16-bit PCM samples, interleaved by channel, with a name and a sample rate.
//
// Clips are immutable once made and shared (AudioClipRef): a source, a one-shot still playing
// and the loader's cache may all hold the same clip. They come from WAV files (PCM 8- or 16-bit,
// mono or stereo) or from sample buffers made in code. Loading by resource path goes through
// Audio::LoadClip (Audio.h), which caches per world.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"

namespace Tarvio::Engine {

class AudioClip;
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  /// A clip of `samples` (interleaved when `channels` is 2). Null, with `error` filled, when
  /// channels is not 1 or 2, the rate is outside 1..384000 Hz, there are no samples or the
  /// count is not a whole number of frames.
  static AudioClipRef FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                  int frequency, std::string* error = nullptr);
  /// Decodes a WAV image. `label` names the source in error texts. Null, with `error` set to
  /// "<label>: <what>", for anything but PCM 8/16-bit mono/stereo or a damaged file.
  static AudioClipRef FromWavBytes(std::string name, std::span<const uint8_t> bytes,
                                   std::string_view label, std::string* error = nullptr);
  /// Reads and decodes a WAV file; the clip's name is the file name without its extension.
  static AudioClipRef LoadWavFile(const std::filesystem::path& file, std::string* error = nullptr);

  /// The asset name ("Coin" for Sounds/Effects/Coin.wav).
  const std::string& name() const { return name_; }
  /// The resource path it was loaded from ("Sounds/Effects/Coin"), or empty for code-made clips.
  const std::string& path() const { return path_; }
  /// Seconds of sound at pitch 1.
  float length() const { return frequency_ > 0 ? float(frames()) / float(frequency_) : 0.0f; }
  int channels() const { return channels_; }
  /// Sample rate in Hz.
  int frequency() const { return frequency_; }
  /// Sample frames (one sample per channel each).
  int64_t frames() const { return channels_ > 0 ? int64_t(data_.size()) / channels_ : 0; }
  /// Interleaved 16-bit samples.
  const std::vector<int16_t>& data() const { return data_; }

  /// A process-unique serial number, so caches keyed by clip never mistake a new clip for a
  /// freed one at the same address.
  uint64_t serial() const { return serial_; }

  AudioClip(std::string name, std::vector<int16_t> data, int channels, int frequency);

 private:
  friend class Audio;  // sets path_ on the clips it loads
  static std::shared_ptr<AudioClip> Decode(std::string name, std::span<const uint8_t> bytes,
                                           std::string_view label, std::string* error);
  static std::shared_ptr<AudioClip> ReadWavFile(const std::filesystem::path& file,
                                                std::string* error);

  std::string name_;
  std::string path_;
  std::vector<int16_t> data_;
  int channels_ = 1;
  int frequency_ = 0;
  uint64_t serial_ = 0;
};

/// A clip field in content reads as its resource path ("clip": "Sounds/Effects/Coin") and is
/// loaded through the current world's Audio; copies share the clip.
template <>
struct FieldTraits<AudioClipRef> {
  static constexpr const char* kName = "AudioClip";
  static void Copy(AudioClipRef& dst, const AudioClipRef& src, const RefRemap&) { dst = src; }
  static void Read(AudioClipRef& v, const Json& j, FieldReader& r);
  static void Write(const AudioClipRef& v, Json& out, const FieldWriter&);
};

}  // namespace Tarvio::Engine
