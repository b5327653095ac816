// Durable sets and mirrored gets on a store in a fresh folder under $TMPDIR (or /tmp).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/prefs/PrefStore.h"

namespace {

using Tarvio::Engine::PrefStore;
namespace fs = std::filesystem;

// Owns a folder of its own and the store opened inside it. When opening fails, get() returns null
// and message() holds the error, so a benchmark must test get() before its loop.
class TempStore {
 public:
  TempStore() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "prefs_bench.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern must be a writable string, and it
    // holds the real folder name only after success.
    if (mkdtemp(pattern.data())) dir_ = pattern;
    Tarvio::Engine::PrefOpenError error;
    store_ = PrefStore::Open(dir_ / PrefStore::kFileName, &error);
    if (!store_) message_ = error.message;
  }
  ~TempStore() {
    // Members are destroyed after this body runs, so without the reset the store would still be
    // open while its folder is deleted.
    store_.reset();
    std::error_code ec;
    // The error_code overload reports a failed removal in ec instead of throwing out of a
    // destructor.
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  PrefStore* get() const { return store_.get(); }
  const std::string& message() const { return message_; }

 private:
  fs::path dir_;
  std::unique_ptr<PrefStore> store_;
  std::string message_;
};

const std::array<std::string, 8> kKeys = {"audio.music", "audio.sfx",    "video.quality",
                                          "video.fps",   "input.invert", "input.sens",
                                          "game.level",  "game.coins"};

void BM_PrefSetInt(benchmark::State& state) {
  TempStore temp;
  if (!temp.get()) return state.SkipWithError(temp.message().c_str());
  int32_t value = 0;
  for (auto _ : state) {
    ++value;
    // The rising value picks the key and is also what gets stored: 1 goes to kKeys[1], 8 to
    // kKeys[0], 9 to kKeys[1] again, so a key never gets the number it already holds.
    if (!temp.get()->SetInt(kKeys[static_cast<size_t>(value) % kKeys.size()], value)) {
      return state.SkipWithError("SetInt failed");
    }
  }
}
BENCHMARK(BM_PrefSetInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PrefSetString(benchmark::State& state) {
  TempStore temp;
  if (!temp.get()) return state.SkipWithError(temp.message().c_str());
  std::string value = "player-name-0000000000000000";
  size_t i = 0;
  for (auto _ : state) {
    ++i;
    // Changes one of the last 16 characters: i = 1 puts 'b' second from the end, i = 17 puts 'r'
    // there. Sixteen steps never land on the same letter modulo 26, so every pass stores a new
    // string.
    value[value.size() - 1 - i % 16] = static_cast<char>('a' + i % 26);
    if (!temp.get()->SetString(kKeys[i % kKeys.size()], value)) {
      return state.SkipWithError("SetString failed");
    }
  }
}
BENCHMARK(BM_PrefSetString)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PrefGetInt(benchmark::State& state) {
  TempStore temp;
  if (!temp.get()) return state.SkipWithError(temp.message().c_str());
  // Fills all the keys before the timed loop, so the gets look up keys that have been set.
  for (size_t i = 0; i < kKeys.size(); ++i) temp.get()->SetInt(kKeys[i], static_cast<int32_t>(i));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(temp.get()->GetInt(kKeys[i++ % kKeys.size()]));
  }
}
BENCHMARK(BM_PrefGetInt)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What a game pays for calling Save() after every change.
void BM_PrefSetIntThenSave(benchmark::State& state) {
  TempStore temp;
  if (!temp.get()) return state.SkipWithError(temp.message().c_str());
  int32_t value = 0;
  for (auto _ : state) {
    ++value;
    // A failed set short-circuits the Save, and both calls fall inside the timed part.
    if (!temp.get()->SetInt(kKeys[static_cast<size_t>(value) % kKeys.size()], value) ||
        !temp.get()->Save()) {
      return state.SkipWithError("SetInt or Save failed");
    }
  }
}
BENCHMARK(BM_PrefSetIntThenSave)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
