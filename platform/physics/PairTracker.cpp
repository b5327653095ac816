#include "platform/physics/PairTracker.h"

#include <algorithm>
#include <bit>

namespace Tarvio::Engine {

void PairTracker::Sort(uint32_t slotCount) {
  const size_t n = current_.size();
  if (n < 512) {
    std::sort(current_.begin(), current_.end());
    return;
  }
  // Least-significant-digit radix sort over the bits slot numbers actually use: both halves are
  // packed side by side so that a few passes cover the whole key.
  const int bits = std::max(1, static_cast<int>(std::bit_width(slotCount)));
  const int keyBits = 2 * bits;
  // Digits of up to 12 bits: the counts stay in L1 and 24-bit keys (up to 4,096 slots) take
  // two passes.
  const int passes = (keyBits + 11) / 12;
  const int digitBits = (keyBits + passes - 1) / passes;
  const uint64_t digitMask = (uint64_t{1} << digitBits) - 1;
  for (uint64_t& k : current_) k = ((k >> 32) << bits) | (k & 0xFFFFFFFFu);
  scratch_.resize(n);
  counts_.assign(size_t{1} << digitBits, 0);
  for (int p = 0; p < passes; ++p) {
    const int shift = p * digitBits;
    std::fill(counts_.begin(), counts_.end(), 0);
    for (uint64_t k : current_) ++counts_[(k >> shift) & digitMask];
    uint32_t sum = 0;
    for (uint32_t& c : counts_) {
      uint32_t v = c;
      c = sum;
      sum += v;
    }
    for (uint64_t k : current_) scratch_[counts_[(k >> shift) & digitMask]++] = k;
    current_.swap(scratch_);
  }
  const uint64_t lowMask = (uint64_t{1} << bits) - 1;
  for (uint64_t& k : current_) k = ((k >> bits) << 32) | (k & lowMask);
}

void PairTracker::EndStep(uint32_t slotCount, std::vector<Pair>& began, std::vector<Pair>& ended) {
  Sort(slotCount);
  current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
  auto pair = [](uint64_t k) {
    return Pair{static_cast<uint32_t>(k >> 32), static_cast<uint32_t>(k)};
  };
  size_t i = 0, j = 0;
  const size_t np = previous_.size(), nc = current_.size();
  while (i < np || j < nc) {
    if (j == nc || (i < np && previous_[i] < current_[j])) {
      ended.push_back(pair(previous_[i++]));
    } else if (i == np || current_[j] < previous_[i]) {
      began.push_back(pair(current_[j++]));
    } else {
      ++i;
      ++j;
    }
  }
  previous_.swap(current_);
  current_.clear();
}

}  // namespace Tarvio::Engine
