#pragma once
// Generational handles: an index into a slot table plus the generation the slot had when the
// handle was made. Freeing a slot bumps its generation, so every old handle reads as null and
// never as freed memory. Generation zero is the null handle.

#include <cassert>
#include <cstdint>
#include <vector>

namespace Tarvio::Engine {

struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool IsNull() const { return generation == 0; }
  constexpr bool operator==(const HandleId&) const = default;
};

/// Non-owning table of pointers addressed by generational handles.
template <class T>
class SlotTable {
 public:
  // Constant-initialised (usable as a constinit global); slot 0, the null handle, is made on
  // the first insert.
  constexpr SlotTable() = default;

  HandleId Insert(T* ptr) {
    if (slots_.empty()) slots_.push_back({nullptr, 0, kNoFree});
    uint32_t index;
    if (freeHead_ != kNoFree) {
      index = freeHead_;
      freeHead_ = slots_[index].nextFree;
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back({nullptr, 0, kNoFree});
    }
    Slot& s = slots_[index];
    if (s.generation == 0) s.generation = 1;
    s.ptr = ptr;
    s.nextFree = kNoFree;
    return {index, s.generation};
  }

  void Remove(HandleId id) {
    if (Get(id) == nullptr) return;
    Slot& s = slots_[id.index];
    s.ptr = nullptr;
    s.generation = s.generation == UINT32_MAX ? 1 : s.generation + 1;
    s.nextFree = freeHead_;
    freeHead_ = id.index;
  }

  T* Get(HandleId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation && id.generation != 0 ? s.ptr : nullptr;
  }

  size_t Capacity() const { return slots_.size(); }

  /// Relinks the free slots lowest index first, so new handles fill the table from the front.
  void SortFreeSlots() {
    freeHead_ = kNoFree;
    for (size_t i = slots_.size(); i-- > 1;)
      if (slots_[i].ptr == nullptr) {
        slots_[i].nextFree = freeHead_;
        freeHead_ = static_cast<uint32_t>(i);
      }
  }

 private:
  static constexpr uint32_t kNoFree = UINT32_MAX;
  struct Slot {
    T* ptr;
    uint32_t generation;
    uint32_t nextFree;
  };
  std::vector<Slot> slots_;
  uint32_t freeHead_ = kNoFree;
};

}  // namespace Tarvio::Engine
