// The 统计分析 window on a real main window over two small documents: the tables the tools fill,
// sorting by a column header, the TXT and workbook exports and Ctrl+C in the order shown, and a
// plot mark opening its hit on the full-text page.

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "engine/common/codepage.h"
#include "engine/common/text.h"
#include "engine/export/spreadsheet.h"
#include "engine/export/xlsx_spreadsheet.h"
#include "gui/analysis/analysis_controller.h"
#include "gui/analysis/analysis_table_model.h"
#include "gui/analysis/dispersion_plot.h"
#include "gui/corpus/corpus_controller.h"
#include "gui/corpus/corpus_tree_model.h"
#include "gui/retrieval/document_view.h"
#include "gui/retrieval/result_list_model.h"
#include "gui/retrieval/retrieval_controller.h"
#include "gui/ui/kwic_delegate.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"
#include "support/gui_library.h"
#include "support/temp_folder.h"

using namespace lantaro;

namespace {

// Keeps what a workbook export writes.
class RecordingSpreadsheet final : public Spreadsheet {
 public:
  // Holds a reference to the caller's vector rather than a copy, so the `written` vector in a test
  // must outlive every spreadsheet the factory makes; a test reads back what the export wrote
  // through that vector.
  explicit RecordingSpreadsheet(std::vector<std::vector<CellValue>>& rows) : rows_(rows) {}
  // Every step except write reports success and does nothing, so an export runs straight through
  // to its single write of the table.
  bool create_application() override { return true; }
  bool show_application() override { return true; }
  bool new_workbook() override { return true; }
  bool select_sheet(std::uint32_t, std::u16string_view) override { return true; }
  bool select_range(const CellRange&) override { return true; }
  bool write(const std::vector<std::vector<CellValue>>& rows, std::u16string_view) override {
    // Replaces whatever an earlier write left, so after an export `rows_` holds exactly the last
    // table written; the second argument is ignored.
    rows_ = rows;
    return true;
  }
  bool frame_range(const BorderStyle&) override { return true; }
  bool fit_columns() override { return true; }
  bool close_workbooks() override { return true; }
  bool quit() override { return true; }
  bool release() override { return true; }

 private:
  // A reference member makes the class non-assignable, which is fine because the factory always
  // builds a fresh one.
  std::vector<std::vector<CellValue>>& rows_;
};

// A long table of numbers 0, 1, 2, … for sorting on a worker.
class CountingRows final : public AnalysisRows {
 public:
  // `size` is the row count only; no cells are stored, because each one is computed on request.
  explicit CountingRows(std::size_t size) : size_(size) {}
  std::span<const AnalysisColumn> columns() const override { return columns_; }
  std::size_t size() const override { return size_; }
  // Ignores the column and returns the row's own index, so an ascending sort keeps the rows as
  // they are and a descending one puts row size−1 first, which is what the worker-sort test
  // checks.
  CellValue cell(std::size_t row, std::size_t) const override { return static_cast<double>(row); }

 private:
  std::size_t size_;
  // A single column, so columns() always returns a span of length one.
  AnalysisColumn columns_[1] = {{u"数", "n"}};
};

// Builds the whole main window over a temporary library, with 甲.txt and 乙.txt always, an optional
// third document 丙.txt, and `more_documents` one-character documents under 分析/多. It then ticks 分析
// and opens the analysis window, so every test starts with the base documents ticked.
struct Fixture {
  explicit Fixture(int more_documents = 0, std::u16string_view third = {}) {
    library.document("分析/甲.txt", u"甲之乙，丙丁");
    library.document("分析/乙.txt", u"乙乙之甲");
    if (!third.empty()) library.document("分析/丙.txt", third);
    for (int i = 0; i < more_documents; ++i)
      library.document("分析/多/" + std::to_string(i) + ".txt", u"之");
    // The session is made only after every document is written, so its scan sees them all. The
    // controllers follow in this order because each takes the one made before it, and they are
    // created with the window as their first argument and not deleted here.
    session = std::make_unique<Session>(library.run);
    window.reset(ui::build_window(ui::WindowId::Main));
    controls = ui::resolve_controls<ui::MainWindowControls>(*window);
    corpus = new CorpusController(window.get(), controls, *session);
    retrieval = new RetrievalController(window.get(), controls, *session, *corpus);
    analysis = new AnalysisController(window.get(), controls, *session, *retrieval);
    // Ticks through the tree model, as a click in the tree would, rather than on the session.
    corpus->model()->setTicked(*corpus->model()->tree().find("分析"), true);
    analysis->openWindow();
  }
  // Fixes the left and right counts at 1, so collocate windows reach one character either side of
  // the hit. The spy is made before search() is called. The check of count() first catches a
  // search that signals before search() returns; otherwise it waits up to 20 s and returns false
  // on timeout.
  bool search(const QString& keyword) {
    controls.keywordBox->setText(keyword);
    controls.leftCountBox->setText(QStringLiteral("1"));
    controls.rightCountBox->setText(QStringLiteral("1"));
    QSignalSpy finished(retrieval, &RetrievalController::searchFinished);
    retrieval->search();
    return finished.count() || finished.wait(20000);
  }
  // Returns false if countFinished does not arrive within 20 s.
  bool count(AnalysisTool tool) {
    QSignalSpy finished(analysis, &AnalysisController::countFinished);
    analysis->count(tool);
    return finished.wait(20000);
  }
  // Reads the display role as a string, so numbers come back formatted as the table shows them,
  // not as stored values.
  QString cell(AnalysisTool tool, int row, int column) const {
    AnalysisTableModel* m = analysis->model(tool);
    return m->data(m->index(row, column)).toString();
  }

