// The corpus tree of the main window: model, placeholders, events and ticks.

#include <memory>

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeView>

#include "gui/corpus/corpus_controller.h"
#include "gui/corpus/corpus_tree_model.h"
#include "gui/retrieval/retrieval_controller.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/tab_control.h"
#include "gui/ui/window_builder.h"
#include "support/gui_library.h"

using lantaro::CorpusController;
using lantaro::CorpusTreeModel;
using lantaro::testing::GuiLibrary;

namespace {

// Drives a real main window's corpus tree over the GuiLibrary fixture and records each selection
// and check signal of the CorpusController as a line of text in events. Each test compares that
// exact sequence with what a click, key or call should cause. Item indexes count every node in
// tree order, whether it is expanded or not; the assertions below imply 0 经部, 1 孟子, 2 论语, 3 蒙学, 4
// 深, 5 千字文, 6 三字经, 7 序. init ends by settling and clearing events, so reports caused by building
// and opening the window never reach a test.
QStringList relative_paths(const std::vector<lantaro::Document>& documents) {
  QStringList paths;
  for (const auto& d : documents) paths << QString::fromStdString(d.relative_path);
  return paths;
}

}  // namespace

class CorpusTreeTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<GuiLibrary> library;
  std::unique_ptr<lantaro::Session> session;  // outlives the window
  std::unique_ptr<lantaro::ui::DesignedWindow> main;
  lantaro::ui::MainWindowControls controls;
  CorpusController* controller = nullptr;
  QTreeView* view = nullptr;
  // Holds "select <item> cause <n>" and "check <item> state <n>" lines in arrival order; tests
  // clear it between steps so each comparison sees only the reports of one action.
  QStringList events;

  QModelIndex item(std::size_t index) const { return controller->model()->indexOfItem(index); }
  // Scrolls first so the computed point lies inside the viewport, then clicks the centre of the
  // rectangle corpus_check_box_rect reports; a failing QVERIFY here returns only from this helper,
  // but QtTest still records the failure.
  void clickBox(std::size_t index) {
    view->scrollTo(item(index));
    QRect box = lantaro::corpus_check_box_rect(view, item(index));
    QVERIFY(box.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
  }
  // Clicks 4 pixels inside the right edge of the item's rectangle, so the click is taken as a
  // label click and not a box click; the button parameter lets the same point be right-clicked.
  void clickLabel(std::size_t index, Qt::MouseButton button = Qt::LeftButton) {
    view->scrollTo(item(index));
    QRect rect = view->visualRect(item(index));
    QTest::mouseClick(view->viewport(), button, {}, QPoint(rect.right() - 4, rect.center().y()));
  }
  // The whole sequence a real double click delivers.
  void doubleClick(QPoint at) {
    // Press, release, double click, release: the order in which the view receives a real double
    // click.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
  }
  // The same label point clickLabel uses, for the double-click helper.
  QPoint onLabel(std::size_t index) const {
    QRect rect = view->visualRect(item(index));
    return QPoint(rect.right() - 4, rect.center().y());
  }
  // Lets queued events (check changed) arrive and input causes expire.
  static void settle() {
    // A second pass delivers events that were posted while the first pass was being handled.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

 private slots:
  void init() {
    library = std::make_unique<GuiLibrary>();
    // The old window is destroyed before the old session is replaced, because the session must
    // outlive any window built on it.
    main.reset();
    session = std::make_unique<lantaro::Session>(library->run);
    main.reset(lantaro::ui::build_window(lantaro::ui::WindowId::Main));
    controls = lantaro::ui::resolve_controls<lantaro::ui::MainWindowControls>(*main);
    controller = new CorpusController(main.get(), controls, *session);
    view = controller->view();
    events.clear();
    // Connected before the window opens, so reports caused by opening are caught here and then
    // dropped by the clear below.
    connect(controller, &CorpusController::selectionChangedWithCause, this,
            [this](int i, int cause) {
              events << QStringLiteral("select %1 cause %2").arg(i).arg(cause);
            });
    connect(controller, &CorpusController::checkChanged, this, [this](int i, int state) {
      events << QStringLiteral("check %1 state %2").arg(i).arg(state);
    });
    main->open();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    // Expanded so every one of the eight items has a visible rectangle; tests that need collapsed
    // branches collapse them themselves.
    view->expandAll();
    settle();
    events.clear();
  }
  void cleanup() {
    // Window first, then the library folder the session reads.
    main.reset();
    library.reset();
  }

  void modelPassesTheModelTester() {
    // A separate session and model with no view attached; the tester checks the model's invariants
    // on every change, including the setData and rescan below. The 3 rows are the top level: 经部,
    // 蒙学, 序.
    lantaro::Session small(library->run);
    CorpusTreeModel model(small);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 3);
    model.setData(model.indexOfItem(3), Qt::Checked, Qt::CheckStateRole);
    // With the corpus folder deleted, rescan must drop every row without breaking the tester's
    // checks.
    std::filesystem::remove_all(library->corpus());
    model.rescan();
    QCOMPARE(model.rowCount(), 0);
    // The bundled example library.
    lantaro::Session example(lantaro::RunDirectory(LANTARO_SOURCE_DIR));
    // The bundled example tree is larger than the fixture, so the tester also checks a bigger
    // model.
    CorpusTreeModel large(example);
    QAbstractItemModelTester large_tester(&large,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(large.rowCount() > 0);
  }

  void placeholdersExistOnlyUntilTheFirstBuild() {
    std::unique_ptr<lantaro::ui::DesignedWindow> fresh(
        lantaro::ui::build_window(lantaro::ui::WindowId::Main));
    // Before any CorpusController is built, the tree still carries the window's designed
    // placeholder model: one parent with two children, unchecked and current.
    auto* tree = fresh->control(lantaro::ui::main_controls::corpusTree);
    QAbstractItemModel* designed = tree->model();
    QCOMPARE(designed->rowCount(), 1);
    QModelIndex top = designed->index(0, 0);
    QCOMPARE(top.data().toString(), QStringLiteral("项目1"));
    QCOMPARE(designed->rowCount(top), 2);
    QCOMPARE(designed->index(0, 0, top).data().toString(), QStringLiteral("子项目1"));
    QCOMPARE(designed->index(1, 0, top).data().toString(), QStringLiteral("子项目2"));
    QCOMPARE(top.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(tree->currentIndex(), top);

    CorpusController built(fresh.get(),
                           lantaro::ui::resolve_controls<lantaro::ui::MainWindowControls>(*fresh),
                           *session);
    // Building the controller replaces the placeholder model with its own CorpusTreeModel, whose
    // top level is the fixture's library.
    QCOMPARE(tree->model(), static_cast<QAbstractItemModel*>(built.model()));
    QStringList labels;
    for (int r = 0; r < tree->model()->rowCount(); ++r)
      labels << tree->model()->index(r, 0).data().toString();
    QCOMPARE(labels, (QStringList{"经部", "蒙学", "序"}));
    QVERIFY(!built.anythingTicked());
  }

  void clickingTheBoxOfAnotherItemSelectsItThenReportsTheNewState() {
    // Item 3 is not the current item, so the box click must first select it.
    clickBox(3);
    // The selection comes at once, the check event as the next queued event.
    QCOMPARE(events, QStringList{"select 3 cause 2"});
    // QTRY waits until the queued check report has arrived.
    QTRY_COMPARE(events, (QStringList{"select 3 cause 2", "check 3 state 1"}));
    QCOMPARE(relative_paths(controller->tickedDocuments()),
             (QStringList{"蒙学/深/千字文.txt", "蒙学/三字经.txt"}));
    // Ticking 蒙学 ticks everything below it: 深, 千字文 and 三字经, items 4 to 6.
    for (std::size_t i = 3; i <= 6; ++i)
      QCOMPARE(item(i).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    settle();
    events.clear();
    clickBox(3);  // already selected: no selection event
    QTRY_COMPARE(events, QStringList{"check 3 state 0"});
    QVERIFY(!controller->anythingTicked());
  }

  // Clicks are classified by where the box is; that must be where the delegate draws it.
  void checkBoxRectMatchesWhereTheDelegateDrawsTheBox() {
    // Exposes the protected initStyleOption so the test can fill a style option the same way the
    // delegate does before it paints.
    struct Probe : QStyledItemDelegate {
      using QStyledItemDelegate::initStyleOption;
    } probe;
    // A top-level directory, a document two levels down and a top-level document, so different
    // indentations are compared.
    for (std::size_t i : {std::size_t(0), std::size_t(5), std::size_t(7)}) {
      QStyleOptionViewItem option;
      option.initFrom(view->viewport());
      option.widget = view;
      option.rect = view->visualRect(item(i));
      option.decorationSize = view->iconSize();
      probe.initStyleOption(&option, item(i));
      QRect drawn =
          view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
      QCOMPARE(lantaro::corpus_check_box_rect(view, item(i)), drawn);
    }
  }

  void spaceTogglesTheSelectedItemAndKeysAndMouseNameTheirCause() {
    // A label click selects item 7 with cause 1 and leaves its box alone.
    clickLabel(7);
    settle();
    QCOMPARE(events, QStringList{"select 7 cause 1"});
    QCOMPARE(item(7).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));  // label, not box
    events.clear();
    view->setFocus();
    // Space toggles the current item, 7, which produces a check report but no selection report.
    QTest::keyClick(view, Qt::Key_Space);
    QTRY_COMPARE(events, QStringList{"check 7 state 1"});
    settle();
    events.clear();
    // Up from 序 lands on 三字经, item 6, because 蒙学 and 深 are expanded.
    QTest::keyClick(view, Qt::Key_Up);
    settle();
    QCOMPARE(events, QStringList{"select 6 cause 0"});
    events.clear();
    // A right click selects as well; the test expects the same cause 2 as a box click and as
    // setCurrentIndex.
    clickLabel(1, Qt::RightButton);
    settle();
    QCOMPARE(events, QStringList{"select 1 cause 2"});
    events.clear();
    view->setCurrentIndex(item(2));
    QCOMPARE(events, QStringList{"select 2 cause 2"});
  }

  void itemIndexesCountCollapsedBranches() {
    // Collapsed, 序 is the third visible row but keeps item index 7.
    view->collapseAll();
    settle();
    clickLabel(7);
    settle();
    QCOMPARE(events, QStringList{"select 7 cause 1"});
    events.clear();
    clickBox(3);  // collapsed directory: everything below it follows
    QTRY_COMPARE(events, (QStringList{"select 3 cause 2", "check 3 state 1"}));
    // Both documents under the collapsed 蒙学 are ticked although none of them is shown.
    QCOMPARE(controller->tickedDocuments().size(), std::size_t(2));
  }

  void directoryTicksFollowDownAndTickedDocumentsKeepTreeOrder() {
    CorpusTreeModel* model = controller->model();
    // 序 is ticked before 经部, yet the list puts the 经部 documents first: ticked documents follow
    // tree order, not the order of ticking.
    model->setTicked(7, true);
    model->setTicked(0, true);
    QCOMPARE(relative_paths(controller->tickedDocuments()),
             (QStringList{"经部/孟子.txt", "经部/论语.txt", "序.txt"}));
    // Unticking 孟子 alone leaves 论语 ticked under 经部.
    model->setTicked(1, false);
    QCOMPARE(relative_paths(controller->tickedDocuments()),
             (QStringList{"经部/论语.txt", "序.txt"}));
    model->setTicked(0, false);
    model->setTicked(7, false);
    QVERIFY(!controller->anythingTicked());
    // A ticked directory without documents is something ticked, but no document.
    model->setTicked(4, true);
    // 深 holds only 千字文, so unticking item 5 leaves the directory ticked with no document below it.
    model->setTicked(5, false);
    QVERIFY(controller->anythingTicked());
    QVERIFY(controller->tickedDocuments().empty());
  }

  void doubleClicksAreReportedEverywhereAndOpenDocuments() {
    // doubled counts every double click; activated counts only those that open a document.
    QSignalSpy doubles(controller, &CorpusController::doubleClicked);
    QSignalSpy activated(controller, &CorpusController::documentActivated);
    doubleClick(onLabel(7));
    QCOMPARE(doubles.size(), 1);
    QCOMPARE(activated.size(), 1);
    // Item 7 is the top-level document 序.
    QCOMPARE(activated.at(0).at(0).value<lantaro::Document>().relative_path, std::string("序.txt"));

    // Empty space below the last item.
    doubleClick(QPoint(10, view->viewport()->height() - 3));
    QCOMPARE(doubles.size(), 2);
    QCOMPARE(activated.size(), 1);

    // A directory expands or collapses and opens nothing.
    QVERIFY(view->isExpanded(item(0)));
    // Double-clicking the expanded directory 经部 collapses it.
    doubleClick(onLabel(0));
    QCOMPARE(doubles.size(), 3);
    QCOMPARE(activated.size(), 1);
    QVERIFY(!view->isExpanded(item(0)));

    // Enter opens the current document too, and nothing on a directory.
    view->setCurrentIndex(item(7));
    // Return on the current document 序 opens it; Return on the directory 经部 below opens nothing.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(activated.size(), 2);
    view->setCurrentIndex(item(0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(activated.size(), 2);
  }

  void doubleClickedDocumentIsShownOnTheFullTextPage() {
    // The search side shows documents; the tree only reports which one was chosen.
    new lantaro::RetrievalController(main.get(), controls, *session, *controller);
    // Item 2 is 论语; its text must reach the full-text box, and the tab control must switch to page
    // 2.
    doubleClick(onLabel(2));
    auto* text = main->control(lantaro::ui::main_controls::fullText);
    QCOMPARE(text->toPlainText(), QStringLiteral("子曰：学而时习之。"));
    QCOMPARE(main->control(lantaro::ui::main_controls::tabs)->currentPage(), 2);
  }

  void labelsCannotBeEdited() {
    view->setCurrentIndex(item(7));
    view->edit(item(7));
    // Gives the view time to show an editor if one were started.
    QTest::qWait(50);
    for (QLineEdit* editor : view->findChildren<QLineEdit*>()) QVERIFY(!editor->isVisible());
  }

  void refreshRebuildsFromDiskAndForgetsTicks() {
    controller->model()->setTicked(0, true);
    // Adds a file on disk that the current tree does not know about.
    library->document("经部/大学.txt", u"大学之道");
    main->control(lantaro::ui::main_controls::refreshButton)->click();
    QVERIFY(!controller->anythingTicked());
    // Eight items plus the new 大学 gives 9, and the new file sits at index 1, inside 经部.
    QCOMPARE(controller->model()->tree().size(), std::size_t(9));
    QCOMPARE(item(1).data().toString(), QStringLiteral("大学"));
  }
};

QTEST_MAIN(CorpusTreeTest)
#include "corpus_tree_gui_test.moc"
