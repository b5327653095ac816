#include "platform/render/SpriteCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "SpriteSourceKey.h"  // generated at build time from the drawing code
#include "platform/core/Log.h"

namespace Tarvio::Engine {

namespace {

// File layout, little-endian:
//   "TVSPRITE" | u32 format | u64 key | u32 count | u64 checksum of what follows | entries
//   entry: u16 name length | name | u16 width | u16 height | u16 border | i16 origin x, y |
//          width*height*4 RGBA
constexpr char kMagic[8] = {'T', 'V', 'S', 'P', 'R', 'I', 'T', 'E'};
constexpr uint32_t kFormat = 1;
constexpr size_t kHeaderSize = 8 + 4 + 8 + 4 + 8;
constexpr int kMaxSide = 1024;
constexpr size_t kMaxNameLength = 256;
constexpr uintmax_t kMaxFileBytes = 64u << 20;

constexpr uint64_t kChecksumStart = 0xCBF29CE484222325ull;  // FNV-1a

uint64_t Checksum(const uint8_t* p, size_t n, uint64_t h = kChecksumStart) {
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001B3ull;
  }
  return h;
}

class Writer {
 public:
  std::vector<uint8_t> bytes;
  void U16(uint32_t v) { Raw(v, 2); }
  void U32(uint32_t v) { Raw(v, 4); }
  void U64(uint64_t v) { Raw(v, 8); }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }

 private:
  void Raw(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
};

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool U16(uint32_t& v) { return Raw(v, 2); }
  bool U32(uint32_t& v) { return Raw(v, 4); }
  bool U64(uint64_t& v) { return Raw(v, 8); }
  const uint8_t* Take(size_t n) {
    if (n > n_ - at_) return nullptr;
    const uint8_t* r = p_ + at_;
    at_ += n;
    return r;
  }
  size_t left() const { return n_ - at_; }

 private:
  template <class T>
  bool Raw(T& v, int n) {
    const uint8_t* b = Take(static_cast<size_t>(n));
    if (!b) return false;
    uint64_t x = 0;
    for (int i = 0; i < n; ++i) x |= static_cast<uint64_t>(b[i]) << (8 * i);
    v = static_cast<T>(x);
    return true;
  }
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

}  // namespace

uint64_t SpriteCache::BuiltKey() {
  return TARVIO_SPRITE_SOURCE_KEY ^ kFormat;
}

SpriteCache::SpriteCache(std::filesystem::path file, uint64_t key)
    : file_(std::move(file)), key_(key) {
  Read();
}

void SpriteCache::Read() {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(file_, ec);
  if (ec) {
    state_ = FileState::Missing;
    return;
  }
  auto damaged = [&](const std::string& why) {
    state_ = FileState::Damaged;
    sprites_.clear();
    dirty_ = true;  // replaced at the next save
    Log::Warning("Sprite cache " + file_.string() + " is damaged (" + why +
                 "); its sprites are drawn again");
  };
  if (size > kMaxFileBytes) return damaged("too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  std::ifstream in(file_, std::ios::binary);
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return damaged("unreadable");
  Reader r(bytes.data(), bytes.size());
  const uint8_t* magic = r.Take(sizeof(kMagic));
  if (!magic || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0) return damaged("not a cache");
  uint32_t format = 0, count = 0;
  uint64_t key = 0, sum = 0;
  if (!r.U32(format) || !r.U64(key) || !r.U32(count) || !r.U64(sum)) return damaged("cut short");
  if (format != kFormat || key != key_) {
    // Drawn by other code: its pixels may not be today's.
    state_ = FileState::Stale;
    dirty_ = true;
    Log::Info("Sprite cache " + file_.string() + " is from other drawing code; drawn again");
    return;
  }
  if (Checksum(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize) != sum)
    return damaged("checksum mismatch");
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t nameLength = 0, w = 0, h = 0, border = 0;
    if (!r.U16(nameLength) || nameLength == 0 || nameLength > kMaxNameLength)
      return damaged("bad name");
    const uint8_t* name = r.Take(nameLength);
    uint32_t originX = 0, originY = 0;
    if (!name || !r.U16(w) || !r.U16(h) || !r.U16(border) || !r.U16(originX) || !r.U16(originY))
      return damaged("cut short");
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || 2 * border > std::min(w, h))
      return damaged("bad size");
    const uint8_t* pixels = r.Take(size_t{w} * h * 4);
    if (!pixels) return damaged("cut short");
    SpriteImage s;
    s.image = ImageRgba(static_cast<int>(w), static_cast<int>(h));
    std::memcpy(s.image.pixels.data(), pixels, s.image.pixels.size());
    s.border = static_cast<int>(border);
    s.originX = static_cast<int16_t>(originX);
    s.originY = static_cast<int16_t>(originY);
    sprites_.insert_or_assign(std::string(reinterpret_cast<const char*>(name), nameLength),
                              std::move(s));
  }
  if (r.left() != 0) return damaged("trailing bytes");
  state_ = FileState::Read;
}

