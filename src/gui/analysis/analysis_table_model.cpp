/*
 * Presents the engine's analysis rows as a Qt table without copying them: `order_` maps each view
 * row to an engine row, and a sort only replaces that permutation. `setRows` resets the order to
 * the engine's and bumps `generation_`. `sort` builds the new order with `sorted_rows`, at once
 * for a short table or on the `sort_` worker over a shared copy of the rows; `showOrder` applies
 * it and moves persistent indexes so selections follow their rows. `view_rows_text` joins shown
 * rows for copying, optionally on a worker that may be stopped.
 */
#include "gui/analysis/analysis_table_model.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

#include "engine/common/text.h"
#include "gui/ui/qt_text.h"

namespace lantaro {
namespace {

// A text as the ranks of its characters: plain comparison then follows the collation (code point
// order too, which UTF-16's own order breaks above the surrogates).
std::u32string rank_key(std::u16string_view text, const CollationRanks& ranks) {
  // `units` starts at 1 and is passed to `code_point_at` with each position, so the step to the
  // next character follows the character just read.
  std::u32string key;
  key.reserve(text.size());
  for (std::size_t i = 0, units = 1; i < text.size(); i += units)
    key.push_back(static_cast<char32_t>(ranks(code_point_at(text, i, units))));
  return key;
}

// The engine's rows in the order of column `by` (the engine's own order without one). Empty when
// `stop` was set meanwhile.
std::vector<std::size_t> sorted_rows(const AnalysisRows& rows, std::optional<std::size_t> by,
                                     bool descending, Collation collation,
                                     const std::atomic<bool>* stop) {
  // The identity order, so a sort without a column yields the engine's order.
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // A null `stop` never stops.
  const auto stopped = [stop] { return stop && stop->load(); };
  if (by && !order.empty()) {
    const std::size_t c = *by;
    // The first row decides how the whole column sorts: if its cell is a number, every row sorts
    // by number.
    if (std::holds_alternative<double>(rows.cell(0, c))) {
      std::vector<double> keys(order.size());
      for (std::size_t i = 0; i < keys.size(); ++i) {
        const CellValue cell = rows.cell(i, c);
        // A cell that is not a number in a numeric column sorts as 0.
        keys[i] = std::holds_alternative<double>(cell) ? std::get<double>(cell) : 0;
      }
      // Stop is looked at once the keys are built; the sort itself runs to its end.
      if (stopped()) return {};
      // Stable, and descending compares with > instead of reversing, so ties keep the engine's
      // order either way: counts 5, 3, 5 descending give rows 0, 2, 1.
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return descending ? keys[a] > keys[b] : keys[a] < keys[b];
      });
    } else {
      // Each row's key is built once, so the sort compares plain rank strings instead of collating
      // on each comparison.
      const CollationRanks ranks(collation);
      std::vector<std::u32string> keys(order.size());
      for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = rank_key(cell_text(rows.cell(i, c)), ranks);
      if (stopped()) return {};
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Descending swaps the operands, which keeps a strict order and leaves ties in the
        // engine's order.
        return descending ? keys[b] < keys[a] : keys[a] < keys[b];
      });
    }
  } else if (descending) {
    // No column (the plot column) and descending: the engine's order reversed.
    std::reverse(order.begin(), order.end());
  }
  return order;
}

}  // namespace

QString display_number(double value) {
  // Whole numbers below 1e15 print without decimals (12.0 gives "12"); others, NaN and infinities
  // go to four decimals (0.5 gives "0.5000").
  if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
    return QString::number(static_cast<long long>(value));
  // One precision for every size, so that a column's decimal points line up.
  return QString::number(value, 'f', 4);
}

AnalysisTableModel::AnalysisTableModel(QObject* parent) : QAbstractTableModel(parent) {}
AnalysisTableModel::~AnalysisTableModel() = default;

void AnalysisTableModel::setRows(std::unique_ptr<AnalysisRows> rows, const QString& plot_title) {
  beginResetModel();
  // A worker sort of the previous rows sees a changed generation and is dropped.
  ++generation_;
  rows_ = std::move(rows);
  // Null rows give an empty table.
  order_.resize(rows_ ? rows_->size() : 0);
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  plot_title_ = plot_title;
  endResetModel();
}

void AnalysisTableModel::clear() { setRows(nullptr); }

int AnalysisTableModel::plotColumn() const {
  // The plot column sits just after the engine's columns; -1 matches no index when there is none.
  return hasPlotColumn() && rows_ ? static_cast<int>(rows_->columns().size()) : -1;
}

int AnalysisTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int AnalysisTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !rows_) return 0;
  return static_cast<int>(rows_->columns().size()) + (hasPlotColumn() ? 1 : 0);
}

