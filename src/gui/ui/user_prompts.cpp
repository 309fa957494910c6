#include "gui/ui/user_prompts.h"

#include <utility>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "engine/common/text.h"

namespace lantaro::ui {
namespace {
PromptCapture* g_active_capture = nullptr;
const QString kBoxTitle = QStringLiteral("Lantaro");
}  // namespace

QString text_of(Message message) {
  std::string_view text = message_text(message);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

PromptCapture::PromptCapture() : previous_(g_active_capture) { g_active_capture = this; }
PromptCapture::~PromptCapture() { g_active_capture = previous_; }
PromptCapture* PromptCapture::active() { return g_active_capture; }

namespace {

// A box sizes itself to its text; a short text would leave the frame too narrow for the title,
// which the system then cuts to its first letter.
void fit_title(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  // The frame's own buttons and icon take about this much beside the title.
  constexpr int kFrameExtras = 180;
  const int width = metrics.horizontalAdvance(box.windowTitle()) + kFrameExtras;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

void show_box(QWidget* parent, const QString& text, const QString& detail) {
  if (auto* capture = PromptCapture::active()) {
    capture->messages << text;
    if (!detail.isEmpty()) capture->details << detail;
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, kBoxTitle, text, QMessageBox::Ok, parent);
  box.setInformativeText(detail);
  // The path may be long and is worth copying.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  fit_title(box);
  box.exec();
}

}  // namespace

void show_message(QWidget* parent, const QString& text) { show_box(parent, text, {}); }

void show_message(QWidget* parent, Message message) { show_message(parent, text_of(message)); }

void show_saved(QWidget* parent, Message outcome, const std::filesystem::path& file,
                const QString& note) {
  QString text = text_of(outcome);
  std::error_code ec;
  std::filesystem::path where = std::filesystem::absolute(file, ec);
  if (ec) where = file;
  std::string detail;
  if (outcome == Message::SaveSucceeded || outcome == Message::PlotSaved) {
    detail = saved_file_detail(path_to_utf8(where));
    text += note;
  } else if (outcome == Message::SaveFailed) {
    // The reason the system had is gone with the writer; what can still be seen is told.
    UnsavedReason reason = UnsavedReason::Unknown;
    if (std::filesystem::is_directory(where, ec))
      reason = UnsavedReason::IsFolder;
    else if (!std::filesystem::is_directory(where.parent_path(), ec))
      reason = UnsavedReason::NoFolder;
    detail = unsaved_file_detail(path_to_utf8(where), reason);
  }
  show_box(parent, text, QDir::toNativeSeparators(QString::fromStdString(detail)));
}

bool ask_yes_no(QWidget* parent, const QString& text) {
  if (auto* capture = PromptCapture::active()) {
    capture->questions << text;
    if (capture->answers.empty()) return false;
    bool answer = capture->answers.front();
    capture->answers.pop_front();
    return answer;
  }
  QMessageBox box(QMessageBox::Question, kBoxTitle, text, QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
  box.setDefaultButton(no);
  fit_title(box);
  box.exec();
  return box.clickedButton() == yes;
}

namespace {
std::optional<QString> scripted(std::deque<std::optional<QString>>& queue) {
  if (queue.empty()) return std::nullopt;
  // Moved out through a plain QString: GCC 12 misreads a copied optional as uninitialised.
  const bool chosen = queue.front().has_value();
  QString path = chosen ? *queue.front() : QString();
  queue.pop_front();
  if (!chosen) return std::nullopt;
  return path;
}
}  // namespace

namespace {

// Watches the name box of Qt's own dialog: when the user types on after a folder path that the
// dialog has since entered, what is typed replaces the path instead of being joined to it.
class EnteredFolderForgetter final : public QObject {
 public:
  EnteredFolderForgetter(QFileDialog& dialog, QLineEdit* name) : QObject(&dialog) {
    connect(name, &QLineEdit::textChanged, this,
            [this](const QString& text) { previous_ = std::exchange(current_, text); });
    connect(name, &QLineEdit::textEdited, this, [this, &dialog, name](const QString& text) {
      const QString before = previous_;
      if (before.isEmpty() || !text.startsWith(before)) return;
      const QString folder = QDir(dialog.directory()).absoluteFilePath(before);
      if (QFileInfo(folder).isDir() &&
          QDir(folder).canonicalPath() == QDir(dialog.directory()).canonicalPath())
        name->setText(text.mid(before.size()));
    });
  }

 private:
  QString previous_;
  QString current_;
};

}  // namespace

void forget_entered_folder(QFileDialog& dialog) {
  if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    new EnteredFolderForgetter(dialog, name);
}

std::optional<QString> ask_open_file(QWidget* parent, const FileDialogOptions& options) {
  if (auto* capture = PromptCapture::active()) {
    ++capture->openDialogs;
    return scripted(capture->openFiles);
  }
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  forget_entered_folder(dialog);
  dialog.setNameFilter(options.filter);
  dialog.setDefaultSuffix(options.defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

namespace {

std::optional<QString> ask_save_file_once(QWidget* parent, const FileDialogOptions& options) {
  if (auto* capture = PromptCapture::active()) {
    ++capture->saveDialogs;
    return scripted(capture->saveFiles);
  }
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(
      save_dialog_folder(dialog.directory().absolutePath(),
                         options.library ? &options.library->run_directory() : nullptr));
  forget_entered_folder(dialog);
  dialog.setNameFilter(options.filter);
  dialog.setDefaultSuffix(options.defaultSuffix);
  // Qt asks before replacing unless told not to; the folder must exist for the dialog to accept.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QString save_dialog_folder(const QString& folder, const RunDirectory* library) {
  // The dialog opens where the last one was left, which after a refused save is the one folder
  // that is never allowed.
  const QString inside = QDir(folder).absoluteFilePath(QStringLiteral("x"));
  if (library && library->holds_in_corpus(path_from_utf8(inside.toStdString())))
    return QString::fromStdString(library->path());
  return folder;
}

std::optional<QString> ask_save_file(QWidget* parent, const FileDialogOptions& options) {
  for (;;) {
    std::optional<QString> file = ask_save_file_once(parent, options);
    if (!file || !options.library ||
        !options.library->would_change_library(path_from_utf8(file->toStdString())))
      return file;
    show_message(parent, Message::ExportIntoLibrary);
  }
}

std::optional<std::filesystem::path> ask_keep_workbook(QWidget* parent, const Session& library) {
  if (!ask_yes_no(parent, text_of(Message::KeepWorkbookQuestion))) return std::nullopt;
  FileDialogOptions options;
  options.filter = QStringLiteral("Excel 工作簿 (*.xlsx)");
  options.defaultSuffix = QStringLiteral("xlsx");
  options.library = &library;
  const std::optional<QString> file = ask_save_file(parent, options);
  if (!file) return std::nullopt;
  return path_from_utf8(file->toStdString());
}

}  // namespace lantaro::ui
