/*
 * Keeps drawn sprites in memory and in one file, so that a later run with the same key can load
 * them instead of drawing them. The constructor reads the file whole; Find looks sprites up, and
 * Get also draws the ones not yet held. ReleasePixels frees pixels that the file can give back,
 * and Restore reloads them when Find or Save needs them. Throughout, dirty_ records that memory
 * holds something the file does not, and inFile marks the entries whose pixels may be let go.
 */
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
// Adds up to 32 bytes. The checksum is the last field, so Save finds it at kHeaderSize - 8 = 24.
constexpr size_t kHeaderSize = 8 + 4 + 8 + 4 + 8;
// Keep applies the same limit as the reader, so an image it accepts is not rejected for its side
// length on the next load.
constexpr int kMaxSide = 1024;
constexpr size_t kMaxNameLength = 256;
constexpr uintmax_t kMaxFileBytes = 64u << 20;

constexpr uint64_t kChecksumStart = 0xCBF29CE484222325ull;  // FNV-1a

// Passing an earlier result as h continues the sum, so hashing a file piece by piece gives the
// same value as hashing it in one go.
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
  // Low byte first on any machine: 0x1234 as two bytes goes out as 34 12.
  void Raw(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
};

// Reads from a buffer it does not own; pointers from Take point into that buffer and last as long
// as it does.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool U16(uint32_t& v) { return Raw(v, 2); }
  bool U32(uint32_t& v) { return Raw(v, 4); }
  bool U64(uint64_t& v) { return Raw(v, 8); }
  const uint8_t* Take(size_t n) {
    // at_ never passes n_, so the subtraction cannot wrap, whereas at_ + n could for a huge n.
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
    // On a short buffer v keeps its value and the position does not move.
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
  // Mixing in the format makes the key change with the file layout as well as with the drawing
  // code.
  return TARVIO_SPRITE_SOURCE_KEY ^ kFormat;
}

SpriteCache::SpriteCache(std::filesystem::path file, uint64_t key)
    : file_(std::move(file)), key_(key) {
  Read();
}

// Parses the file into out without touching the cache's own state, so both Read and Restore can
// use it. A damaged file yields no entries at all, even if some had parsed before the fault was
// found.
SpriteCache::FileState SpriteCache::ReadFile(Entries& out, std::string& why) const {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(file_, ec);
  // Any failure to get the size counts as a missing file, the normal case on a first run, and goes
  // unlogged.
  if (ec) return FileState::Missing;
  auto damaged = [&](const char* what) {
    out.clear();
    why = what;
    return FileState::Damaged;
  };
  // Tested before the buffer is allocated, so an oversized file costs no memory.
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
  // Drawn by other code: its pixels may not be today's.
  if (format != kFormat || key != key_) return FileState::Stale;
  // The header fields have been read by now, so the file holds at least kHeaderSize bytes and the
  // length cannot wrap.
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
    // The two borders must fit in the shorter side: a 10 by 8 image may have a border of 4, not 5.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || 2 * border > std::min(w, h))
      return damaged("bad size");
    const uint8_t* pixels = r.Take(size_t{w} * h * 4);
    if (!pixels) return damaged("cut short");
    Entry e;
    e.image.image = ImageRgba(static_cast<int>(w), static_cast<int>(h));
    std::memcpy(e.image.image.pixels.data(), pixels, e.image.image.pixels.size());
    e.image.border = static_cast<int>(border);
    // The origin was stored as 16 raw bits; the cast brings the sign back, so 0xFFFE becomes -2.
    e.image.originX = static_cast<int16_t>(originX);
    e.image.originY = static_cast<int16_t>(originY);
    e.inFile = true;
    // If a name occurs twice, the later entry wins.
    out.insert_or_assign(std::string(reinterpret_cast<const char*>(name), nameLength),
                         std::move(e));
  }
  if (r.left() != 0) return damaged("trailing bytes");
  return FileState::Read;
}

void SpriteCache::Read() {
  std::string why;
  state_ = ReadFile(sprites_, why);
  switch (state_) {
    case FileState::Damaged:
      dirty_ = true;  // replaced at the next save
      Log::Warning("Sprite cache " + file_.string() + " is damaged (" + why +
                   "); its sprites are drawn again");
      break;
    case FileState::Stale:
      dirty_ = true;
      Log::Info("Sprite cache " + file_.string() + " is from other drawing code; drawn again");
      break;
    // A missing file needs no flag, as the first sprite drawn or kept sets dirty_.
    default:
      break;
  }
}

void SpriteCache::ReleasePixels() {
  for (auto& [name, e] : sprites_) {
    if (!e.inFile || e.image.image.pixels.empty()) continue;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Width and height stay for Restore to compare. A pointer handed out earlier now shows an
    // image without pixels until they are restored.
    std::vector<uint8_t>().swap(e.image.image.pixels);
    released_ = true;
  }
}

