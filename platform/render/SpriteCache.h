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
  const SpriteImage* Find(std::string_view name) const;
  /// Keeps `image` under `name` for the next Save.
  void Keep(std::string name, SpriteImage image);
  /// True when sprites were drawn since the file was read or written.
  bool dirty() const { return dirty_; }
  /// Writes every sprite held to the file (through a temporary file renamed over it); false,
  /// with a warning, when it cannot be written. Without a file it does nothing.
  bool Save();

  /// Every image held, by name (sprites, then other images, in name order).
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& [name, image] : sprites_) f(std::string_view(name), image);
  }

  /// What became of the file when it was read.
  FileState fileState() const { return state_; }
  size_t size() const { return sprites_.size(); }

 private:
  void Read();

  std::filesystem::path file_;
  uint64_t key_ = 0;
  std::map<std::string, SpriteImage, std::less<>> sprites_;
  FileState state_ = FileState::None;
  bool dirty_ = false;
};

}  // namespace Tarvio::Engine
