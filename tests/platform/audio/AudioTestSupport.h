#pragma once
// WAV images built byte by byte, so each test shows exactly which header field is wrong, and a
// scratch assets folder for loading them by resource path.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/support/Wav.h"

namespace Tarvio::Engine::testing {

using Tarvio::Testing::ScratchDir;

using Tarvio::Testing::MakeWav;
using Tarvio::Testing::WavSpec;

}  // namespace Tarvio::Engine::testing
