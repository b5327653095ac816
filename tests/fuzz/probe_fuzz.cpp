// The system probes' parsers: any bytes as /proc/cpuinfo, /proc/meminfo or /etc/os-release.

#include "platform/device/SystemProbe.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = Fuzz::AsText(data, size);
  Engine::ParseCpuInfo(text);
  Engine::ParseMemTotalMb(text);
  Engine::ParseOsReleaseName(text);
  return 0;
}
