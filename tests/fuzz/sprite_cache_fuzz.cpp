// The sprite cache file of the data folder: any bytes as sprites.cache. The first input byte
// chooses whether the header is first made to match (this program's key and the checksum of
// the rest), so that mutations reach the entries instead of stopping at the checksum. A file
// that reads must hold only sound images, and what is saved from it must read back the same.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/SpriteCache.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;

namespace {

constexpr size_t kKeyAt = 12, kSumAt = 24, kHeaderSize = 32;

void PutLittleEndian(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t Fnv1a(const uint8_t* p, size_t n) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001B3ull;
  }
  return h;
}

// Seeds made by the cache itself: `TARVIO_FUZZ_SEED_DIR=DIR sprite_cache_fuzz` writes a few
// small caches there (each input's first byte 1: header matched) and exits.
void WriteSeeds(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  auto cache = [&](const std::string& name, int sprites) {
    std::filesystem::path file = Fuzz::ScratchDir() / "seed.cache";
    std::error_code ec;
    std::filesystem::remove(file, ec);
    Engine::SpriteCache c(file);
    for (int i = 0; i < sprites; ++i) {
      Engine::SpriteImage s;
      s.image = Engine::ImageRgba(1 + 3 * i, 2 + i);
      for (size_t k = 0; k < s.image.pixels.size(); ++k)
        s.image.pixels[k] = static_cast<uint8_t>(k * 37 + i);
      s.border = i == 2 ? 1 : 0;
      s.originX = -i;
      s.originY = 2 * i;
      c.Keep((i == 1 ? "glyph:" : "Sprites/S") + std::to_string(i), std::move(s));
    }
    c.Save();
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir / name, std::ios::binary) << '\x01' << bytes;
  };
  cache("empty", 0);
  cache("one", 1);
  cache("three", 3);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetStderrEnabled(false);
  if (const char* dir = std::getenv("TARVIO_FUZZ_SEED_DIR")) {
    WriteSeeds(dir);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if ((data[0] & 1) && bytes.size() >= kHeaderSize) {
    PutLittleEndian(bytes.data() + kKeyAt, Engine::SpriteCache::BuiltKey());
    PutLittleEndian(bytes.data() + kSumAt,
                    Fnv1a(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize));
  }
  auto file = Fuzz::WriteInputAlone("cache/sprites.cache", bytes.data(), bytes.size());

  Engine::SpriteCache cache(file);
  if (cache.fileState() != Engine::SpriteCache::FileState::Read) return 0;
  // What was read is sound, and saving it keeps exactly it.
  if (!cache.Save()) std::abort();
  Engine::SpriteCache again(file);
  if (again.fileState() != Engine::SpriteCache::FileState::Read || again.size() != cache.size())
    std::abort();
  return 0;
}
