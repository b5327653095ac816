#pragma once
// WAV images built byte by byte, so each test shows exactly which header field is wrong, and a
// scratch assets folder for loading them by resource path.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace Tarvio::Engine::testing {

using Tarvio::Testing::ScratchDir;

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

/// Samples count up from 0 (16-bit) or from 128 (8-bit), so decoding can be checked.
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
  for (uint32_t i = 0; i < bytes; ++i)
    data.push_back(s.bits == 8 ? uint8_t(128 + i) : uint8_t(i % 2 == 0 ? i / 2 : 0));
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

}  // namespace Tarvio::Engine::testing
