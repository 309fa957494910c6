/*
 * Shows search results as a read-only table whose rows are spans: showRows points them at the
 * caller's vectors, while setRows moves the data into the model's own vectors and points at those.
 * order_ maps each shown row to a search index, and an empty order_ means the search's order.
 * Sorting by name with more than kForegroundSortRows rows, or while such a sort is running, goes
 * to the sort_ job with copied names. generation_ changes with each new set of rows and each
 * foreground sort, so a late worker result is dropped. showOrder swaps in a new order and moves
 * persistent indexes so selections stay on their documents.
 */
#include "gui/retrieval/hit_grid_model.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <stdexcept>
#include <string>

#include "engine/common/natural_order.h"
#include "engine/common/text.h"
#include "engine/export/spreadsheet_export.h"
#include "engine/retrieval/searcher.h"
#include "gui/ui/qt_text.h"

namespace lantaro {

HitGridModel::HitGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void HitGridModel::setResults(const SearchResults& results) {
  showRows(results.list.documents, results.hit_counts);
}

void HitGridModel::setRows(std::vector<Document> documents, std::vector<std::size_t> hit_counts) {
  if (documents.size() != hit_counts.size())
    throw std::invalid_argument("hit grid: one count per document");
  beginResetModel();
  ++generation_;
  own_documents_ = std::move(documents);
  own_hit_counts_ = std::move(hit_counts);
  // The spans must be taken after the moves: taken from the parameters, they would view storage
  // that was moved away.
  documents_ = own_documents_;
  hit_counts_ = own_hit_counts_;
  // Clearing order_ shows the new rows in the search's order.
  order_.clear();
  endResetModel();
}

void HitGridModel::showRows(const std::vector<Document>& documents,
                            const std::vector<std::size_t>& hit_counts) {
  if (documents.size() != hit_counts.size())
    throw std::invalid_argument("hit grid: one count per document");
  beginResetModel();
  ++generation_;
  documents_ = documents;
  hit_counts_ = hit_counts;
  // The spans now view the caller's vectors, so the model's own copies are only freed here.
  own_documents_ = {};
  own_hit_counts_ = {};
  order_.clear();
  endResetModel();
}

// Goes through setRows so the spans view the model's own empty vectors and no longer any
// SearchResults.
void HitGridModel::clear() { setRows({}, {}); }

int HitGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(documents_.size());
}

int HitGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant HitGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || index.column() < 0 ||
      index.column() >= ColumnCount)
    return {};
  // The row is mapped through order_, so the serial column shows the search position. For example,
  // a sorted row showing search index 41 displays 42.
  const std::size_t row = documentIndex(index.row());
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case SerialColumn: return static_cast<qulonglong>(row + 1);
        case DocumentColumn: return to_qstring(documents_[row].display_name);
        case HitsColumn: return static_cast<qulonglong>(hit_counts_[row]);
      }
      break;
    case Qt::ToolTipRole:
      // The display name alone does not tell apart two documents of the same name.
      if (index.column() == DocumentColumn)
        // In the system's own form: a Windows user reads backslashes throughout.
        return QString::fromStdString(
            readable_path(std::filesystem::path(documents_[row].path).make_preferred()));
      break;
    case Qt::TextAlignmentRole:
      if (index.column() != DocumentColumn)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
      break;
  }
  return {};
}

