#pragma once
// The designed list box: a QListView whose "select all" takes every row as one range. Qt's own
// looks at every row for hidden ones first, which holds the window for a tenth of a second over
// millions of rows; no row of these lists is ever hidden.

#include <QListView>

namespace lantaro::ui {

// Deliberately without Q_OBJECT: it adds no signal or property, and stays a QListView to Qt's
// meta-object system as the window definitions name it.
class ListBox : public QListView {
 public:
  using QListView::QListView;

  void selectAll() override;
};

}  // namespace lantaro::ui