const SpriteImage* SpriteCache::Get(std::string_view name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
  SpriteImage s;
  if (!MakeSprite(name, s)) return nullptr;
  dirty_ = true;
  return &sprites_.emplace(std::string(name), std::move(s)).first->second;
}

const SpriteImage* SpriteCache::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

void SpriteCache::Keep(std::string name, SpriteImage image) {
  if (image.image.width < 1 || image.image.height < 1 || image.image.width > kMaxSide ||
      image.image.height > kMaxSide)
    return;  // not what a file could hold
  sprites_.insert_or_assign(std::move(name), std::move(image));
  dirty_ = true;
}

bool SpriteCache::Save() {
  if (file_.empty()) return false;
  // A run cut off mid-write leaves the old file whole (or no file), never half a new one.
  std::filesystem::path temp = file_;
  temp += ".tmp";
  bool ok = false;
  if (std::FILE* f = std::fopen(temp.c_str(), "wb")) {
    // The entries go out one by one (no copy of every pixel in memory at once); the header's
    // checksum is filled in once they are all written.
    Writer head;
    head.Bytes(kMagic, sizeof(kMagic));
    head.U32(kFormat);
    head.U64(key_);
    head.U32(static_cast<uint32_t>(sprites_.size()));
    head.U64(0);
    ok = std::fwrite(head.bytes.data(), 1, head.bytes.size(), f) == head.bytes.size();
    uint64_t sum = kChecksumStart;
    auto put = [&](const uint8_t* p, size_t n) {
      sum = Checksum(p, n, sum);
      ok = ok && std::fwrite(p, 1, n, f) == n;
    };
    Writer entry;
    for (const auto& [name, s] : sprites_) {
      entry.bytes.clear();
      entry.U16(static_cast<uint32_t>(name.size()));
      entry.Bytes(name.data(), name.size());
      entry.U16(static_cast<uint32_t>(s.image.width));
      entry.U16(static_cast<uint32_t>(s.image.height));
      entry.U16(static_cast<uint32_t>(s.border));
      entry.U16(static_cast<uint16_t>(static_cast<int16_t>(s.originX)));
      entry.U16(static_cast<uint16_t>(static_cast<int16_t>(s.originY)));
      put(entry.bytes.data(), entry.bytes.size());
      put(s.image.pixels.data(), s.image.pixels.size());
    }
    Writer checksum;
    checksum.U64(sum);
    ok = ok && std::fseek(f, static_cast<long>(kHeaderSize - 8), SEEK_SET) == 0 &&
         std::fwrite(checksum.bytes.data(), 1, 8, f) == 8;
    ok = std::fclose(f) == 0 && ok;
  }
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, file_, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    Log::Warning("Sprite cache " + file_.string() + " could not be written");
    // Without a file the sprites are simply drawn again next time; no retry every frame.
    dirty_ = false;
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace Tarvio::Engine
