#pragma once
// The two export buttons of the main window: the text-export window with its "保存" command, and
// the spreadsheet export with the progress window. The work itself is the engine's; the
// spreadsheet export runs on a worker thread so that the main window stays usable.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>

#include "engine/export/spreadsheet.h"
#include "engine/export/spreadsheet_export.h"
#include "engine/session/session.h"
#include "gui/ui/background_job.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/window_controls.h"

class QPlainTextEdit;

namespace lantaro {

class ProgressWindow;
class TextBoxFiller;
class RetrievalController;

class ExportController : public QObject {
  Q_OBJECT

 public:
  ExportController(ui::DesignedWindow* main, const ui::MainWindowControls& ui,
                   RetrievalController& retrieval);
  ~ExportController() override;

  // What the toolbar buttons and the menu command do; public for other features and tests.
  void openTextExport();
  void saveText();
  void exportToSpreadsheet();

  // The text-export window while it is open.
  ui::DesignedWindow* textExportWindow() const { return text_window_; }
  // Whether the result text is being prepared (the window opens once it is ready), the window's
  // box is still receiving it, or a save is being written.
  bool textExportPreparing() const { return text_.running(); }
  bool textExportFilling() const;
  bool textSaveRunning() const { return save_.running(); }
  bool spreadsheetExportRunning() const { return workbook_.running(); }
  ProgressWindow* progressWindow() const { return progress_.get(); }

  // Makes the spreadsheet program each export drives (called on the exporting thread); the
  // desktop's .xlsx program by default.
  using SpreadsheetFactory = std::function<std::unique_ptr<Spreadsheet>()>;
  void setSpreadsheetFactory(SpreadsheetFactory factory) { factory_ = std::move(factory); }

 signals:
  // The box of the text-export window holds the whole result text.
  void textExportFilled();
  // A workbook export's progress in percent (rows written; the step of the current stage),
  // emitted on the exporting thread.
  void workbookProgress(int upper, int lower);

 private:
  void showTextExport(const QString& text);
  void showProgress(int upper, int lower);
  // Writes content_ on a worker through what `factory` makes; into `target` when given (the
  // outcome is then told as a save's).
  void startSpreadsheetExport(SpreadsheetFactory factory,
                              std::optional<std::filesystem::path> target);
  void finishSpreadsheetExport(const SpreadsheetExportResult& result);
  // Without a program to show the workbook, the user may still keep it as a file.
  void offerWorkbookFile();

  ui::DesignedWindow* main_;
  RetrievalController& retrieval_;
  QPointer<ui::DesignedWindow> text_window_;
  QPointer<QPlainTextEdit> text_box_;
  QPointer<TextBoxFiller> filler_;
  SpreadsheetFactory factory_;
  std::unique_ptr<ProgressWindow> progress_;
  // The workers hold only their own copies; a save is finished rather than stopped, so that it
  // never leaves a half-written file.
  ui::BackgroundJob<Message> save_{this};
  ui::BackgroundJob<QString> text_{this};
  ui::BackgroundJob<SpreadsheetExportResult> workbook_{this};
  // What the running export writes, kept for a second try into a file of the user's choice.
  std::shared_ptr<const WorkbookContent> content_;
  std::optional<std::filesystem::path> workbook_target_;
};

}  // namespace lantaro
