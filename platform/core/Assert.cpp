#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"

namespace Tarvio::Engine::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  std::string text = std::string("Assertion failed: ") + message + " (" + condition + ") at " +
                     file + ":" + std::to_string(line);
  // Straight to stderr as well: a log sink may be what broke.
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  Log::SetStderrEnabled(false);
  Log::Error(text);
  std::abort();
}

}  // namespace Tarvio::Engine::detail
