// The kit's stored JSON values: any bytes as the stored text of an object, array or dictionary
// key, read back as each type the game and kit keep. A value that does not read must give the
// caller's default, never an exception or undefined behaviour.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/ADataManager.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;
using Thornbell::ADataManager;

namespace {
std::unique_ptr<Engine::PrefStore> gStore;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetStderrEnabled(false);
  std::filesystem::create_directories(Fuzz::ScratchDir() / "stored");
  gStore = Engine::PrefStore::Open(Fuzz::ScratchDir() / "stored" / "prefs.sqlite");
  if (!gStore) __builtin_trap();
  ADataManager::Use(gStore.get());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gStore->SetString(ADataManager::GetKey("VALUE"), Fuzz::AsText(data, size));
  ADataManager::GetArray<int>("VALUE", "[]");
  ADataManager::GetArray<float>("VALUE", "[]");
  ADataManager::GetArray<std::string>("VALUE", "[]");
  ADataManager::GetArray<bool>("VALUE", "[]");
  ADataManager::GetDictionary<std::string, int>("VALUE", "[]");
  ADataManager::GetDictionary<int, int>("VALUE", "[]");
  ADataManager::GetDictionary<std::string, float>("VALUE", "[]");
  ADataManager::GetObject<std::map<std::string, double>>("VALUE", "{}");
  ADataManager::GetObject<std::vector<std::string>>("VALUE", "[]");
  return 0;
}
