#include "platform/core/Object.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Tarvio::Engine {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // leave every object to the sanitizer's own heap checks
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kMaxPooled = 512;
constexpr std::size_t kBlocksPerChunk = 32;

struct FreeBlock {
  FreeBlock* next;
};
// One free list per size class of kGrain bytes. Blocks are never handed back to the heap: the
// pool holds the most objects of each size that were ever alive at once.
FreeBlock* freeLists[kMaxPooled / kGrain];

std::size_t ClassOf(std::size_t size) {
  return (size + kGrain - 1) / kGrain - 1;
}
}  // namespace

void* Object::operator new(std::size_t size) {
  if (!kPooled || size == 0 || size > kMaxPooled) return ::operator new(size);
  std::size_t cls = ClassOf(size);
  FreeBlock*& head = freeLists[cls];
  if (!head) {
    const std::size_t block = (cls + 1) * kGrain;
    auto* chunk = static_cast<unsigned char*>(::operator new(block* kBlocksPerChunk));
    for (std::size_t i = kBlocksPerChunk; i-- > 0;)
      head = ::new (chunk + i * block) FreeBlock{head};
  }
  FreeBlock* b = head;
  head = b->next;
  return b;
}

void Object::operator delete(void* ptr, std::size_t size) noexcept {
  if (!ptr) return;
  if (!kPooled || size == 0 || size > kMaxPooled) {
    ::operator delete(ptr, size);
    return;
  }
  FreeBlock*& head = freeLists[ClassOf(size)];
  head = ::new (ptr) FreeBlock{head};
}

void Object::TidyFreeLists() {
  std::vector<FreeBlock*> blocks;
  for (FreeBlock*& head : freeLists) {
    blocks.clear();
    for (FreeBlock* b = head; b; b = b->next) blocks.push_back(b);
    std::sort(blocks.begin(), blocks.end(), std::less<>());
    head = nullptr;
    for (size_t i = blocks.size(); i-- > 0;) head = ::new (blocks[i]) FreeBlock{head};
  }
  detail::objectTable.SortFreeSlots();
}

Object::Object() : handle_(detail::objectTable.Insert(this)) {}

Object::~Object() {
  ReleaseHandle();
}

void Object::ReleaseHandle() {
  if (!handle_.IsNull()) detail::objectTable.Remove(handle_);
  handle_ = {};
}

}  // namespace Tarvio::Engine
