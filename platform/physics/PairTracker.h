#pragma once
// The set of touching pairs from one physics step to the next, kept as a flat sorted array of
// keys: finding what began and what ended is one merge of two sorted arrays, and no pair costs an
// allocation of its own.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarvio::Engine {

class PairTracker {
 public:
  /// Slot numbers of the two members, smaller one first.
  struct Pair {
    uint32_t a, b;
  };

  /// Forgets this step's pairs found so far.
  void BeginStep() { current_.clear(); }
  void Add(uint32_t a, uint32_t b) {
    current_.push_back(a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a);
  }
  /// Compares this step's pairs with the last step's, fills `began` and `ended` in key order, and
  /// makes this step's pairs the ones the next step compares with. `slotCount` bounds every slot
  /// number added.
  void EndStep(uint32_t slotCount, std::vector<Pair>& began, std::vector<Pair>& ended);
  /// Drops every pair without reporting it.
  void Clear() {
    previous_.clear();
    current_.clear();
  }
  /// Pairs as of the last EndStep.
  size_t size() const { return previous_.size(); }

 private:
  void Sort(uint32_t slotCount);

  std::vector<uint64_t> previous_;  // sorted, unique
  std::vector<uint64_t> current_;
  std::vector<uint64_t> scratch_;
  std::vector<uint32_t> counts_;
};

}  // namespace Tarvio::Engine
