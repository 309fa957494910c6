// The information windows opened from the main window's toolbar, and the progress window.

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "engine/common/codepage.h"
#include "engine/common/run_directory.h"
#include "gui/info/info_controller.h"
#include "gui/info/progress_window.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"

using lantaro::InfoController;
using lantaro::ProgressWindow;
using lantaro::RunDirectory;
using lantaro::ui::DesignedWindow;

namespace {

// Collects the visible top-level widgets carrying the given object name, so a test can count how
// many copies of one window are on screen at once. If a second click opened a duplicate instead of
// reusing a window, the count would be 2.
QList<QWidget*> open_windows(const QString& objectName) {
  QList<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == objectName && w->isVisible()) found << w;
  }
  return found;
}

// Closes every top-level widget except the main window, then runs the pending deferred deletions.
// Windows torn down with deleteLater are then really gone before cleanup deletes the main window
// and the next init builds a new one.
void close_all_secondary_windows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != QLatin1String("mainWindow")) w->close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// Each private slot runs between init and cleanup. Every test therefore starts with a fresh
// temporary run directory, a freshly built and opened main window, and its own InfoController.
class InfoWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void helpShowsTheGbkFileFromItsFirstLine();
  void helpIsEmptyAndSilentWithoutAFile();
  void helpOpensAtAHeadingWhetherOpenOrNot();
  void helpBoxFollowsMaximizeAndRestore();
  void programInfoIsReadOnlyButTheNoteIsEditableAndForgotten();
  void secondClickBringsTheOpenWindowBack();
  void webSiteGoesToTheShellAndOpensNoWindow();
  void progressWindowHasNoCaptionAndClampsItsBars();
  void progressWindowClosesOnEscape();

 private:
  // Writes help.txt into the temporary folder that init passed as the run directory. The QFile is
  // closed when it goes out of scope, so the bytes are on disk before the next click reads them. A
  // failed QVERIFY here returns only from this helper, not from the calling test.
  void writeHelp(const QByteArray& bytes) {
    QFile file(dir_->filePath(QStringLiteral("help.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Finds a toolbar button in the main window by its object name and clicks it synchronously, so
  // the window it opens exists when click returns.
  void click(const char16_t* button) {
    auto* b = main_->control<QAbstractButton>(QString::fromUtf16(button));
    QVERIFY(b);
    b->click();
  }

  std::unique_ptr<QTemporaryDir> dir_;
  DesignedWindow* main_ = nullptr;
  InfoController* info_ = nullptr;
  // Records every address the controller hands to its opener, in order, in place of a real shell
  // call.
  std::vector<std::string> opened_addresses_;
};

void InfoWindowsTest::init() {
  QStandardPaths::setTestModeEnabled(true);  // the help's copy goes to a folder of its own
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  // The controller needs the built window and its resolved controls, so it is created after
  // build_window. The address opener is replaced before any click can reach the shell.
  main_ = lantaro::ui::build_window(lantaro::ui::WindowId::Main);
  info_ = new InfoController(main_,
                             lantaro::ui::resolve_controls<lantaro::ui::MainWindowControls>(*main_),
                             RunDirectory(dir_->path().toStdString()));
  opened_addresses_.clear();
  // Never start a real browser from a test.
  info_->setAddressOpener([this](const std::string& address) {
    opened_addresses_.push_back(address);
    return true;
  });
  main_->open();
}

// Secondary windows are closed and deleted before the main window is deleted. The temporary folder
// goes last, after nothing shown can still refer to files in it.
void InfoWindowsTest::cleanup() {
  close_all_secondary_windows();
  delete main_;
  main_ = nullptr;
  dir_.reset();
}

// The text is one heading plus 200 numbered lines, each ending in CRLF, followed by a stray byte
// and a final line. In the box that should become 1 + 200 + 1 = 202 blocks, with the stray byte
// read as U+FFFD at the start of the last block.
void InfoWindowsTest::helpShowsTheGbkFileFromItsFirstLine() {
  // Long enough to need scrolling; a malformed byte must not lose the rest of the text.
  std::u16string text = u"Lantaro 操作帮助\r\n";
  for (int i = 1; i <= 200; ++i) {
    text.append(u"第").append(QString::number(i).toStdU16String()).append(u"行：检索说明\r\n");
  }
  QByteArray bytes = QByteArray::fromStdString(lantaro::encode_gbk(text));
  bytes.append("\x80", 1).append(QByteArray::fromStdString(lantaro::encode_gbk(u"末行")));
  writeHelp(bytes);

  lantaro::ui::PromptCapture prompts;
  click(u"超级按钮_操作帮助");
  DesignedWindow* help = info_->helpWindow();
  QVERIFY(help);
  QCOMPARE(help->objectName(), QStringLiteral("helpWindow"));
  QVERIFY(help->isVisible());
  auto* box = help->control<QPlainTextEdit>(QStringLiteral("编辑框1"));
  QVERIFY(box);
  QString expected = QString::fromStdU16String(text + u"\uFFFD末行");
  // The edit keeps lines as blocks joined by plain newlines, so the expected text must drop the
  // carriage returns before it is compared.
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QCOMPARE(box->toPlainText(), expected);
  QCOMPARE(box->document()->blockCount(), 202);
  // Both the cursor and the scroll bar must sit at the very start, even though the text is long
  // enough to scroll.
  QCOMPARE(box->textCursor().position(), 0);
  QCOMPARE(box->verticalScrollBar()->value(), 0);
  // The line at the top of the visible area is the first one.
  QCOMPARE(box->cursorForPosition(QPoint(4, 4)).block().text(), QStringLiteral("Lantaro 操作帮助"));
  QVERIFY(prompts.messages.isEmpty());
}

// A missing file and a directory in the file's place must both give an empty box and no prompt.
void InfoWindowsTest::helpIsEmptyAndSilentWithoutAFile() {
  lantaro::ui::PromptCapture prompts;
  click(u"超级按钮_操作帮助");
  QVERIFY(info_->helpWindow());
  auto* box = info_->helpWindow()->control<QPlainTextEdit>(QStringLiteral("编辑框1"));
  QVERIFY(box);
  QCOMPARE(box->toPlainText(), QString());
  QVERIFY(prompts.messages.isEmpty());
  info_->helpWindow()->close();

  // A folder where the file should be cannot be read either.
  QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("help.txt")));
  click(u"超级按钮_操作帮助");
  // Polls, because the window closed just above may be released only after queued events have run.
  QTRY_VERIFY(info_->helpWindow());
  box = info_->helpWindow()->control<QPlainTextEdit>(QStringLiteral("编辑框1"));
  QCOMPARE(box->toPlainText(), QString());
  QVERIFY(prompts.messages.isEmpty());
}

void InfoWindowsTest::helpOpensAtAHeadingWhetherOpenOrNot() {
  std::u16string text = u"Lantaro 操作帮助\r\n";
  for (int i = 1; i <= 300; ++i) {
    if (i == 200) text.append(u"十三、统计分析（字词频率）\r\n");
    text.append(u"第").append(QString::number(i).toStdU16String()).append(u"行\r\n");
  }
  writeHelp(QByteArray::fromStdString(lantaro::encode_gbk(text)));
  // The block under the point (4, 4) of the viewport is the line shown at the top of the box.
  const auto top_line = [this] {
    auto* box = info_->helpWindow()->control<QPlainTextEdit>(QStringLiteral("编辑框1"));
    return box->cursorForPosition(QPoint(4, 4)).block().text();
  };
  const QString heading = QStringLiteral("十三、统计分析（字词频率）");

  info_->openHelpAt(QStringLiteral("十三、统计分析"));
  QVERIFY(info_->helpWindow());
  QCOMPARE(top_line(), heading);
  auto* box = info_->helpWindow()->control<QPlainTextEdit>(QStringLiteral("编辑框1"));
  QCOMPARE(box->textCursor().block().text(), heading);

  // Already open and scrolled elsewhere; a heading the file lacks moves nothing.
  box->verticalScrollBar()->setValue(0);
  info_->openHelpAt(QStringLiteral("十三、统计分析"));
  QCOMPARE(top_line(), heading);
  box->verticalScrollBar()->setValue(0);
  info_->openHelpAt(QStringLiteral("九十、没有"));
  QCOMPARE(top_line(), QStringLiteral("Lantaro 操作帮助"));
}

// QRect::right() is x + width - 1, so for the designed box 8 + 568 - 1 = 575 and right_margin is
// the window width minus 575. After maximizing, the box must keep the same left and top offsets
// and these same right and bottom margins.
void InfoWindowsTest::helpBoxFollowsMaximizeAndRestore() {
  writeHelp(QByteArray::fromStdString(lantaro::encode_gbk(u"帮助")));
  click(u"超级按钮_操作帮助");
  DesignedWindow* help = info_->helpWindow();
  QVERIFY(help);
  auto* box = help->control<QPlainTextEdit>(QStringLiteral("编辑框1"));
  const QRect designed = box->geometry();
  QCOMPARE(designed, QRect(8, 8, 568, 560));
  const QSize designed_window_size = help->size();
  const int right_margin = help->width() - designed.right();
  const int bottom_margin = help->height() - designed.bottom();

  QSignalSpy size_changed(help, &DesignedWindow::sizeChanged);
  help->showMaximized();
  // Maximizing goes through the window system and is asynchronous, so the state and the new size
  // are polled rather than read at once.
  QTRY_VERIFY(help->isMaximized());
  QTRY_VERIFY(help->size() != designed_window_size);
  QVERIFY(size_changed.count() >= 1);
  // The box keeps filling the window with the same margins on every side.
  QCOMPARE(box->x(), 8);
  QCOMPARE(box->y(), 8);
  QCOMPARE(help->width() - box->geometry().right(), right_margin);
  QCOMPARE(help->height() - box->geometry().bottom(), bottom_margin);

  help->showNormal();
  QTRY_VERIFY(!help->isMaximized());
  QTRY_COMPARE(box->geometry(), designed);
}

// The information text has seven lines and takes no typed input. The note accepts typing, but a
// window reopened after closing shows the note's original text again.
void InfoWindowsTest::programInfoIsReadOnlyButTheNoteIsEditableAndForgotten() {
  click(u"超级按钮_程序信息");
  DesignedWindow* window = info_->programInfoWindow();
  QVERIFY(window);
  QCOMPARE(window->objectName(), QStringLiteral("programInfoWindow"));
  auto* text = window->control<QPlainTextEdit>(QStringLiteral("编辑框1"));
  auto* note = window->control<QPlainTextEdit>(QStringLiteral("编辑框2"));
  QVERIFY(text && note);

  const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), 7);
  QCOMPARE(lines[0], QString());
  QCOMPARE(lines[1], QStringLiteral("程序名称：Lantaro"));
  QCOMPARE(lines[2], QStringLiteral("版本号：V1.0"));
  QCOMPARE(lines[3], QStringLiteral("软件作者：Lantaro 开发组"));
  QCOMPARE(lines[4], QString());

  const QString info_before = text->toPlainText();
  text->setFocus();
  QTest::keyClicks(text, QStringLiteral("abc"));
  QTest::keyClick(text, Qt::Key_Backspace);
  QCOMPARE(text->toPlainText(), info_before);

  const QString note_before = note->toPlainText();
  QVERIFY(!note_before.isEmpty());
  note->setFocus();
  note->moveCursor(QTextCursor::End);
  QTest::keyClicks(note, QStringLiteral("xyz"));
  QCOMPARE(note->toPlainText(), note_before + QStringLiteral("xyz"));

  window->close();
  // The controller stops reporting the window only once the close has been processed, so this is
  // polled.
  QTRY_VERIFY(!info_->programInfoWindow());
  click(u"超级按钮_程序信息");
  QVERIFY(info_->programInfoWindow());
  note = info_->programInfoWindow()->control<QPlainTextEdit>(QStringLiteral("编辑框2"));
  QCOMPARE(note->toPlainText(), note_before);
}