  testing::GuiLibrary library;
  std::unique_ptr<Session> session;
  std::unique_ptr<ui::DesignedWindow> window;
  ui::MainWindowControls controls;
  CorpusController* corpus = nullptr;
  RetrievalController* retrieval = nullptr;
  AnalysisController* analysis = nullptr;
};

}  // namespace

class AnalysisWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void frequencyTableSortsAndExportsInTheOrderShown() {
    Fixture f;
    // Counts over both documents: 乙 is 1+2=3; 之 and 甲 are 2 each; 丙 and 丁 are 1 each.
    QVERIFY(f.count(AnalysisTool::Frequency));
    // 乙 3, then 之 and 甲 2 (ties by code point), then 丁 and 丙.
    QCOMPARE(f.cell(AnalysisTool::Frequency, 0, 0), QStringLiteral("乙"));
    QCOMPARE(f.cell(AnalysisTool::Frequency, 0, 1), QStringLiteral("3"));
    QCOMPARE(f.cell(AnalysisTool::Frequency, 1, 0), QStringLiteral("之"));

    QTableView* table = f.analysis->controls().frequencyTable;
    // Sorting by code point puts 丁 (U+4E01) first and 甲 (U+7532) last.
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    QCOMPARE(f.cell(AnalysisTool::Frequency, 0, 0), QStringLiteral("丁"));
    QCOMPARE(f.cell(AnalysisTool::Frequency, 4, 0), QStringLiteral("甲"));
    // Words follow the order chosen for the result list: 拼音 bǐng dīng jiǎ yǐ zhī.
    QVERIFY(f.search(QStringLiteral("之")));
    f.retrieval->sortResults(ResultOrder::Left, Collation::Pinyin);
    // Setting descending and then ascending makes the header report a change, so the table sorts
    // again under the pinyin collation just chosen for the result list.
    table->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    QStringList words;
    for (int row = 0; row < 5; ++row) words << f.cell(AnalysisTool::Frequency, row, 0);
    QCOMPARE(words.join(QString()), QStringLiteral("丙丁甲乙之"));
    table->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    QCOMPARE(f.cell(AnalysisTool::Frequency, 1, 0), QStringLiteral("之"));  // ties keep their order
    // A click on another count's title puts its largest first.
    QHeaderView* header = table->horizontalHeader();
    // The window is shown so the header has real geometry for the mouse click below.
    f.analysis->window()->show();
    // Clicks 5 px inside section 3, the 文献数 column of the header exported below. Its largest value
    // is 2, because 乙, 之 and 甲 each occur in both documents.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(f.cell(AnalysisTool::Frequency, 0, 3), QStringLiteral("2"));

