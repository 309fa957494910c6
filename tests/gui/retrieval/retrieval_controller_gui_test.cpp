// The retrieval controller on a real main window over a small GBK library written at test time:
// the checks and their messages, the search and what it fills in, the full-text view with the
// next-hit button, the bottom panel, the context window and the keyword hint. The last case runs
// the same search through the GUI and through `lantaro-cli search --json` over the example library.

#include <memory>
#include <sstream>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "cli/cli_context.h"
#include "cli/search_command.h"
#include "gui/corpus/corpus_controller.h"
#include "gui/corpus/corpus_tree_model.h"
#include "gui/retrieval/document_view.h"
#include "gui/retrieval/hit_grid_model.h"
#include "gui/retrieval/result_list_model.h"
#include "gui/retrieval/retrieval_controller.h"
#include "gui/ui/balloon_tip.h"
#include "gui/ui/kwic_delegate.h"
#include "gui/ui/qt_text.h"
#include "gui/ui/tab_control.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"
#include "support/test_support.h"

using namespace lantaro;

namespace {

// Three lines joined by CRLF, each holding 不亦 once, so a search for 不亦 gives three hits in one
// document. The CRLF pairs are why the full-text view's positions differ from text positions
// further down.
const std::u16string kAnalects =
    u"子曰：学而时习之，不亦说乎？\r\n有朋自远方来，不亦乐乎？\r\n人不知而不愠，不亦君子乎？";
// Holds no 不亦, so ticking 蒙学 adds a searched document without hits. For 不亦 over 经部 and 蒙学 the
// status line therefore reads 3 documents searched, 1 hit.
const std::u16string kPrimer = u"人之初，性本善。性相近，习相远。";

// A run directory with corpus/ and ini/sys.ini, and the main window with both controllers.
class Library {
 public:
  // Documents and settings are written before the Session is built. A file added later needs
  // rescan_keeping_ticks and refreshKeepingTicks before it can be ticked, as
  // aCopyAskedForWhileOneRunsReplacesIt does.
  Library() {
    documents_["经部/论语.txt"] = kAnalects;
    // An empty document: it gives the 共计0字 status and a next-hit press with nothing to find.
    documents_["经部/空.txt"] = u"";
    documents_["蒙学/三字经.txt"] = kPrimer;
    for (const auto& [path, text] : documents_)
      testing::write_bytes(folder_ / ("corpus/" + path), encode_gbk(text));
    // A folder with no documents in it: ticking only this gives NoDocumentTicked rather than
    // NothingTicked.
    std::filesystem::create_directories(folder_ / "corpus/空目录");
    // Context lengths of 3 before and 2 after. For the hit in 有朋自远方来，不亦乐乎？ the context window
    // shows 方来， + 不亦 + 乐乎, that is 方来，不亦乐乎.
    set_settings(u"[上下文取字数配置]\r\n上下文上取字数=3\r\n上下文下取字数=2\r\n");

    // The session is made first and declared before the window, so it is destroyed after the
    // window and both controllers that use it.
    session = std::make_unique<Session>(run);
    window.reset(ui::build_window(ui::WindowId::Main));
    controls = ui::resolve_controls<ui::MainWindowControls>(*window);
    corpus = new CorpusController(window.get(), controls, *session);
    // The retrieval controller is given the corpus controller, so the tests can drive it through
    // corpus->documentActivated and the corpus tree's ticks.
    retrieval = new RetrievalController(window.get(), controls, *session, *corpus);
  }

  // Overwrites ini/sys.ini. Tests that change it rely on the settings being read again when a
  // context window opens, not cached at start.
  void set_settings(std::u16string_view text) {
    testing::write_bytes(folder_ / "ini/sys.ini", encode_gbk(text));
  }
  std::filesystem::path path_of(const std::string& relative) const {
    return folder_ / ("corpus/" + relative);
  }

  // Paths are corpus-tree names without the .txt extension, such as 经部 or 经部/论语. QVERIFY2 returns
  // from this helper on a missing path, so the failure is recorded and nothing is ticked.
  void tick(const char* path) {
    auto item = corpus->model()->tree().find(path);
    QVERIFY2(item.has_value(), path);
    corpus->model()->setTicked(*item, true);
  }
  // Dereferences the lookup without a check, so the path must name an existing document in the
  // tree.
  Document document(const char* path) const {
    auto item = corpus->model()->tree().find(path);
    return corpus->model()->tree().document(*item);
  }

  template <class T>
  T* control(ui::ControlName<T> name) const {
    return window->control(name);
  }
  QString status() const { return control(ui::main_controls::statusLine)->text(); }
  QString hit_line() const { return control(ui::main_controls::hitLine)->text(); }
  void set_keyword(const QString& text) { control(ui::main_controls::keywordBox)->setText(text); }

  // Clicks 检索 and waits for the results when a search starts.
  bool search_and_wait() {
    // The spy is made before the click, so a searchFinished emitted during the click itself is
    // still counted.
    QSignalSpy finished(retrieval, &RetrievalController::searchFinished);
    QTest::mouseClick(control(ui::main_controls::searchButton), Qt::LeftButton);
    // A refused search never starts, so this returns false at once instead of waiting out the
    // timeout. QVERIFY(search_and_wait()) thus fails on any refusal.
    return retrieval->searchRunning() ? finished.wait(20000) : false;
  }

 private:
  // Declared before run, whose initializer reads folder_.path(). Members are initialized in
  // declaration order, so moving this below run would hand it an unbuilt folder.
  testing::TempFolder folder_;
  // Keyed by path relative to corpus/, with the UTF-16 text that is written GBK-encoded.
  std::map<std::string, std::u16string> documents_;