// Each case pairs a button with the expected object name and a pointer to the InfoController
// getter for that window. Clicking again while the window is minimized must return the same
// window, restore it and leave exactly one visible copy.
void InfoWindowsTest::secondClickBringsTheOpenWindowBack() {
  const struct {
    const char16_t* button;
    const char* objectName;
    DesignedWindow* (InfoController::*window)() const;
  } cases[] = {
      {u"超级按钮_操作帮助", "helpWindow", &InfoController::helpWindow},
      {u"超级按钮_程序信息", "programInfoWindow", &InfoController::programInfoWindow},
      {u"超级按钮_赞助支持", "sponsorWindow", &InfoController::sponsorWindow},
  };
  for (const auto& c : cases) {
    click(c.button);
    DesignedWindow* first = (info_->*c.window)();
    QVERIFY(first);
    first->showMinimized();
    QTRY_VERIFY(first->isMinimized());

    click(c.button);
    QCOMPARE((info_->*c.window)(), first);
    QCOMPARE(open_windows(QLatin1String(c.objectName)).size(), 1);
    QTRY_VERIFY(!first->isMinimized());
    QVERIFY(first->isVisible());
  }
  // Three windows in all, one per button.
  QCOMPARE(open_windows(QStringLiteral("helpWindow")).size() +
               open_windows(QStringLiteral("programInfoWindow")).size() +
               open_windows(QStringLiteral("sponsorWindow")).size(),
           3);

  // Once closed, the next click opens a fresh window.
  DesignedWindow* sponsor = info_->sponsorWindow();
  sponsor->close();
  QTRY_VERIFY(!info_->sponsorWindow());
  click(u"超级按钮_赞助支持");
  QVERIFY(info_->sponsorWindow());
  QCOMPARE(open_windows(QStringLiteral("sponsorWindow")).size(), 1);
}