QVariant AnalysisTableModel::data(const QModelIndex& index, int role) const {
  // The plot column has no text: its delegate paints it.
  if (!rows_ || !index.isValid() || index.column() == plotColumn()) return {};
  // The view row goes through `order_` to the engine's row.
  const CellValue cell = rows_->cell(rowAt(index.row()), static_cast<std::size_t>(index.column()));
  const double* number = std::get_if<double>(&cell);
  if (role == Qt::DisplayRole) {
    if (number) return display_number(*number);
    return to_qstring(cell_text(cell));
  }
  if (role == Qt::TextAlignmentRole && number)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant AnalysisTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // A count or measure is read from the top: its first click puts the largest there, while the
  // words' column starts in order.
  if (role == Qt::InitialSortOrderRole && orientation == Qt::Horizontal)
    return section == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
  if (role != Qt::DisplayRole) return {};
  // Row numbers count view rows from 1, so after a sort they still run 1 … n down the table.
  if (orientation == Qt::Vertical) return section + 1;
  if (!rows_) return {};
  if (section == plotColumn()) return plot_title_;
  return to_qstring(rows_->columns()[static_cast<std::size_t>(section)].title);
}

void AnalysisTableModel::sort(int column, Qt::SortOrder order) {
  // `columnCount()` includes the plot column, so it may be sorted.
  if (!rows_ || column < 0 || column >= columnCount()) return;
  const std::optional<std::size_t> by =
      column == plotColumn() ? std::nullopt : std::optional<std::size_t>(column);
  const bool descending = order == Qt::DescendingOrder;
  // The collation is read at each sort, so a change of the result list's choice shows at the next
  // click.
  const Collation collation = collation_ ? collation_() : Collation::CodePoint;
  // A short table sorts at once only when no worker sort runs; otherwise it goes through `sort_`,
  // which replaces the running sort instead of letting its older order arrive after this one.
  if (rows_->size() <= kForegroundSortRows && !sort_.running()) {
    showOrder(sorted_rows(*rows_, by, descending, collation, nullptr));
    return;
  }
  sort_.start(
      [rows = rows_, by, descending, collation](const std::atomic<bool>& stop) {
        return sorted_rows(*rows, by, descending, collation, &stop);
      },
      [this, generation = generation_](std::vector<std::size_t> sorted, bool stopped) {
        // A stopped sort or one of replaced rows is dropped, but the end is signalled either way.
        if (!stopped && generation == generation_) showOrder(std::move(sorted));
        emit sortingChanged(false);
      });
  emit sortingChanged(true);
}

void AnalysisTableModel::showOrder(std::vector<std::size_t> order) {
  // An order of another length (an empty one from a stopped sort, or rows replaced meanwhile) is
  // ignored.
  if (order.size() != order_.size()) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<std::size_t> rows_before;
  // Each persistent index's engine row, read through the old order.
  for (const QModelIndex& index : before) rows_before.push_back(rowAt(index.row()));
  order_ = std::move(order);
  std::vector<std::size_t> view_row(order_.size());
  // The inverse permutation: order [2, 0, 1] gives view rows [1, 2, 0].
  for (std::size_t i = 0; i < order_.size(); ++i) view_row[order_[i]] = i;
  QModelIndexList after;
  for (std::size_t i = 0; i < static_cast<std::size_t>(before.size()); ++i)
    after << index(static_cast<int>(view_row[rows_before[i]]),
                   before[static_cast<int>(i)].column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString AnalysisTableModel::selectedRowsText(const std::vector<ui::RowRange>& view_rows) const {
  // Without rows the text is empty; no stop flag, as this runs on the calling thread.
  return rows_ ? view_rows_text(*rows_, order_, view_rows, nullptr) : QString();
}

QString view_rows_text(const AnalysisRows& rows, const std::vector<std::size_t>& order,
                       const std::vector<ui::RowRange>& view_rows, const std::atomic<bool>* stop) {
  QString text;
  std::size_t done = 0;
  bool stopped = false;
  ui::for_each_row(view_rows, [&](std::size_t view_row) {
    // The flag is polled every 4096 rows; a stopped copy returns nothing rather than part of the
    // rows.
    if (stop && ++done % 4096 == 0 && stop->load()) {
      stopped = true;
      return false;
    }
    // A view row past the table ends the walk.
    if (view_row >= order.size()) return false;
    const std::size_t row = order[view_row];
    // Only the engine's columns: the plot column has no text to copy.
    for (std::size_t c = 0; c < rows.columns().size(); ++c) {
      if (c) text += QLatin1Char('\t');
      text += to_qstring(cell_text(rows.cell(row, c)));
    }
    text += QLatin1Char('\n');
    return true;
  });
  return stopped ? QString() : text;
}

}  // namespace lantaro
