/*
 * Tries dlopen on candidate names in order and hands back the first that loads, and runs loaders
 * on background threads held in a function-local static whose destructor joins them.
 */
#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <thread>
#include <vector>

namespace Tarvio::Engine {

std::unique_ptr<SharedLibrary> SharedLibrary::Open(std::initializer_list<const char*> names,
                                                   std::string* error) {
  std::string why;
  for (const char* name : names) {
    // RTLD_LOCAL keeps the library's symbols out of the lookups of libraries loaded later.
    if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))
      return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, name));  // never dlclosed
    // Read before the next dlopen: dlerror gives only the latest failure and clears it.
    const char* e = dlerror();
    if (!why.empty()) why += "; ";
    why += e ? e : name;
  }
  if (error) *error = why.empty() ? "no library named" : why;
  return nullptr;
}

namespace {

struct Workers {
  std::mutex mutex;
  std::vector<std::thread> threads;
  ~Workers() {
    // Destroying a std::thread that is still joinable calls std::terminate, hence the join.
    for (auto& t : threads)
      if (t.joinable()) t.join();
  }
};

Workers& TheWorkers() {
  static Workers workers;
  return workers;
}

}  // namespace

void PreloadInBackground(bool (*load)(std::string* error)) {
  Workers& w = TheWorkers();
  std::lock_guard lock(w.mutex);
  try {
    w.threads.emplace_back([load] { load(nullptr); });
  } catch (const std::system_error&) {
    // No thread to spare: the library loads at its first use instead.
  }
}

void* SharedLibrary::Symbol(const char* symbol) const {
  return dlsym(handle_, symbol);
}

}  // namespace Tarvio::Engine
