// WAV clips: any bytes as a sound file's image.

#include <span>

#include "platform/audio/AudioClip.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  Engine::AudioClip::FromWavBytes("Fuzz", std::span<const uint8_t>(data, size), "Fuzz.wav", &error);
  return 0;
}
