#pragma once
// The rows of a view's selection as sorted, merged ranges. Selecting all of a million-row list is
// one range; Qt's lists of selected indexes would spell it out one index at a time, which takes
// the window seconds.

#include <cstddef>
#include <vector>

class QItemSelection;

namespace lantaro::ui {

struct RowRange {
  std::size_t first = 0, last = 0;  // inclusive
  friend bool operator==(const RowRange&, const RowRange&) = default;
};

std::vector<RowRange> row_ranges(const QItemSelection& selection);
std::size_t row_count(const std::vector<RowRange>& ranges);

// Calls `each(row)` for every row of the ranges, in order; stops early when it returns false.
template <class Each>
void for_each_row(const std::vector<RowRange>& ranges, Each each) {
  for (const RowRange& range : ranges)
    for (std::size_t row = range.first; row <= range.last; ++row)
      if (!each(row)) return;
}

}  // namespace lantaro::ui
