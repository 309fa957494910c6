#pragma once
// One analysis table (frequency list, collocates, clusters, dispersion) as a sortable table: the
// rows come from the engine, the model only presents them in the order the user clicked, plus,
// for the dispersion plot, an empty last column that its delegate paints.

#include <cstddef>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QModelIndexList>
#include <QString>

#include "engine/analysis/analysis_rows.h"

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

  // The rows of the selected cells, in the order shown, as tab-separated lines.
  QString selectedRowsText(const QModelIndexList& selection) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // Numbers by value, texts by code point; ties keep the engine's order. The plot column sorts
  // back into the engine's order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 private:
  std::unique_ptr<AnalysisRows> rows_;
  std::vector<std::size_t> order_;
  QString plot_title_;
};

// A number as the tables show it: whole numbers as such, others to 2 or 4 decimals.
QString display_number(double value);

}  // namespace lantaro