    ui::PromptCapture prompts;
    const std::filesystem::path target = f.library.folder.path() / "freq.txt";
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(target)));
    // The single queued save path answers the save dialog. The file is written GBK-encoded,
    // tab-separated, with CRLF line ends, and it is decoded that way below.
    f.analysis->exportText();
    QCOMPARE(prompts.messages, QStringList{ui::text_of(Message::SaveSucceeded)});
    QVERIFY(prompts.details.last().endsWith(QStringLiteral("freq.txt")));
    // Per million is the count over all 9 counted characters, the comma excluded: 3/9 × 10⁶ =
    // 333333.33… for 乙, and 1/9 × 10⁶ = 111111.11… for 丙.
    const std::u16string text = decode_gbk(testing::read_bytes(target));
    QVERIFY(
        text.starts_with(u"字词\t频次\t每百万频次\t文献数\tDP\r\n乙\t3\t333333.3333333333\t2\t"));
    QVERIFY(text.find(u"\r\n丙\t1\t111111.11111111111\t1\t0.444444444444444") !=
            std::u16string::npos);

    std::vector<std::vector<CellValue>> written;
    f.analysis->setSpreadsheetFactory(
        [&] { return std::make_unique<RecordingSpreadsheet>(written); });
    f.analysis->exportWorkbook();
    // A header row plus the five words gives 6 rows. Counts stay doubles in the workbook rather
    // than becoming formatted text.
    QCOMPARE(written.size(), std::size_t{6});
    QCOMPARE(std::get<std::u16string>(written[0][4]), std::u16string(u"DP"));
    QCOMPARE(std::get<std::u16string>(written[1][0]), std::u16string(u"乙"));
    QCOMPARE(std::get<double>(written[1][1]), 3.0);
  }

  void aFoldedFrequencyRowIsSearchedFoldedAsOneWord() {
    // The third document holds 時 twice and 时 once, so folding merges them into one row of 3.
    Fixture f(0, u"時时時");
    f.analysis->controls().frequencyFoldBox->setCurrentIndex(1);  // 繁简通查
    QSignalSpy counted(f.analysis, &AnalysisController::countFinished);
    // Return in the length box starts a count, just as the count button does.
    QTest::keyClick(f.analysis->controls().frequencyLengthBox, Qt::Key_Return);
    QVERIFY(counted.wait(20000));
    // 乙 3, then 時 and 时 as one row of 3, the more frequent form first.
    QCOMPARE(f.cell(AnalysisTool::Frequency, 1, 0), QStringLiteral("時/时"));
    QCOMPARE(f.cell(AnalysisTool::Frequency, 1, 1), QStringLiteral("3"));
    QVERIFY(f.analysis->controls().frequencySummary->text().contains(QStringLiteral("繁简通查")));

    QSignalSpy finished(f.retrieval, &RetrievalController::searchFinished);
    // Activating the folded row searches its first form, 時, with folding on in the search bar, so
    // all 3 occurrences of both forms are hit.
    f.analysis->activate(AnalysisTool::Frequency, 1);
    QVERIFY(finished.count() || finished.wait(20000));
    QCOMPARE(f.controls.keywordBox->text(), QStringLiteral("時"));
    QCOMPARE(f.controls.foldBox->currentIndex(), 1);
    QVERIFY(f.controls.hitLine->text().endsWith(QStringLiteral("总计命中次数为3")));

    // A row counted without folding is searched without it, whatever the search bar had.
    f.analysis->controls().frequencyFoldBox->setCurrentIndex(0);
    QVERIFY(f.count(AnalysisTool::Frequency));
    // Row 0 is counted unfolded, and activating it sets the search bar's fold box back to 0.
    // `finished.wait` waits for a new signal, so the earlier emission does not satisfy it.
    f.analysis->activate(AnalysisTool::Frequency, 0);
    QVERIFY(finished.wait(20000));
    QCOMPARE(f.controls.foldBox->currentIndex(), 0);
  }

  void aStoppedCountKeepsTheEarlierTableWithItsSummary() {
    Fixture f;
    QVERIFY(f.count(AnalysisTool::Frequency));
    QLabel* summary = f.analysis->controls().frequencySummary;
    const QString counted = summary->text();
    for (int stops = 0; stops < 2; ++stops) {
      QSignalSpy finished(f.analysis, &AnalysisController::countFinished);
      // Stopping straight after starting means the table is never replaced. Doing it twice shows
      // that the stopped notice is put before the earlier summary each time rather than piling up.
      f.analysis->count(AnalysisTool::Frequency);
      f.analysis->stop();
      QVERIFY(finished.wait(20000));
      QCOMPARE(summary->text(), ui::text_of(Message::AnalysisStopped) + counted);
    }
    QCOMPARE(f.cell(AnalysisTool::Frequency, 0, 0), QStringLiteral("乙"));
  }

  void aWorkbookNoProgramOpensCanBeKeptAsAFile() {
    Fixture f;
    QVERIFY(f.count(AnalysisTool::Frequency));
    f.analysis->setSpreadsheetFactory([] {
      XlsxSpreadsheetOptions options;
      // Reporting no handler makes opening the workbook fail, which leads to the keep-as-file
      // question.
      options.has_handler = [] { return false; };
      return std::make_unique<XlsxSpreadsheet>(options);
    });
    ui::PromptCapture prompts;
    // `prompts.answers` is empty here, which the capture takes as "no".
    f.analysis->exportWorkbook();  // "no": nothing more is asked
    QCOMPARE(prompts.messages, QStringList{ui::text_of(Message::SpreadsheetAppFailed)});
    QCOMPARE(prompts.questions, QStringList{ui::text_of(Message::KeepWorkbookQuestion)});
    QCOMPARE(prompts.saveDialogs, 0);

    // A name with a space and Chinese characters checks that the path survives the UTF-8 round
    // trip.
    const std::filesystem::path kept = f.library.folder.path() / path_from_utf8("频率 表.xlsx");
    prompts.answers = {true};
    prompts.saveFiles = {QString::fromStdString(path_to_utf8(kept))};
    f.analysis->exportWorkbook();
    QCOMPARE(prompts.messages.last(), ui::text_of(Message::SaveSucceeded));
    QVERIFY(prompts.details.last().endsWith(QStringLiteral("频率 表.xlsx")));
    QVERIFY(std::filesystem::file_size(kept) > 0);
  }

  void closingTheMainWindowClosesTheAnalysisWindow() {
    Fixture f;
    QVERIFY(f.analysis->window());
    f.window->close();
    // QTRY_VERIFY keeps running the event loop until the deferred deletion has happened.
    QTRY_VERIFY(!f.analysis->window());  // deleted on close, later
  }

  void f1AsksForTheHelpOnThisWindow() {
    Fixture f;
    QSignalSpy asked(f.analysis, &AnalysisController::helpRequested);
    // F1 reaches the window only once it is active, so the test waits for that before pressing the
    // key.
    f.analysis->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.analysis->window()));
    QTest::keyClick(f.analysis->controls().frequencyLengthBox, Qt::Key_F1);
    QCOMPARE(asked.count(), 1);
    QVERIFY(asked.first().first().toString().contains(QStringLiteral("统计分析")));
  }

  void collocatesNeedASearchAndCopyTheSelectedRows() {
    Fixture f;
    {
      ui::PromptCapture prompts;
      f.analysis->count(AnalysisTool::Collocates);
      QCOMPARE(prompts.messages, QStringList{ui::text_of(Message::NoSearchYet)});
      // Unticking inside the block, and ticking again before it ends, leaves the rest of the test
      // with both documents ticked. The prompt capture ends with the block.
      f.corpus->model()->setTicked(*f.corpus->model()->tree().find("分析"), false);
      f.analysis->count(AnalysisTool::Frequency);
      QCOMPARE(prompts.messages.last(), ui::text_of(Message::NothingTickedToCount));
      f.corpus->model()->setTicked(*f.corpus->model()->tree().find("分析"), true);
    }
    QVERIFY(f.search(QStringLiteral("之")));
    // With one character either side, the hits 甲之乙 and 乙之甲 give exactly two collocates, 甲 and 乙.
    QVERIFY(f.count(AnalysisTool::Collocates));
    QCOMPARE(f.analysis->model(AnalysisTool::Collocates)->rowCount(), 2);
    // The one bar is empty on a page that has counted nothing, full on the page counted.
    QCOMPARE(f.analysis->controls().progressBar->value(), 0);
    // Page 2 is the collocate page just counted, so the shared bar shows 100 there and 0 on the
    // frequency page that was current before.
    f.analysis->controls().tabs->setCurrentPage(2);
    QCOMPARE(f.analysis->controls().progressBar->value(), 100);
    QTableView* table = f.analysis->controls().collocateTable;
    table->selectRow(0);
    f.analysis->copySelection();
    QVERIFY(QApplication::clipboard()->text().startsWith(
        QStringLiteral("甲\t1\t1\t2\t2\t0.8888888888888888\t")));

    // A collocate narrows the result list to the lines holding it in their windows, in the order
    // the user chose for the list, which the whole list keeps too.
    QCOMPARE(f.retrieval->shownResults().left_context(0), u"乙");
    // By right context, 乙 (U+4E59) sorts before 甲 (U+7532), so the hit 甲之乙 comes first and its
    // left context is 甲.
    f.retrieval->sortResults(ResultOrder::Right);       // 之乙 before 之甲
    // Row 1 is 乙, which lies inside the window of both hits: right of 之 in 甲之乙 and left of it in
    // 乙之甲.
    f.analysis->activate(AnalysisTool::Collocates, 1);  // 乙: both hits
    QCOMPARE(f.retrieval->shownResults().size(), std::size_t{2});
    QCOMPARE(f.retrieval->shownResults().left_context(0), u"甲");
    QVERIFY(f.retrieval->session().shown_order() == ResultOrder::Right);
    // Its lines mark it; the whole list again marks nothing.
    const QModelIndex first = f.retrieval->resultModel()->index(0, 0);
    QCOMPARE(first.data(ui::KwicMarkRole).toStringList(), QStringList{QStringLiteral("乙")});
    // So does the bottom panel's line of the row being read, beside the hit.
    f.controls.resultList->setCurrentIndex(first);
    const auto panel = f.controls.bottomPanel->extraSelections();
    QCOMPARE(panel.size(), 2);
    QCOMPARE(panel.last().cursor.selectedText(), QStringLiteral("乙"));
    // Restoring keeps the right-context order, so 甲 is still on the left of the first line.
    f.analysis->restoreAllResults();
    QVERIFY(
        f.retrieval->resultModel()->index(0, 0).data(ui::KwicMarkRole).toStringList().isEmpty());
    QCOMPARE(f.retrieval->shownResults().left_context(0), u"甲");
    // A new search empties the page, and its bar.
    QVERIFY(f.search(QStringLiteral("乙")));
    QCOMPARE(f.analysis->model(AnalysisTool::Collocates)->rowCount(), 0);
    QCOMPARE(f.analysis->controls().progressBar->value(), 0);
  }

  // A long table sorts on a worker; a sort asked for meanwhile replaces it and ends up shown.
  void aSortAskedForWhileOneRunsReplacesIt() {
    // Has more rows than the foreground limit, so sort() hands the work to a worker and returns at
    // once.
    AnalysisTableModel model;
    const std::size_t rows = AnalysisTableModel::kForegroundSortRows + 1000;
    model.setRows(std::make_unique<CountingRows>(rows));
    QSignalSpy sorting(&model, &AnalysisTableModel::sortingChanged);
    model.sort(0, Qt::DescendingOrder);
    QVERIFY(model.sorting());
    QCOMPARE(model.rowAt(0), std::size_t{0});  // the old order until the sort is done
    // Each new request replaces the running one. Only the last, descending, decides the final
    // order.
    model.sort(0, Qt::AscendingOrder);
    model.sort(0, Qt::DescendingOrder);
    QTRY_VERIFY_WITH_TIMEOUT(!model.sorting(), 20000);
    QCOMPARE(sorting.count(), 4);  // each start, one end
    // Descending by value puts the largest index, rows−1, first and row 0 last.
    QCOMPARE(model.rowAt(0), rows - 1);
    QCOMPARE(model.rowAt(static_cast<int>(rows) - 1), std::size_t{0});
  }

  void tablesOfAnEarlierSearchGoWhenAnotherReplacesIt() {
    Fixture f;
    QVERIFY(f.search(QStringLiteral("之")));
    QVERIFY(f.count(AnalysisTool::Collocates));
    QVERIFY(f.count(AnalysisTool::Dispersion));
    QVERIFY(f.analysis->model(AnalysisTool::Collocates)->rowCount() > 0);
    const QLabel* summary = f.analysis->controls().collocateSummary;
    QCOMPARE(summary->toolTip(), summary->text());  // all of it, where the window cuts it off
    // 乙 occurs 1+2=3 times. The new search clears both the collocate and dispersion tables and the
    // summary.
    QVERIFY(f.search(QStringLiteral("乙")));
    for (AnalysisTool tool : {AnalysisTool::Collocates, AnalysisTool::Dispersion})
      QCOMPARE(f.analysis->model(tool)->rowCount(), 0);
    QVERIFY(summary->text().isEmpty());
    QVERIFY(summary->toolTip().isEmpty());
    // Nothing is left that could narrow the list to the earlier search's items.
    f.analysis->activate(AnalysisTool::Collocates, 0);
    f.analysis->openMark(0, 0);
    QCOMPARE(f.retrieval->shownResults().size(), std::size_t{3});  // 乙 three times
    QVERIFY(f.count(AnalysisTool::Collocates));
    QVERIFY(f.analysis->model(AnalysisTool::Collocates)->rowCount() > 0);
  }

  void aPlotPictureSaysWhenItLeavesDocumentsOut() {
    // Together with 甲 and 乙 this makes exactly kMaxPlotImageRows documents, all holding 之, so the
    // picture leaves none out and the message carries no note.
    Fixture f(static_cast<int>(kMaxPlotImageRows) - 2);  // with the two of every fixture
    QVERIFY(f.search(QStringLiteral("之")));
    QVERIFY(f.count(AnalysisTool::Dispersion));
    ui::PromptCapture prompts;
    const std::filesystem::path target = f.library.folder.path() / "plot.png";
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(target)));
    f.analysis->savePlot();
    QCOMPARE(prompts.messages, QStringList{ui::text_of(Message::PlotSaved)});
    QVERIFY(!QImage(QString::fromStdString(path_to_utf8(target))).isNull());

    // One more document gives kMaxPlotImageRows+1, so the second save appends the note.
    f.library.document("分析/多/最后.txt", u"之");
    f.session->rescan_keeping_ticks();
    f.corpus->refreshKeepingTicks();
    // Rescanning the session and refreshing the tree keeps the ticks, but the new document arrives
    // unticked, so 分析 is ticked again before searching.
    f.corpus->model()->setTicked(*f.corpus->model()->tree().find("分析"), true);
    QVERIFY(f.search(QStringLiteral("之")));
    QVERIFY(f.count(AnalysisTool::Dispersion));
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(target)));
    f.analysis->savePlot();
    QCOMPARE(prompts.messages.last(),
             ui::text_of(Message::PlotSaved) +
                 QString::fromStdString(plot_rows_note(kMaxPlotImageRows, kMaxPlotImageRows + 1)));
  }

  void aPlotNeverReplacesAReadOnlyPicture() {
    Fixture f;
    QVERIFY(f.search(QStringLiteral("之")));
    QVERIFY(f.count(AnalysisTool::Dispersion));
    const std::filesystem::path target = f.library.folder.path() / "old.png";
    testing::write_bytes(target, "old");
    // With only owner read permission, the save must fail and leave "old" as it was.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    ui::PromptCapture prompts;
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(target)));
    f.analysis->savePlot();
    QCOMPARE(prompts.messages, QStringList{ui::text_of(Message::SaveFailed)});
    QCOMPARE(testing::read_bytes(target), std::string("old"));
    // Full permissions are given back so the file can be removed with the temporary folder.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
  }

  void numbersOfAColumnShowOnePrecision() {
    // Four decimals, rounded (277.777777 becomes 277.7778), with a whole number shown without a
    // fraction.
    QCOMPARE(display_number(277.777777), QStringLiteral("277.7778"));
    QCOMPARE(display_number(9.37063), QStringLiteral("9.3706"));
    QCOMPARE(display_number(12.0), QStringLiteral("12"));
  }

  void aPlotMarkShowsItsHitInTheFullText() {
    Fixture f;
    QVERIFY(f.search(QStringLiteral("之")));
    QVERIFY(f.count(AnalysisTool::Dispersion));
    QCOMPARE(f.analysis->model(AnalysisTool::Dispersion)->rowCount(), 2);
    QCOMPARE(f.cell(AnalysisTool::Dispersion, 0, 0), QStringLiteral("乙"));  // tree order
    // Row 0 is the 乙 document, and 4 matches the four characters of 乙乙之甲.
    QCOMPARE(f.cell(AnalysisTool::Dispersion, 0, 1), QStringLiteral("4"));
    // The first mark of row 0 is the 之 in 乙乙之甲, which sits at offset 2, and that offset is what
    // the document view selects.
    f.analysis->openMark(0, 0);
    QCOMPARE(f.retrieval->documentView()->document().display_name, std::u16string(u"乙"));
    QCOMPARE(f.retrieval->documentView()->selection().start, std::size_t{2});
  }
};

// QTEST_MAIN supplies a main that creates the QApplication and runs each private slot as a test.
// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AnalysisWindowTest)
#include "analysis_window_gui_test.moc"