QVariant HitGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
  // The documents with the most hits are the ones looked for: the counts' first click puts
  // them on top.
  if (role == Qt::InitialSortOrderRole)
    return section == HitsColumn ? Qt::DescendingOrder : Qt::AscendingOrder;
  if (role != Qt::DisplayRole) return {};
  return to_qstring(kHitGridHeader[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags HitGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

std::size_t HitGridModel::documentIndex(int row) const {
  const auto at = static_cast<std::size_t>(row);
  // An empty order_ is the identity, so unsorted rows need no lookup.
  return order_.empty() ? at : order_[at];
}

const Document* HitGridModel::documentAt(int row) const {
  // The bounds are checked on the shown row before it is mapped.
  if (row < 0 || static_cast<std::size_t>(row) >= documents_.size()) return nullptr;
  return &documents_[documentIndex(row)];
}

namespace {

// The search indexes in the order of `less`, or reversed.
template <class Less>
std::vector<std::uint32_t> sorted_rows(std::size_t count, Qt::SortOrder order, Less less) {
  std::vector<std::uint32_t> rows(count);
  std::iota(rows.begin(), rows.end(), 0u);
  // stable_sort keeps equal keys in search order. The descending branch swaps the arguments rather
  // than reversing the result, so ties stay in search order there too.
  if (order == Qt::AscendingOrder)
    std::stable_sort(rows.begin(), rows.end(), less);
  else
    std::stable_sort(rows.begin(), rows.end(), [&](auto a, auto b) { return less(b, a); });
  return rows;
}

std::vector<std::uint32_t> by_name(const std::vector<std::u16string>& names, Qt::SortOrder order) {
  return sorted_rows(names.size(), order, [&](std::uint32_t a, std::uint32_t b) {
    return compare_natural(names[a], names[b]) < 0;
  });
}

}  // namespace

void HitGridModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= ColumnCount) return;
  // Once a worker sort is running, even a small name sort goes to the job, so that it replaces the
  // running one.
  if (column == DocumentColumn && (documents_.size() > kForegroundSortRows || sort_.running())) {
    // Comparing a hundred thousand names takes a noticeable moment: on a worker, with copies.
    std::vector<std::u16string> names;
    names.reserve(documents_.size());
    for (const Document& document : documents_) names.push_back(document.display_name);
    // The worker gets its own copy of the names, since the spans may be pointed at other rows
    // before it ends.
    sort_.start([names = std::move(names),
                 order](const std::atomic<bool>&) { return by_name(names, order); },
                [this, generation = generation_](std::vector<std::uint32_t> rows, bool stopped) {
                  // The result is applied only if the job was not stopped and no new rows or
                  // foreground sort came in since it started.
                  if (!stopped && generation == generation_) showOrder(std::move(rows));
                  // The sorting state is cleared even when the result is dropped.
                  emit sortingChanged(false);
                });
    emit sortingChanged(true);
    return;
  }
  ++generation_;  // a sort by name still running is older than this one
  showOrder(sorted_rows(documents_.size(), order, [&](std::uint32_t a, std::uint32_t b) {
    switch (column) {
      case DocumentColumn:
        return compare_natural(documents_[a].display_name, documents_[b].display_name) < 0;
      case HitsColumn: return hit_counts_[a] < hit_counts_[b];
      default: return a < b;
    }
  }));
}

void HitGridModel::showOrder(std::vector<std::uint32_t> rows) {
  // An order whose size no longer matches the rows is ignored.
  if (rows.size() != documents_.size()) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<std::size_t> held;  // the search index of each persistent index's row
  // Each persistent index's search index is recorded while order_ still maps the old rows.
  for (const QModelIndex& index : before) held.push_back(documentIndex(index.row()));

  // rows is a permutation of 0..n-1, so an ascending order is the identity and is stored as an
  // empty order_.
  const bool identity = std::is_sorted(rows.begin(), rows.end());
  order_ = identity ? std::vector<std::uint32_t>{} : std::move(rows);

  // Selections and the current row follow their documents.
  std::vector<int> row_of(documents_.size());
  // row_of is the inverse of the new order. For example, order_ {2,0,1} gives row_of {1,2,0}.
  for (std::size_t r = 0; r < documents_.size(); ++r)
    row_of[documentIndex(static_cast<int>(r))] = static_cast<int>(r);
  QModelIndexList after;
  for (std::size_t i = 0; i < held.size(); ++i)
    after << index(row_of[held[i]], before[static_cast<qsizetype>(i)].column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace lantaro
