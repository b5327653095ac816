// Rich text and UTF-8: any bytes as a label's text, through the tag parser, the UTF-8 decoder
// and the layout with the shipped font (wrap, alignment and box size taken from the input).

#include <memory>

#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/ui/Text.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;

namespace {
std::unique_ptr<Engine::Font> gFont;
std::unique_ptr<Engine::Atlas> gAtlas;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetStderrEnabled(false);
  std::string error;
  gFont = Engine::Font::Load(TARVIO_FUZZ_ASSETS_DIR "/Fonts/DejaVuSans.ttf", &error);
  if (!gFont) __builtin_trap();
  gAtlas = std::make_unique<Engine::Atlas>(1024);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Engine::TextBox box;
  box.rect = {0, 0, static_cast<float>(data[0]) * 4.0f, static_cast<float>(data[1]) * 2.0f};
  box.wrap = data[0] & 1;
  box.alignment = static_cast<Engine::TextAnchor>(data[1] % 9);
  std::string_view text = Fuzz::AsText(data + 2, size - 2);
  Engine::TextRun base;
  base.fontSize = 30;
  auto runs = Engine::ParseRichText(text, base);
  Engine::StripRichText(text);
  Engine::DecodeUtf8(text);
  Engine::TextBlock block;
  Engine::LayoutText(*gFont, *gAtlas, runs, box, block);
  return 0;
}
