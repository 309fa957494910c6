// The extraction panel on a real main window over a small library: panel and captions, the
// refusal without search results, runs that replace the result list, and the worker progress.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "cli/extract_command.h"
#include "engine/common/codepage.h"
#include "engine/common/text.h"
#include "engine/extraction/extractor.h"
#include "gui/corpus/corpus_controller.h"
#include "gui/corpus/corpus_tree_model.h"
#include "gui/extraction/extraction_controller.h"
#include "gui/retrieval/result_list_model.h"
#include "gui/retrieval/retrieval_controller.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace lantaro;

namespace {

// Tests ExtractionController on a real main window over a fresh temporary GBK library for each
// test: two short 经部 documents and a long 长篇 document. Each test first searches through the search
// helper, which ticks every tree item and waits for RetrievalController, then clicks the panel's
// mode buttons. The extraction output replaces the retrieval result list and the status line, and
// the tests read both back through resultModel and the status control. Runs may finish on worker
// threads, so outcomes are awaited with QTRY or an extractionFinished spy. kNoResults is the exact
// refusal prompt every mode button must give.
const QString kNoResults = QStringLiteral("当前没有搜索结果可供提取！");

// Creates missing parent folders and writes the encoded bytes in binary mode, so no line-end
// translation alters them.
void write_gbk(const fs::path& path, std::u16string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  const std::string bytes = encode_gbk(text);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Long enough to be cut into many chunks for the workers.
std::u16string long_text() {
  std::u16string t;
  // 20000 lines, each with two 曰, so the document is searched and extracted in many chunks.
  for (int i = 0; i < 20000; ++i) {
    t += u"甲曰：“今日天晴。”乙答之，遂去；丙笑曰：“善哉！”\r\n";
  }
  return t;
}

}  // namespace

class ExtractionControllerTest : public QObject {
  Q_OBJECT

 private:
  // Held by pointer so cleanup can delete the folder after the window, and init can make a new one
  // per test.
  std::unique_ptr<testing::TempFolder> temp_;
  fs::path root_;
  std::unique_ptr<Session> session_;  // outlives the window
  std::unique_ptr<ui::DesignedWindow> main_;
  ui::MainWindowControls ui_;
  CorpusController* corpus_ = nullptr;
  RetrievalController* retrieval_ = nullptr;
  ExtractionController* extraction_ = nullptr;

  QAbstractButton* button(ui::ControlName<QAbstractButton> name) { return main_->control(name); }
  QAbstractButton* toggle() { return button(ui::main_controls::extractionButton); }
  QWidget* panel() { return main_->control(ui::main_controls::extractionPanel); }
  QString status() { return main_->control(ui::main_controls::statusLine)->text(); }
  QLineEdit* thread_box() { return main_->control(ui::main_controls::threadInfoBox); }
  // The four mode buttons: dialogue, narrative, all sentences, and all sentences on worker
  // threads.
  QList<QAbstractButton*> mode_buttons() {
    return {button(ui::main_controls::dialogueButton), button(ui::main_controls::narrativeButton),
            button(ui::main_controls::allSentencesButton),
            button(ui::main_controls::threadedAllSentencesButton)};
  }
  // Display text of every row in the result list, in row order.
  QStringList shown_items() {
    QStringList items;
    ResultListModel* model = retrieval_->resultModel();
    for (int r = 0; r < model->rowCount(); ++r) items << model->index(r).data().toString();
    return items;
  }

  void search(const QString& keyword) {
    // Ticks every item, directories and documents, so the search covers the whole library.
    for (std::size_t i = 0; i < corpus_->model()->tree().size(); ++i)
      corpus_->model()->setTicked(i, true);
    main_->control(ui::main_controls::keywordBox)->setText(keyword);
    QSignalSpy done(retrieval_, &RetrievalController::searchFinished);
    retrieval_->search();
    // count() == 1 accepts a search that finished during the call; otherwise it waits up to 10 s,
    // and lastSearch must be set afterwards.
    QVERIFY(done.count() == 1 || done.wait(10000));
    QVERIFY(retrieval_->lastSearch());
  }

