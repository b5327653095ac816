// Animator controllers: any bytes as a controller file, read as the game reads one (the
// resource loader's JSON checks, then the controller's own form).

#include "platform/anim/Animators.h"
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
  Fuzz::WriteInput("animators/Animators/Input.json", data, size);
  Engine::World world;
  Engine::Resources::Of(world).SetRoot(Fuzz::ScratchDir() / "animators");
  Engine::Animators::Of(world).Load("Animators/Input");
  return 0;
}
