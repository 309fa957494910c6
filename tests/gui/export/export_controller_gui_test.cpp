// The export buttons on a real main window over a small GBK library written at test time: the
// refusals, the text-export window and its save command, and the spreadsheet export with its
// progress window, driven through a spreadsheet program that writes into a scratch folder.

#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "engine/common/codepage.h"
#include "engine/common/text.h"
#include "engine/export/text_export.h"
#include "engine/export/xlsx_spreadsheet.h"
#include "gui/corpus/corpus_controller.h"
#include "gui/corpus/corpus_tree_model.h"
#include "gui/export/export_controller.h"
#include "gui/info/progress_window.h"
#include "gui/retrieval/retrieval_controller.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"
#include "support/export_fixtures.h"

using namespace lantaro;

namespace {

// Runs ExportController on a real main window built over a throwaway GBK library. User prompts are
// captured by ui::PromptCapture: tests queue save-file and yes/no answers, then check the
// messages, details and dialog counts it recorded. Library writes the files, builds the session
// before the window, and creates the corpus, retrieval and export controllers in that order, since
// each takes the one before it. Searches go through the real search button, and exports are
// awaited by polling the controller's running flags. Spreadsheet tests swap in a factory whose
// open step only records the workbook path.
QString msg(Message m) { return ui::text_of(m); }

// Fixture for one test: folder holds the library (corpus and ini), and files is a scratch save
// target outside it.
class Library {
 public:
  Library() {
    std::filesystem::create_directories(folder / "corpus/经部");
    std::filesystem::create_directories(folder / "ini");
    // The two 论语 lines are joined by CR LF; with 孟子 they give the 经部 folder three hits for 曰.
    testing::write_bytes(folder / "corpus/经部/论语.txt",
                         encode_gbk(u"子曰：学而时习之。\r\n有子曰：其为人也孝弟。"));
    testing::write_bytes(folder / "corpus/经部/孟子.txt", encode_gbk(u"王曰：叟不远千里而来。"));
    std::filesystem::create_directories(folder / "corpus/史部");
    std::u16string many;
    // 5000 lines, each containing 曰, so a search in 史部 yields 5000 hits.
    for (int i = 0; i < 5000; ++i) many += u"王曰：善。\r\n";
    testing::write_bytes(folder / "corpus/史部/长.txt", encode_gbk(many));
    testing::write_bytes(
        folder / "ini/sys.ini",
        encode_gbk(u"[上下文取字数配置]\r\n上下文上取字数=3\r\n上下文下取字数=2\r\n"));
    // The session is created only once the files are on disk, from the run directory that points
    // at folder.
    session = std::make_unique<Session>(run);
    window.reset(ui::build_window(ui::WindowId::Main));
    controls = ui::resolve_controls<ui::MainWindowControls>(*window);
    corpus = new CorpusController(window.get(), controls, *session);
    retrieval = new RetrievalController(window.get(), controls, *session, *corpus);
    exporter = new ExportController(window.get(), controls, *retrieval);
  }

  // Returns true only when the search is still running after the click and searchFinished arrives
  // within 20 s. An unknown folder name, or a search that ends during the click or is refused,
  // gives false. The spy is made before the click so the signal cannot be missed.
  bool search(const QString& keyword, const char* folder_name = "经部") {
    auto item = corpus->model()->tree().find(folder_name);
    if (!item) return false;
    corpus->model()->setTicked(*item, true);
    window->control(ui::main_controls::keywordBox)->setText(keyword);
    QSignalSpy finished(retrieval, &RetrievalController::searchFinished);
    QTest::mouseClick(window->control(ui::main_controls::searchButton), Qt::LeftButton);
    return retrieval->searchRunning() ? finished.wait(20000) : false;
  }
  void click(ui::ControlName<QAbstractButton> name) { window->control(name)->click(); }
  QPlainTextEdit* box() const {
    // Null until the text export window has been opened, so box() is only used after an export
    // click.
    auto* w = exporter->textExportWindow();
    return w ? w->control(ui::text_export_controls::textBox) : nullptr;
  }
  void save() {
    exporter->textExportWindow()->control(ui::text_export_controls::saveCommand)->trigger();
  }
  // Saves and waits for the outcome when a file was chosen.
  bool save_and_wait() {
    save();
    // False whenever no save started, as with an empty box, a cancelled dialog or a refused
    // target, so tests can assert that nothing was written.
    return exporter->textSaveRunning() &&
           QTest::qWaitFor([this] { return !exporter->textSaveRunning(); }, 20000);
  }

