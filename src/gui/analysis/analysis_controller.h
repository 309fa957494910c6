#pragma once
// The 统计分析 window: opened by the toolbar's 统计分析 button, at most once. Each tab counts on
// a worker thread (the frequency list over the ticked documents; collocates, clusters and the
// dispersion plot over the last search's hits), shows progress and can be stopped; the table of
// the tab shown sorts by any column and goes to TXT, a workbook or the clipboard. Double-clicks
// lead back to the main window: an n-gram is searched, a collocate or cluster narrows the result
// list to the items that hold it, a mark of the plot shows its hit in the full text. The tables
// counted over a search go when another search replaces it.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "engine/analysis/clusters.h"
#include "engine/analysis/collocates.h"
#include "engine/analysis/dispersion.h"
#include "engine/analysis/frequency.h"
#include "engine/export/spreadsheet.h"
#include "engine/session/session.h"
#include "gui/ui/background_job.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/row_ranges.h"
#include "gui/ui/window_controls.h"

namespace lantaro {

class AnalysisTableModel;
class DispersionDelegate;
class RetrievalController;

enum class AnalysisTool { Frequency, Collocates, Clusters, Dispersion };

class AnalysisController : public QObject {
  Q_OBJECT

 public:
  AnalysisController(ui::DesignedWindow* main, const ui::MainWindowControls& main_ui,
                     Session& session, RetrievalController& retrieval);
  ~AnalysisController() override;

  // Opens the window, or brings it to the front.
  void openWindow();
  ui::DesignedWindow* window() const { return window_; }
  const ui::AnalysisControls& controls() const { return ui_; }
  AnalysisTableModel* model(AnalysisTool tool) const;

  // What the buttons do; public so that tests can drive them.
  void count(AnalysisTool tool);
  void stop();
  bool running() const { return job_.running(); }
  void exportText();
  void exportWorkbook();
  void savePlot();
  void copySelection();
  bool copyRunning() const { return copy_.running(); }
  bool exportRunning() const { return export_.running(); }
  bool narrowRunning() const { return narrow_.running(); }
  void restoreAllResults();
  // A double-click on a row of a tool's table (view row).
  void activate(AnalysisTool tool, int view_row);
  // A click on the mark of `hit` (in the row's order) of a plot row (view row).
  void openMark(int view_row, std::size_t hit);

  // How a workbook is made; tests put a recording spreadsheet here.
  using SpreadsheetFactory = std::function<std::unique_ptr<Spreadsheet>()>;
  void setSpreadsheetFactory(SpreadsheetFactory factory) { factory_ = std::move(factory); }

 signals:
  // A count has ended (done, stopped or refused) and its outcome is on screen.
  void countFinished();
  void countProgress(int percent);
  // A copy has ended: its text is on the clipboard, or a later one replaced it.
  void copyFinished();
  // F1 in this window: the help, opened at the heading that begins with `section`.
  void helpRequested(const QString& section);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Outcome;
  AnalysisTool currentTool() const;
  QTableView* table(AnalysisTool tool) const;
  void prepareWindow();
  void start(AnalysisTool tool, std::function<Outcome(const AnalysisOptions&)> work);
  void finish(const std::shared_ptr<Outcome>& out, bool stopped);
  void setRunning(bool running);
  // The progress bar shows a count's percentage, or that a sort or a copy runs.
  void updateBusyBar();
  void showCountedBar();
  // Narrows the main window's result list to the items `keep` accepts (on a worker for a long
  // list; a narrowing asked for meanwhile replaces it).
  using ItemFilter = std::function<bool(const ResultList&, std::size_t)>;
  // Shows the items `keep` keeps, `marks` marked in their contexts.
  void narrowResults(const QString& what, const std::vector<std::u16string>& marks,
                     ItemFilter keep);
  void followSearch();
  // Fits the columns of a tool's table to the rows in view (only wider, if `widen_only`).
  void fitColumns(AnalysisTool tool, bool widen_only);

  ui::DesignedWindow* main_;
  const ui::MainWindowControls& main_ui_;
  Session& session_;
  RetrievalController& retrieval_;
  QPointer<ui::DesignedWindow> window_;
  ui::AnalysisControls ui_;
  AnalysisTableModel* models_[4] = {};
  // Each tab's summary and its tooltip before the running count: a stopped count leaves the
  // table it would have replaced, which keeps its summary.
  std::pair<QString, QString> summary_before_[4];
  DispersionDelegate* plot_delegate_ = nullptr;
  // The tables on screen, which double-clicks and the plot read.
  std::shared_ptr<const FrequencyTable> frequencies_;
  std::shared_ptr<const CollocateTable> collocates_;
  std::shared_ptr<const ClusterTable> clusters_;
  std::shared_ptr<const DispersionTable> dispersion_;
  QString plot_title_;  // of the saved picture of dispersion_
  // The hits the collocates, clusters and plot were counted over (a copy: the main window may
  // search again meanwhile).
  std::shared_ptr<const ResultList> counted_hits_;
  // The ticks at the last search: its documents are those the collocates' frequencies count.
  std::vector<unsigned char> searched_ticks_;
  // The search the tables above were counted over, or may be.
  std::weak_ptr<const SearchResults> followed_;
  AnalysisTool running_tool_ = AnalysisTool::Frequency;

  SpreadsheetFactory factory_;
  ui::BackgroundJob<std::shared_ptr<Outcome>> job_{this};
  // Copies of many rows are joined on a worker; one asked for meanwhile replaces the running one.
  ui::ReplacingJob<QString> copy_{this};
  ui::ReplacingJob<ResultList> narrow_{this};
  // Exports of long tables are written on a worker, one at a time, and finished rather than
  // stopped, so that no file is left half-written.
  ui::BackgroundJob<Message> export_{this};
};

}  // namespace lantaro