 public:
  RunDirectory run{path_to_utf8(folder_.path())};
  std::unique_ptr<Session> session;  // outlives the window
  // Destroyed before session, being declared after it; destroyedWhileSearching resets it early on
  // purpose.
  std::unique_ptr<ui::DesignedWindow> window;
  ui::MainWindowControls controls;
  CorpusController* corpus = nullptr;
  RetrievalController* retrieval = nullptr;
};

// Reads each row's display text, which is the KWIC line with its 出处 suffix.
QStringList list_texts(const ResultListModel& model) {
  QStringList out;
  for (int row = 0; row < model.rowCount(); ++row) out << model.index(row).data().toString();
  return out;
}

// Joins each row's cells with '|'. For example 1|论语|3 is row number, document name and hit count,
// as sameResultsAsTheCommandLine checks column by column.
QStringList grid_rows(const HitGridModel& model) {
  QStringList out;
  for (int row = 0; row < model.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
      cells << model.index(row, column).data().toString();
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

// Expected prompts are built from the same text the controller shows, so the comparisons do not
// hard-code message wording.
QString msg(Message m) { return ui::text_of(m); }

}  // namespace

class RetrievalControllerTest : public QObject {
  Q_OBJECT

 private slots:
  // Each refusal names the first problem and leaves the previous results alone.
  void checksRefuseInOrder() {
    // Each click below meets exactly one new problem. Expected messages, in order: nothing ticked;
    // only an empty folder ticked; keyword of ASCII and full-width spaces only; a count that is
    // not a number; a left count of 100001; three keywords.
    Library lib;
    ui::PromptCapture prompts;
    auto click = [&] {
      QTest::mouseClick(lib.control(ui::main_controls::searchButton), Qt::LeftButton);
    };

    lib.set_keyword(QStringLiteral("不亦"));
    click();
    lib.tick("空目录");
    click();
    lib.tick("经部");
    // The full-width space U+3000 counts as blank like an ASCII space, so this keyword is refused
    // as empty.
    lib.set_keyword(QStringLiteral("  　"));
    click();
    // Two space-separated keywords are accepted, so the next refusal comes from the count box
    // alone.
    lib.set_keyword(QStringLiteral("不亦 乎"));
    lib.control(ui::main_controls::countBox)->setText(QStringLiteral("两"));
    click();
    lib.control(ui::main_controls::countBox)->setText(QStringLiteral("2"));
    lib.control(ui::main_controls::leftCountBox)->setText(QStringLiteral("100001"));
    click();
    // Three words exceed the two-keyword limit that the hint text describes.
    lib.set_keyword(QStringLiteral("白日 依 山"));
    click();
    QCOMPARE(prompts.messages,
             QStringList({msg(Message::NothingTicked), msg(Message::NoDocumentTicked),
                          msg(Message::EnterKeyword), msg(Message::CountOutOfRange),
                          msg(Message::CountOutOfRange), msg(Message::TooManyKeywords)}));
    QVERIFY(!lib.retrieval->searchRunning());
    QVERIFY(!lib.retrieval->lastSearch());
    // No search has run, so the status line still shows its designed initial text.
    QCOMPARE(lib.status(), QStringLiteral("结果状态"));

    // A refusal after a search keeps that search on screen.
    lib.control(ui::main_controls::leftCountBox)->setText(QStringLiteral("20"));
    lib.set_keyword(QStringLiteral("不亦"));
    QVERIFY(lib.search_and_wait());
    lib.set_keyword(QString());
    click();
    QCOMPARE(prompts.messages.last(), msg(Message::EnterKeyword));
    QVERIFY(lib.retrieval->lastSearch());
    // The three 不亦 rows of the earlier search remain after the refused empty keyword.
    QCOMPARE(lib.retrieval->resultModel()->rowCount(), 3);
  }

  // The fold level and the pattern box shape the search; the forms found are on the hit line's
  // tooltip; a pattern's error is told with its place.
  void foldedAndPatternSearchesFromTheSearchBar() {
    Library lib;
    ui::PromptCapture prompts;
    lib.tick("经部");
    auto* fold = lib.control(ui::main_controls::foldBox);
    auto* pattern = lib.control(ui::main_controls::patternBox);
    // By default traditional forms do not match simplified text, so 學而時習 finds nothing in the
    // simplified 论语.
    QCOMPARE(fold->currentText(), QStringLiteral("不通查"));
    QVERIFY(!pattern->isChecked());

    lib.set_keyword(QStringLiteral("學而時習"));
    QVERIFY(lib.search_and_wait());
    QCOMPARE(lib.retrieval->resultModel()->rowCount(), 0);
    // The second fold level matches 學而時習 to 学而时习. The hit line's tooltip lists each form found
    // with a tab and its count.
    fold->setCurrentIndex(1);
    QVERIFY(lib.search_and_wait());
    QCOMPARE(lib.retrieval->resultModel()->rowCount(), 1);
    QVERIFY(
        lib.control(ui::main_controls::hitLine)->toolTip().contains(QStringLiteral("学而时习\t1")));

    pattern->setChecked(true);
    // In pattern mode .{1,2} covers 说, 乐 and 君子, one hit per line, giving three rows.
    lib.set_keyword(QStringLiteral("不亦.{1,2}乎"));
    QVERIFY(lib.search_and_wait());
    QCOMPARE(lib.retrieval->resultModel()->rowCount(), 3);
    // An unbalanced parenthesis is refused with one prompt that carries the place of the error,
    // and the search does not start.
    lib.set_keyword(QStringLiteral("不亦(乎"));
    QTest::mouseClick(lib.control(ui::main_controls::searchButton), Qt::LeftButton);
    QCOMPARE(prompts.messages,
             QStringList({QStringLiteral("正则表达式有误：第5个字符处，缺少右括号“)”")}));
    QCOMPARE(lib.retrieval->resultModel()->rowCount(), 3);  // the last search stays
  }

  void searchFillsListGridAndSummaryLines() {
    Library lib;
    ui::PromptCapture prompts;
    lib.tick("经部");
    lib.tick("蒙学");
    lib.set_keyword(QStringLiteral("不亦"));
    // Left 3 and right 1 shape each row. Trace for the first line: 习之， + 不亦 + 说 gives 习之，不亦说.
    lib.control(ui::main_controls::leftCountBox)->setText(QStringLiteral("3"));
    lib.control(ui::main_controls::rightCountBox)->setText(QStringLiteral("1"));
    // Collected on this thread: the workers emit the progress, several at once, and a
    // QSignalSpy would append to its list from all of them unguarded.
    QList<int> progress;
    // guard is the connection's context, so the connection ends when the test returns. The lambda
    // never outlives the progress list it captures.
    QObject guard;
    connect(
        lib.retrieval, &RetrievalController::searchProgress, &guard,
        [&progress](int percent) { progress.append(percent); }, Qt::QueuedConnection);
    QSignalSpy changed(lib.retrieval->resultModel(), &QAbstractItemModel::modelReset);
    QVERIFY(lib.search_and_wait());
    QVERIFY(prompts.messages.isEmpty());

    QCOMPARE(list_texts(*lib.retrieval->resultModel()),
             QStringList({QStringLiteral("习之，不亦说  （出处：论语)"),
                          QStringLiteral("方来，不亦乐  （出处：论语)"),
                          QStringLiteral("不愠，不亦君  （出处：论语)")}));
    // One grid row, because only 论语 has hits. The status still counts 3 documents searched: 论语, 空
    // and 三字经.
    QCOMPARE(grid_rows(*lib.retrieval->gridModel()), QStringList({QStringLiteral("1|论语|3")}));
    QCOMPARE(lib.status(), QStringLiteral("符合条件的语句数量为3，共搜索了3部文献，1部文献被命中"));
    QCOMPARE(lib.hit_line(), QStringLiteral("命中文献总数为1，总计命中次数为3"));
    // Right after a search, the shown list is the search's own list in document order.
    QCOMPARE(lib.retrieval->lastSearch()->list.items, lib.retrieval->shownResults().items);
    QVERIFY(changed.count() >= 2);  // emptied, then filled

    // The search's own 100 is queued here like the workers' reports, and may still be on its way.
    QVERIFY(!progress.isEmpty());
    // The final 100 arrives through the queued connection, so it is awaited rather than read at
    // once.
    QTRY_COMPARE(progress.last(), 100);
    QVERIFY(lib.control(ui::main_controls::progressBar)->isHidden());
    QVERIFY(lib.control(ui::main_controls::searchButton)->isEnabled());
    auto* grid = lib.control(ui::main_controls::hitGrid);
    QCOMPARE(grid->model(), lib.retrieval->gridModel());
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(lib.control(ui::main_controls::resultList)->uniformItemSizes());

    // Nothing found: no items, zero counts, no grid rows.
    lib.set_keyword(QStringLiteral("不存在"));
    QVERIFY(lib.search_and_wait());
    QCOMPARE(lib.retrieval->resultModel()->rowCount(), 0);
    QCOMPARE(lib.retrieval->gridModel()->rowCount(), 0);
    QCOMPARE(lib.status(), QStringLiteral("符合条件的语句数量为0，共搜索了3部文献，0部文献被命中"));
    QCOMPARE(lib.hit_line(), QStringLiteral("命中文献总数为0，总计命中次数为0"));
  }

  void newSearchEmptiesEverythingFirst() {
    // The clearing happens synchronously inside the click, before any worker result can arrive.
    // The checks below run with no event loop turn in between.
    Library lib;
    ui::PromptCapture prompts;
    lib.tick("经部");
    lib.set_keyword(QStringLiteral("不亦"));
    QVERIFY(lib.search_and_wait());
    QCOMPARE(lib.retrieval->resultModel()->rowCount(), 3);

    QSignalSpy finished(lib.retrieval, &RetrievalController::searchFinished);
    lib.set_keyword(QStringLiteral("子曰"));
    QTest::mouseClick(lib.control(ui::main_controls::searchButton), Qt::LeftButton);
    // The worker has not been able to report yet: the event loop has not run.
    QVERIFY(lib.retrieval->searchRunning());
    QCOMPARE(lib.retrieval->resultModel()->rowCount(), 0);
    QCOMPARE(lib.retrieval->gridModel()->rowCount(), 0);
    QCOMPARE(lib.status(), QString());
    QCOMPARE(lib.hit_line(), QString());
    QVERIFY(!lib.retrieval->lastSearch());
    // The search button stops the search while it runs, and searches again afterwards.
    auto* button = lib.control(ui::main_controls::searchButton);
    QVERIFY(button->isEnabled());
    // While running, the same button reads 停止 and stays enabled so it can stop the search. It
    // reads 检索 again after finishing.
    QCOMPARE(button->text(), QStringLiteral("停止"));
    QVERIFY(!lib.control(ui::main_controls::progressBar)->isHidden());
    QVERIFY(finished.wait(20000));
    // 子曰 occurs once, in the first line of 论语.
    QCOMPARE(lib.retrieval->resultModel()->rowCount(), 1);
    QCOMPARE(button->text(), QStringLiteral("检索"));
  }

  // Stopping a search (the button or Esc) leaves the earlier results, grid and order as they were
  // and says so; Esc closes nothing while it stops; Enter in the keyword box searches.
  void stoppedSearchLeavesTheEarlierResults() {
    Library lib;
    ui::PromptCapture prompts;
    lib.tick("经部");
    lib.set_keyword(QStringLiteral("不亦"));
    QVERIFY(lib.search_and_wait());
    // The list is put in left-context order before stopping, to check that the order survives the
    // stop.
    lib.retrieval->sortResults(ResultOrder::Left);
    const QStringList earlier = list_texts(*lib.retrieval->resultModel());
    const QString hits = lib.hit_line();
    // Shown so that the key events below reach the widgets.
    lib.window->show();
    auto* list = lib.control(ui::main_controls::resultList);
    list->setCurrentIndex(lib.retrieval->resultModel()->index(1));
    // First pass stops with the button, second with Esc. Both must leave the same earlier state.
    for (bool by_escape : {false, true}) {
      QSignalSpy finished(lib.retrieval, &RetrievalController::searchFinished);
      lib.set_keyword(QStringLiteral("子曰"));
      // Enter in the keyword box starts a search like the button does.
      QTest::keyClick(lib.control(ui::main_controls::keywordBox), Qt::Key_Enter);
      QVERIFY(lib.retrieval->searchRunning());
      if (by_escape) {
        // Esc while a search runs only stops it; the window must stay visible.
        QTest::keyClick(lib.window.get(), Qt::Key_Escape);
        QVERIFY(lib.window->isVisible());
      } else {
        lib.control(ui::main_controls::searchButton)->click();
      }
      // The stop may emit searchFinished before returning, so an existing count of 1 is accepted
      // before waiting.
      QVERIFY(finished.count() == 1 || finished.wait(20000));
      QCOMPARE(list_texts(*lib.retrieval->resultModel()), earlier);
      QCOMPARE(lib.retrieval->gridModel()->rowCount(), 1);
      QCOMPARE(lib.hit_line(), hits);
      QCOMPARE(lib.status(), QStringLiteral("检索已停止，结果列表保持不变。"));
      QVERIFY(lib.retrieval->session().shown_order() == ResultOrder::Left);
      QCOMPARE(list->currentIndex().row(), 1);  // the row being read, still selected
    }
    // Ctrl+F goes back to the keyword, ready to be typed over.
    list->setFocus();
    // Ctrl+F from the result list moves focus to the keyword box and selects its whole text.
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    auto* keyword = qobject_cast<QLineEdit*>(lib.control(ui::main_controls::keywordBox));
    QTRY_VERIFY(keyword->hasFocus());
    QCOMPARE(keyword->selectedText(), keyword->text());
    // An Esc just after the work ended was meant to stop it; with nothing running for a while, Esc
    // closes the window as before.
    QTest::keyClick(lib.window.get(), Qt::Key_Escape);
    QVERIFY(lib.window->isVisible());
    QTest::qWait(kEscapeGraceMsecs + 100);
    QTest::keyClick(lib.window.get(), Qt::Key_Escape);
    QVERIFY(!lib.window->isVisible());
  }

  // Down in the keyword box lists the keywords searched, the latest first; Enter there picks one
  // without searching, and the next Enter searches it.
  void downListsTheKeywordsSearchedBefore() {
    Library lib;
    lib.tick("经部");
    lib.window->show();
    auto* keyword = qobject_cast<QLineEdit*>(lib.control(ui::main_controls::keywordBox));
    keyword->setFocus();
    // With no keyword history, Down opens no popup.
    QTest::keyClick(keyword, Qt::Key_Down);  // nothing searched yet: no list
    QVERIFY(!QApplication::activePopupWidget());
    // Three searches with one repeat: the popup below holds two entries with 不亦 first, so a
    // repeated keyword moves to the front instead of appearing twice.
    for (const char16_t* word : {u"不亦", u"子曰", u"不亦"}) {
      lib.set_keyword(QString::fromStdU16String(word));
      QVERIFY(lib.search_and_wait());
    }
    // Typed but not searched, so 有朋 is not among the entries.
    lib.set_keyword(QStringLiteral("有朋"));
    QTest::keyClick(keyword, Qt::Key_Down);
    auto* popup = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget());
    QVERIFY(popup);
    QCOMPARE(popup->model()->rowCount(), 2);
    QCOMPARE(popup->model()->index(0, 0).data().toString(), QStringLiteral("不亦"));
    QSignalSpy finished(lib.retrieval, &RetrievalController::searchFinished);
    // The first Down selects row 0 (不亦) and the second row 1 (子曰), which Return puts into the box
    // without searching.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(keyword->text(), QStringLiteral("子曰"));
    QVERIFY(!popup->isVisible());
    QVERIFY(!lib.retrieval->searchRunning());
    QCOMPARE(finished.count(), 0);
    // This Enter searches 子曰, which then heads the recent keywords.
    QTest::keyClick(keyword, Qt::Key_Return);
    QVERIFY(finished.count() == 1 || finished.wait(20000));
    QCOMPARE(lib.retrieval->session().recent_keywords().front(), u"子曰");
  }

  // Several rows are copied as shown, one per line, or as a table of their parts.
  void selectedRowsAreCopiedAsShownOrAsATable() {
    Library lib;
    lib.tick("经部");
    lib.set_keyword(QStringLiteral("不亦"));
    QVERIFY(lib.search_and_wait());
    auto* list = lib.control(ui::main_controls::resultList);
    auto* model = lib.retrieval->resultModel();
    // Rows are selected as 2 then 0, yet the copied text follows row order, 0 then 2, each line
    // ending in a newline.
    list->selectionModel()->select(model->index(2), QItemSelectionModel::Select);
    list->selectionModel()->select(model->index(0), QItemSelectionModel::Select);
    const ResultList& shown = lib.retrieval->shownResults();
    QCOMPARE(lib.retrieval->selectedText(false),
             to_qstring(shown.item_text(0)) + u'\n' + to_qstring(shown.item_text(2)) + u'\n');
    // The table form has the left part, hit, right part and document name separated by tabs. Here
    // the left part runs to the start of the line: 子曰：学而时习之，.
    QCOMPARE(lib.retrieval->selectedText(true).split(u'\n').first(),
             QStringLiteral("子曰：学而时习之，\t不亦\t说乎？\t论语"));
    // Ctrl+C copies the plain form; the context-menu action copies the table form.
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), lib.retrieval->selectedText(false));
    list->findChild<QAction*>(ui::main_controls::copyItemsAsTable)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), lib.retrieval->selectedText(true));
  }

  // A long selection is copied on a worker: a copy asked for meanwhile replaces it, so only the
  // last reaches the clipboard, and a search meanwhile leaves what is copied as it was.
  void aCopyAskedForWhileOneRunsReplacesIt() {
    Library lib;
    // kForegroundCopyLimit + 1000 rows, so the selection is larger than that limit and the copy
    // runs on a worker. Each line 之乎 gives one hit for 之.
    const auto hits = static_cast<qsizetype>(kForegroundCopyLimit + 1000);
    std::u16string text;
    for (qsizetype i = 0; i < hits; ++i) text += u"之乎\r\n";
    testing::write_bytes(lib.path_of("长/长.txt"), encode_gbk(text));
    // The file is added after the session was built, so the session rescans and the tree
    // refreshes, keeping the ticks on 经部 and the rest.
    lib.session->rescan_keeping_ticks();
    lib.corpus->refreshKeepingTicks();
    lib.tick("长");
    lib.set_keyword(QStringLiteral("之"));
    QVERIFY(lib.search_and_wait());
    lib.control(ui::main_controls::resultList)->selectAll();
    const QString table = lib.retrieval->selectedText(true);
    QCOMPARE(table.count(u'\n'), hits);
    // Each hit is at a line start, so the left part is empty and the row reads: empty, 之, 乎, 长.
    // Every row ends in a newline, so the newline count equals the hit count.
    QCOMPARE(table.section(u'\n', 0, 0), QStringLiteral("\t之\t乎\t长"));

    QGuiApplication::clipboard()->clear();
    QSignalSpy finished(lib.retrieval, &RetrievalController::copyFinished);
    // The first request starts the worker; the two table requests replace it, and the search in
    // between does not change what is copied. Only one copyFinished is emitted, and the clipboard
    // ends with the table.
    lib.retrieval->copySelection(false);
    QVERIFY(lib.retrieval->copyRunning());
    lib.retrieval->copySelection(true);
    lib.retrieval->copySelection(true);
    lib.set_keyword(QStringLiteral("乎"));
    QVERIFY(lib.search_and_wait());
    QTRY_VERIFY_WITH_TIMEOUT(!lib.retrieval->copyRunning(), 20000);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), table);
  }

  // Closing the program while a search runs stops the workers before the controller goes away.
  void destroyedWhileSearching() {
    Library lib;
    ui::PromptCapture prompts;
    lib.tick("经部");
    lib.tick("蒙学");
    lib.set_keyword(QStringLiteral("之"));
    QTest::mouseClick(lib.control(ui::main_controls::searchButton), Qt::LeftButton);
    QVERIFY(lib.retrieval->searchRunning());
    // Destroying the window while a search runs must stop the workers; processEvents then delivers
    // anything already queued.
    lib.window.reset();
    QCoreApplication::processEvents();
    // No prompt appears from the stopped search or from a worker after teardown.
    QVERIFY(prompts.messages.isEmpty());
  }

  // A ticked document that vanished before the search is named once and not counted as searched.
  void unreadableDocumentsAreNamed() {
    Library lib;
    ui::PromptCapture prompts;
    lib.tick("经部");
    lib.tick("蒙学");
    // Removed after ticking, so the document is still in the tree but can no longer be read.
    std::filesystem::remove(lib.path_of("蒙学/三字经.txt"));
    lib.set_keyword(QStringLiteral("不亦"));
    QVERIFY(lib.search_and_wait());
    QCOMPARE(prompts.messages, QStringList({QStringLiteral("以下文献无法读取，未被搜索：三字经")}));
    // Only 论语 and 空 count as searched: 2, not 3.
    QCOMPARE(lib.status(), QStringLiteral("符合条件的语句数量为3，共搜索了2部文献，1部文献被命中"));
  }

  void documentViewStatusAndNextHit() {
    Library lib;
    ui::PromptCapture prompts;
    auto* next = lib.control(ui::main_controls::nextHitButton);
    auto* view = lib.control(ui::main_controls::fullText);
    auto* tabs = lib.control(ui::main_controls::tabs);

    // With no document shown this gives NoDocumentDisplayed. After the empty document is shown,
    // the next press gives NoSearchYet.
    QTest::mouseClick(next, Qt::LeftButton);
    emit lib.corpus->documentActivated(lib.document("经部/空"));
    QCOMPARE(lib.status(), QStringLiteral("当前显示的文献：空，共计0字"));
    // Activating a document brings the full-text page, index 2, to the front.
    QCOMPARE(tabs->currentPage(), 2);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(prompts.messages,
             QStringList({msg(Message::NoDocumentDisplayed), msg(Message::NoSearchYet)}));

    lib.tick("经部");
    lib.set_keyword(QStringLiteral("不亦"));
    QVERIFY(lib.search_and_wait());
    tabs->setCurrentPage(1);
    emit lib.corpus->documentActivated(lib.document("经部/论语"));
    QCOMPARE(tabs->currentPage(), 2);
    // The count is the UTF-16 length of the text, so each CRLF pair counts as two characters.
    QCOMPARE(lib.status(), QStringLiteral("当前显示的文献：论语，共计%1字").arg(kAnalects.size()));
    // The status line speaks of the page in front.
    tabs->setCurrentPage(1);
    QCOMPARE(lib.status(), QStringLiteral("符合条件的语句数量为3，共搜索了2部文献，1部文献被命中"));
    tabs->setCurrentPage(2);
    QCOMPARE(lib.status(), QStringLiteral("当前显示的文献：论语，共计%1字").arg(kAnalects.size()));
    // The view shows CRLF as single newlines, so view positions fall one behind the text for each
    // earlier line break.
    QCOMPARE(view->toPlainText(),
             QString(to_qstring(kAnalects)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The hit marks are applied after the text is shown, so their count is awaited.
    QTRY_COMPARE(view->extraSelections().size(), 3);  // the hits are marked

    lib.window->open();
    // find_hits gives text positions, which LineBreakMap turns into view positions. The second hit
    // is at 23 in the text (14 characters plus CRLF plus 7) and at 22 in the view.
    const auto hits = find_hits(kAnalects, lib.retrieval->lastSearch()->request);
    QCOMPARE(hits.size(), std::size_t{3});
    prompts.messages.clear();
    for (const Hit& hit : hits) {
      QTest::mouseClick(next, Qt::LeftButton);
      QCOMPARE(view->textCursor().selectedText(), QStringLiteral("不亦"));
      QCOMPARE(view->textCursor().selectionStart(),
               static_cast<int>(LineBreakMap(kAnalects).toView(hit.start)));
    }
    const QTextCursor third = view->textCursor();
    // Past the third hit, the press prompts LastPositionReached and leaves the cursor where it
    // was.
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(prompts.messages, QStringList({msg(Message::LastPositionReached)}));
    QCOMPARE(view->textCursor(), third);
    // The selection is drawn in the same colours when the button has the focus.
    QCOMPARE(view->palette().brush(QPalette::Inactive, QPalette::Highlight),
             view->palette().brush(QPalette::Active, QPalette::Highlight));
  }

  void selectingAnItemShowsItsLineInTheBottomPanel() {
    Library lib;
    ui::PromptCapture prompts;
    lib.tick("经部");
    lib.set_keyword(QStringLiteral("不亦"));
    // A left count of 1 does not limit the panel, which shows the whole line under the document
    // name in 《》.
    lib.control(ui::main_controls::leftCountBox)->setText(QStringLiteral("1"));
    QVERIFY(lib.search_and_wait());
    auto* list = lib.control(ui::main_controls::resultList);
    auto* panel = lib.control(ui::main_controls::bottomPanel);
    list->setCurrentIndex(lib.retrieval->resultModel()->index(1));
    QCOMPARE(panel->toPlainText(), QStringLiteral("《论语》有朋自远方来，不亦乐乎？"));
    QCOMPARE(panel->extraSelections().size(), 1);
    QCOMPARE(panel->extraSelections().first().cursor.selectedText(), QStringLiteral("不亦"));
    list->setCurrentIndex(lib.retrieval->resultModel()->index(2));
    QCOMPARE(panel->toPlainText(), QStringLiteral("《论语》人不知而不愠，不亦君子乎？"));
    // The hit begins after 《论语》 (4 characters) and 人不知而不愠， (7 characters).
    QCOMPARE(panel->extraSelections().first().cursor.selectionStart(), 4 + 7);
  }

  void doubleClickOpensAContextWindowWithLengthsFromSettings() {
    Library lib;
    ui::PromptCapture prompts;
    lib.tick("经部");
    lib.set_keyword(QStringLiteral("不亦"));
    QVERIFY(lib.search_and_wait());
    lib.window->open();
    QVERIFY(QTest::qWaitForWindowExposed(lib.window.get()));
    auto* list = lib.control(ui::main_controls::resultList);
    const QModelIndex second = lib.retrieval->resultModel()->index(1);
    const QPoint at = list->visualRect(second).center();
    // The single click selects row 1 before the double click on the same point opens its context
    // window.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);

    // Collects the visible top-level context windows by object name, so each opening can be
    // counted.
    auto windows = [] {
      QList<ui::DesignedWindow*> out;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("contextWindow") && w->isVisible())
          out << static_cast<ui::DesignedWindow*>(w);
      return out;
    };
    QTRY_COMPARE(windows().size(), 1);
    auto* box = windows().first()->control(ui::main_controls::fullText);
    // Uses the lengths written in the constructor: 3 before and 2 after.
    QCOMPARE(box->toPlainText(), QStringLiteral("方来，不亦乐乎"));
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("不亦"));

    // Settings are read at each opening; a value that is not a whole number counts as 100.
    lib.set_settings(u"[上下文取字数配置]\r\n上下文上取字数=多\r\n上下文下取字数=-1\r\n");
    // openContext opens the window for a row directly and returns it; a second window opens beside
    // the first.
    ui::DesignedWindow* second_window = lib.retrieval->openContext(1);
    QVERIFY(second_window);
    QTRY_COMPARE(windows().size(), 2);
    QCOMPARE(second_window->control(ui::main_controls::fullText)->toPlainText(),
             QString(to_qstring(kAnalects)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (auto* w : windows()) w->close();
    QTRY_COMPARE(windows().size(), 0);
  }

  void showResultsReplacesTheListOnly() {
    Library lib;
    ui::PromptCapture prompts;
    lib.tick("经部");
    lib.set_keyword(QStringLiteral("不亦"));
    QVERIFY(lib.search_and_wait());
    const SearchResults* before = lib.retrieval->lastSearch();

    ResultList sentences;
    sentences.kind = ResultKind::Sentences;
    sentences.documents = {lib.document("经部/论语")};
    sentences.texts = {std::make_shared<const std::u16string>(kAnalects)};
    sentences.items = {ResultItem{0, 3, 11, 3, 11}};
    auto* panel = lib.control(ui::main_controls::bottomPanel);
    // Fills the panel first, so that showResults can be seen emptying it.
    lib.retrieval->showItemLine(0);
    QSignalSpy changed(lib.retrieval->resultModel(), &QAbstractItemModel::modelReset);
    // Replaces the list and the status line with one modelReset. lastSearch keeps pointing at the
    // same search.
    lib.retrieval->showResults(sentences, QStringLiteral("共提取1句"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(panel->toPlainText().isEmpty());
    QCOMPARE(lib.status(), QStringLiteral("共提取1句"));
    QCOMPARE(lib.retrieval->lastSearch(), before);
    QCOMPARE(lib.retrieval->shownResults().kind, ResultKind::Sentences);
    QCOMPARE(list_texts(*lib.retrieval->resultModel()),
             QStringList({QStringLiteral("学而时习之，不亦说乎？  （出处：论语)")}));
    // The list events treat the sentence as the hit.
    lib.control(ui::main_controls::resultList)
        ->setCurrentIndex(lib.retrieval->resultModel()->index(0));
    QCOMPARE(panel->extraSelections().first().cursor.selectedText(),
             QStringLiteral("学而时习之，不亦说乎？"));
    auto* context = lib.retrieval->openContext(0);
    QCOMPARE(context->control(ui::main_controls::fullText)->textCursor().selectedText(),
             QStringLiteral("学而时习之，不亦说乎？"));
    delete context;
  }

  // Sorting from the context menu, the grid's double click, and a new search started from the
  // full-text page: it shows the list from the top and nothing left over from before.
  void readingResultsInOrderAndOnTheRightPage() {
    Library lib;
    ui::PromptCapture prompts;
    lib.tick("经部");
    lib.set_keyword(QStringLiteral("不亦"));
    lib.control(ui::main_controls::leftCountBox)->setText(QStringLiteral("3"));
    lib.control(ui::main_controls::rightCountBox)->setText(QStringLiteral("1"));
    QVERIFY(lib.search_and_wait());
    auto* list = lib.control(ui::main_controls::resultList);
    // The sort commands are QActions found among the result list's children by name.
    auto action = [&](ui::ControlName<QAction> command) {
      return list->findChild<QAction*>(command);
    };
    QVERIFY(action(ui::main_controls::byDocumentOrder) &&
            action(ui::main_controls::byDocumentOrder)->isChecked());

    // Left contexts read backwards: "，之习" < "，愠不" < "，来方".
    action(ui::main_controls::byLeftContext)->trigger();
    QCOMPARE(list_texts(*lib.retrieval->resultModel()),
             QStringList({QStringLiteral("习之，不亦说  （出处：论语)"),
                          QStringLiteral("不愠，不亦君  （出处：论语)"),
                          QStringLiteral("方来，不亦乐  （出处：论语)")}));
    QVERIFY(action(ui::main_controls::byLeftContext)->isChecked());
    // After the left-context sort, row 1 is the 不愠 item. The KWIC roles give its parts separately
    // for the delegate.
    const QModelIndex first = lib.retrieval->resultModel()->index(1);
    QCOMPARE(first.data(ui::KwicLeftRole).toString(), QStringLiteral("不愠，"));
    QCOMPARE(first.data(ui::KwicHitRole).toString(), QStringLiteral("不亦"));
    QCOMPARE(first.data(ui::KwicRightRole).toString(), QStringLiteral("君"));
    QCOMPARE(first.data(ui::KwicSuffixRole).toString(), QStringLiteral("  （出处：论语)"));
    // Exports read the shown order; the order the engine gives for the search's own list.
    const SearchResults& search = *lib.retrieval->lastSearch();
    // result_order returns indices into search.list, so shown row r must match search.list item
    // by_right[r].
    const std::vector<std::uint32_t> by_right = result_order(search.list, ResultOrder::Right);
    action(ui::main_controls::byRightContext)->trigger();
    for (std::size_t row = 0; row < by_right.size(); ++row)
      QCOMPARE(lib.retrieval->shownResults().item_text(row), search.list.item_text(by_right[row]));
    // The collation re-sorts the order in force: 君 (jun) < 乐 (le) < 说 (shuo).
    action(ui::main_controls::byPinyin)->trigger();
    QVERIFY(action(ui::main_controls::byPinyin)->isChecked() &&
            !action(ui::main_controls::byCodePoint)->isChecked());
    // Changing the collation keeps the right-context order checked, and only the collation
    // changes.
    QVERIFY(action(ui::main_controls::byRightContext)->isChecked());
    const std::vector<std::uint32_t> by_reading =
        result_order(search.list, ResultOrder::Right, Collation::Pinyin);
    for (std::size_t row = 0; row < by_reading.size(); ++row)
      QCOMPARE(lib.retrieval->shownResults().item_text(row),
               search.list.item_text(by_reading[row]));
    QCOMPARE(list_texts(*lib.retrieval->resultModel()).first(),
             QStringLiteral("不愠，不亦君  （出处：论语)"));

    auto* grid = lib.control(ui::main_controls::hitGrid);
    auto* tabs = lib.control(ui::main_controls::tabs);
    lib.window->open();
    // Column 1 holds the document name. Double-clicking it shows that document on the full-text
    // page.
    const QRect cell = grid->visualRect(lib.retrieval->gridModel()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(tabs->currentPage(), 2);
    QCOMPARE(lib.retrieval->documentView()->document().display_name, std::u16string(u"论语"));

    // The panel and thread box are filled first, so the new search can be seen emptying them.
    lib.retrieval->showItemLine(0);
    lib.control(ui::main_controls::threadInfoBox)->setText(QStringLiteral("结束线程2"));
    lib.set_keyword(QStringLiteral("之"));
    QVERIFY(lib.search_and_wait());
    // A search started from the full-text page switches back to the result page, index 1, and
    // resets the order to document order.
    QCOMPARE(tabs->currentPage(), 1);
    QVERIFY(lib.control(ui::main_controls::bottomPanel)->toPlainText().isEmpty());
    QVERIFY(lib.control(ui::main_controls::threadInfoBox)->text().isEmpty());
    QVERIFY(action(ui::main_controls::byDocumentOrder)->isChecked());
    QCOMPARE(lib.retrieval->session().shown_order(), ResultOrder::Document);
    // The full-text view keeps its document until another is shown.
    QCOMPARE(lib.retrieval->documentView()->document().display_name, std::u16string(u"论语"));
    QVERIFY(prompts.messages.isEmpty());
  }

  void keywordHintOnEveryFocus() {
    Library lib;
    lib.window->open();
    QVERIFY(QTest::qWaitForWindowActive(lib.window.get()));
    auto* keyword = lib.control(ui::main_controls::keywordBox);
    auto* hint = lib.control(ui::main_controls::keywordHint);
    auto* button = lib.control(ui::main_controls::searchButton);
    // Two rounds: the hint shows each time focus comes into the box from elsewhere, and typing a
    // key hides it.
    for (int round = 0; round < 2; ++round) {
      button->setFocus();
      QTRY_VERIFY(!hint->isShown());
      keyword->setFocus();
      QTRY_VERIFY(hint->isShown());
      QCOMPARE(hint->title(), QStringLiteral("提示"));
      QCOMPARE(hint->text(),
               QStringLiteral("支持双关键词查询。如果要双关键词组合查询，两词之间请用空格间隔。"));
      QTest::keyClick(keyword, Qt::Key_A);
      QTRY_VERIFY(!hint->isShown());
    }
    // The window coming back to the front with the box's focus is no entering of it.
    button->setFocus();
    // Focus regained through window activation does not show the hint.
    keyword->setFocus(Qt::ActiveWindowFocusReason);
    QVERIFY(keyword->hasFocus());
    QVERIFY(!hint->isShown());
  }

  // The GUI over the whole example library says exactly what `lantaro-cli search --json` says.
  void sameResultsAsTheCommandLine_data() {
    // Each row gives keyword, mode text and count as the command line takes them with --keyword,
    // --mode and --n.
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("n");
    QTest::newRow("one keyword") << QStringLiteral("之") << QStringLiteral("两关键词间隔字符数")
                                 << QStringLiteral("2");
    QTest::newRow("exact gap") << QStringLiteral("子 曰") << QStringLiteral("两关键词间隔字符数")
                               << QStringLiteral("0");
    QTest::newRow("within range") << QStringLiteral("天 下") << QStringLiteral("第二词在字符数范围")
                                  << QStringLiteral("5");
  }
  void sameResultsAsTheCommandLine() {
    QFETCH(QString, keyword);
    QFETCH(QString, mode);
    QFETCH(QString, n);
    const RunDirectory run(LANTARO_SOURCE_DIR);  // read only: corpus/ is only listed and read
    Session session(run);
    std::unique_ptr<ui::DesignedWindow> window(ui::build_window(ui::WindowId::Main));
    const auto controls = ui::resolve_controls<ui::MainWindowControls>(*window);
    auto* corpus = new CorpusController(window.get(), controls, session);
    auto* retrieval = new RetrievalController(window.get(), controls, session, *corpus);
    // Ticks every top-level entry, so the whole example library is searched.
    for (std::size_t top : corpus->model()->tree().top_level())
      corpus->model()->setTicked(top, true);
    window->control(ui::main_controls::keywordBox)->setText(keyword);
    // The mode is set through the combo box's edit text, the same string passed to the command
    // line.
    window->control(ui::main_controls::modeBox)->setEditText(mode);
    window->control(ui::main_controls::countBox)->setText(n);
    ui::PromptCapture prompts;
    QSignalSpy finished(retrieval, &RetrievalController::searchFinished);
    // Started through search() rather than a click; the longer wait allows for the whole library.
    retrieval->search();
    QVERIFY(finished.wait(60000));
    QVERIFY(prompts.messages.isEmpty());
    const SearchResults& gui = *retrieval->lastSearch();
    // A non-empty result, so the JSON and widget comparisons below compare real rows.
    QVERIFY(gui.list.size() > 0);

    std::ostringstream out, err;
    CliContext context{run, out, err};
    const int code = run_search_command({"--keyword", keyword.toStdString(), "--mode",
                                         mode.toStdString(), "--n", n.toStdString(), "--json"},
                                        context);
    QCOMPARE(code, 0);
    std::ostringstream gui_json;
    // The GUI's JSON comes from the search and the session's shown results, and must equal the
    // command's output byte for byte.
    write_search_json(gui_json, gui, retrieval->session().shown());
    QCOMPARE(QString::fromStdString(gui_json.str()), QString::fromStdString(out.str()));

    // And the widgets show exactly those results.
    const ResultListModel& list = *retrieval->resultModel();
    QCOMPARE(static_cast<std::size_t>(list.rowCount()), gui.list.size());
    for (int row = 0; row < list.rowCount(); ++row)
      QCOMPARE(list.index(row).data().toString(),
               to_qstring(gui.list.item_text(static_cast<std::size_t>(row))));
    const HitGridModel& grid = *retrieval->gridModel();
    // Grid row r pairs with list.documents[r] and hit_counts[r] and is numbered r + 1.
    QCOMPARE(static_cast<std::size_t>(grid.rowCount()), gui.hit_documents());
    for (int row = 0; row < grid.rowCount(); ++row) {
      QCOMPARE(grid.index(row, 0).data().toInt(), row + 1);
      QCOMPARE(grid.index(row, 1).data().toString(),
               to_qstring(gui.list.documents[static_cast<std::size_t>(row)].display_name));
      QCOMPARE(grid.index(row, 2).data().toULongLong(),
               static_cast<qulonglong>(gui.hit_counts[static_cast<std::size_t>(row)]));
    }
    QCOMPARE(window->control(ui::main_controls::statusLine)->text(), to_qstring(gui.status_line()));
    QCOMPARE(window->control(ui::main_controls::hitLine)->text(), to_qstring(gui.hit_line()));
  }
};

// QTEST_MAIN supplies the application and main. The moc include is needed because the Q_OBJECT
// test class is defined in this .cpp.
QTEST_MAIN(RetrievalControllerTest)
#include "retrieval_controller_gui_test.moc"
