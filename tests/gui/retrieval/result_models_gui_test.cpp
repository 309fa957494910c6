// The result list and hit grid models: checked by Qt's model tester and against what the list and
// grid must show.

#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "engine/common/text.h"
#include "engine/retrieval/searcher.h"
#include "gui/retrieval/hit_grid_model.h"
#include "gui/retrieval/hit_grid_view.h"
#include "gui/retrieval/result_list_model.h"

using namespace lantaro;

namespace {

// Exercises the result list model and the hit grid model, wrapping each in Qt's model tester where
// it can so that structural rules are checked on every call. The doc helper builds a document
// under one corpus root, and sample_list joins two such documents, their texts and three items
// into a list that several tests share. The list model reads its results through a callback, so a
// test changes the list it points at and then calls refresh, which must emit a single reset. The
// grid model takes documents with one count each, from search results or from setRows, and is
// checked for headers, sorting, clearing, column widths under resizing and counts that do not
// match.
Document doc(const char* relative, std::u16string name) {
  Document d;
  d.path = std::filesystem::path("/lib/corpus") / path_from_utf8(relative);
  d.relative_path = relative;
  d.display_name = std::move(name);
  return d;
}

// Two documents, three items; the second document holds a CR LF and a character outside the
// basic plane, so the texts must come through unchanged.
ResultList sample_list() {
  ResultList list;
  list.documents = {doc("经部/论语.txt", u"论语"), doc("蒙学/三字经.txt", u"三字经")};
  list.texts = {std::make_shared<const std::u16string>(u"学而时习之，不亦说乎"),
                std::make_shared<const std::u16string>(u"人之初\r\n性本善𠀀相近")};
  // Going by the expected strings below, the second and third fields pick the item's text as start
  // and length in UTF-16 units: {1, 5, 6, ...} skips 人之初 and the CR LF to start at 5 and spans
  // 性本善, the two-unit 𠀀 and 相.
  list.items = {ResultItem{0, 0, 5, 0, 1}, ResultItem{0, 2, 3, 3, 1}, ResultItem{1, 5, 6, 5, 3}};
  return list;
}

}  // namespace

class ResultModelsTest : public QObject {
  Q_OBJECT

 private slots:
  void resultListShowsItemTextsWithCitation() {
    ResultList shown;
    // The model keeps only the callback, so reassigning `shown` is not seen until refresh is
    // called.
    ResultListModel model([&]() -> const ResultList& { return shown; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);

    // The spy is attached before the refresh so that exactly the one reset it causes is counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    shown = sample_list();
    model.refresh();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(static_cast<QAbstractItemModel&>(model).columnCount(), 1);
    QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("学而时习之  （出处：论语)"));
    QCOMPARE(model.data(model.index(1)).toString(), QStringLiteral("时习之  （出处：论语)"));
    QCOMPARE(model.data(model.index(2)).toString(), QStringLiteral("性本善𠀀相  （出处：三字经)"));
    QVERIFY(model.data(model.index(2), Qt::ToolTipRole)
                .toString()
                .startsWith(QStringLiteral("性本善𠀀相  （出处：三字经)\n")));
    // Separators are normalised first so that the check also holds where native paths use
    // backslashes.
    QVERIFY(QDir::fromNativeSeparators(model.data(model.index(2), Qt::ToolTipRole).toString())
                .endsWith(QStringLiteral("蒙学/三字经.txt")));
    // Row 3 is one past the last item, so the model must answer with an empty value.
    QVERIFY(!model.data(model.index(3)).isValid());
    QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsEditable));

    shown = ResultList{};
    model.refresh();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.results().empty());
  }

  // Items are built on demand: a million rows must cost nothing until they are looked at, and a
  // view over them must not lay out every row.
  void resultListHoldsAMillionItems() {
    ResultList list;
    list.documents = {doc("a.txt", u"甲")};
    list.texts = {std::make_shared<const std::u16string>(u"一二三四五六七八九十")};
    // A million copies of one item; start 1, length 3 gives "二三四" for every row, including the
    // last.
    list.items.assign(1'000'000, ResultItem{0, 1, 3, 2, 1});
    ResultListModel model([&]() -> const ResultList& { return list; });
    model.refresh();
    QCOMPARE(model.rowCount(), 1'000'000);
    QCOMPARE(model.data(model.index(999'999)).toString(), QStringLiteral("二三四  （出处：甲)"));

    QListView view;
    // Uniform sizes let the view take every row's height from one row instead of measuring each.
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    view.scrollToBottom();
    // Events are processed so that the scroll to the bottom is applied before the top row is read.
    QCoreApplication::processEvents();
    QVERIFY(view.indexAt(QPoint(5, 5)).row() > 900'000);
  }

  void hitGridHasThreeReadOnlyColumns() {
    HitGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("文献"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("命中次数"));
    // The counts' first click puts the largest on top.
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(),
             static_cast<int>(Qt::DescendingOrder));

    SearchResults results;
    results.list = sample_list();
    // Counts are given in document order: 2 for 论语, 1 for 三字经.
    results.hit_counts = {2, 1};
    model.setResults(results);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("论语"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("2"));
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("2"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("三字经"));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("1"));
    // Two documents can share a display name; the tooltip tells them apart.
    QCOMPARE(model.data(model.index(1, 1), Qt::ToolTipRole).toString(),
             QDir::toNativeSeparators(QStringLiteral("/lib/corpus/蒙学/三字经.txt")));
    for (int column = 0; column < 3; ++column)
      QVERIFY(!(model.flags(model.index(0, column)) & Qt::ItemIsEditable));

    // A header click sorts; 序号 keeps each document's number and, ascending, the search's order.
    model.sort(HitGridModel::HitsColumn, Qt::AscendingOrder);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("2"));
    QCOMPARE(model.documentAt(0)->display_name, std::u16string(u"三字经"));
    model.sort(HitGridModel::SerialColumn, Qt::AscendingOrder);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("论语"));
    model.sort(HitGridModel::DocumentColumn, Qt::DescendingOrder);
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("2"));

    model.clear();
    QCOMPARE(model.rowCount(), 0);
  }

  void hitGridKeepsTheCountsInViewAsItsWidthChanges() {
    QTableView grid;
    HitGridModel model;
    set_up_hit_grid(&grid, &model);
    grid.resize(420, 160);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    std::vector<Document> documents;
    // Thirty rows at a height of 160 are enough to make the vertical scroll bar appear at every
    // width tried.
    for (int i = 0; i < 30; ++i) documents.push_back(doc("a.txt", u"文献"));
    model.setRows(documents, std::vector<std::size_t>(documents.size(), 15));
    for (int width : {420, 330, 500}) {
      grid.resize(width, 160);
      QCoreApplication::processEvents();
      QVERIFY(grid.verticalScrollBar()->isVisible());
      // No column reaches under the scroll bar, and the count column keeps its width.
      QCOMPARE(grid.horizontalHeader()->length(), grid.viewport()->width());
      QCOMPARE(grid.columnWidth(HitGridModel::HitsColumn), 72);
    }
  }

  void hitGridRejectsMismatchedCounts() {
    HitGridModel model;
    // One document with no counts at all is a mismatch and must throw.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             model.setRows({doc("a.txt", u"甲")}, std::vector<std::size_t>{}));
    // The throw leaves the model as it was: still empty.
    QCOMPARE(model.rowCount(), 0);
  }
};

QTEST_MAIN(ResultModelsTest)
#include "result_models_gui_test.moc"
