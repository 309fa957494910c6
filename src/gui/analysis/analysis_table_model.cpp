#include "gui/analysis/analysis_table_model.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "gui/ui/qt_text.h"

namespace lantaro {
namespace {

// Code point order, which UTF-16's own order breaks above the surrogates.
bool code_point_less(const std::u16string& a, const std::u16string& b) {
  const auto key = [](char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF ? c + 0x2000 : c >= 0xE000 ? c - 0x800 : c;
  };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char16_t x, char16_t y) { return key(x) < key(y); });
}

}  // namespace

QString display_number(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
    return QString::number(static_cast<long long>(value));
  return QString::number(value, 'f', std::abs(value) < 10 ? 4 : 2);
}

AnalysisTableModel::AnalysisTableModel(QObject* parent) : QAbstractTableModel(parent) {}
AnalysisTableModel::~AnalysisTableModel() = default;

void AnalysisTableModel::setRows(std::unique_ptr<AnalysisRows> rows, const QString& plot_title) {
  beginResetModel();
  rows_ = std::move(rows);
  order_.resize(rows_ ? rows_->size() : 0);
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  plot_title_ = plot_title;
  endResetModel();
}

void AnalysisTableModel::clear() { setRows(nullptr); }

int AnalysisTableModel::plotColumn() const {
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
  if (!rows_ || !index.isValid() || index.column() == plotColumn()) return {};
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
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (!rows_) return {};
  if (section == plotColumn()) return plot_title_;
  return to_qstring(rows_->columns()[static_cast<std::size_t>(section)].title);
}

void AnalysisTableModel::sort(int column, Qt::SortOrder order) {
  if (!rows_ || column < 0 || column >= columnCount()) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<std::size_t> rows_before;
  for (const QModelIndex& index : before) rows_before.push_back(rowAt(index.row()));

  std::iota(order_.begin(), order_.end(), std::size_t{0});
  const bool descending = order == Qt::DescendingOrder;
  if (column != plotColumn() && !order_.empty()) {
    const auto c = static_cast<std::size_t>(column);
    if (std::holds_alternative<double>(rows_->cell(0, c))) {
      std::vector<double> keys(order_.size());
      for (std::size_t i = 0; i < keys.size(); ++i) {
        const CellValue cell = rows_->cell(i, c);
        keys[i] = std::holds_alternative<double>(cell) ? std::get<double>(cell) : 0;
      }
      std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return descending ? keys[a] > keys[b] : keys[a] < keys[b];
      });
    } else {
      std::vector<std::u16string> keys(order_.size());
      for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = cell_text(rows_->cell(i, c));
      std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return descending ? code_point_less(keys[b], keys[a]) : code_point_less(keys[a], keys[b]);
      });
    }
  } else if (descending) {
    std::reverse(order_.begin(), order_.end());
  }

  std::vector<std::size_t> view_row(order_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) view_row[order_[i]] = i;
  QModelIndexList after;
  for (std::size_t i = 0; i < static_cast<std::size_t>(before.size()); ++i)
    after << index(static_cast<int>(view_row[rows_before[i]]),
                   before[static_cast<int>(i)].column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString AnalysisTableModel::selectedRowsText(const QModelIndexList& selection) const {
  if (!rows_) return {};
  std::set<int> view_rows;
  for (const QModelIndex& index : selection) view_rows.insert(index.row());
  QString text;
  for (int view_row : view_rows) {
    const std::size_t row = rowAt(view_row);
    for (std::size_t c = 0; c < rows_->columns().size(); ++c) {
      if (c) text += QLatin1Char('\t');
      text += to_qstring(cell_text(rows_->cell(row, c)));
    }
    text += QLatin1Char('\n');
  }
  return text;
}

}  // namespace lantaro
