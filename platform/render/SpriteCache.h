#pragma once
// The sprites a run drew (and the glyphs' distance fields it rasterised), kept in a file of the
// data folder, so that later starts copy them instead of drawing them pixel by pixel.
//
//   SpriteCache cache(dataDir / SpriteCache::kFileName);  // reads what earlier runs drew
//   const SpriteImage* coin = cache.Get("Sprites/Coin");   // from the file, else drawn now
//   if (cache.dirty()) cache.Save();                        // keeps the new ones for next time
//
// The file carries the key of the drawing code that made it (a hash of its sources, taken at
// build time): a file from other code is ignored and replaced, so a changed sprite never shows
// its old pixels. A damaged file (cut short, altered, not a cache at all) fails its checks, is
// reported once and replaced; its sprites are drawn again.
//
// Once its images are in the atlas, ReleasePixels() lets go of those the file holds: a run then
// keeps their sizes only, and reads the file again in the rare case it needs the pixels (a save
// after new sprites were drawn, or a second atlas).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/render/ProceduralImages.h"

namespace Tarvio::Engine {

class SpriteCache {
 public:
  static constexpr const char* kFileName = "sprites.cache";
  /// The key of the sprite drawing code this program was built with.
  static uint64_t BuiltKey();

  enum class FileState { None, Read, Missing, Stale, Damaged };

  /// Keeps nothing between runs: every sprite is drawn on first use.
  SpriteCache() = default;
  /// Reads `file` when it holds sprites of the drawing code `key`.
  explicit SpriteCache(std::filesystem::path file, uint64_t key = BuiltKey());

  /// The sprite called `name`: the kept one, else drawn now; null for a name no code draws.
  const SpriteImage* Get(std::string_view name);
  /// Any other image made in code (glyphs): the one kept under `name`, or null.
  const SpriteImage* Find(std::string_view name);
  /// Keeps `image` under `name` for the next Save.
  void Keep(std::string name, SpriteImage image);
  /// True when sprites were drawn since the file was read or written.
  bool dirty() const { return dirty_; }
  /// Writes every sprite held to the file (through a temporary file renamed over it); false,
  /// with a warning, when it cannot be written. Without a file it does nothing.
  bool Save();
  /// Frees the pixels of every image that is in the file as it stands (read from it, or written
  /// by the last Save); images drawn since keep theirs. The other calls read them back from the
  /// file when they need them; should the file have changed meanwhile, the images it no longer
  /// holds are forgotten (and drawn again when asked for).
  void ReleasePixels();
  /// Bytes of pixels held in memory.
  size_t pixelBytes() const;

  /// Every image held, by name (sprites, then other images, in name order).
  template <class F>
  void ForEach(F&& f) {
    Restore();
    for (const auto& [name, entry] : sprites_) f(std::string_view(name), entry.image);
  }

  /// What became of the file when it was read.
  FileState fileState() const { return state_; }
  size_t size() const { return sprites_.size(); }

 private:
  struct Entry {
    SpriteImage image;
    bool inFile = false;  // the file holds these pixels (so they may be let go)
  };
  using Entries = std::map<std::string, Entry, std::less<>>;
  /// Reads the file into `out`; what it held when it is not readable as today's cache.
  FileState ReadFile(Entries& out, std::string& why) const;
  void Read();
  /// Brings back the pixels ReleasePixels let go, from the file.
  void Restore();

  std::filesystem::path file_;
  uint64_t key_ = 0;
  Entries sprites_;
  FileState state_ = FileState::None;
  bool dirty_ = false;
  bool released_ = false;  // some entries hold no pixels
};

}  // namespace Tarvio::Engine
