#include "gui/retrieval/hit_grid_view.h"

#include <algorithm>
#include <memory>

#include <QEvent>
#include <QHeaderView>
#include <QPalette>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QTableView>

#include "gui/retrieval/hit_grid_model.h"

namespace lantaro {
namespace {

const QColor kGridLines(0xC0, 0xC0, 0xC0);
const QColor kSelection(0x33, 0x99, 0xFF);
constexpr int kDesignedCells = 4;  // beside the fixed row and column

// The table's grid lines come from the style, not from the palette.
class GridLineStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_Table_GridLineColor) return static_cast<int>(kGridLines.rgba());
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

QStandardItemModel* designed_empty_grid(QObject* parent) {
  auto* blank = new QStandardItemModel(kDesignedCells, kDesignedCells, parent);
  // Empty fixed cells, not the numbers a standard model puts in its headers.
  for (int i = 0; i < kDesignedCells; ++i) {
    blank->setHorizontalHeaderItem(i, new QStandardItem());
    blank->setVerticalHeaderItem(i, new QStandardItem());
  }
  return blank;
}

constexpr int kSerialWidth = 48;
constexpr int kHitsWidth = 72;

// The document name gets the room the other columns leave.
void fit_document_column(QTableView* grid) {
  if (!qobject_cast<const HitGridModel*>(grid->model())) return;
  const int rest =
      grid->viewport()->width() - grid->columnWidth(HitGridModel::SerialColumn) - kHitsWidth;
  grid->setColumnWidth(HitGridModel::DocumentColumn, std::max(kHitGridColumnWidth * 2, rest));
}

// Fits the document column again whenever the viewport's width changes (a scroll bar shown or
// hidden, the window resized): a column a few pixels too wide put the counts' last digits under
// the vertical scroll bar. Every column can still be widened by dragging its edge, until the
// width changes again.
class DocumentColumnFit final : public QObject {
 public:
  explicit DocumentColumnFit(QTableView* grid) : QObject(grid), grid_(grid) {
    grid->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) fit_document_column(grid_);
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableView* grid_;
};

void show_model(QTableView* grid, HitGridModel* model) {
  grid->setModel(model);
  grid->verticalHeader()->setVisible(false);
  QHeaderView* header = grid->horizontalHeader();
  grid->setColumnWidth(HitGridModel::SerialColumn, kSerialWidth);
  grid->setColumnWidth(HitGridModel::HitsColumn, kHitsWidth);
  // A vertical scroll bar the rows need may appear only later: the column is fitted again then.
  fit_document_column(grid);
  header->setStretchLastSection(true);
  header->setSortIndicator(HitGridModel::SerialColumn, Qt::AscendingOrder);
  grid->setSortingEnabled(true);
  // Tab goes on to the next control: the arrows move between cells.
  grid->setTabKeyNavigation(false);
}

}  // namespace

void set_up_hit_grid(QTableView* grid, HitGridModel* model) {
  auto* style = new GridLineStyle();
  style->setParent(grid);
  grid->setStyle(style);
  QPalette colours = grid->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    colours.setColor(group, QPalette::Highlight, kSelection);
    colours.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  grid->setPalette(colours);
  grid->setShowGrid(true);
  grid->verticalHeader()->setDefaultSectionSize(kHitGridRowHeight);
  grid->verticalHeader()->setMinimumSectionSize(kHitGridRowHeight);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setMinimumWidth(kHitGridColumnWidth);
  QHeaderView* header = grid->horizontalHeader();
  header->setDefaultSectionSize(kHitGridColumnWidth);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(false);
  header->setSectionsClickable(true);

  new DocumentColumnFit(grid);
  grid->setModel(designed_empty_grid(grid));
  grid->verticalHeader()->setVisible(true);
  // The designed grid stays until there is something of a search to show.
  auto switched = std::make_shared<bool>(false);
  QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid, model, switched] {
    if (!*switched) {
      *switched = true;
      QAbstractItemModel* blank = grid->model();
      show_model(grid, model);
      blank->deleteLater();
      return;
    }
    // New rows come in the search's order: the header says so.
    grid->horizontalHeader()->setSortIndicator(HitGridModel::SerialColumn, Qt::AscendingOrder);
  });
}

}  // namespace lantaro