size_t SpriteCache::pixelBytes() const {
  size_t n = 0;
  for (const auto& [name, e] : sprites_) n += e.image.image.pixels.size();
  return n;
}

// One read of the file brings back all released images, so the first use of one pays for the rest.
void SpriteCache::Restore() {
  if (!released_) return;
  released_ = false;
  Entries kept;
  std::string why;
  const bool read = ReadFile(kept, why) == FileState::Read;
  size_t lost = 0;
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    Entry& e = it->second;
    if (!e.image.image.pixels.empty()) {
      ++it;
      continue;
    }
    auto found = read ? kept.find(it->first) : kept.end();
    // The file may have been replaced since it was loaded; an image of another size is not
    // accepted for this entry.
    if (found != kept.end() && found->second.image.image.width == e.image.image.width &&
        found->second.image.image.height == e.image.image.height) {
      e.image = std::move(found->second.image);
      ++it;
    } else {
      // Dropped rather than left without pixels, so that Get finds nothing and draws it anew.
      it = sprites_.erase(it);
      ++lost;
    }
  }
  if (lost > 0) {
    dirty_ = true;  // the file no longer matches what this run holds
    Log::Warning("Sprite cache " + file_.string() + " changed while in use; " +
                 std::to_string(lost) + " of its images are drawn again");
  }
}

// Returns null for a name that MakeSprite cannot draw. That failure is not remembered, so the next
// call tries again.
const SpriteImage* SpriteCache::Get(std::string_view name) {
  if (const SpriteImage* kept = Find(name)) return kept;
  Entry e;
  if (!MakeSprite(name, e.image)) return nullptr;
  dirty_ = true;
  return &sprites_.emplace(std::string(name), std::move(e)).first->second.image;
}

const SpriteImage* SpriteCache::Find(std::string_view name) {
  auto it = sprites_.find(name);
  if (it == sprites_.end()) return nullptr;
  if (it->second.image.image.pixels.empty()) {
    Restore();
    // Restore may have erased this very entry, which makes the old iterator unusable.
    it = sprites_.find(name);
    if (it == sprites_.end()) return nullptr;
  }
  return &it->second.image;
}

void SpriteCache::Keep(std::string name, SpriteImage image) {
  if (image.image.width < 1 || image.image.height < 1 || image.image.width > kMaxSide ||
      image.image.height > kMaxSide)
    return;  // not what a file could hold
  // Replaces an image of the same name. It is marked as not in the file, so ReleasePixels leaves
  // it alone until a save succeeds.
  sprites_.insert_or_assign(std::move(name), Entry{std::move(image), false});
  dirty_ = true;
}

bool SpriteCache::Save() {
  if (file_.empty()) return false;
  Restore();  // every image goes out, the ones let go included
  // A run cut off mid-write leaves the old file whole (or no file), never half a new one.
  std::filesystem::path temp = file_;
  // The temporary file sits in the same folder, so the rename does not have to cross file systems.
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
    // Holds the checksum's place until the entries have been summed.
    head.U64(0);
    ok = std::fwrite(head.bytes.data(), 1, head.bytes.size(), f) == head.bytes.size();
    uint64_t sum = kChecksumStart;
    auto put = [&](const uint8_t* p, size_t n) {
      sum = Checksum(p, n, sum);
      ok = ok && std::fwrite(p, 1, n, f) == n;
    };
    Writer entry;
    for (const auto& [name, e] : sprites_) {
      const SpriteImage& s = e.image;
      entry.bytes.clear();
      entry.U16(static_cast<uint32_t>(name.size()));
      entry.Bytes(name.data(), name.size());
      entry.U16(static_cast<uint32_t>(s.image.width));
      entry.U16(static_cast<uint32_t>(s.image.height));
      entry.U16(static_cast<uint32_t>(s.border));
      // Keeps the low 16 bits of a signed value: -2 is stored as 0xFFFE, which ReadFile turns back
      // into -2.
      entry.U16(static_cast<uint16_t>(static_cast<int16_t>(s.originX)));
      entry.U16(static_cast<uint16_t>(static_cast<int16_t>(s.originY)));
      put(entry.bytes.data(), entry.bytes.size());
      put(s.image.pixels.data(), s.image.pixels.size());
    }
    Writer checksum;
    checksum.U64(sum);
    ok = ok && std::fseek(f, static_cast<long>(kHeaderSize - 8), SEEK_SET) == 0 &&
         std::fwrite(checksum.bytes.data(), 1, 8, f) == 8;
    // fclose comes first so that the file is closed even after an earlier failure. Its result
    // counts because buffered data may not reach the disk until then.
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
  // Set after the rename has succeeded, since ReleasePixels takes this flag as proof that the
  // pixels can be read back.
  for (auto& [name, e] : sprites_) e.inFile = true;
  return true;
}

}  // namespace Tarvio::Engine
