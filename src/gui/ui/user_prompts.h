#pragma once
// Every message box, yes/no question and file dialog goes through here, so that tests can
// capture what the user would have been told and script the answers, without a display.

#include <deque>
#include <filesystem>
#include <optional>
#include <string_view>

#include <QString>
#include <QStringList>

#include "engine/common/messages.h"
#include "engine/common/run_directory.h"
#include "engine/session/session.h"

class QFileDialog;
class QWidget;

namespace lantaro::ui {

QString text_of(Message message);

// A box with the exact text and an OK button (title: the program's name).
void show_message(QWidget* parent, const QString& text);
void show_message(QWidget* parent, Message message);

// The outcome of writing `file` ("保存成功！", "保存失败！", …); on success the box also says
// where the file is, so the user sees where it really went, and `note` (what was left out).
void show_saved(QWidget* parent, Message outcome, const std::filesystem::path& file,
                const QString& note = {});

// A yes/no question; true only for "yes".
bool ask_yes_no(QWidget* parent, const QString& text);

struct FileDialogOptions {
  QString filter = QStringLiteral("文本文件 (*.txt)");  // "文本文件|*.txt"
  QString defaultSuffix = QStringLiteral("txt");
  // For a save: the session whose library no file may be saved into or over (it would replace a
  // document or join the library); none when null.
  const Session* library = nullptr;
};
// The open-file dialog: the chosen existing file, or nothing on cancel.
std::optional<QString> ask_open_file(QWidget* parent, const FileDialogOptions& options = {});
// The save-file dialog (confirms before replacing; the folder must exist): the path, or nothing.
// A path inside the library (or a file one of its documents links to) is refused with
// "导出文件不能放在语料库文件夹中……" and the dialog asked again; a dialog that would open inside
// the library opens in the run directory.
std::optional<QString> ask_save_file(QWidget* parent, const FileDialogOptions& options = {});
// The folder a save dialog about to open in `folder` opens in: the run directory in place of a
// folder inside the library's corpus folder.
QString save_dialog_folder(const QString& folder, const RunDirectory* library);

// After the spreadsheet program could not be started: whether the user wants the workbook kept as
// a file, and where ("是否将结果另存为Excel文件？", then the save dialog for .xlsx). Nothing when
// the answer is no or the dialog is cancelled.
std::optional<std::filesystem::path> ask_keep_workbook(QWidget* parent, const Session& library);

// Qt's own file dialog moves into a folder whose path is typed into its name box but leaves the
// path there, so that a name typed next is joined to it without a separator ("我的 文档" then
// "结果" gives "我的 文档结果" beside the folder). With this, a name typed after such a folder
// was entered replaces the path. The file dialogs above use it.
void forget_entered_folder(QFileDialog& dialog);

// While one exists, nothing is shown: messages and questions are recorded, questions are answered
// from `answers` (no when it runs out), file dialogs from `openFiles` / `saveFiles` (cancel when
// they run out).
class PromptCapture {
 public:
  PromptCapture();
  ~PromptCapture();
  PromptCapture(const PromptCapture&) = delete;
  PromptCapture& operator=(const PromptCapture&) = delete;

  QStringList messages;   // in the order shown
  QStringList details;    // the second lines some messages have (show_saved's path)
  QStringList questions;  // in the order asked
  std::deque<bool> answers;
  std::deque<std::optional<QString>> openFiles;
  std::deque<std::optional<QString>> saveFiles;
  int openDialogs = 0;  // how many file dialogs would have been shown
  int saveDialogs = 0;

  static PromptCapture* active();

 private:
  PromptCapture* previous_;
};

}  // namespace lantaro::ui
