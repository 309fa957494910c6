#pragma once
// One analysis table (frequency list, collocates, clusters, dispersion) as a sortable table: the
// rows come from the engine, the model only presents them in the order the user clicked, plus,
// for the dispersion plot, an empty last column that its delegate paints.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

#include "engine/analysis/analysis_rows.h"
#include "engine/retrieval/collation.h"
#include "gui/ui/background_job.h"
#include "gui/ui/row_ranges.h"

namespace lantaro {

class AnalysisTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit AnalysisTableModel(QObject* parent = nullptr);
  ~AnalysisTableModel() override;

  // `plot_title`: when not empty, a last column of that title for the plot.
  void setRows(std::unique_ptr<AnalysisRows> rows, const QString& plot_title = {});
  void clear();

  const AnalysisRows* rows() const { return rows_.get(); }
  // The engine's row shown at a view row.
  std::size_t rowAt(int view_row) const { return order_[static_cast<std::size_t>(view_row)]; }
  const std::vector<std::size_t>& order() const { return order_; }
  bool hasPlotColumn() const { return !plot_title_.isEmpty(); }
  int plotColumn() const;

  std::shared_ptr<const AnalysisRows> sharedRows() const { return rows_; }
  // The rows of the selected view rows, in the order shown, as tab-separated lines.
  QString selectedRowsText(const std::vector<ui::RowRange>& view_rows) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // Where the order texts sort in comes from (the result list's choice); code points without one.
  void setCollationSource(std::function<Collation()> source) { collation_ = std::move(source); }
  // Numbers by value, texts in that order; ties keep the engine's order. The plot column sorts
  // back into the engine's order. A table longer than kForegroundSortRows is sorted on a worker
  // and shows its old order until then; a new sort asked for meanwhile replaces it.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  bool sorting() const { return sort_.running(); }

  static constexpr std::size_t kForegroundSortRows = 50000;

 signals:
  // A sort on a worker has started or ended.
  void sortingChanged(bool sorting);

 private:
  void showOrder(std::vector<std::size_t> order);

  std::shared_ptr<const AnalysisRows> rows_;
  std::vector<std::size_t> order_;
  QString plot_title_;
  unsigned generation_ = 0;  // changes with the rows, so a sort of earlier rows is dropped
  std::function<Collation()> collation_;
  ui::ReplacingJob<std::vector<std::size_t>> sort_{this};
};

// Rows of `rows` at the view rows `view_rows` of `order`, tab-separated, one per line; empty when
// `stop` was set meanwhile.
QString view_rows_text(const AnalysisRows& rows, const std::vector<std::size_t>& order,
                       const std::vector<ui::RowRange>& view_rows, const std::atomic<bool>* stop);

// A number as the tables show it: whole numbers as such, others to 4 decimals.
QString display_number(double value);

}  // namespace lantaro
