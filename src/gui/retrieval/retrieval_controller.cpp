#include "gui/retrieval/retrieval_controller.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>

#include "engine/common/text.h"
#include "gui/corpus/corpus_controller.h"
#include "gui/retrieval/context_window.h"
#include "gui/retrieval/document_view.h"
#include "gui/retrieval/hit_grid_model.h"
#include "gui/retrieval/hit_grid_view.h"
#include "gui/retrieval/result_list_model.h"
#include "gui/ui/background_task.h"
#include "gui/ui/balloon_tip.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/kwic_delegate.h"
#include "gui/ui/qt_text.h"
#include "gui/ui/tab_control.h"
#include "gui/ui/user_prompts.h"
#include "platform/platform.h"

namespace lantaro {

namespace {

const QString kKeywordHintTitle = QStringLiteral("提示");
const QString kKeywordHint =
    QStringLiteral("支持双关键词查询。如果要双关键词组合查询，两词之间请用空格间隔。");
constexpr int kListPage = 1;
constexpr int kFullTextPage = 2;
// The bottom panel shows the hit's whole line, but no more than this much on either side of the
// hit: a document without line breaks would otherwise put megabytes into one panel line.
constexpr std::size_t kPanelReach = 10000;
const QColor kPanelHitBackground(0xFF, 0xFF, 0x00);

QString utf8(const std::string& text) { return QString::fromStdString(text); }

void append(QString& text, std::u16string_view part) {
  text.append(QStringView(part.data(), static_cast<qsizetype>(part.size())));
}

// The items of `rows`, one per line, as shown or as a table of their parts; empty when `stop` was
// set meanwhile.
QString items_text(const ResultList& list, const std::vector<ui::RowRange>& rows, bool as_table,
                   const std::atomic<bool>* stop) {
  QString text;
  std::size_t done = 0;
  bool stopped = false;
  const bool hit = list.kind == ResultKind::Search;
  ui::for_each_row(rows, [&](std::size_t row) {
    if (stop && ++done % 4096 == 0 && stop->load()) {
      stopped = true;
      return false;
    }
    if (row >= list.size()) return false;  // the rows are sorted: none further is either
    if (!as_table) {
      append(text, list.item_text(row));
    } else {
      if (hit) append(text, list.left_context(row));
      text += u'\t';
      append(text, hit ? list.hit_text(row) : list.span_text(row));
      text += u'\t';
      if (hit) append(text, list.right_context(row));
      text += u'\t';
      append(text, list.documents.at(list.items[row].document).display_name);
    }
    text += u'\n';
    return true;
  });
  return stopped ? QString() : text;
}

// The result list's context menu, in the order of ResultOrder.
std::array<QAction*, 3> order_actions(const ui::MainWindowControls& ui) {
  return {ui.byDocumentOrder, ui.byLeftContext, ui.byRightContext};
}

// The collation choices, in the order of Collation.
std::array<QAction*, 3> collation_actions(const ui::MainWindowControls& ui) {
  return {ui.byCodePoint, ui.byPinyin, ui.byStrokes};
}

}  // namespace

RetrievalController::RetrievalController(ui::DesignedWindow* main, const ui::MainWindowControls& ui,
                                         Session& session, CorpusController& corpus)
    : QObject(main),
      main_(main),
      ui_(ui),
      session_(session),
      corpus_(corpus),
      list_model_(
          new ResultListModel([this]() -> const ResultList& { return session_.shown(); }, this)),
      grid_model_(new HitGridModel(this)),
      view_(new DocumentView(ui_.fullText, this)) {
  ui_.resultList->setUniformItemSizes(true);
  ui_.resultList->setLayoutMode(QListView::Batched);
  ui_.resultList->setBatchSize(kListLayoutBatch);
  ui_.resultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ui_.resultList->setModel(list_model_);

  ui_.hitGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ui_.hitGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  ui_.hitGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  set_up_hit_grid(ui_.hitGrid, grid_model_);
  connect(grid_model_, &HitGridModel::sortingChanged, this, &RetrievalController::updateBusyBar);

  search_caption_ = ui_.searchButton->text();
  list_status_ = ui_.statusLine->text();
  connect(ui_.tabs, &ui::TabControl::pageChanged, this, &RetrievalController::showPageStatus);
  // The one button either starts a search or stops the work running.
  connect(ui_.searchButton, &QPushButton::clicked, this, [this] {
    if (!stopRunningWork()) search();
  });
  connect(ui_.keywordBox, &QLineEdit::returnPressed, this, [this] {
    // Enter in the list of recent keywords picks one; it reaches the box before the list closes.
    if (!stop_ && !recent_->popup()->isVisible()) search();
  });
  addRecentKeywords();
  // From anywhere in the window back to the keyword, ready to be typed over.
  connect(new QShortcut(QKeySequence::Find, main_), &QShortcut::activated, this, [this] {
    ui_.keywordBox->setFocus(Qt::ShortcutFocusReason);
    ui_.keywordBox->selectAll();
  });
  ui_.resultList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  addCopyCommands();
  connect(ui_.nextHitButton, &QPushButton::clicked, this, &RetrievalController::nextHit);
  connect(&corpus_, &CorpusController::documentActivated, this, &RetrievalController::showDocument);
  connect(ui_.resultList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) showItemLine(static_cast<std::size_t>(current.row()));
          });
  connect(ui_.resultList, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) openContext(static_cast<std::size_t>(index.row()));
  });
  for (ResultOrder order : {ResultOrder::Document, ResultOrder::Left, ResultOrder::Right}) {
    connect(order_actions(ui_)[static_cast<std::size_t>(order)], &QAction::triggered, this,
            [this, order] { sortResults(order); });
  }
  for (Collation collation : {Collation::CodePoint, Collation::Pinyin, Collation::Strokes}) {
    connect(collation_actions(ui_)[static_cast<std::size_t>(collation)], &QAction::triggered, this,
            [this, collation] { sortResults(session_.shown_order(), collation); });
  }
  // As the corpus tree's double click: the document with its hits, on the second page.
  connect(ui_.hitGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (const Document* document = grid_model_->documentAt(index.row())) showDocument(*document);
  });
  // Queued by nature: emitted on worker threads, received on the UI thread.
  connect(this, &RetrievalController::searchProgress, ui_.progressBar, &QProgressBar::setValue);

  ui_.keywordBox->installEventFilter(this);
  ui_.resultList->installEventFilter(this);
  main_->installEventFilter(this);
}