 private slots:
  void init() {
    temp_ = std::make_unique<testing::TempFolder>("extraction-gui");
    root_ = temp_->path();
    write_gbk(root_ / "corpus" / path_from_utf8("经部/论语.txt"),
              u"子曰：“学而时习之，不亦说乎？”\r\n有朋自远方来，不亦乐乎？");
    write_gbk(root_ / "corpus" / path_from_utf8("经部/孟子.txt"),
              u"孟子见梁惠王。王曰：“叟！不远千里而来。”");
    write_gbk(root_ / "corpus" / path_from_utf8("长篇/大文.txt"), long_text());
    // The session is created after the documents are written, from the temporary folder as run
    // directory.
    const RunDirectory run(path_to_utf8(root_));
    session_ = std::make_unique<Session>(run);
    main_.reset(ui::build_window(ui::WindowId::Main));
    ui_ = ui::resolve_controls<ui::MainWindowControls>(*main_);
    // Chained construction: retrieval needs corpus, and extraction needs retrieval.
    corpus_ = new CorpusController(main_.get(), ui_, *session_);
    retrieval_ = new RetrievalController(main_.get(), ui_, *session_, *corpus_);
    extraction_ = new ExtractionController(main_.get(), ui_, *retrieval_);
    main_->open();
  }

  void cleanup() {
    // The window goes before the temporary folder it was built over.
    main_.reset();
    temp_.reset();
  }

  void panelTogglesWithItsCaption() {
    // The panel and all four mode buttons start hidden, and the toolbar caption offers to open.
    QVERIFY(!panel()->isVisible());
    for (QAbstractButton* b : mode_buttons()) QVERIFY(!b->isVisible());
    QCOMPARE(toggle()->text(), QStringLiteral("文献语句提取"));

    toggle()->click();
    QVERIFY(panel()->isVisible());
    QCOMPARE(toggle()->text(), QStringLiteral("关闭提取"));
    // All four buttons in one row, none covering another, all inside the panel.
    const QList<QAbstractButton*> buttons = mode_buttons();
    for (int i = 0; i < buttons.size(); ++i) {
      QVERIFY(buttons[i]->isVisible());
      QVERIFY(panel()->rect().contains(buttons[i]->geometry()));
      for (int j = i + 1; j < buttons.size(); ++j) {
        QVERIFY(!buttons[i]->geometry().intersects(buttons[j]->geometry()));
      }
    }
    // The panel itself must fit inside the window's client area.
    QVERIFY(main_->clientArea()->rect().contains(panel()->geometry()));

    toggle()->click();
    QVERIFY(!panel()->isVisible());
    QCOMPARE(toggle()->text(), QStringLiteral("文献语句提取"));
  }

  void closeButtonHidesThePanelAndResetsTheCaption() {
    toggle()->click();
    // Closing through the panel's own button must restore the toolbar caption as well as hide the
    // panel.
    button(ui::main_controls::closeExtractionPanelButton)->click();
    QVERIFY(!panel()->isVisible());
    QCOMPARE(toggle()->text(), QStringLiteral("文献语句提取"));
    // The next toolbar click does what its caption says: it opens.
    toggle()->click();
    QVERIFY(panel()->isVisible());
  }

  void everyButtonRefusesWithoutSearchResults() {
    toggle()->click();
    const QString status_before = status();
    for (QAbstractButton* b : mode_buttons()) {
      // A fresh capture for each button, so every click must produce exactly one prompt.
      ui::PromptCapture prompts;
      b->click();
      QCOMPARE(prompts.messages, QStringList{kNoResults});
      QVERIFY(!extraction_->running());
      QCOMPARE(retrieval_->resultModel()->rowCount(), 0);
      // A refusal leaves the status line and the empty list as they were.
      QCOMPARE(status(), status_before);
    }
    // A search without hits leaves nothing to extract either.
    search(QStringLiteral("没有这个词"));
    for (QAbstractButton* b : mode_buttons()) {
      ui::PromptCapture prompts;
      b->click();
      QCOMPARE(prompts.messages, QStringList{kNoResults});
    }
  }

