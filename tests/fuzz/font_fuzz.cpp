// Fonts: any bytes as a .ttf file; a font that loads must lay out and rasterise text.

#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = Fuzz::WriteInput("font/Input.ttf", data, size);
  std::string error;
  auto font = Engine::Font::Load(file, &error);
  if (!font) return 0;
  Engine::Atlas atlas(512);
  Engine::TextRun run;
  run.fontSize = 30;
  run.text = "Tarvio 0123 \xC3\xA9\xE2\x82\xAC!";
  Engine::TextBox box;
  box.rect = {0, 0, 300, 100};
  Engine::TextBlock block;
  Engine::LayoutText(*font, atlas, {run}, box, block);
  return 0;
}