void RetrievalController::addCopyCommands() {
  auto* separator = new QAction(ui_.resultList);
  separator->setSeparator(true);
  ui_.resultList->addAction(separator);
  for (const auto& [name, as_table] : {std::pair(ui::main_controls::copyItems, false),
                                       std::pair(ui::main_controls::copyItemsAsTable, true)}) {
    auto* action = new QAction(name.text(), ui_.resultList);
    action->setObjectName(name.text());
    if (!as_table) action->setShortcut(QKeySequence::Copy);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this,
            [this, as_table = as_table] { copySelection(as_table); });
    ui_.resultList->addAction(action);
  }
}

QString RetrievalController::selectedText(bool as_table) const {
  return items_text(session_.shown(), ui::row_ranges(ui_.resultList->selectionModel()->selection()),
                    as_table, nullptr);
}

void RetrievalController::copySelection(bool as_table) {
  // Shared: the list shown may be replaced or sorted while a long copy runs.
  std::shared_ptr<const ResultList> list = session_.shown_shared();
  std::vector<ui::RowRange> rows = ui::row_ranges(ui_.resultList->selectionModel()->selection());
  const std::size_t count = ui::row_count(rows);
  if (count == 0) return;
  if (count <= kForegroundCopyLimit && !copy_.running()) {
    const QString text = items_text(*list, rows, as_table, nullptr);
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    emit copyFinished();
    return;
  }
  copy_.start(
      [list = std::move(list), rows = std::move(rows), as_table](const std::atomic<bool>& stop) {
        return items_text(*list, rows, as_table, &stop);
      },
      [this](const QString& text, bool stopped) {
        updateBusyBar();
        if (!stopped && !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
        emit copyFinished();
      });
  updateBusyBar();
}

void RetrievalController::beginBusy() {
  ++busy_;
  updateBusyBar();
}

void RetrievalController::endBusy() {
  if (busy_ > 0) --busy_;
  updateBusyBar();
}

void RetrievalController::updateBusyBar() {
  if (search_.running()) return;  // it shows its percentage
  if (sort_.running() || copy_.running() || grid_model_->sorting() || busy_ > 0) {
    ui_.progressBar->setRange(0, 0);
    ui_.progressBar->show();
  } else {
    ui_.progressBar->hide();
    ui_.progressBar->setRange(0, 100);
    ui_.progressBar->setValue(0);
  }
}

void RetrievalController::beginStoppable(std::function<void()> stop) {
  stop_ = std::move(stop);
  ui_.searchButton->setText(ui::text_of(Message::StopCaption));
}

void RetrievalController::endStoppable() {
  stop_ = nullptr;
  stoppable_ended_.start();
  ui_.searchButton->setText(search_caption_);
}

bool RetrievalController::stopRunningWork() {
  if (!stop_) return false;
  stop_();
  return true;
}

RetrievalController::~RetrievalController() = default;

bool RetrievalController::eventFilter(QObject* watched, QEvent* event) {
  // The two-keyword syntax is easy to miss: explain it every time the box is entered, though not
  // when the window comes back to the front with the box's focus (say after a double-click in the
  // analysis window) or a list of recent keywords closes: the user did not enter it then.
  if (watched == ui_.keywordBox && event->type() == QEvent::FocusIn &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    ui_.keywordHint->showAt(ui_.keywordBox, kKeywordHintTitle, kKeywordHint, kKeywordHintMsecs);
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Esc stops the running work rather than closing the window. Work that ended a moment ago was
  // what an Esc pressed then meant to stop: closing the window would lose all its results.
  if (watched == main_ && key->key() == Qt::Key_Escape &&
      (stopRunningWork() ||
       (stoppable_ended_.isValid() && stoppable_ended_.elapsed() < kEscapeGraceMsecs)))
    return true;
  if (watched == ui_.keywordBox && key->key() == Qt::Key_Down &&
      (key->modifiers() & ~Qt::AltModifier & ~Qt::KeypadModifier) == 0 && showRecentKeywords())
    return true;
  // The list would copy its current item only; the shortcut may not reach an inactive window.
  if (watched == ui_.resultList && key->matches(QKeySequence::Copy)) {
    copySelection(false);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void RetrievalController::addRecentKeywords() {
  // Not the box's own completer: that one would pop up at every character typed.
  recent_ = new QCompleter(new QStringListModel(this), this);
  recent_->setWidget(ui_.keywordBox);
  recent_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  recent_->setMaxVisibleItems(12);
  connect(recent_, qOverload<const QString&>(&QCompleter::activated), ui_.keywordBox,
          &QLineEdit::setText);
}

bool RetrievalController::showRecentKeywords() {
  QStringList keywords;
  for (const std::u16string& keyword : session_.recent_keywords())
    keywords << QString::fromStdU16String(keyword);
  if (keywords.isEmpty()) return false;
  static_cast<QStringListModel*>(recent_->model())->setStringList(keywords);
  recent_->complete();
  return true;
}

const ResultList& RetrievalController::shownResults() const { return session_.shown(); }

void RetrievalController::showResults(ResultList list, const QString& status_text,
                                      const QStringList& mark) {
  std::shared_ptr<const ResultList> replaced = session_.shown_shared();
  session_.show_sentences(std::move(list));
  ui::release_in_background(std::move(replaced));
  showReplacedList(status_text, mark);
}

void RetrievalController::showNarrowedHits(ResultList hits, const QString& status_text,
                                           const QStringList& mark) {
  const ResultOrder order = session_.shown_order();
  showResults(std::move(hits), status_text, mark);
  if (order != ResultOrder::Document) sortResults(order, session_.shown_collation());
}

void RetrievalController::showLastSearch(const QString& status_text) {
  const ResultOrder order = session_.shown_order();
  std::shared_ptr<const ResultList> replaced = session_.shown_shared();
  session_.show_last_search();
  ui::release_in_background(std::move(replaced));
  showReplacedList(status_text);
  if (order != ResultOrder::Document) sortResults(order, session_.shown_collation());
}

void RetrievalController::showReplacedList(const QString& status_text, const QStringList& mark) {
  list_model_->setMark(mark);
  list_model_->refresh();
  // The panel showed the line of an item of the list just replaced.
  clearBottomPanel();
  showOrderChoice(ResultOrder::Document);
  showListFromTop();
  showListStatus(status_text);
}

void RetrievalController::showListStatus(const QString& text) {
  list_status_ = text;
  showPageStatus();
}

void RetrievalController::showPageStatus() {
  const bool document = ui_.tabs->currentPage() == kFullTextPage && view_->hasDocument();
  ui_.statusLine->setText(document ? document_status_ : list_status_);
}

void RetrievalController::showListFromTop() {
  ui_.tabs->setCurrentPage(kListPage);
  ui_.resultList->scrollToTop();
}

void RetrievalController::showOrderChoice(ResultOrder order) {
  // Extracted sentences have no hit to sort by.
  const bool sortable = session_.shown().kind == ResultKind::Search;
  const std::array<QAction*, 3> actions = order_actions(ui_);
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const bool chosen = i == static_cast<std::size_t>(order);
    actions[i]->setChecked(chosen);
    actions[i]->setEnabled(sortable || chosen);
  }
  const std::array<QAction*, 3> collations = collation_actions(ui_);
  for (std::size_t i = 0; i < collations.size(); ++i) {
    collations[i]->setChecked(i == static_cast<std::size_t>(session_.shown_collation()));
    collations[i]->setEnabled(sortable);
  }
}

void RetrievalController::sortResults(ResultOrder order) {
  sortResults(order, session_.shown_collation());
}

void RetrievalController::sortResults(ResultOrder order, Collation collation) {
  if (sort_.running() || search_.running()) return;
  // The item the user was reading stays selected and in view.
  const QModelIndex current = ui_.resultList->currentIndex();
  std::optional<ResultItem> reading;
  if (current.isValid()) reading = session_.shown().items[static_cast<std::size_t>(current.row())];
  std::optional<SortJob> job = session_.sort_job(order, collation);
  if (!job || job->list->size() <= kForegroundSortLimit) {
    const ResultOrder before = session_.shown_order();
    const Collation collated = session_.shown_collation();
    std::shared_ptr<const ResultList> replaced = session_.shown_shared();
    if (!session_.sort_shown(order, collation)) order = before;
    ui::release_in_background(std::move(replaced));
    if (session_.shown_order() != before ||
        (order != ResultOrder::Document && session_.shown_collation() != collated))
      list_model_->refresh();
    showSorted(order, reading);
    return;
  }
  // A long list: sorted on a worker, the window usable and the progress bar moving meanwhile.
  sort_.start([job = *job](const std::atomic<bool>&) { return sorted_items(job); },
              [this, job = *job, reading](ResultList sorted, bool) {
                updateBusyBar();
                std::shared_ptr<const ResultList> replaced = session_.shown_shared();
                if (!session_.accept_sort(job, std::move(sorted))) return;  // a new list meanwhile
                ui::release_in_background(std::move(replaced));
                list_model_->refresh();
                showSorted(job.order, reading);
              });
  updateBusyBar();
}

void RetrievalController::showSorted(ResultOrder order, std::optional<ResultItem> reading) {
  showOrderChoice(order);
  ui_.resultList->scrollToTop();
  if (!reading) return;
  const std::vector<ResultItem>& items = session_.shown().items;
  const auto found = std::find(items.begin(), items.end(), *reading);
  if (found == items.end()) return;
  showRow(static_cast<int>(found - items.begin()));
}

void RetrievalController::showRow(int row) {
  const QModelIndex index = list_model_->index(row);
  if (!index.isValid()) return;
  ui_.resultList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollWhenLaidOut(index);
}

void RetrievalController::scrollWhenLaidOut(const QModelIndex& row) {
  scroll_target_ = row;
  followScrollTarget(0);
}

void RetrievalController::followScrollTarget(int tries) {
  // A new list (a model reset) invalidates the target.
  if (!scroll_target_.isValid()) return;
  QListView* list = ui_.resultList;
  const QRect rect = list->visualRect(scroll_target_);
  // Until the layout reaches the row, its place is not yet where the row is.
  if ((rect.isValid() && list->indexAt(rect.center()) == scroll_target_) || tries > 1000) {
    list->scrollTo(scroll_target_, QAbstractItemView::PositionAtCenter);
    scroll_target_ = QPersistentModelIndex();
    return;
  }
  QTimer::singleShot(10, this, [this, tries] { followScrollTarget(tries + 1); });
}

void RetrievalController::clearResults(bool aside) {
  grid_model_->clear();  // it shows the last search's own rows
  if (aside) {
    session_.set_search_aside();
  } else {
    session_.clear_search();
  }
  list_model_->setMark({});
  list_model_->refresh();
  showListStatus(QString());
  ui_.hitLine->clear();
  ui_.hitLine->setToolTip(QString());
}

void RetrievalController::clearBottomPanel() {
  ui_.bottomPanel->clear();
  ui_.bottomPanel->setExtraSelections({});
}

void RetrievalController::search() {
  if (stop_ || search_.running() || sort_.running()) return;
  SearchForm form;
  form.keyword_text = to_u16(ui_.keywordBox->text());
  form.mode_text = to_u16(ui_.modeBox->currentText());
  form.n_text = to_u16(ui_.countBox->text());
  form.left_text = to_u16(ui_.leftCountBox->text());
  form.right_text = to_u16(ui_.rightCountBox->text());
  form.fold_text = to_u16(ui_.foldBox->currentText());
  form.pattern = ui_.patternBox->isChecked();
  Outcome<SearchPlan> plan = session_.plan_search(form);
  if (!plan) {
    ui::show_message(main_, utf8(plan.refusal_text()));
    return;
  }
  session_.remember_keyword(form.keyword_text);

  // Nothing of an earlier search or extraction may pass for part of this one; it is only set
  // aside, so that a stopped search leaves the earlier results as they were, where they were read.
  aside_row_ = ui_.resultList->currentIndex().row();
  aside_mark_ = list_model_->mark();
  clearResults(true);
  clearBottomPanel();
  ui_.threadInfoBox->clear();
  showListFromTop();
  ui_.progressBar->setRange(0, 100);
  ui_.progressBar->setValue(0);
  ui_.progressBar->show();
  beginStoppable([this] { search_.stop(); });

  auto percent = std::make_shared<std::atomic<int>>(0);
  auto work = [this, percent, plan = std::move(*plan)](const std::atomic<bool>& stop) mutable {
    SearchOptions options;
    options.cancel = &stop;
    options.progress = [this, percent](std::size_t done, std::size_t total) {
      const int now = total ? static_cast<int>(done * 100 / total) : 100;
      // Workers finish out of order; only a rise is worth a repaint.
      int shown = percent->load();
      while (now > shown && !percent->compare_exchange_weak(shown, now)) {}
      if (now > shown) emit searchProgress(now);
    };
    SearchResults results = session_.run_search(std::move(plan), options);
    // The documents without hits and the workers' scratch are freed by now; the window would
    // otherwise keep their memory resident until it closes. A command line run simply ends.
    platform::release_free_memory();
    return results;
  };
  search_.start(std::move(work), [this](SearchResults results, bool stopped) {
    finishSearch(std::move(results), stopped);
  });
}

void RetrievalController::finishSearch(SearchResults results, bool stopped) {
  endStoppable();
  updateBusyBar();
  // A pattern that reached its limit stopped the search too: partial results would pass for all
  // there are.
  if (stopped || results.stopped) {
    session_.restore_search();
    list_model_->setMark(aside_mark_);
    list_model_->refresh();
    showOrderChoice(session_.shown_order());
    showRow(aside_row_);
    if (const SearchResults* earlier = session_.last_search()) {
      grid_model_->setResults(*earlier);
      ui_.hitLine->setText(to_qstring(earlier->hit_line()));
      ui_.hitLine->setToolTip(earlier->request.finds_forms() ? to_qstring(earlier->forms_text())
                                                             : QString());
    }
    showListStatus(ui::text_of(Message::SearchStopped));
    if (results.stopped) ui::show_message(main_, *results.stopped);
    emit searchFinished();
    return;
  }
  // The workers' reports may arrive out of order, the last of them below 100.
  emit searchProgress(100);
  const SearchResults& last = session_.accept_search(std::move(results));
  list_model_->setMark({});
  list_model_->refresh();
  showOrderChoice(ResultOrder::Document);
  showListFromTop();
  grid_model_->setResults(last);
  showListStatus(to_qstring(last.status_line()));
  ui_.hitLine->setText(to_qstring(last.hit_line()));
  ui_.hitLine->setToolTip(last.request.finds_forms() ? to_qstring(last.forms_text()) : QString());

  // The displayed document now shows the hits of this search.
  if (view_->hasDocument()) view_->setHits(session_.hits_in(view_->document(), *view_->text()));

  if (!last.unreadable.empty()) {
    ui::show_message(main_, utf8(unreadable_documents_text(last.unreadable)));
  }
  emit searchFinished();
}

void RetrievalController::showDocument(const Document& document) {
  std::vector<Hit> hits;
  DocumentText text = session_.read_document(document, &hits);
  if (!text) {
    ui::show_message(main_, utf8(unreadable_document_text(document)));
    return;
  }
  // Filling the view with a text of many megabytes takes a moment; say so.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  view_->showDocument(document, text, std::move(hits));
  QGuiApplication::restoreOverrideCursor();
  document_status_ =
      utf8(displayed_document_status(utf16_to_utf8(document.display_name), character_count(*text)));
  ui_.tabs->setCurrentPage(kFullTextPage);
  showPageStatus();
}

void RetrievalController::showHit(const Document& document, std::size_t hit_start) {
  showDocument(document);
  if (view_->hasDocument() && view_->document() == document) view_->selectHitFrom(hit_start);
}

void RetrievalController::nextHit() {
  if (!view_->hasDocument()) {
    ui::show_message(main_, Message::NoDocumentDisplayed);
    return;
  }
  if (!session_.last_search()) {
    ui::show_message(main_, Message::NoSearchYet);
    return;
  }
  if (!view_->selectNextHit()) ui::show_message(main_, Message::LastPositionReached);
}

void RetrievalController::showItemLine(std::size_t index) {
  const std::optional<Passage> line = session_.line_of(index, kPanelReach);
  if (!line) return;
  const ResultList& list = session_.shown();
  const ResultItem& item = list.items[index];
  const std::u16string_view text = *list.texts.at(item.document);
  const std::size_t hit_end = std::min(item.hit_start + item.hit_length, text.size());
  const std::size_t begin = line->start;

  const QString name = QStringLiteral("《") +
                       to_qstring(list.documents.at(item.document).display_name) +
                       QStringLiteral("》");
  const std::u16string_view shown = text.substr(begin, line->length);
  ui_.bottomPanel->setPlainText(name + view_text(shown));

  const LineBreakMap map(shown);
  QTextCursor hit(ui_.bottomPanel->document());
  const auto offset = static_cast<std::size_t>(name.size());
  hit.setPosition(static_cast<int>(offset + map.toView(item.hit_start - begin)));
  hit.setPosition(static_cast<int>(offset + map.toView(hit_end - begin)), QTextCursor::KeepAnchor);
  QTextCharFormat format;
  format.setBackground(kPanelHitBackground);
  QList<QTextEdit::ExtraSelection> selections{QTextEdit::ExtraSelection{hit, format}};
  // A collocate's or cluster's marks, where the list shows them: in the item's contexts.
  QTextCharFormat marked;
  marked.setBackground(ui::kContextMarkBackground);
  const auto mark_in = [&](std::size_t from, std::size_t to) {
    from = std::max(from, begin);
    to = std::min(to, begin + line->length);
    if (from >= to) return;
    const QString context = to_qstring(text.substr(from, to - from));
    for (const auto& [start, length] : ui::mark_ranges(context, list_model_->mark())) {
      const std::size_t at = from + static_cast<std::size_t>(start) - begin;
      QTextCursor cursor(ui_.bottomPanel->document());
      cursor.setPosition(static_cast<int>(offset + map.toView(at)));
      cursor.setPosition(
          static_cast<int>(offset + map.toViewEnd(at + static_cast<std::size_t>(length))),
          QTextCursor::KeepAnchor);
      selections.append(QTextEdit::ExtraSelection{cursor, marked});
    }
  };
  mark_in(item.start, item.hit_start);
  mark_in(hit_end, item.start + item.length);
  ui_.bottomPanel->setExtraSelections(selections);
  QTextCursor caret(ui_.bottomPanel->document());
  caret.setPosition(hit.selectionStart());
  ui_.bottomPanel->setTextCursor(caret);
  ui_.bottomPanel->ensureCursorVisible();
}

ui::DesignedWindow* RetrievalController::openContext(std::size_t index) {
  const std::optional<Passage> passage = session_.context_of(index);
  if (!passage) return nullptr;
  // A document read again that changed or went since the search has no passage to show.
  const ResultList& list = session_.shown();
  const std::uint32_t document = list.items[index].document;
  if (list.texts.at(document).lost()) {
    ui::show_message(main_, utf8(unreadable_document_text(list.documents.at(document))));
    return nullptr;
  }
  return open_context_window(session_.shown(), index, *passage, main_);
}

}  // namespace lantaro