// The first click, with no help file present, still passes an address ending in help.txt. With the
// file present, the address passed is a copy whose bytes must start with the UTF-8 byte order
// mark, and no window or prompt may appear.
void InfoWindowsTest::webSiteGoesToTheShellAndOpensNoWindow() {
  lantaro::ui::PromptCapture prompts;
  const int windows_before = QApplication::topLevelWidgets().size();
  click(u"超级按钮_更多信息");
  QCOMPARE(opened_addresses_.size(), std::size_t{1});
  QVERIFY(QString::fromStdString(opened_addresses_[0]).endsWith(QStringLiteral("help.txt")));
  // With a help file, a UTF-8 copy of it (GBK), which any system's editor reads.
  writeHelp("\xB2\xD9\xD7\xF7\xB0\xEF\xD6\xFA\r\n");
  click(u"超级按钮_更多信息");
  QCOMPARE(opened_addresses_.size(), std::size_t{2});
  QFile copy(QString::fromStdString(opened_addresses_[1]));
  QVERIFY(copy.open(QIODevice::ReadOnly));
  QCOMPARE(copy.readAll(), QByteArray("\xEF\xBB\xBF操作帮助\r\n"));
  QVERIFY(prompts.messages.isEmpty());
  QCOMPARE(QApplication::topLevelWidgets().size(), windows_before);

  // A shell that refuses is not silent: the user is told what could not be opened.
  info_->setAddressOpener([](const std::string&) { return false; });
  click(u"超级按钮_更多信息");
  QCOMPARE(prompts.messages.size(), 1);
  QVERIFY(prompts.messages[0].contains(QString::fromStdString(opened_addresses_[1])));
  QCOMPARE(QApplication::topLevelWidgets().size(), windows_before);
}

