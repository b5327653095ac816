#pragma once
// A short line diff of two texts for test messages: the changed stretch between the first and
// the last differing line, old lines with "-", new ones with "+", cut after a few lines.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace Tarvio::Testing {

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Empty when equal. `committed` is shown as the old text, `expected` as the new one.
inline std::string TextDiff(const std::string& committed, const std::string& expected,
                            size_t maxLines = 12) {
  if (committed == expected) return {};
  const auto a = SplitLines(committed), b = SplitLines(expected);
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tailA = a.size(), tailB = b.size();
  while (tailA > head && tailB > head && a[tailA - 1] == b[tailB - 1]) --tailA, --tailB;
  std::ostringstream out;
  out << "@@ line " << head + 1 << " (" << tailA - head << " committed, " << tailB - head
      << " generated) @@\n";
  size_t shown = 0;
  for (size_t i = head; i < tailA && shown < maxLines; ++i, ++shown) out << "-" << a[i] << "\n";
  for (size_t i = head; i < tailB && shown < 2 * maxLines; ++i, ++shown) out << "+" << b[i] << "\n";
  if ((tailA - head) + (tailB - head) > shown) out << "...\n";
  if (committed.size() != expected.size() && tailA == head && tailB == head)
    out << "(the texts differ only in their line endings)\n";
  return out.str();
}

}  // namespace Tarvio::Testing
