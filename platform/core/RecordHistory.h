#pragma once
// A bounded history of records (what played, what was felt): a long session keeps only the most
// recent ones, so the memory it takes stays flat however long the program runs.

#include <cstddef>
#include <utility>
#include <vector>

namespace Tarvio::Engine {

/// How many records a system keeps before the oldest go.
inline constexpr size_t kRecordHistoryLimit = 4096;

/// Appends `record`; when `records` holds `limit` already, the oldest quarter goes first (in one
/// move, so appending stays cheap).
template <class T>
void AppendRecord(std::vector<T>& records, T record, size_t limit = kRecordHistoryLimit) {
  if (limit > 0 && records.size() >= limit) {
    const size_t drop = records.size() - limit + (limit + 3) / 4;
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  records.push_back(std::move(record));
}

}  // namespace Tarvio::Engine