  // Declaration order matters: run is built from folder, which must be initialized first, and
  // members are destroyed in reverse, so the window and session go before the temporary folders
  // are deleted.
  testing::TempFolder folder;
  testing::TempFolder files;
  RunDirectory run{path_to_utf8(folder.path())};
  std::unique_ptr<Session> session;  // outlives the window
  std::unique_ptr<ui::DesignedWindow> window;
  ui::MainWindowControls controls;
  CorpusController* corpus = nullptr;
  RetrievalController* retrieval = nullptr;
  ExportController* exporter = nullptr;
};

}  // namespace

class ExportControllerTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutResultsNothingOpens() {
    Library lib;
    int spreadsheets = 0;
    // The factory counts its calls, to show that neither refused button reaches a spreadsheet.
    lib.exporter->setSpreadsheetFactory([&] {
      ++spreadsheets;
      return std::unique_ptr<Spreadsheet>();
    });
    ui::PromptCapture prompts;
    lib.click(ui::main_controls::exportTxtButton);
    lib.click(ui::main_controls::exportExcelButton);
    // Each button has its own refusal text, recorded in click order.
    QCOMPARE(prompts.messages,
             (QStringList{msg(Message::NoResultsToExtract), msg(Message::NoResultsToExport)}));
    QVERIFY(!lib.exporter->textExportWindow());
    QVERIFY(!lib.exporter->progressWindow());
    QVERIFY(!lib.exporter->spreadsheetExportRunning());
    QCOMPARE(spreadsheets, 0);
  }

  void textWindowShowsTheResultsAndSavesTheBytesTheCommandLineWrites() {
    Library lib;
    // 曰 in 经部 gives the three hits from 论语 and 孟子.
    QVERIFY(lib.search(QStringLiteral("曰")));
    ui::PromptCapture prompts;
    lib.click(ui::main_controls::exportTxtButton);
    ui::DesignedWindow* window = lib.exporter->textExportWindow();
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("textExportWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("提取到TXT"));
    const QString shown = QString::fromStdU16String(result_text(lib.retrieval->shownResults()));
    // The box holds the result text with every CR LF shown as a single LF.
    QCOMPARE(lib.box()->toPlainText(),
             QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Three hits give exactly three lines, so the text has no trailing line break.
    QCOMPARE(lib.box()->toPlainText().split(QLatin1Char('\n')).size(), 3);
    // The 孟子 hit comes first in the shown results.
    QVERIFY(lib.box()->toPlainText().startsWith(
        QStringLiteral("王曰：叟不远千里而来。  （出处：孟子)\n")));

    const auto target = lib.files / "结果.txt";
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(target)));
    QVERIFY(lib.save_and_wait());
    QCOMPARE(prompts.messages, QStringList{msg(Message::SaveSucceeded)});
    QCOMPARE(prompts.saveDialogs, 1);
    // The saved file holds the same bytes text_file_bytes makes from the shown results, CR LF line
    // ends included.
    QCOMPARE(testing::read_bytes(target),
             text_file_bytes(result_text(lib.retrieval->shownResults())));
    QVERIFY(testing::read_bytes(target).find("\r\n") != std::string::npos);
    QVERIFY(window->isVisible());  // the window stays for another save

    // A second click refills and raises the same window.
    lib.box()->setPlainText(QStringLiteral("改过"));
    lib.click(ui::main_controls::exportTxtButton);
    QCOMPARE(lib.exporter->textExportWindow(), window);
    QVERIFY(lib.box()->toPlainText().startsWith(QStringLiteral("王曰")));
    window->close();
  }

  void savingFollowsWhatTheBoxHolds() {
    Library lib;
    QVERIFY(lib.search(QStringLiteral("子曰")));
    ui::PromptCapture prompts;
    lib.click(ui::main_controls::exportTxtButton);
    QPlainTextEdit* box = lib.box();

    // Empty: a message and no dialog.
    box->clear();
    QVERIFY(!lib.save_and_wait());
    QCOMPARE(prompts.messages, QStringList{msg(Message::NothingToSave)});
    QCOMPARE(prompts.saveDialogs, 0);

    // Typed text with a typed line break (Enter and Shift+Enter) is saved with CR LF.
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("a"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("b"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(box, QStringLiteral("c"));
    // Inserts a non-ASCII character after the typed text, so the saved bytes also show how it is
    // encoded.
    box->insertPlainText(QStringLiteral("丁"));

    // Cancelled: nothing at all.
    prompts.saveFiles.push_back(std::nullopt);
    QVERIFY(!lib.save_and_wait());
    // Still only the NothingToSave message from the empty-box step.
    QCOMPARE(prompts.messages.size(), 1);
    QCOMPARE(prompts.saveDialogs, 1);

    // A folder that is not there: failure, the window and its text stay.
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(lib.files / "无此目录/a.txt")));
    QVERIFY(lib.save_and_wait());
    QCOMPARE(prompts.messages.last(), msg(Message::SaveFailed));
    // The detail ends with the chosen file name, then the reason on its own line.
    QVERIFY(!prompts.details.isEmpty() &&
            prompts.details.last().endsWith(QStringLiteral("a.txt\n所在的文件夹不存在。")));
    QVERIFY(lib.exporter->textExportWindow()->isVisible());
    // A folder where the file should go is named as such.
    std::filesystem::create_directory(lib.files / "同名.txt");
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(lib.files / "同名.txt")));
    QVERIFY(lib.save_and_wait());
    QVERIFY(!prompts.details.isEmpty() &&
            prompts.details.last().endsWith(QStringLiteral("\n此位置已有同名的文件夹。")));

    // Into the library: refused and asked again (here cancelled); nothing is written there.
    const auto inside = lib.folder / "corpus/经部/../结果.txt";
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(inside)));
    prompts.saveFiles.push_back(std::nullopt);
    QVERIFY(!lib.save_and_wait());
    QCOMPARE(prompts.messages.last(), msg(Message::ExportIntoLibrary));
    QCOMPARE(prompts.saveDialogs, 5);
    QVERIFY(!std::filesystem::exists(inside));

    const auto target = lib.files / "a.txt";
    // An existing file is overwritten. The expected bytes show both typed breaks written as CR LF,
    // and the old content gone.
    testing::write_bytes(target, "old");
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(target)));
    QVERIFY(lib.save_and_wait());
    QCOMPARE(prompts.messages.last(), msg(Message::SaveSucceeded));
    QCOMPARE(testing::read_bytes(target), std::string("a\r\nb\r\nc\xB6\xA1"));
    lib.exporter->textExportWindow()->close();
  }

  // A long list reaches the box a slice at a time; saving half-way still saves all of it.
  void longResultsFillTheBoxWithoutHoldingTheWindow() {
    Library lib;
    QVERIFY(lib.search(QStringLiteral("曰"), "史部"));
    // One hit for each of the 5000 lines in 长.txt.
    QCOMPARE(lib.retrieval->shownResults().size(), std::size_t{5000});
    const std::string expected = text_file_bytes(result_text(lib.retrieval->shownResults()));

    ui::PromptCapture prompts;
    lib.click(ui::main_controls::exportTxtButton);
    // The click returns while the box is still filling, read-only and with fewer than 5000 blocks.
    QVERIFY(lib.exporter->textExportFilling());
    QVERIFY(lib.box()->isReadOnly());
    QVERIFY(lib.box()->blockCount() < 5000);
    const auto target = lib.files / "half.txt";
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(target)));
    // Saving mid-fill writes the complete result text, not what the box shows, and it ends the
    // fill, so the box becomes editable.
    QVERIFY(lib.save_and_wait());
    QCOMPARE(testing::read_bytes(target), expected);
    QVERIFY(!lib.exporter->textExportFilling());
    QVERIFY(!lib.box()->isReadOnly());

    // Left alone, the box fills up by itself; a second click starts over with the fresh text.
    QSignalSpy filled(lib.exporter, &ExportController::textExportFilled);
    lib.click(ui::main_controls::exportTxtButton);
    // textExportFilled marks the end of a fill that was left to run; the box then has one block
    // for each of the 5000 hits.
    QVERIFY(filled.wait(20000));
    QCOMPARE(lib.box()->blockCount(), 5000);
    QVERIFY(!lib.box()->isReadOnly());
    const auto again = lib.files / "full.txt";
    prompts.saveFiles.push_back(QString::fromStdString(path_to_utf8(again)));
    QVERIFY(lib.save_and_wait());
    QCOMPARE(testing::read_bytes(again), expected);
    lib.exporter->textExportWindow()->close();
  }

  void spreadsheetExportShowsProgressAndKeepsTheMainWindowFree() {
    // The workbook is checked by a Python reader, so the test is skipped without one.
    if (!testing::python_available()) QSKIP("python3 is needed to read the workbook");
    Library lib;
    QVERIFY(lib.search(QStringLiteral("曰")));
    std::vector<std::filesystem::path> opened;
    lib.exporter->setSpreadsheetFactory([&] {
      XlsxSpreadsheetOptions options;
      options.folder = lib.files.path();
      // A handler is reported present, and open records the file instead of starting any program.
      options.has_handler = [] { return true; };
      options.open = [&](const std::filesystem::path& file) {
        opened.push_back(file);
        return true;
      };
      return std::unique_ptr<Spreadsheet>(std::make_unique<XlsxSpreadsheet>(options));
    });
    ui::PromptCapture prompts;
    lib.click(ui::main_controls::exportExcelButton);
    // The export is still running when the click returns, with the progress window open, so the
    // main thread is not held.
    QVERIFY(lib.exporter->spreadsheetExportRunning());
    QVERIFY(lib.exporter->progressWindow() && lib.exporter->progressWindow()->isOpen());
    QVERIFY(QTest::qWaitFor([&] { return !lib.exporter->spreadsheetExportRunning(); }, 20000));
    // The progress window is gone once the export ends, and no message was shown.
    QVERIFY(!lib.exporter->progressWindow());
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(opened.size(), std::size_t{1});

    auto book = testing::read_workbook(opened[0]);
    QVERIFY2(book.ok, book.error.c_str());
    QCOMPARE(book.sheets, (std::vector<std::string>{"检索结果", "命中统计"}));
    // On the first sheet, row 2 carries the keyword in column C and its source in column E, 孟子
    // first; row 4 is from 论语.
    QCOMPARE(book.cells[0].at("C2").value, std::string("曰"));
    QCOMPARE(book.cells[0].at("E2").value, std::string("孟子"));
    QCOMPARE(book.cells[0].at("E4").value, std::string("论语"));
    QCOMPARE(book.cells[1].at("B3").value, std::string("论语"));
    // On the statistics sheet, 论语 has 2 hits: the two 曰 lines of that document.
    QCOMPARE(book.cells[1].at("C3").value, std::string("2"));
  }

  void noSpreadsheetProgramGivesTheCreationMessage() {
    Library lib;
    QVERIFY(lib.search(QStringLiteral("曰")));
    lib.exporter->setSpreadsheetFactory([&] {
      XlsxSpreadsheetOptions options;
      options.folder = lib.files.path();
      // No spreadsheet handler: the export must give up opening the file and ask whether to keep
      // the workbook.
      options.has_handler = [] { return false; };
      options.open = [](const std::filesystem::path&) { return true; };
      return std::unique_ptr<Spreadsheet>(std::make_unique<XlsxSpreadsheet>(options));
    });
    ui::PromptCapture prompts;
    lib.click(ui::main_controls::exportExcelButton);
    QVERIFY(lib.exporter->spreadsheetExportRunning());
    QVERIFY(QTest::qWaitFor([&] { return !lib.exporter->spreadsheetExportRunning(); }, 20000));
    QCOMPARE(prompts.messages, QStringList{msg(Message::SpreadsheetAppFailed)});
    QCOMPARE(prompts.questions, QStringList{msg(Message::KeepWorkbookQuestion)});
    QCOMPARE(prompts.saveDialogs, 0);  // "no": nothing more is asked
    QVERIFY(!lib.exporter->progressWindow());
    // With "no", the workbook is not left in the scratch folder, and the main window is usable
    // again.
    QVERIFY(lib.files.names().empty());
    QVERIFY(lib.window->isEnabled());

    // "yes" and a file: the workbook goes there, and the message says where it is.
    const std::filesystem::path kept = lib.files.path() / path_from_utf8("保留.xlsx");
    // This time the question is answered yes, and the following save dialog gets a file.
    prompts.answers = {true};
    prompts.saveFiles = {QString::fromStdString(path_to_utf8(kept))};
    lib.click(ui::main_controls::exportExcelButton);
    QVERIFY(QTest::qWaitFor([&] { return !lib.exporter->spreadsheetExportRunning(); }, 20000));
    // Three messages: the failure from the first run, the same failure again, then SaveSucceeded.
    QCOMPARE(prompts.messages.size(), 3);
    QCOMPARE(prompts.messages.last(), msg(Message::SaveSucceeded));
    QVERIFY(prompts.details.last().endsWith(QStringLiteral("保留.xlsx")));
    QVERIFY(std::filesystem::file_size(kept) > 0);
    QVERIFY(!lib.exporter->progressWindow());
  }
};

QTEST_MAIN(ExportControllerTest)
#include "export_controller_gui_test.moc"
