#pragma once
// Flag sprites of the game's languages ("Sprites/I18n/FR", ...), drawn in code at 3 : 2 like the
// other generated sprites. The English flag is the Union flag.

#include <string_view>
#include <vector>

#include "platform/render/ProceduralImages.h"

namespace Tarvio::Engine {

/// Every flag sprite name, in the order of the codes they stand for.
const std::vector<std::string_view>& FlagSpriteNames();
/// False (and `out` untouched) for a name that is not a flag.
bool MakeFlagSprite(std::string_view name, SpriteImage& out);

}  // namespace Tarvio::Engine
