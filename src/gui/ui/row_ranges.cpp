/*
 * Turns a QItemSelection into sorted, merged, inclusive row ranges. It also counts the rows they
 * cover, which for_each_row then walks in order.
 */
#include "gui/ui/row_ranges.h"

#include <algorithm>

#include <QItemSelection>

namespace lantaro::ui {

std::vector<RowRange> row_ranges(const QItemSelection& selection) {
  std::vector<RowRange> ranges;
  for (const QItemSelectionRange& range : selection)
    if (range.isValid() && range.top() >= 0)
      ranges.push_back(
          {static_cast<std::size_t>(range.top()), static_cast<std::size_t>(range.bottom())});
  std::sort(ranges.begin(), ranges.end(),
            [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
  // Rows of several columns are selected once per column: overlapping ranges become one.
  std::vector<RowRange> merged;
  for (const RowRange& range : ranges) {
    // Overlapping and adjacent ranges merge: 0–4, 3–6 and 5–9 become 0–9.
    if (!merged.empty() && range.first <= merged.back().last + 1)
      merged.back().last = std::max(merged.back().last, range.last);
    else
      merged.push_back(range);
  }
  return merged;
}

std::size_t row_count(const std::vector<RowRange>& ranges) {
  std::size_t count = 0;
  // Bounds are inclusive, so each range adds one more than its difference.
  for (const RowRange& range : ranges) count += range.last - range.first + 1;
  return count;
}

}  // namespace lantaro::ui
