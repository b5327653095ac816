# Writes OUT, a header defining TARVIO_SPRITE_SOURCE_KEY: a hash of the code that draws the
# sprites and rasterises the glyphs (DIR is the platform folder). The sprite cache in the data folder is keyed by it, so a
# change to that code makes the sprites earlier runs kept stale. OUT is rewritten only when the
# key changes.
set(text "")
foreach(source render/ProceduralImages.cpp render/ProceduralImages.h render/FlagSprites.cpp
               render/Font.cpp render/Font.h math/Math.h math/Math.cpp)
  file(SHA256 "${DIR}/${source}" hash)
  string(APPEND text "${hash}")
endforeach()
string(SHA256 key "${text}")
string(SUBSTRING "${key}" 0 16 key)
set(header "#pragma once\n// Made at build time from the sprite drawing code's sources.\n#define TARVIO_SPRITE_SOURCE_KEY 0x${key}ull\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL header)
  file(WRITE "${OUT}" "${header}")
endif()
