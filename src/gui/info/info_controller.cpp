#include "gui/info/info_controller.h"

#include <string_view>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "engine/common/codepage.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"
#include "gui/ui/window_controls.h"
#include "platform/platform.h"

namespace lantaro {
namespace {

// The help file as text: GBK like the corpus (a UTF-8 file edited by hand is read as such).
// Empty when the file is missing or cannot be read; the help window then stays empty.
QString read_help_text(const RunDirectory& run) {
  QFile file(QString::fromStdString(run.help_file()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return {};
  QString text = QString::fromStdU16String(
      decode_document(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  // The file has CR LF line ends; the box wants one break per line.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void bring_to_front(QWidget* window) {
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

InfoController::InfoController(ui::DesignedWindow* main, const ui::MainWindowControls& controls,
                               const RunDirectory& run)
    : QObject(main), run_(run), open_address_(&platform::open_with_shell) {
  const struct {
    QAbstractButton* button;
    void (InfoController::*open)();
  } buttons[] = {
      {controls.helpButton, &InfoController::openHelp},
      {controls.programInfoButton, &InfoController::openProgramInfo},
      {controls.sponsorButton, &InfoController::openSponsor},
      {controls.moreInfoButton, &InfoController::openWebSite},
  };
  for (const auto& b : buttons) connect(b.button, &QAbstractButton::clicked, this, b.open);
}

void InfoController::openOnce(QPointer<ui::DesignedWindow>& slot, ui::WindowId id,
                              const std::function<void(ui::DesignedWindow*)>& prepare) {
  if (slot) {
    bring_to_front(slot);
    return;
  }
  // Top-level without a parent, so each window has its own taskbar entry and outlives nothing.
  ui::DesignedWindow* window = ui::build_window(id);
  if (prepare) prepare(window);
  slot = window;  // QPointer: cleared when the window deletes itself on closing
  window->open();
}

void InfoController::openHelp() {
  openOnce(help_, ui::WindowId::Help, [this](ui::DesignedWindow* window) {
    connect(window, &ui::DesignedWindow::created, window, [this, window] { fillHelp(window); });
  });
}

void InfoController::openHelpAt(const QString& heading) {
  openHelp();  // a new window is filled while it opens
  if (help_) showHeading(help_, heading);
}

void InfoController::fillHelp(ui::DesignedWindow* window) const {
  QPlainTextEdit* box = ui::resolve_controls<ui::HelpControls>(*window).helpBox;
  box->setPlainText(read_help_text(run_));
  // Shown from its first line, with the caret there rather than after the last line.
  box->moveCursor(QTextCursor::Start);
  box->verticalScrollBar()->setValue(0);
}

// The heading's line at the top of the box, with the caret on it; a help file without that heading
// leaves the box as it is.
void InfoController::showHeading(ui::DesignedWindow* window, const QString& heading) const {
  QPlainTextEdit* box = ui::resolve_controls<ui::HelpControls>(*window).helpBox;
  for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
    if (!block.text().startsWith(heading)) continue;
    // From the end, making the line visible scrolls it to the top.
    box->moveCursor(QTextCursor::End);
    box->setTextCursor(QTextCursor(block));
    box->ensureCursorVisible();
    return;
  }
}

void InfoController::openProgramInfo() { openOnce(program_info_, ui::WindowId::ProgramInfo, {}); }

void InfoController::openSponsor() { openOnce(sponsor_, ui::WindowId::Sponsor, {}); }

// help.txt is GBK, which a system's own editor shows as garbage unless it runs in a Chinese code
// page (any Linux desktop, Windows in another language): the shell gets a UTF-8 copy with a byte
// order mark, which every editor reads; the file itself when the copy cannot be written. The copy
// goes into the user's own cache folder: in a shared temporary folder another user could have put
// a link there under that name.
QString InfoController::readableHelpFile() const {
  QString original = QString::fromStdString(run_.help_file());
  QString text = read_help_text(run_);
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (text.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder)) return original;
  QFile copy(QDir(folder).filePath(QStringLiteral("Lantaro 操作帮助.txt")));
  if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) return original;
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  const bool written =
      copy.write("\xEF\xBB\xBF") == 3 && copy.write(text.toUtf8()) >= 0 && copy.flush();
  return written ? copy.fileName() : original;
}

void InfoController::openWebSite() {
  const std::string page = QDir::toNativeSeparators(readableHelpFile()).toStdString();
  // A click without any effect would leave the user guessing.
  if (open_address_ && !open_address_(page))
    ui::show_message(qobject_cast<QWidget*>(parent()),
                     QString::fromStdString(cannot_open_message(page)));
}

}  // namespace lantaro
