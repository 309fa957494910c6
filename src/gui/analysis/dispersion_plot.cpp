/*
 * Draws the dispersion plot: `plot_bar` insets a cell, `plot_x` maps a place from 0 to 1 onto the
 * bar's pixels, and `draw_bar` paints the bar with its marks. The delegate paints that bar in the
 * plot column of each table row, and `dispersion_image` uses the same drawing to lay the whole
 * table out in a picture. `mark_at` works the other way, from a clicked x back to the nearest hit,
 * so clicks and drawing agree on where a mark is.
 */
#include "gui/analysis/dispersion_plot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>

#include "gui/analysis/analysis_table_model.h"
#include "gui/ui/qt_text.h"

namespace lantaro {
namespace {

constexpr int kBarMargin = 6;
constexpr int kMarkReach = 4;  // pixels either side of a mark that still hit it
const QColor kBarColour(0xEE, 0xF2, 0xF8);
const QColor kBarEdge(0x90, 0xA0, 0xB8);
const QColor kMarkColour(0xC0, 0x20, 0x20);

void draw_bar(QPainter& painter, const QRect& bar, const DispersionRow& row) {
  painter.setPen(kBarEdge);
  painter.setBrush(kBarColour);
  painter.drawRect(bar.adjusted(0, 0, -1, -1));
  painter.setPen(QPen(kMarkColour, 1));
  // A pixel column is drawn once however many hits fall on it: a row of a million hits would
  // otherwise take seconds to paint, and every repaint of the row as long.
  std::vector<bool> drawn(static_cast<std::size_t>(std::max(1, bar.width())));
  for (double place : row.places) {
    const int x = plot_x(bar, place);
    const auto column = static_cast<std::size_t>(x - bar.left());
    // Skips a place whose x falls outside the bar as well as a pixel column already drawn.
    if (column >= drawn.size() || drawn[column]) continue;
    drawn[column] = true;
    // The mark stops one pixel short of the bar's top and bottom edges.
    painter.drawLine(x, bar.top() + 1, x, bar.bottom() - 1);
  }
}

}  // namespace

// A 6-pixel margin left and right and 3 above and below.
QRect plot_bar(const QRect& cell) { return cell.adjusted(kBarMargin, 3, -kBarMargin, -3); }

int plot_x(const QRect& bar, double place) {
  // Scaled by width − 1 so that place 1 lands on the bar's last pixel: a bar 101 wide from x 10
  // puts 0.5 at 60 and 1 at 110.
  return bar.left() + static_cast<int>(std::lround(place * std::max(0, bar.width() - 1)));
}

std::optional<std::size_t> mark_at(const DispersionRow& row, const QRect& bar, int x) {
  std::optional<std::size_t> nearest;
  // Starting one past the reach means only marks within 4 pixels count; with strict <, the first
  // of equally near marks wins.
  int distance = kMarkReach + 1;
  for (std::size_t i = 0; i < row.places.size(); ++i) {
    const int d = std::abs(plot_x(bar, row.places[i]) - x);
    if (d < distance) {
      distance = d;
      nearest = i;
    }
  }
  return nearest;
}

DispersionDelegate::DispersionDelegate(const AnalysisTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void DispersionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  // The base class paints background and selection first; the bar is added only in the plot column
  // and once a table is set.
  if (!table_ || index.column() != model_.plotColumn()) return;
  const std::size_t row = model_.rowAt(index.row());
  // Guards against a table of fewer rows than the model shows.
  if (row >= table_->rows.size()) return;
  // `draw_bar` changes pen and brush, which are restored for the next cell.
  painter->save();
  draw_bar(*painter, plot_bar(option.rect), table_->rows[row]);
  painter->restore();
}

QImage dispersion_image(const DispersionTable& table, std::span<const std::size_t> order,
                        const QString& title) {
  constexpr int kWidth = 1200;
  constexpr int kNameWidth = 260;
  constexpr int kCountWidth = 80;
  constexpr int kRowHeight = 22;
  const std::size_t rows = std::min(order.size(), kMaxPlotImageRows);
  // A title row, so that a saved picture says what it plots; then the header and the documents.
  QImage image(kWidth, static_cast<int>(rows + 2) * kRowHeight + 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  painter.drawText(QRect(8, 4, kWidth - 16, kRowHeight), Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(title, Qt::ElideRight, kWidth - 16));
  const auto cell = [&](int row, int left, int width) {
    // Row 0 is the header, drawn under the title, hence the extra row.
    return QRect(left, 4 + (row + 1) * kRowHeight, width, kRowHeight);
  };
  const int bar_left = kNameWidth + kCountWidth;
  painter.drawText(cell(0, 8, kNameWidth - 8), Qt::AlignVCenter, QStringLiteral("文献"));
  painter.drawText(cell(0, kNameWidth, kCountWidth - 8), Qt::AlignVCenter | Qt::AlignRight,
                   QStringLiteral("命中数"));
  painter.drawText(cell(0, bar_left + kBarMargin, kWidth - bar_left), Qt::AlignVCenter,
                   QStringLiteral("分布（文献开头 → 结尾）"));
  for (std::size_t i = 0; i < rows; ++i) {
    const DispersionRow& row = table.rows[order[i]];
    // Documents start at row 1, under the header.
    const int r = static_cast<int>(i) + 1;
    painter.setPen(Qt::black);
    const QRect name = cell(r, 8, kNameWidth - 16);
    painter.drawText(
        name, Qt::AlignVCenter,
        painter.fontMetrics().elidedText(to_qstring(row.name), Qt::ElideRight, name.width()));
    painter.drawText(cell(r, kNameWidth, kCountWidth - 8), Qt::AlignVCenter | Qt::AlignRight,
                     QString::number(row.hits));
    // The bar's area ends 8 pixels before the picture's right edge.
    draw_bar(painter, plot_bar(cell(r, bar_left, kWidth - bar_left - 8)), row);
  }
  return image;
}

}  // namespace lantaro
