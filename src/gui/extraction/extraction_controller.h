#pragma once
// The extraction panel of the main window: its toolbar button, the close button and the four
// mode buttons. The engine does the cutting; this side picks the input (the documents the last
// search hit), moves large or multi-threaded runs off the UI thread, relays the workers'
// progress into the thread-information box and hands the items to the result list.

#include <QObject>
#include <QString>

#include "engine/extraction/extractor.h"
#include "gui/ui/background_job.h"
#include "gui/ui/window_controls.h"

class QLineEdit;
class QAbstractButton;
class QWidget;

namespace lantaro {

class RetrievalController;

namespace ui {
class DesignedWindow;
}  // namespace ui

// Input that may be larger than this (in characters, as far as the files' sizes tell) is
// extracted off the UI thread even by the single-threaded buttons, so that the window keeps
// painting.
inline constexpr std::size_t kForegroundExtractionLimit = std::size_t{2} << 20;

class ExtractionController : public QObject {
  Q_OBJECT

 public:
  ExtractionController(ui::DesignedWindow* main, const ui::MainWindowControls& ui,
                       RetrievalController& retrieval);

  // What the buttons do; public so that tests and other features can drive them.
  void togglePanel();
  void closePanel();
  // multi_threaded: on worker threads with progress in the thread-information box.
  void extract(ExtractionMode mode, bool multi_threaded);
  bool running() const { return job_.running(); }

 signals:
  // A worker's progress text ("成功启动线程n", "线程n正在执行", "结束线程n"), on the UI thread.
  void workerMessage(const QString& text);
  // The same, emitted on the worker that had the event.
  void workerEvent(const QString& text);
  // A run has ended and its items are in the result list (or it was dropped because a new
  // search replaced the results meanwhile).
  void extractionFinished();

 private:
  void setButtonsEnabled(bool enabled);
  void finish(ExtractionResult result);

  ui::DesignedWindow* main_;
  RetrievalController& retrieval_;
  const ui::MainWindowControls& ui_;
  // Workers are never killed: a window closed meanwhile stops them after their current chunk.
  ui::BackgroundJob<ExtractionResult> job_{this};
};

}  // namespace lantaro
