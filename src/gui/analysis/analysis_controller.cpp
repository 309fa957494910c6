#include "gui/analysis/analysis_controller.h"

#include <algorithm>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHeaderView>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>

#include "engine/analysis/analysis_rows.h"
#include "engine/common/text.h"
#include "engine/export/text_export.h"
#include "engine/export/xlsx_spreadsheet.h"
#include "engine/session/session.h"
#include "gui/analysis/analysis_table_model.h"
#include "gui/analysis/dispersion_plot.h"
#include "gui/retrieval/retrieval_controller.h"
#include "gui/ui/background_task.h"
#include "gui/ui/qt_text.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"

namespace lantaro {
namespace {

constexpr int kToolCount = 4;
const char* const kToolNames[kToolCount] = {"字词频率", "搭配词", "词簇", "分布图"};
// Selections of more rows than this are copied off the UI thread.
constexpr std::size_t kForegroundCopyRows = 20000;

int tool_index(AnalysisTool tool) { return static_cast<int>(tool); }

void bring_to_front(QWidget* window) {
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
}

// The number in a box, or nothing when it is not a whole number within [low, high].
std::optional<int> number_in(const QLineEdit* box, int low, int high) {
  bool ok = false;
  const int value = box->text().trimmed().toInt(&ok);
  if (!ok || value < low || value > high) return std::nullopt;
  return value;
}

// A minimum count: any positive number the counts can hold, as on the command line.
std::optional<std::uint64_t> minimum_in(const QLineEdit* box) {
  bool ok = false;
  const qlonglong value = box->text().trimmed().toLongLong(&ok);
  if (!ok || value < 1) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

QString utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

struct AnalysisController::Outcome {
  AnalysisTool tool = AnalysisTool::Frequency;
  std::shared_ptr<const FrequencyTable> frequencies;
  std::shared_ptr<const CollocateTable> collocates;
  std::shared_ptr<const ClusterTable> clusters;
  std::shared_ptr<const DispersionTable> dispersion;
  std::shared_ptr<const ResultList> hits;
  AnalysisEnd end;
};

AnalysisController::AnalysisController(ui::DesignedWindow* main,
                                       const ui::MainWindowControls& main_ui, Session& session,
                                       RetrievalController& retrieval)
    : QObject(main), main_(main), main_ui_(main_ui), session_(session), retrieval_(retrieval) {
  connect(main_ui_.analysisButton, &QAbstractButton::clicked, this,
          &AnalysisController::openWindow);
  connect(&retrieval_, &RetrievalController::searchFinished, this,
          &AnalysisController::followSearch);
  // The tables count the main window's search and ticks: they close with it, and a window left
  // open (or minimised, out of sight) would keep the program running.
  main_->installEventFilter(this);
}

// Tables counted over an earlier search would lead double-clicks back to its items while the main
// window shows another search: they go when a search replaces it, and a count still running over
// it stops. A stopped search leaves the earlier one, and the tables, as they were.
void AnalysisController::followSearch() {
  const std::shared_ptr<const SearchResults> last = session_.last_search_shared();
  if (!followed_.expired() && followed_.lock() == last) return;
  followed_ = last;
  // The documents a search read are those ticked when it ran; the collocates' frequencies are
  // counted over the same ones.
  searched_ticks_ = session_.ticks();
  if (running() && running_tool_ != AnalysisTool::Frequency) stop();
  collocates_.reset();
  clusters_.reset();
  dispersion_.reset();
  counted_hits_.reset();
  if (!window_) return;
  plot_delegate_->setTable(nullptr);
  for (AnalysisTool tool :
       {AnalysisTool::Collocates, AnalysisTool::Clusters, AnalysisTool::Dispersion})
    model(tool)->clear();
  for (QLabel* summary : {ui_.collocateSummary, ui_.clusterSummary, ui_.dispersionSummary}) {
    summary->clear();
    summary->setToolTip(QString());
  }
  if (!running()) showCountedBar();  // a page emptied here no longer looks counted
}

AnalysisController::~AnalysisController() {
  job_.stopAndWait();
  copy_.stopAndWait();
  narrow_.stopAndWait();
  export_.finishAndWait();
  delete window_;
}

AnalysisTableModel* AnalysisController::model(AnalysisTool tool) const {
  return models_[tool_index(tool)];
}

QTableView* AnalysisController::table(AnalysisTool tool) const {
  switch (tool) {
    case AnalysisTool::Frequency: return ui_.frequencyTable;
    case AnalysisTool::Collocates: return ui_.collocateTable;
    case AnalysisTool::Clusters: return ui_.clusterTable;
    case AnalysisTool::Dispersion: return ui_.dispersionTable;
  }
  return nullptr;
}

AnalysisTool AnalysisController::currentTool() const {
  const int page = std::clamp(ui_.tabs->currentPage(), 1, kToolCount);
  return static_cast<AnalysisTool>(page - 1);
}

void AnalysisController::openWindow() {
  if (window_) {
    bring_to_front(window_);
    return;
  }
  window_ = ui::build_window(ui::WindowId::Analysis);
  prepareWindow();
  window_->open();
}

void AnalysisController::prepareWindow() {
  ui_ = ui::resolve_controls<ui::AnalysisControls>(*window_);
  for (int i = 0; i < kToolCount; ++i) {
    const auto tool = static_cast<AnalysisTool>(i);
    models_[i] = new AnalysisTableModel(window_);
    // Words sort in the order chosen for the result list (code points, 拼音 or 笔画).
    models_[i]->setCollationSource([this] { return session_.shown_collation(); });
    QTableView* view = table(tool);
    view->setModel(models_[i]);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);  // Tab leaves the table; the arrows move in it
    view->setSortingEnabled(true);
    view->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    // Only the plot takes the room left; numbers stay next to their words.
    view->horizontalHeader()->setStretchLastSection(tool == AnalysisTool::Dispersion);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    connect(view, &QTableView::doubleClicked, this,
            [this, tool](const QModelIndex& index) { activate(tool, index.row()); });
    auto* copy = new QShortcut(QKeySequence::Copy, view, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &AnalysisController::copySelection);
    connect(models_[i], &AnalysisTableModel::sortingChanged, this,
            &AnalysisController::updateBusyBar);
    // A column is fitted to the rows in view: another order brings others to the top.
    connect(models_[i], &QAbstractItemModel::layoutChanged, this,
            [this, tool] { fitColumns(tool, true); });
  }
  plot_delegate_ = new DispersionDelegate(*model(AnalysisTool::Dispersion), window_);
  ui_.dispersionTable->setItemDelegate(plot_delegate_);
  ui_.dispersionTable->viewport()->installEventFilter(this);

  connect(ui_.frequencyButton, &QPushButton::clicked, this,
          [this] { count(AnalysisTool::Frequency); });
  connect(ui_.collocateButton, &QPushButton::clicked, this,
          [this] { count(AnalysisTool::Collocates); });
  connect(ui_.clusterButton, &QPushButton::clicked, this,
          [this] { count(AnalysisTool::Clusters); });
  connect(ui_.dispersionButton, &QPushButton::clicked, this,
          [this] { count(AnalysisTool::Dispersion); });
  // Enter in a tab's boxes counts, and presses the button that has the focus, as in a dialog.
  const std::pair<QLineEdit*, QPushButton*> boxes[] = {
      {ui_.frequencyLengthBox, ui_.frequencyButton},
      {ui_.frequencyMinimumBox, ui_.frequencyButton},
      {ui_.collocateLengthBox, ui_.collocateButton},
      {ui_.collocateMinimumBox, ui_.collocateButton},
      {ui_.clusterLengthBox, ui_.clusterButton}};
  for (const auto& [box, button] : boxes)
    connect(box, &QLineEdit::returnPressed, button, &QPushButton::click);
  for (QPushButton* button : window_->findChildren<QPushButton*>()) button->setAutoDefault(true);
  connect(ui_.stopButton, &QPushButton::clicked, this, &AnalysisController::stop);
  connect(ui_.exportTxtButton, &QPushButton::clicked, this, &AnalysisController::exportText);
  connect(ui_.exportWorkbookButton, &QPushButton::clicked, this,
          &AnalysisController::exportWorkbook);
  connect(ui_.savePlotButton, &QPushButton::clicked, this, &AnalysisController::savePlot);
  connect(ui_.allResultsButton, &QPushButton::clicked, this,
          &AnalysisController::restoreAllResults);
  connect(this, &AnalysisController::countProgress, ui_.progressBar, &QProgressBar::setValue);
  // The main window's keys do not reach this window; help is the one wanted here.
  connect(new QShortcut(QKeySequence(Qt::Key_F1), window_), &QShortcut::activated, this,
          [this] { emit helpRequested(QStringLiteral("十三、统计分析")); });
  connect(ui_.tabs, &ui::TabControl::pageChanged, this, &AnalysisController::updateBusyBar);
  // A count still running for a closed window is stopped; its outcome is dropped.
  connect(window_, &QObject::destroyed, this, [this] {
    stop();
    std::fill(std::begin(models_), std::end(models_), nullptr);
    plot_delegate_ = nullptr;
  });
  setRunning(false);
}

void AnalysisController::setRunning(bool running) {
  if (!window_) return;
  ui_.progressBar->setRange(0, 100);
  for (QPushButton* button :
       {ui_.frequencyButton, ui_.collocateButton, ui_.clusterButton, ui_.dispersionButton})
    button->setEnabled(!running);
  ui_.stopButton->setEnabled(running);
  ui_.progressBar->setValue(0);
  if (!running) showCountedBar();
}

// One bar serves every page: full where the page's table holds a finished count, empty on a
// page that has counted nothing, which would otherwise look finished after another page's count.
void AnalysisController::showCountedBar() {
  const AnalysisTableModel* m = model(currentTool());
  ui_.progressBar->setValue(m && m->rows() ? 100 : 0);
}

void AnalysisController::count(AnalysisTool tool) {
  if (!window_ || running()) return;
  const auto refuse = [this](Message message) { ui::show_message(window_, message); };
  std::shared_ptr<const ResultList> hits;
  FoldLevel fold = FoldLevel::None;
  if (tool != AnalysisTool::Frequency) {
    const SearchResults* last = retrieval_.lastSearch();
    if (!last) return refuse(Message::NoSearchYet);
    if (last->list.items.empty()) return refuse(Message::NoHitsToAnalyse);
    // Shared, not copied: the list may hold millions of items.
    const std::shared_ptr<const SearchResults> search = session_.last_search_shared();
    hits = std::shared_ptr<const ResultList>(search, &search->list);
    fold = search->request.fold;
  }
  switch (tool) {
    case AnalysisTool::Frequency: {
      const auto length = number_in(ui_.frequencyLengthBox, 1, kMaxGramLength);
      if (!length) return refuse(Message::FrequencyLengthOutOfRange);
      const auto minimum = minimum_in(ui_.frequencyMinimumBox);
      if (!minimum) return refuse(Message::MinimumOutOfRange);
      auto documents = session_.ticked(session_.ticks());
      // The search's words ("搜索前…") would send the user to the search.
      if (!documents) return refuse(Message::NothingTickedToCount);
      const FrequencyRequest request{
          *length, *minimum,
          fold_level_from_name(to_u16(ui_.frequencyFoldBox->currentText()))
              .value_or(FoldLevel::None)};
      return start(tool, [request, documents = std::move(*documents)](const AnalysisOptions& o) {
        Outcome out;
        out.frequencies =
            std::make_shared<FrequencyTable>(count_frequencies(documents, request, o));
        out.end = out.frequencies->end;
        return out;
      });
    }
    case AnalysisTool::Collocates: {
      const auto length = number_in(ui_.collocateLengthBox, 1, kMaxCollocateLength);
      if (!length) return refuse(Message::CollocateLengthOutOfRange);
      const auto minimum = minimum_in(ui_.collocateMinimumBox);
      if (!minimum) return refuse(Message::CoOccurrenceMinimumOutOfRange);
      const bool same_library = searched_ticks_.size() == session_.ticks().size();
      auto documents = session_.ticked(same_library ? searched_ticks_ : session_.ticks());
      // Without a tick to go by, the documents with hits are those known to have been read.
      std::vector<Document> searched =
          documents ? std::move(*documents) : std::vector<Document>(hits->documents);
      const CollocateRequest request{*length, *minimum, CollocateSort::Ll, fold};
      return start(tool, [request, hits, searched = std::move(searched)](const AnalysisOptions& o) {
        Outcome out;
        out.hits = hits;
        out.collocates =
            std::make_shared<CollocateTable>(count_collocates(*hits, searched, request, o));
        out.end = out.collocates->end;
        return out;
      });
    }
    case AnalysisTool::Clusters: {
      ClusterRequest request;
      request.fold = fold;
      request.side = static_cast<ClusterSide>(std::array{ClusterSide::Right, ClusterSide::Left,
                                                         ClusterSide::Hit}[static_cast<std::size_t>(
          std::clamp(ui_.clusterSideBox->currentIndex(), 0, 2))]);
      if (request.side != ClusterSide::Hit) {
        const auto length = number_in(ui_.clusterLengthBox, 1, kMaxClusterLength);
        if (!length) return refuse(Message::ClusterLengthOutOfRange);
        request.length = *length;
      }
      return start(tool, [request, hits](const AnalysisOptions& o) {
        Outcome out;
        out.hits = hits;
        out.clusters = std::make_shared<ClusterTable>(count_clusters(*hits, request, o));
        out.end = out.clusters->end;
        return out;
      });
    }
    case AnalysisTool::Dispersion:
      return start(tool, [hits](const AnalysisOptions& o) {
        Outcome out;
        out.hits = hits;
        out.dispersion = std::make_shared<DispersionTable>(dispersion_of(*hits, o));
        out.end = out.dispersion->end;
        return out;
      });
  }
}

void AnalysisController::start(AnalysisTool tool,
                               std::function<Outcome(const AnalysisOptions&)> work) {
  running_tool_ = tool;
  setRunning(true);
  QLabel* summaries[] = {ui_.frequencySummary, ui_.collocateSummary, ui_.clusterSummary,
                         ui_.dispersionSummary};
  summary_before_[tool_index(tool)] = {summaries[tool_index(tool)]->text(),
                                       summaries[tool_index(tool)]->toolTip()};
  summaries[tool_index(tool)]->setText(ui::text_of(Message::AnalysisRunning));
  summaries[tool_index(tool)]->setToolTip(QString());

  // Progress crosses to this thread only when the bar would move.
  auto last = std::make_shared<std::atomic<int>>(-1);
  AnalysisOptions options;
  // Emitted on the worker, the signal is queued to the bar, its number copied by Qt; this
  // controller waits for its work before it goes.
  options.progress = [this, last](std::size_t done, std::size_t all) {
    const int percent = all ? static_cast<int>(done * 100 / all) : 100;
    if (last->exchange(percent) != percent) emit countProgress(percent);
  };
  job_.start(
      [work = std::move(work), options, tool](const std::atomic<bool>& stop) mutable {
        options.cancel = &stop;
        auto out = std::make_shared<Outcome>(work(options));
        out->tool = tool;
        return out;
      },
      [this](const std::shared_ptr<Outcome>& out, bool stopped) { finish(out, stopped); });
}

void AnalysisController::stop() { job_.stop(); }

// Qt sizes a column to the rows in view (and a thousand more). After a sort the columns only widen,
// so that the table does not jump while the user sorts; a new table starts afresh.
void AnalysisController::fitColumns(AnalysisTool tool, bool widen_only) {
  const AnalysisTableModel* m = model(tool);
  // The plot column keeps the room it stretches to; sizing it to its contents would leave the
  // bars a stub when too few rows call for a scroll bar, whose arrival lays the table out anew.
  const int fitted = m->columnCount() - (m->hasPlotColumn() ? 1 : 0);
  QTableView* view = table(tool);
  for (int column = 0; column < fitted; ++column) {
    const int before = view->columnWidth(column);
    view->resizeColumnToContents(column);
    if (widen_only && view->columnWidth(column) < before) view->setColumnWidth(column, before);
  }
}

void AnalysisController::finish(const std::shared_ptr<Outcome>& out, bool stopped) {
  if (!window_) {
    emit countFinished();
    return;
  }
  setRunning(false);
  QLabel* summaries[] = {ui_.frequencySummary, ui_.collocateSummary, ui_.clusterSummary,
                         ui_.dispersionSummary};
  QLabel* summary = summaries[tool_index(out->tool)];
  // A count over a search that another replaced meanwhile is as good as stopped.
  const std::shared_ptr<const SearchResults> last = session_.last_search_shared();
  const bool stale =
      out->hits && (!last || out->hits.owner_before(last) || last.owner_before(out->hits));
  if (stopped || out->end.cancelled || stale) {
    const QString stopped_text = ui::text_of(Message::AnalysisStopped);
    QString before = summary_before_[tool_index(out->tool)].first;
    if (before.startsWith(stopped_text)) before.remove(0, stopped_text.size());  // stopped again
    const AnalysisTableModel* shown = model(out->tool);
    const bool earlier = shown && shown->rowCount() > 0 && !before.isEmpty();
    summary->setText(stopped_text + (earlier ? before : QString()));
    summary->setToolTip(earlier ? summary_before_[tool_index(out->tool)].second : QString());
  } else if (out->end.refusal) {
    summary->clear();
    ui::show_message(window_, *out->end.refusal);
  } else {
    AnalysisTableModel* m = model(out->tool);
    table(out->tool)->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    switch (out->tool) {
      case AnalysisTool::Frequency:
        frequencies_ = out->frequencies;
        m->setRows(frequency_rows(frequencies_));
        summary->setText(utf8(frequency_summary(
            frequencies_->documents, frequencies_->total, frequencies_->types,
            frequencies_->rows.size(),
            frequencies_->fold == FoldLevel::None
                ? std::string()
                : utf16_to_utf8(kFoldChoiceTexts[static_cast<int>(frequencies_->fold)]))));
        break;
      case AnalysisTool::Collocates:
        collocates_ = out->collocates;
        counted_hits_ = out->hits;
        m->setRows(collocate_rows(collocates_));
        summary->setText(utf8(collocate_summary(collocates_->hits, collocates_->window,
                                                collocates_->total, collocates_->rows.size())));
        break;
      case AnalysisTool::Clusters:
        clusters_ = out->clusters;
        counted_hits_ = out->hits;
        m->setRows(cluster_rows(clusters_));
        summary->setText(
            utf8(cluster_summary(clusters_->hits, clusters_->counted, clusters_->rows.size())));
        break;
      case AnalysisTool::Dispersion:
        dispersion_ = out->dispersion;
        counted_hits_ = out->hits;
        plot_delegate_->setTable(dispersion_);
        // Named now: a search started later sets this one aside, and a finished one clears it.
        plot_title_ = utf8(plot_title(utf16_to_utf8(last->request.keywords_text()),
                                      dispersion_->rows.size(), out->hits->size()));
        m->setRows(dispersion_rows(dispersion_), QStringLiteral("分布（文献开头 → 结尾）"));
        summary->setText(utf8(dispersion_summary(dispersion_->rows.size(), out->hits->size())));
        break;
    }
    fitColumns(out->tool, false);
    if (!out->end.unreadable.empty())
      ui::show_message(window_, utf8(unreadable_documents_text(out->end.unreadable)));
  }
  // A long summary wraps to a second line, and a narrow window may still cut it: the pointer
  // shows all of it.
  summary->setToolTip(summary->text());
  showCountedBar();
  emit countFinished();
}

void AnalysisController::exportText() {
  if (!window_ || export_.running()) return;  // the bar shows the export under way
  const AnalysisTableModel* m = model(currentTool());
  if (!m->rows() || m->rows()->size() == 0)
    return ui::show_message(window_, Message::NothingCounted);
  ui::FileDialogOptions options;
  options.library = &session_;
  const std::optional<QString> file = ui::ask_save_file(window_, options);
  if (!file) return;
  const std::filesystem::path path = path_from_utf8(file->toStdString());
  auto write = [rows = m->sharedRows(), order = m->order(), path](const std::atomic<bool>&) {
    return save_text_file(path, rows_text(*rows, order));
  };
  if (m->rows()->size() <= kForegroundCopyRows)
    return ui::show_saved(window_, write(std::atomic<bool>{false}), path);
  export_.start(write, [this, path](Message saved, bool) {
    updateBusyBar();
    ui::show_saved(window_ ? static_cast<QWidget*>(window_) : main_, saved, path);
  });
  updateBusyBar();
}

void AnalysisController::exportWorkbook() {
  if (!window_ || export_.running()) return;
  const AnalysisTool tool = currentTool();
  const AnalysisTableModel* m = model(tool);
  if (!m->rows() || m->rows()->size() == 0)
    return ui::show_message(window_, Message::NothingCounted);
  if (const std::optional<Message> refusal = rows_workbook_refusal(*m->rows(), m->order()))
    return ui::show_message(window_, *refusal);
  const std::u16string sheet = to_u16(utf8(kToolNames[tool_index(tool)]));
  auto write = [factory = factory_, sheet, rows = m->sharedRows(),
                order = m->order()](const std::atomic<bool>&) {
    std::unique_ptr<Spreadsheet> spreadsheet =
        factory ? factory() : std::make_unique<XlsxSpreadsheet>(desktop_spreadsheet_options());
    return write_rows_workbook(*spreadsheet, sheet, *rows, order) ? Message::SaveSucceeded
                                                                  : Message::SpreadsheetAppFailed;
  };
  const bool foreground = m->rows()->size() <= kForegroundCopyRows;
  const auto told = [this, sheet, rows = m->sharedRows(), order = m->order(),
                     foreground](Message written) {
    if (written == Message::SaveSucceeded) return;
    QWidget* parent = window_ ? static_cast<QWidget*>(window_) : main_;
    ui::show_message(parent, written);
    // Without a program for .xlsx files the table would be lost: the user may keep it as a file.
    const std::optional<std::filesystem::path> target = ui::ask_keep_workbook(parent, session_);
    if (!target) return;
    auto keep = [sheet, rows, order, target = *target](const std::atomic<bool>&) {
      XlsxSpreadsheet kept(file_spreadsheet_options(target));
      return write_rows_workbook(kept, sheet, *rows, order) ? Message::SaveSucceeded
                                                            : Message::SaveFailed;
    };
    if (foreground) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const Message saved = keep(std::atomic<bool>{false});
      QApplication::restoreOverrideCursor();
      return ui::show_saved(parent, saved, *target);
    }
    export_.start(keep, [this, target = *target](Message saved, bool) {
      updateBusyBar();
      ui::show_saved(window_ ? static_cast<QWidget*>(window_) : main_, saved, target);
    });
    updateBusyBar();
  };
  if (foreground) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Message written = write(std::atomic<bool>{false});
    QApplication::restoreOverrideCursor();
    return told(written);
  }
  export_.start(write, [this, told](Message written, bool) {
    updateBusyBar();
    told(written);
  });
  updateBusyBar();
}

