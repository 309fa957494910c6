#include "gui/export/export_controller.h"

#include <atomic>
#include <utility>

#include <QAbstractButton>
#include <QAction>
#include <QPlainTextEdit>

#include "engine/common/text.h"
#include "engine/export/text_export.h"
#include "engine/export/xlsx_spreadsheet.h"
#include "gui/export/text_box_filler.h"
#include "gui/info/progress_window.h"
#include "gui/retrieval/retrieval_controller.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/qt_text.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"

namespace lantaro {
namespace {

// The box's text with every line break as the box shows it (paragraph and line separators
// included) turned into a plain line feed; the engine writes those as CR LF.
QString box_text(const QPlainTextEdit& box) {
  QString text = box.document()->toRawText();
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  }
  return text;
}

// Results up to this many items are joined at once; more on a worker.
constexpr std::size_t kForegroundTextItems = 20000;
// A text being put into the box is finished at once before saving up to this length.
constexpr qsizetype kFinishAtOnceChars = 1000000;

int percent(std::size_t part, std::size_t whole) {
  return whole == 0 ? 0 : static_cast<int>(part * 100 / whole);
}

}  // namespace

ExportController::ExportController(ui::DesignedWindow* main, const ui::MainWindowControls& ui,
                                   RetrievalController& retrieval)
    : QObject(main), main_(main), retrieval_(retrieval) {
  connect(ui.exportTxtButton, &QAbstractButton::clicked, this, &ExportController::openTextExport);
  connect(ui.exportExcelButton, &QAbstractButton::clicked, this,
          &ExportController::exportToSpreadsheet);
  connect(this, &ExportController::workbookProgress, this, &ExportController::showProgress,
          Qt::QueuedConnection);
}

ExportController::~ExportController() {
  text_.stopAndWait();
  workbook_.finishAndWait();
  save_.finishAndWait();
  if (text_window_) text_window_->close();
}

void ExportController::openTextExport() {
  if (text_.running()) return;  // the window opens when the text under way is ready
  Outcome<std::shared_ptr<const ResultList>> list = retrieval_.session().text_export_list();
  if (!list) {
    ui::show_message(main_, list.refusal());
    return;
  }
  if ((*list)->size() <= kForegroundTextItems) {
    showTextExport(to_qstring(result_text(**list)));
    return;
  }
  // Joining millions of items takes seconds: on a worker, the progress bar moving meanwhile.
  retrieval_.beginBusy();
  text_.start([list = std::move(*list)](
                  const std::atomic<bool>&) { return to_qstring(result_text(*list)); },
              [this](const QString& text, bool) {
                retrieval_.endBusy();
                showTextExport(text);
              });
}

void ExportController::showTextExport(const QString& text) {
  if (!text_window_) {
    ui::DesignedWindow* window = ui::build_window(ui::WindowId::TextExport);
    text_window_ = window;
    const auto controls = ui::resolve_controls<ui::TextExportControls>(*window);
    text_box_ = controls.textBox;
    filler_ = new TextBoxFiller(text_box_, window);
    connect(filler_, &TextBoxFiller::filled, this, &ExportController::textExportFilled);
    connect(controls.saveCommand, &QAction::triggered, this, &ExportController::saveText);
  }
  // The engine builds the whole text in one pass; the box takes it a slice at a time.
  if (filler_) filler_->fill(text);
  text_window_->open();
  text_window_->raise();
  text_window_->activateWindow();
}

bool ExportController::textExportFilling() const { return filler_ && filler_->filling(); }