// Values set before open or after close are ignored. While the window is open, values are clamped
// to 0..100: 250 becomes 100 and -3 becomes 0. Closing emits closed exactly once, and reopening
// starts both bars at 0.
void InfoWindowsTest::progressWindowHasNoCaptionAndClampsItsBars() {
  ProgressWindow progress(main_);
  QVERIFY(!progress.isOpen());
  progress.setUpper(50);  // before opening: nothing to move, nothing breaks
  progress.open();
  QVERIFY(progress.isOpen());
  DesignedWindow* window = progress.window();
  QCOMPARE(window->objectName(), QStringLiteral("progressWindow"));
  // The window must have no frame and a green background taken from its palette.
  QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
  QCOMPARE(window->palette().color(QPalette::Window), QColor(QStringLiteral("#008000")));

  auto* upper = window->control<QProgressBar>(QStringLiteral("进度条1"));
  auto* lower = window->control<QProgressBar>(QStringLiteral("进度条2"));
  QVERIFY(upper && lower);
  QCOMPARE(upper->minimum(), 0);
  QCOMPARE(upper->maximum(), 100);
  QCOMPARE(upper->value(), 0);
  QCOMPARE(lower->value(), 0);

  progress.setUpper(40);
  progress.setLower(7);
  QCOMPARE(upper->value(), 40);
  QCOMPARE(lower->value(), 7);
  QCOMPARE(progress.upper(), 40);
  progress.setUpper(250);
  progress.setLower(-3);
  QCOMPARE(upper->value(), 100);
  QCOMPARE(lower->value(), 0);

  // The spy is attached before close so that the single emission is counted.
  QSignalSpy closed(&progress, &ProgressWindow::closed);
  progress.close();
  QTRY_VERIFY(!progress.isOpen());
  QCOMPARE(closed.count(), 1);
  progress.setUpper(10);  // after closing: ignored
  QCOMPARE(progress.upper(), 0);

  // Opened again, it starts from zero.
  progress.open();
  QCOMPARE(progress.upper(), 0);
  QCOMPARE(progress.lower(), 0);
}

// Escape alone must close the window and emit closed once. Destroying the ProgressWindow while its
// window is open must destroy that window too.
void InfoWindowsTest::progressWindowClosesOnEscape() {
  auto progress = std::make_unique<ProgressWindow>(main_);
  progress->open();
  QSignalSpy closed(progress.get(), &ProgressWindow::closed);
  QTest::keyClick(progress->window(), Qt::Key_Escape);
  QTRY_VERIFY(!progress->isOpen());
  QCOMPARE(closed.count(), 1);
  QCOMPARE(open_windows(QStringLiteral("progressWindow")).size(), 0);

  // Destroying the owner closes a window that is still open.
  progress->open();
  // QPointer turns null once the widget is destroyed, which lets the test observe the deletion
  // after the owner is reset.
  QPointer<DesignedWindow> window = progress->window();
  progress.reset();
  QTRY_VERIFY(!window);
}

// Creates the QApplication that the widgets need and runs every private slot of the test class.
QTEST_MAIN(InfoWindowsTest)
#include "info_windows_test.moc"
