// Every picture the shipped content names is one the renderer can draw: a sprite name no
// generator knows would show as a blank rounded rectangle in the game.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/render/ProceduralImages.h"

namespace Tarvio::testing {
namespace {

namespace fs = std::filesystem;

/// Every string value starting with "Sprites/" anywhere in `j`, with the file it came from.
void CollectSprites(const Engine::Json& j, const std::string& file,
                    std::map<std::string, std::string>& out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s.rfind("Sprites/", 0) == 0) out.emplace(s, file);
  } else if (j.is_array() || j.is_object()) {
    for (const auto& item : j) CollectSprites(item, file, out);
  }
}

TEST(SpriteContentTest, EverySpriteNamedByShippedContentExistsAndIsDrawn) {
  std::map<std::string, std::string> named;  // sprite -> a file naming it
  for (const auto& entry : fs::recursive_directory_iterator(TARVIO_DEFAULT_ASSETS_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    Engine::Json j = Engine::Json::parse(in, nullptr, /*allow_exceptions=*/false);
    ASSERT_FALSE(j.is_discarded()) << entry.path();
    CollectSprites(j, fs::relative(entry.path(), TARVIO_DEFAULT_ASSETS_DIR).string(), named);
  }
  ASSERT_GT(named.size(), 10u) << "the content names its icons";
  const auto& known = Engine::SpriteNames();
  for (const auto& [sprite, file] : named) {
    SCOPED_TRACE(sprite + " (named in " + file + ")");
    EXPECT_NE(std::find(known.begin(), known.end(), sprite), known.end()) << "unknown sprite";
    const Engine::SpriteImage* image = Engine::BuiltSprite(sprite);
    ASSERT_NE(image, nullptr);
    int opaque = 0;
    for (size_t i = 3; i < image->image.pixels.size(); i += 4) opaque += image->image.pixels[i] > 128;
    EXPECT_GT(opaque, image->image.width * image->image.height / 8) << "drawn, not blank";
  }
}

TEST(SpriteContentTest, IconsOfOneKindDifferFromEachOther) {
  // Two spells or two monsters sharing one picture cannot be told apart on their buttons.
  std::set<std::vector<uint8_t>> seen;
  int icons = 0;
  for (std::string_view name : Engine::SpriteNames()) {
    if (name.rfind("Sprites/Spell", 0) != 0 && name.rfind("Sprites/Monster", 0) != 0 &&
        name.rfind("Sprites/Egg", 0) != 0)
      continue;
    const Engine::SpriteImage* image = Engine::BuiltSprite(name);
    ASSERT_NE(image, nullptr) << name;
    EXPECT_TRUE(seen.insert(image->image.pixels).second) << name << " looks like another icon";
    ++icons;
  }
  EXPECT_GT(icons, 50);
}

}  // namespace
}  // namespace Tarvio::testing
