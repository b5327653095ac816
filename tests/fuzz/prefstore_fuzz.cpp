// The preference store file: any bytes as prefs.sqlite. Opening checks it (not a database,
// failed integrity check, wrong table); a store that opens must then read and write.

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = Fuzz::WriteInputAlone("prefs/prefs.sqlite", data, size);
  Engine::PrefOpenError error;
  if (auto store = Engine::PrefStore::Open(file, &error)) {
    store->GetInt("LEVEL1", 1);
    store->GetFloat("SOUND1", 1.0f);
    store->GetString("PSEUDO1", "Player");
    store->HasKey("CURRENCY1");
    store->SetInt("LEVEL1", 2);
    store->SetString("PSEUDO1", "Fuzz");
    store->DeleteKey("CURRENCY1");
    store->Save();
  }
  return 0;
}
