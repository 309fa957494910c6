#pragma once
// The hit grid: one read-only row per document with at least one hit, in search order or
// sorted by a column (the 序号 column keeps each row's place in the search's order).

#include <cstdint>
#include <span>
#include <vector>

#include <QAbstractTableModel>

#include "engine/corpus/document.h"
#include "gui/ui/background_job.h"

namespace lantaro {

struct SearchResults;

class HitGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { SerialColumn = 0, DocumentColumn = 1, HitsColumn = 2, ColumnCount = 3 };

  explicit HitGridModel(QObject* parent = nullptr);

  // Shows the rows of a search: its hit documents and their counts, read from `results` itself
  // (a copy of a hundred thousand documents would cost as much as the result list), which must
  // therefore outlive the rows, until the next setResults, setRows or clear.
  void setResults(const SearchResults& results);
  // Rows the model keeps its own copy of.
  void setRows(std::vector<Document> documents, std::vector<std::size_t> hit_counts);
  void clear();
  // The document of a row; nullptr outside the rows.
  const Document* documentAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // 序号 ascending is the search's order; 文献 sorts in a reader's order, 命中次数 by count. Ties
  // keep the search's order. New rows arrive in the search's order. Sorting more than
  // kForegroundSortRows rows by name runs on a worker (the rows keep their order until then); a
  // sort asked for meanwhile replaces it.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  bool sorting() const { return sort_.running(); }

  static constexpr std::size_t kForegroundSortRows = 20000;

 signals:
  void sortingChanged(bool sorting);

 private:
  void showOrder(std::vector<std::uint32_t> rows);
  void showRows(const std::vector<Document>& documents, const std::vector<std::size_t>& hit_counts);
  // The search's index of the document shown in `row`.
  std::size_t documentIndex(int row) const;

  std::vector<Document> own_documents_;
  std::vector<std::size_t> own_hit_counts_;
  std::span<const Document> documents_;  // the rows shown: a search's, or the model's own
  std::span<const std::size_t> hit_counts_;
  std::vector<std::uint32_t> order_;  // row -> search index; empty: the search's order
  // Changes with the rows and with each sort: a sort on a worker that ends after either is dropped.
  unsigned generation_ = 0;
  ui::ReplacingJob<std::vector<std::uint32_t>> sort_{this};
};

}  // namespace lantaro