void AnalysisController::savePlot() {
  if (!window_) return;
  if (!dispersion_ || dispersion_->rows.empty())
    return ui::show_message(window_, Message::NothingCounted);
  ui::FileDialogOptions options;
  options.filter = QStringLiteral("PNG图片 (*.png)");
  options.defaultSuffix = QStringLiteral("png");
  options.library = &session_;
  const std::optional<QString> file = ui::ask_save_file(window_, options);
  if (!file) return;
  const std::size_t documents = dispersion_->rows.size();
  const QImage image =
      dispersion_image(*dispersion_, model(AnalysisTool::Dispersion)->order(), plot_title_);
  const QString note = documents > kMaxPlotImageRows
                           ? utf8(plot_rows_note(kMaxPlotImageRows, documents))
                           : QString();
  // Encoded whole before it replaces anything, as every export is: a full disk or a read-only file
  // keeps the old picture.
  QByteArray png;
  QBuffer buffer(&png);
  const std::filesystem::path target = path_from_utf8(file->toStdString());
  const bool saved =
      buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") &&
      replace_file(target, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
  ui::show_saved(window_, saved ? Message::PlotSaved : Message::SaveFailed, target, note);
}

void AnalysisController::copySelection() {
  if (!window_) return;
  const AnalysisTool tool = currentTool();
  const AnalysisTableModel* m = model(tool);
  std::shared_ptr<const AnalysisRows> rows = m->sharedRows();
  std::vector<ui::RowRange> view_rows = ui::row_ranges(table(tool)->selectionModel()->selection());
  const std::size_t count = ui::row_count(view_rows);
  if (!rows || count == 0) return;
  if (count <= kForegroundCopyRows && !copy_.running()) {
    const QString text = m->selectedRowsText(view_rows);
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
    emit copyFinished();
    return;
  }
  copy_.start(
      [rows = std::move(rows), order = m->order(), view_rows = std::move(view_rows)](
          const std::atomic<bool>& stop) { return view_rows_text(*rows, order, view_rows, &stop); },
      [this](const QString& text, bool stopped) {
        updateBusyBar();
        if (!stopped && !text.isEmpty()) QApplication::clipboard()->setText(text);
        emit copyFinished();
      });
  updateBusyBar();
}

void AnalysisController::updateBusyBar() {
  if (!window_ || running()) return;  // a count shows its percentage
  bool busy = copy_.running() || export_.running() || narrow_.running();
  for (const AnalysisTableModel* m : models_) busy = busy || (m && m->sorting());
  ui_.progressBar->setRange(0, busy ? 0 : 100);
  ui_.progressBar->setValue(0);
  if (!busy) showCountedBar();
}

void AnalysisController::narrowResults(const QString& what,
                                       const std::vector<std::u16string>& marks, ItemFilter keep) {
  if (!counted_hits_) return;
  auto narrow = [hits = counted_hits_, keep = std::move(keep)](const std::atomic<bool>& stop) {
    ResultList list;  // the same documents and texts, only the items that hold it
    list.kind = hits->kind;
    list.documents = hits->documents;
    list.texts = hits->texts;
    list.spans = hits->spans;
    for (std::size_t i = 0; i < hits->items.size() && !(i % 4096 == 0 && stop.load()); ++i)
      if (keep(*hits, i)) list.items.push_back(hits->items[i]);
    return list;
  };
  QStringList marked;
  for (const std::u16string& mark : marks) marked << to_qstring(mark);
  const auto show = [this, what, marked](ResultList list) {
    const std::size_t count = list.items.size();
    retrieval_.showNarrowedHits(std::move(list),
                                utf8(narrowed_results_status(what.toStdString(), count)), marked);
    bring_to_front(main_);
  };
  if (counted_hits_->size() <= kForegroundCopyRows) return show(narrow(std::atomic<bool>{false}));
  narrow_.start(narrow, [this, show](ResultList list, bool stopped) {
    updateBusyBar();
    if (!stopped) show(std::move(list));
  });
  updateBusyBar();
}

void AnalysisController::restoreAllResults() {
  const SearchResults* last = retrieval_.lastSearch();
  if (!last) return ui::show_message(window_ ? window_.data() : main_, Message::NoSearchYet);
  retrieval_.showLastSearch(to_qstring(last->status_line()));
  bring_to_front(main_);
}

void AnalysisController::activate(AnalysisTool tool, int view_row) {
  const AnalysisTableModel* m = model(tool);
  if (!m || view_row < 0 || view_row >= m->rowCount()) return;
  const std::size_t row = m->rowAt(view_row);
  switch (tool) {
    case AnalysisTool::Frequency: {
      if (!frequencies_) return;
      // Searched folded as it was counted, so that the hits are the row's; a row of several
      // forms as its most frequent one, which finds them all.
      main_ui_.keywordBox->setText(to_qstring(frequencies_->texts(frequencies_->rows[row])[0]));
      main_ui_.foldBox->setCurrentIndex(static_cast<int>(frequencies_->fold));
      bring_to_front(main_);
      retrieval_.search();
      return;
    }
    case AnalysisTool::Collocates: {
      if (!collocates_) return;
      const CollocateRow& collocate = collocates_->rows[row];
      const std::vector<std::u16string> forms = collocates_->texts(collocate);
      narrowResults(to_qstring(collocates_->text(collocate)), forms,
                    [forms](const ResultList& list, std::size_t i) {
                      return std::any_of(forms.begin(), forms.end(), [&](const auto& form) {
                        return list.left_context(i).find(form) != std::u16string_view::npos ||
                               list.right_context(i).find(form) != std::u16string_view::npos;
                      });
                    });
      return;
    }
    case AnalysisTool::Clusters: {
      if (!clusters_) return;
      const ClusterRow& cluster = clusters_->rows[row];
      const std::vector<std::u16string> forms = cluster.texts();
      const ClusterSide side = clusters_->side;
      const auto beside = [side](const ResultList& list, std::size_t i, std::u16string_view text) {
        switch (side) {
          case ClusterSide::Hit: return list.hit_text(i) == text;
          case ClusterSide::Right: return list.right_context(i).starts_with(text);
          case ClusterSide::Left: return list.left_context(i).ends_with(text);
        }
        return false;
      };
      // A cluster of the hit is the hit itself, which is marked anyway.
      narrowResults(to_qstring(cluster.text),
                    side != ClusterSide::Hit ? forms : std::vector<std::u16string>{},
                    [forms, beside](const ResultList& list, std::size_t i) {
                      return std::any_of(forms.begin(), forms.end(),
                                         [&](const auto& form) { return beside(list, i, form); });
                    });
      return;
    }
    case AnalysisTool::Dispersion: openMark(view_row, 0); return;
  }
}

void AnalysisController::openMark(int view_row, std::size_t hit) {
  const AnalysisTableModel* m = model(AnalysisTool::Dispersion);
  if (!m || !dispersion_ || !counted_hits_ || view_row < 0 || view_row >= m->rowCount()) return;
  const DispersionRow& row = dispersion_->rows[m->rowAt(view_row)];
  if (hit >= row.items.size()) return;
  const ResultItem& item = counted_hits_->items[row.items[hit]];
  bring_to_front(main_);
  retrieval_.showHit(counted_hits_->documents[row.document],
                     static_cast<std::size_t>(item.hit_start));
}

bool AnalysisController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched == main_ && window_) window_->close();
  // The event type first: the viewport also reports events while the window is being destroyed,
  // when window_ no longer points to a whole window.
  if (event->type() == QEvent::MouseButtonPress && window_ && dispersion_ &&
      watched == ui_.dispersionTable->viewport()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const QModelIndex index = ui_.dispersionTable->indexAt(at);
    const AnalysisTableModel* m = model(AnalysisTool::Dispersion);
    if (mouse->button() == Qt::LeftButton && index.isValid() && index.column() == m->plotColumn()) {
      const QRect bar = plot_bar(ui_.dispersionTable->visualRect(index));
      const DispersionRow& row = dispersion_->rows[m->rowAt(index.row())];
      if (const auto hit = mark_at(row, bar, at.x())) {
        openMark(index.row(), *hit);
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lantaro