void ExportController::saveText() {
  if (!text_window_ || !text_box_ || save_.running()) return;
  // Saving means saving all of it. A short rest goes into the box at once; a long one would hold
  // up the window, and is not needed: the box cannot be edited while it fills, so the text it is
  // receiving is what it will hold.
  if (filler_ && filler_->filling() && filler_->wholeText().size() <= kFinishAtOnceChars)
    filler_->finish();
  const bool filling = filler_ && filler_->filling();
  if (!filling && text_box_->document()->isEmpty()) {
    ui::show_message(text_window_, Message::NothingToSave);
    return;
  }
  ui::FileDialogOptions options;
  options.filter = QStringLiteral("文本文件 (*.txt)");
  options.defaultSuffix = QStringLiteral("txt");
  options.library = &retrieval_.session();
  std::optional<QString> file = ui::ask_save_file(text_window_, options);
  if (!file) return;
  const std::filesystem::path path = path_from_utf8(file->toStdString());
  // Encoding and writing a long text takes seconds: off this thread, with the text as it is now.
  save_.start([path, text = filling ? filler_->wholeText() : box_text(*text_box_)](
                  const std::atomic<bool>&) { return save_text_file(path, to_u16(text)); },
              [this, path](Message outcome, bool) {
                // The user may have closed the window meanwhile; the outcome is still told.
                ui::show_saved(text_window_ ? static_cast<QWidget*>(text_window_) : main_, outcome,
                               path);
              });
}

void ExportController::exportToSpreadsheet() {
  if (workbook_.running()) return;  // one export at a time; its progress window is already up
  // The worker gets its own copy: a new search may replace the shown results while it runs.
  Outcome<WorkbookContent> content = retrieval_.session().workbook_content();
  if (!content) {
    ui::show_message(main_, content.refusal());
    return;
  }
  content_ = std::make_shared<const WorkbookContent>(std::move(*content));
  SpreadsheetFactory factory = factory_ ? factory_ : [] {
    return std::unique_ptr<Spreadsheet>(
        std::make_unique<XlsxSpreadsheet>(desktop_spreadsheet_options()));
  };
  startSpreadsheetExport(std::move(factory), std::nullopt);
}

void ExportController::startSpreadsheetExport(SpreadsheetFactory factory,
                                              std::optional<std::filesystem::path> target) {
  workbook_target_ = std::move(target);
  progress_ = std::make_unique<ProgressWindow>(main_);
  progress_->open();

  // Progress crosses to this thread only when a bar would move.
  auto last = std::make_shared<std::atomic<int>>(-1);
  // Emitted on the exporting thread, the signal is queued to this thread, its numbers copied by
  // Qt; this controller lets the export finish before it goes.
  auto report = [this, last](const SpreadsheetProgress& p) {
    const int upper = percent(p.rows_written, p.rows_total);
    const int lower = percent(p.step, p.steps);
    const int packed = upper * 1000 + lower;
    if (last->exchange(packed) != packed) emit workbookProgress(upper, lower);
  };

  const Session& session = retrieval_.session();
  workbook_.start(
      [&session, content = content_, factory = std::move(factory),
       report](const std::atomic<bool>&) {
        std::unique_ptr<Spreadsheet> spreadsheet = factory();
        return session.export_workbook(*spreadsheet, *content, report);
      },
      [this](const SpreadsheetExportResult& result, bool) { finishSpreadsheetExport(result); });
}

void ExportController::showProgress(int upper, int lower) {
  if (!progress_) return;
  progress_->setUpper(upper);
  progress_->setLower(lower);
}

void ExportController::finishSpreadsheetExport(const SpreadsheetExportResult& result) {
  if (progress_) progress_->close();
  progress_.reset();
  if (workbook_target_) {
    const std::filesystem::path target = *std::exchange(workbook_target_, std::nullopt);
    content_.reset();
    ui::show_saved(main_, result.complete ? Message::SaveSucceeded : Message::SaveFailed, target);
    return;
  }
  if (result.message) ui::show_message(main_, *result.message);
  if (result.message == Message::SpreadsheetAppFailed) offerWorkbookFile();
  content_.reset();
}

void ExportController::offerWorkbookFile() {
  if (!content_) return;
  const std::optional<std::filesystem::path> kept =
      ui::ask_keep_workbook(main_, retrieval_.session());
  if (!kept) return;
  const std::filesystem::path& target = *kept;
  startSpreadsheetExport(
      [target] {
        return std::unique_ptr<Spreadsheet>(
            std::make_unique<XlsxSpreadsheet>(file_spreadsheet_options(target)));
      },
      target);
}

}  // namespace lantaro
