#pragma once
// WAV images built byte by byte, so a test can show exactly which header field is wrong, and
// written to disk as the sound clips of a test's assets folder.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Tarvio::Testing {

/// What the samples hold.
enum class WavSound {
  Ramp,     // count up from 0 (16-bit) or from 128 (8-bit), so decoding can be checked
  Silence,  // all zero
  Tone,     // a 16-bit sine of toneHz at about a quarter of full scale
};

struct WavSpec {
  uint16_t format = 1;  // PCM
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int blockAlign = -1;    // -1: channels × bits / 8
  uint32_t frames = 100;  // sample frames written
  int64_t dataSize = -1;  // -1: the real size; else the size the header claims
  int64_t riffSize = -1;  // -1: the real size
  bool dataBeforeFmt = false;
  bool withFmt = true;
  bool withData = true;
  WavSound sound = WavSound::Ramp;
  float toneHz = 440.0f;
};

inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

inline std::vector<uint8_t> MakeWav(const WavSpec& s) {
  const uint16_t align = uint16_t(s.blockAlign >= 0 ? s.blockAlign : s.channels * (s.bits / 8));
  std::vector<uint8_t> fmt, data;
  PutTag(fmt, "fmt ");
  Put32(fmt, 16);
  Put16(fmt, s.format);
  Put16(fmt, s.channels);
  Put32(fmt, s.rate);
  Put32(fmt, s.rate * align);
  Put16(fmt, align);
  Put16(fmt, s.bits);
  const uint32_t bytes = s.frames * align;
  PutTag(data, "data");
  Put32(data, s.dataSize >= 0 ? uint32_t(s.dataSize) : bytes);
  for (uint32_t i = 0; i < bytes; ++i) {
    switch (s.sound) {
      case WavSound::Ramp:
        data.push_back(s.bits == 8 ? uint8_t(128 + i) : uint8_t(i % 2 == 0 ? i / 2 : 0));
        break;
      case WavSound::Silence:
        data.push_back(s.bits == 8 ? uint8_t(128) : uint8_t(0));
        break;
      case WavSound::Tone: {
        const uint32_t frame = align ? i / align : 0;
        const auto v = static_cast<int16_t>(
            8000 * std::sin(6.2831853f * s.toneHz * float(frame) / float(s.rate ? s.rate : 1)));
        const auto u = static_cast<uint16_t>(v);
        data.push_back(i % 2 == 0 ? uint8_t(u) : uint8_t(u >> 8));
        break;
      }
    }
  }
  std::vector<uint8_t> body;
  PutTag(body, "WAVE");
  auto add = [&](const std::vector<uint8_t>& c) {
    for (uint8_t x : c) body.push_back(x);
  };
  if (s.dataBeforeFmt) {
    if (s.withData) add(data);
    if (s.withFmt) add(fmt);
  } else {
    if (s.withFmt) add(fmt);
    if (s.withData) add(data);
  }
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  Put32(out, s.riffSize >= 0 ? uint32_t(s.riffSize) : uint32_t(body.size()));
  for (uint8_t x : body) out.push_back(x);
  return out;
}

/// Writes MakeWav(spec) to `file`, making its folder first.
inline void WriteWav(const std::filesystem::path& file, const WavSpec& spec = {}) {
  std::filesystem::create_directories(file.parent_path());
  const std::vector<uint8_t> bytes = MakeWav(spec);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace Tarvio::Testing
