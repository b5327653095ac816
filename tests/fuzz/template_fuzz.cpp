// Content templates: any bytes as a template file, loaded the way the game loads one (depth and
// size limits, JSON parse, the template form, field values, references and nested copies).

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::WriteInput("templates/Fuzz/Input.json", data, size);
  Engine::World world;
  Engine::Resources& resources = Engine::Resources::Of(world);
  resources.SetRoot(Fuzz::ScratchDir() / "templates");
  resources.LoadTemplate("Fuzz/Input");
  return 0;
}
