/*
 * Selects every row of the view's model column, under its root index, as one range when the mode
 * allows several rows. Other modes, or a missing model or selection model, go to QListView.
 */
#include "gui/ui/list_box.h"

#include <QItemSelectionModel>

namespace lantaro::ui {

void ListBox::selectAll() {
  QItemSelectionModel* selection = selectionModel();
  const QAbstractItemModel* items = model();
  const QAbstractItemView::SelectionMode mode = selectionMode();
  if (!selection || !items ||
      (mode != QAbstractItemView::MultiSelection && mode != QAbstractItemView::ExtendedSelection))
    return QListView::selectAll();  // a single choice or none: Qt's rules
  const int rows = items->rowCount(rootIndex());
  // An empty list selects nothing and leaves the current selection unchanged.
  if (rows == 0) return;
  const int column = modelColumn();
  // ClearAndSelect replaces the old selection; under SelectRows, the Rows flag widens the range to
  // whole rows.
  selection->select(QItemSelection(items->index(0, column, rootIndex()),
                                   items->index(rows - 1, column, rootIndex())),
                    selectionBehavior() == QAbstractItemView::SelectRows
                        ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                        : QItemSelectionModel::ClearAndSelect);
}

}  // namespace lantaro::ui