  void runAfterSearchReplacesTheListAndReportsTheCount() {
    search(QStringLiteral("子曰"));
    // 子曰 occurs only in 论语, so the search holds one document.
    QCOMPARE(retrieval_->lastSearch()->list.documents.size(), std::size_t{1});
    toggle()->click();
    ui::PromptCapture prompts;

    button(ui::main_controls::dialogueButton)->click();
    QTRY_COMPARE(status(), QStringLiteral("共提取到对话语句1"));
    // The dialogue run keeps only the quoted sentence, followed by its source.
    QCOMPARE(shown_items(), QStringList{QStringLiteral("“学而时习之，不亦说乎？”  （出处：论语)")});

    button(ui::main_controls::narrativeButton)->click();
    // The narrative run keeps the two sentences outside the quotes.
    QTRY_COMPARE(status(), QStringLiteral("共提取到叙述语句2"));
    QCOMPARE(shown_items(),
             (QStringList{QStringLiteral("子曰：  （出处：论语)"),
                          QStringLiteral("有朋自远方来，不亦乐乎？  （出处：论语)")}));

    // The last search stays the input: all sentences of the same document.
    button(ui::main_controls::allSentencesButton)->click();
    // All sentences: 1 dialogue plus 2 narrative gives 3.
    QTRY_COMPARE(status(), QStringLiteral("共提取到语句3"));
    QCOMPARE(shown_items().size(), 3);
    QCOMPARE(prompts.messages, QStringList{});
  }

  void theCommandLineGivesTheSameItemsAsTheWindow() {
    // Speech in corner brackets, as classical texts in traditional typography quote it.
    write_gbk(root_ / "corpus" / path_from_utf8("经部/中庸.txt"),
              u"子曰：「君子中庸，小人反中庸。」仲尼曰：「『中庸』其至矣乎！」");
    // Rebuilt so the new document is in the tree before search ticks every item.
    corpus_->rebuild();
    search(QStringLiteral("曰"));
    toggle()->click();
    struct Run {
      ui::ControlName<QAbstractButton> button;
      const char* mode;
      bool corner_quotes;
    };
    // The threaded button runs the same "all" mode and must give the same output as the
    // single-threaded one.
    const Run runs[] = {{ui::main_controls::dialogueButton, "dialogue", false},
                        {ui::main_controls::narrativeButton, "narrative", false},
                        {ui::main_controls::allSentencesButton, "all", false},
                        {ui::main_controls::threadedAllSentencesButton, "all", false},
                        {ui::main_controls::dialogueButton, "dialogue", true},
                        {ui::main_controls::narrativeButton, "narrative", true}};
    for (const Run& run : runs) {
      main_->control(ui::main_controls::cornerQuotesBox)->setChecked(run.corner_quotes);
      QSignalSpy finished(extraction_, &ExtractionController::extractionFinished);
      button(run.button)->click();
      QVERIFY(finished.count() == 1 || finished.wait(20000));
      std::ostringstream out, err;
      // The command line runs over the same run directory, writing to string streams.
      CliContext context{RunDirectory(path_to_utf8(root_)), out, err, nullptr};
      std::vector<std::string> args{"--mode", run.mode, "--keyword", "曰"};
      if (run.corner_quotes) args.emplace_back("--corner-quotes");
      QCOMPARE(run_extract_command(args, context), 0);
      QStringList lines = QString::fromStdString(out.str()).split(QLatin1Char('\n'));
      // The output ends with a line break, so the last split element is empty; before it comes the
      // status report, and the rest must equal the window's list.
      QCOMPARE(lines.takeLast(), QString());
      QCOMPARE(lines.takeLast(), status());
      QCOMPARE(lines, shown_items());
      // The corner-bracket speech counts as dialogue only with the corner-quote option: in
      // dialogue mode it appears only when the option is on, and in narrative and all modes only
      // when it is off.
      const bool corner_item = shown_items().join(QString()).contains(QStringLiteral("「君子中庸"));
      QCOMPARE(corner_item,
               run.mode == std::string_view("dialogue") ? run.corner_quotes : !run.corner_quotes);
    }
  }

