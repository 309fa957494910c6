#pragma once
// The search bar, the result list, the hit grid, the summary lines, the full-text view with its
// next-hit button, the bottom text panel and the context windows of the main window. The search
// itself runs on worker threads; this side only hands the request over and shows what comes back.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "engine/common/run_directory.h"
#include "engine/corpus/document.h"
#include "engine/retrieval/result_list.h"
#include "engine/retrieval/result_order.h"
#include "engine/retrieval/searcher.h"
#include "engine/session/session.h"
#include "gui/ui/background_job.h"
#include "gui/ui/row_ranges.h"
#include "gui/ui/window_controls.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QCompleter;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace lantaro {

class CorpusController;
class DocumentView;
class HitGridModel;
class ResultListModel;

namespace ui {
class BalloonTip;
class DesignedWindow;
class TabControl;
}  // namespace ui

inline constexpr int kKeywordHintMsecs = 5000;

class RetrievalController : public QObject {
  Q_OBJECT

 public:
  RetrievalController(ui::DesignedWindow* main, const ui::MainWindowControls& ui, Session& session,
                      CorpusController& corpus);
  ~RetrievalController() override;

  // Nullptr before the first search, and while a new search runs.
  const SearchResults* lastSearch() const { return session_.last_search(); }
  // The working session: the last search and the reading of documents.
  Session& session() { return session_; }
  const Session& session() const { return session_; }
  // What the result list shows now: the last search's items or, e.g., extracted sentences.
  const ResultList& shownResults() const;
  // `mark`: a text the contexts show marked (what the list was narrowed to).
  void showResults(ResultList list, const QString& status_text, const QStringList& mark = {});
  // Hits narrowed from the last search's, in the order the list had: the user's sort stays.
  void showNarrowedHits(ResultList hits, const QString& status_text, const QStringList& mark);
  // The last search's items again (no copy of them is made), in the order the list had.
  void showLastSearch(const QString& status_text);
  // What the status line says of the result list (a search's summary, a stop). The line speaks
  // of the page in front: of the list, or of the document the full-text page shows.
  void showListStatus(const QString& text);

  // What the buttons and list events do; public so that other features and tests can drive them.
  void search();
  bool searchRunning() const { return search_.running(); }
  // Long work of any feature (a search, an extraction) that the user can stop: while it runs the
  // search button reads 停止 and Esc stops it; `stop` asks the work to end. Ended by endStoppable.
  void beginStoppable(std::function<void()> stop);
  void endStoppable();
  // Stops the running work, if any; true when there was some.
  bool stopRunningWork();
  bool sortRunning() const { return sort_.running(); }
  // The selected items, one per line as the list shows them, or as a table: left context, hit,
  // right context and document, tab-separated.
  QString selectedText(bool as_table) const;
  // Puts that text on the clipboard. A long selection is joined on a worker, the progress bar
  // moving meanwhile; a copy asked for while one runs replaces it, so the clipboard ends up
  // holding what was asked for last.
  void copySelection(bool as_table);
  bool copyRunning() const { return copy_.running(); }
  // Other features' long work on the list (an export being prepared) shows on the same bar.
  void beginBusy();
  void endBusy();
  void showDocument(const Document& document);
  // The document on the full-text page with the last search's hit that starts at `hit_start`
  // (or the next one) selected.
  void showHit(const Document& document, std::size_t hit_start);
  void nextHit();
  void showItemLine(std::size_t index);
  ui::DesignedWindow* openContext(std::size_t index);
  // The result list's context menu: shows the items in that order, with characters compared as
  // last chosen, or as `collation` says (kept for later sorts).
  void sortResults(ResultOrder order);
  void sortResults(ResultOrder order, Collation collation);

  ResultListModel* resultModel() const { return list_model_; }
  HitGridModel* gridModel() const { return grid_model_; }
  DocumentView* documentView() const { return view_; }

 signals:
  // A search has ended and its results are on screen.
  void searchFinished();
  // A copy has ended: its text is on the clipboard, or it was replaced by a later one.
  void copyFinished();
  // From worker threads: the share of documents searched, in percent.
  void searchProgress(int percent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Empties the list, grid and summary lines; `aside`: the session keeps the last search aside.
  void clearResults(bool aside = false);
  void clearBottomPanel();
  // After the session's list shown was replaced: the list from its top, with `status_text` and
  // the text its contexts mark (none by default).
  void showReplacedList(const QString& status_text, const QStringList& mark = {});
  void finishSearch(SearchResults results, bool stopped);
  void showSorted(ResultOrder order, std::optional<ResultItem> reading);
  // Selects `row` of the list and brings it into view once the list is laid out.
  void showRow(int row);
  // Scrolls the list to `row` once its layout, which runs a batch at a time, has reached it.
  void scrollWhenLaidOut(const QModelIndex& row);
  void followScrollTarget(int tries);
  void addCopyCommands();
  // Down in the keyword box lists the keywords searched before; picking one puts it in the box.
  void addRecentKeywords();
  bool showRecentKeywords();
  // The progress bar shows a search's percentage, or that a sort, a copy or other work runs.
  void updateBusyBar();
  // New results are read from their first item on the first page.
  void showListFromTop();
  void showOrderChoice(ResultOrder order);
  void showPageStatus();

  ui::DesignedWindow* main_;
  const ui::MainWindowControls& ui_;
  Session& session_;
  CorpusController& corpus_;

  ResultListModel* list_model_;
  QCompleter* recent_ = nullptr;
  HitGridModel* grid_model_;
  DocumentView* view_;

  ui::BackgroundJob<SearchResults> search_{this};
  ui::BackgroundJob<ResultList> sort_{this};
  ui::ReplacingJob<QString> copy_{this};
  int busy_ = 0;  // other features' work under way
  QPersistentModelIndex scroll_target_;
  // The list a search set aside: where the user was reading, and what it marked.
  int aside_row_ = -1;
  QStringList aside_mark_;
  std::function<void()> stop_;     // set while stoppable work runs
  QElapsedTimer stoppable_ended_;  // since stoppable work last ended
  QString search_caption_;         // the search button's designed caption
  QString list_status_;            // the status line's text for the result list's page
  QString document_status_;        // and for the full-text page
};

// An Esc this soon after stoppable work ended was meant to stop it, not to close the window.
inline constexpr qint64 kEscapeGraceMsecs = 1000;
// Lists longer than this are sorted off the UI thread, with the progress bar.
inline constexpr std::size_t kForegroundSortLimit = 100000;
// The result list lays out this many rows between events: one pass over millions of rows would
// hold up the window.
inline constexpr int kListLayoutBatch = 100000;
// Selections of more rows than this are copied off the UI thread.
inline constexpr std::size_t kForegroundCopyLimit = 20000;

}  // namespace lantaro
