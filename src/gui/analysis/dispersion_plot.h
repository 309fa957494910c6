#pragma once
// The dispersion plot: in the table's last column each document is a bar of the column's full
// width (its beginning to its end, whatever its length) with a thin mark at each hit. The same
// drawing goes into a PNG of the whole table.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include <QImage>
#include <QRect>
#include <QStyledItemDelegate>

#include "engine/analysis/dispersion.h"

namespace lantaro {

class AnalysisTableModel;

// The bar inside a cell, and the x of a place (0 … 1) on it.
QRect plot_bar(const QRect& cell);
int plot_x(const QRect& bar, double place);
// The hit whose mark is nearest to x, within a few pixels; its index in the row.
std::optional<std::size_t> mark_at(const DispersionRow& row, const QRect& bar, int x);

class DispersionDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  DispersionDelegate(const AnalysisTableModel& model, QObject* parent);
  void setTable(std::shared_ptr<const DispersionTable> table) { table_ = std::move(table); }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  const AnalysisTableModel& model_;
  std::shared_ptr<const DispersionTable> table_;
};

// The whole plot in the order shown: a header, then per document its name, hits and bar. At
// most kMaxPlotImageRows documents, so the picture stays within what image viewers open.
inline constexpr std::size_t kMaxPlotImageRows = 1000;
QImage dispersion_image(const DispersionTable& table, std::span<const std::size_t> order,
                        const QString& title);

}  // namespace lantaro
