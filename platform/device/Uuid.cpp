/*
 * Makes and checks UUID text. The two NewUuidV4 overloads differ in their source of 32-bit
 * numbers; Draw takes four of them to fill 16 bytes, and Format sets the fixed bits and writes the
 * hex.
 */
#include "platform/device/Uuid.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <random>

#include "platform/core/Random.h"

namespace Tarvio::Engine {
namespace {

std::string Format(std::array<uint8_t, 16> b) {
  // These two masks replace 6 of the 128 drawn bits: 0xFF becomes 0x4F in byte 6 and 0xBF in byte
  // 8.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0F];
  }
  return out;
}

template <class Next32>
std::string Draw(Next32 next) {
  std::array<uint8_t, 16> bytes{};
  for (int i = 0; i < 16; i += 4) {
    uint32_t v = next();
    // Shifting takes the low byte first whatever the machine's byte order, so a seeded run gives
    // the same text everywhere.
    for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  return Format(bytes);
}

}  // namespace

std::string NewUuidV4() {
  std::random_device device;  // getrandom() on Linux
  return Draw([&] { return static_cast<uint32_t>(device()); });
}

std::string NewUuidV4(Random& random) {
  return Draw([&] { return random.NextU32(); });
}

bool IsUuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace Tarvio::Engine
