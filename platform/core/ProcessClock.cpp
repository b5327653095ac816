#include "platform/core/ProcessClock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <time.h>
#include <unistd.h>
#endif

namespace Tarvio::Engine {

namespace {

const auto gStaticStart = std::chrono::steady_clock::now();

#if defined(__linux__)
// The start time field of /proc/self/stat (the 22nd), in clock ticks since boot; -1 unread.
double StartSecondsSinceBoot() {
  std::FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char line[1024];
  size_t n = std::fread(line, 1, sizeof(line) - 1, f);
  std::fclose(f);
  line[n] = '\0';
  // The command name (field 2) is in parentheses and may hold spaces: count after its end.
  const char* p = std::strrchr(line, ')');
  if (!p) return -1;
  ++p;
  for (int field = 3; field < 22 && *p; ++field) {  // skips fields 3..21
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  char* end = nullptr;
  unsigned long long ticks = std::strtoull(p, &end, 10);
  long hz = sysconf(_SC_CLK_TCK);
  if (end == p || hz <= 0) return -1;
  return static_cast<double>(ticks) / static_cast<double>(hz);
}
#endif

}  // namespace

double MillisecondsSinceProcessStart() {
#if defined(__linux__)
  static const double start = StartSecondsSinceBoot();
  timespec now{};
  if (start >= 0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0)
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - start) *
           1000.0;
#endif
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gStaticStart)
      .count();
}

}  // namespace Tarvio::Engine
