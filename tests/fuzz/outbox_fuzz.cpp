// The analytics outbox file: any bytes as outbox.sqlite, opened the way a start opens it (not a
// database, a damaged page, a table of another shape). An outbox that opens must then read its
// posts oldest first, take a new one, trim and remove, each failure logged and none a crash.

#include "platform/core/Log.h"
#include "platform/net/PostOutbox.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = Fuzz::WriteInputAlone("outbox/outbox.sqlite", data, size);
  auto outbox = Engine::PostOutbox::Open(file);
  if (!outbox) return 0;
  auto posts = outbox->Oldest(100);
  outbox->Count();
  outbox->Add("http://127.0.0.1:1/v6/analytics/session", "{}");
  outbox->TrimTo(100);
  if (!posts.empty()) outbox->Remove(posts.front().id);
  outbox->Oldest(1);
  return 0;
}