  void workersReportProgressAndTheReportFollowsTheirEnd() {
    search(QStringLiteral("曰"));
    // 曰 occurs in all three documents.
    QCOMPARE(retrieval_->lastSearch()->list.documents.size(), std::size_t{3});
    toggle()->click();
    // A single-threaded run gives the reference status and items for the threaded run below.
    button(ui::main_controls::allSentencesButton)->click();
    QTRY_VERIFY(status().startsWith(QStringLiteral("共提取到语句")));
    const QString single_status = status();
    const QStringList single_items = shown_items();

    QSignalSpy messages(extraction_, &ExtractionController::workerMessage);
    QSignalSpy finished(extraction_, &ExtractionController::extractionFinished);
    QStringList seen_at_finish;
    // Copies the worker messages received up to the moment extractionFinished is emitted, so
    // messages arriving after the report do not count.
    connect(extraction_, &ExtractionController::extractionFinished, this, [&] {
      for (const auto& m : messages) seen_at_finish << m.at(0).toString();
    });
    button(ui::main_controls::threadedAllSentencesButton)->click();
    // Off the UI thread: the window goes on while the buttons wait.
    QVERIFY(extraction_->running());
    // The run is still going when the click returns, and every mode button stays disabled until it
    // ends.
    for (QAbstractButton* b : mode_buttons()) QVERIFY(!b->isEnabled());
    QVERIFY(finished.wait(20000));
    QVERIFY(!extraction_->running());
    for (QAbstractButton* b : mode_buttons()) QVERIFY(b->isEnabled());

    // Every worker started, ran and ended before the report was written.
    QVERIFY(seen_at_finish.contains(QStringLiteral("成功启动线程1")));
    QVERIFY(seen_at_finish.contains(QStringLiteral("成功启动线程2")));
    QVERIFY(seen_at_finish.contains(QStringLiteral("结束线程1")));
    QVERIFY(seen_at_finish.contains(QStringLiteral("结束线程2")));
    QVERIFY(std::any_of(seen_at_finish.begin(), seen_at_finish.end(), [](const QString& m) {
      return m.startsWith(QStringLiteral("线程")) && m.endsWith(QStringLiteral("正在执行"));
    }));
    // The thread box ends on an end-of-thread message.
    QVERIFY(thread_box()->text().startsWith(QStringLiteral("结束线程")));
    // Worker threads must give the same report and items as the single-threaded run.
    QCOMPARE(status(), single_status);
    QCOMPARE(shown_items(), single_items);
  }

  void largeInputLeavesTheUiThreadEvenOnOneThread() {
    // A document larger than what is cut on the UI thread.
    std::u16string big;
    while (big.size() <= kForegroundExtractionLimit) big += u"甲曰：“今日天晴。”乙答之，遂去。\n";
    write_gbk(root_ / "corpus" / path_from_utf8("长篇/巨著.txt"), big);
    corpus_->rebuild();
    search(QStringLiteral("乙答之"));
    // 乙答之 occurs in the long 大文 and in the new 巨著, so two documents.
    QCOMPARE(retrieval_->lastSearch()->list.documents.size(), std::size_t{2});
    // The engine's own result for the same input, to compare with the window's run.
    const ExtractionResult expected =
        extract_sentences(retrieval_->lastSearch()->list, ExtractionMode::Narrative);

    toggle()->click();
    QSignalSpy messages(extraction_, &ExtractionController::workerMessage);
    QSignalSpy finished(extraction_, &ExtractionController::extractionFinished);
    button(ui::main_controls::narrativeButton)->click();
    // The run leaves the UI thread although it has one thread and sends no worker messages.
    QVERIFY(extraction_->running());
    QVERIFY(finished.wait(20000));
    QCOMPARE(messages.count(), 0);  // one thread: no worker texts
    QCOMPARE(status(), QString::fromStdU16String(expected.report));
    QCOMPARE(retrieval_->resultModel()->results().items, expected.list.items);
  }

  void resultsThatChangedDuringARunAreNotOverwritten() {
    search(QStringLiteral("曰"));
    toggle()->click();
    button(ui::main_controls::threadedAllSentencesButton)->click();
    QVERIFY(extraction_->running());
    // Something else fills the list before the workers' result comes back.
    retrieval_->showResults(retrieval_->lastSearch()->list, QStringLiteral("别的结果"));
    const int rows = retrieval_->resultModel()->rowCount();
    QSignalSpy finished(extraction_, &ExtractionController::extractionFinished);
    QVERIFY(finished.wait(20000));
    // The finished run must leave the replaced status and rows in place rather than write its own
    // result.
    QCOMPARE(status(), QStringLiteral("别的结果"));
    QCOMPARE(retrieval_->resultModel()->rowCount(), rows);
  }

  void closingTheWindowDuringARunWaitsForTheWorkers() {
    search(QStringLiteral("曰"));
    toggle()->click();
    button(ui::main_controls::threadedAllSentencesButton)->click();
    QVERIFY(extraction_->running());
    main_.reset();  // must neither crash nor leave workers touching freed widgets
    // Processes pending events once after the window is gone.
    QTest::qWait(0);
  }
};

QTEST_MAIN(ExtractionControllerTest)
#include "extraction_controller_gui_test.moc"
