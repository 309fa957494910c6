/*
 * Connects the main window's corpus tree view to a CorpusTreeModel over the session's library, and
 * turns the view's key and mouse events into tagged signals. The event filter on the view and its
 * viewport records a cause (keyboard, mouse or other). onCurrentChanged attaches that cause to
 * selectionChangedWithCause, and setCause puts it back to other on the next turn of the event
 * loop. Check-box clicks are intercepted, so a press and release on the same box toggles the tick
 * without the mouse moving the selection. Model toggles come back through onCheckToggled as queued
 * checkChanged signals. Open branches and the current item are tracked by relative path, so
 * refreshKeepingTicks can restore them after the library is read again; rebuild drops them.
 */
#include "gui/corpus/corpus_controller.h"

#include <utility>

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>

#include "engine/common/messages.h"
#include "gui/corpus/add_corpus_window.h"
#include "gui/corpus/corpus_tree_model.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/tab_control.h"
#include "gui/ui/user_prompts.h"
#include "gui/ui/window_builder.h"

namespace lantaro {
namespace {

// Cause codes as the header's signals give them, 0 keyboard, 1 mouse, 2 other; cause_ starts at 2.
constexpr int kKeyboard = 0;
constexpr int kMouse = 1;
constexpr int kOther = 2;

}  // namespace

// Builds the style option the view would paint the item with, so the style reports the indicator
// rectangle where it is drawn. An invalid index gives an empty rect, which contains no point, so
// hit tests fail.
QRect corpus_check_box_rect(const QTreeView* view, const QModelIndex& index) {
  if (!index.isValid()) return {};
  QStyleOptionViewItem option;
  option.initFrom(view->viewport());
  option.widget = view;
  option.rect = view->visualRect(index);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                    QStyleOptionViewItem::HasDecoration;
  option.decorationSize = view->iconSize().isValid()
                              ? view->iconSize()
                              : QSize(view->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                      view->style()->pixelMetric(QStyle::PM_SmallIconSize));
  option.text = index.data(Qt::DisplayRole).toString();
  option.checkState = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
  // The view has a single column, so each item is both first and last in its row.
  option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
  return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
}

CorpusController::CorpusController(ui::DesignedWindow* main, const ui::MainWindowControls& ui,
                                   Session& session)
    : QObject(main), main_(main), session_(session) {
  view_ = ui.corpusTree;
  model_ = new CorpusTreeModel(session_, this);
  connect(model_, &CorpusTreeModel::checkToggled, this, &CorpusController::onCheckToggled);
  // The designed tree comes with placeholder items in a model of its own; they go now.
  QAbstractItemModel* placeholders = view_->model();
  QItemSelectionModel* old_selection = view_->selectionModel();
  view_->setModel(model_);
  if (placeholders && placeholders->parent() == view_) placeholders->deleteLater();
  if (old_selection) old_selection->deleteLater();
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setExpandsOnDoubleClick(true);
  // Every row is one line: lets Qt skip measuring a hundred thousand items.
  view_->setUniformRowHeights(true);
  // Connected after setModel, because the selection model taken before it is the old one and would
  // never report.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { onCurrentChanged(current); });
  // Indexes that do not map to an item (kNoParent) are ignored, so only real library paths are
  // recorded.
  connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (std::size_t item = model_->itemOf(index); item != kNoParent)
      expanded_.insert(model_->tree()[item].relative_path);
  });
  connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (std::size_t item = model_->itemOf(index); item != kNoParent)
      expanded_.erase(model_->tree()[item].relative_path);
  });
  // Key presses arrive at the view, mouse events at its viewport; both are filtered.
  view_->installEventFilter(this);
  viewport_ = view_->viewport();
  view_->viewport()->installEventFilter(this);
  // The tree's context menu: everything ticked or unticked at once.
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* menu = new QMenu(view_);
  for (const auto& [name, ticked] : {std::pair(ui::main_controls::tickAll, true),
                                     std::pair(ui::main_controls::untickAll, false)}) {
    QAction* action = menu->addAction(name.text());
    action->setObjectName(name.text());
    connect(action, &QAction::triggered, this,
            [this, ticked = ticked] { model_->setAllTicked(ticked); });
  }
  // Shown without a nested event loop, so nothing waits on it.
  connect(view_, &QWidget::customContextMenuRequested, menu,
          [this, menu](const QPoint& at) { menu->popup(view_->viewport()->mapToGlobal(at)); });
  connect(ui.refreshButton, &QAbstractButton::clicked, this, &CorpusController::rebuild);
  connect(ui.addCorpusButton, &QAbstractButton::clicked, this,
          &CorpusController::openAddCorpusWindow);
  // Problems with the corpus folder are reported as soon as the tree first shows the library.
  reportUnusableFolder();
}

std::vector<Document> CorpusController::tickedDocuments() const {
  return model_->tickedDocuments();
}

bool CorpusController::anythingTicked() const { return model_->anythingTicked(); }

const LibraryTree& CorpusController::tree() const { return model_->tree(); }

const std::vector<unsigned char>& CorpusController::ticks() const { return model_->ticks(); }

void CorpusController::rebuild() {
  // The rescan unticks everything and closes every branch, so the saved paths would only reopen
  // what the user is told is gone.
  expanded_.clear();
  current_.clear();
  model_->rescan();
  reported_unlisted_.clear();  // asked for anew: told anew
  reportUnusableFolder();
}

void CorpusController::reportUnusableFolder() {
  const RunDirectory& run = session_.run_directory();
  if (corpus_folder_unusable(run.corpus_path()))
    ui::show_message(main_,
                     QString::fromStdString(corpus_folder_unusable_message(run.corpus_folder())));
  reportUnlistedFolders();
}

void CorpusController::reportUnlistedFolders() {
  // Every import and new folder reads the library again: the same box after each would only be
  // in the way, so it comes again only when the folders differ.
  const std::vector<std::string>& unlisted = session_.library().unlisted_folders();
  // An empty list after a non-empty one is recorded silently, so the same folders reappearing
  // later are reported again.
  if (unlisted == reported_unlisted_) return;
  reported_unlisted_ = unlisted;
  if (!unlisted.empty())
    ui::show_message(main_, QString::fromStdString(session_.unlisted_folders_text()));
}

void CorpusController::refreshKeepingTicks() {
  // The tree the paths were recorded in is gone already: only paths lead back.
  const std::set<std::string> expanded = std::exchange(expanded_, {});
  const std::string current = current_;
  model_->libraryChanged();
  if (view_) {
    for (const std::string& path : expanded)
      if (auto item = model_->itemAt(path)) view_->expand(model_->indexOfItem(*item));
    if (auto item = model_->itemAt(current)) {
      // Restoring the current item is the program's doing: it reports cause 2, not the cause of
      // whatever input event is being handled, which is then put back.
      const int saved = cause_;
      cause_ = kOther;
      view_->setCurrentIndex(model_->indexOfItem(*item));
      cause_ = saved;
    }
  }
  reportUnlistedFolders();
}

void CorpusController::openAddCorpusWindow() {
  // add_window_ is a QPointer, so it turns null once the window is destroyed, and a new window is
  // built.
  if (add_window_) {
    add_window_->open();  // already open: bring it to the front
    return;
  }
  ui::DesignedWindow* window = ui::build_window(ui::WindowId::AddCorpus, main_);
  auto* add = new AddCorpusWindow(window, session_);
  connect(add, &AddCorpusWindow::libraryChanged, this, &CorpusController::refreshKeepingTicks);
  add_window_ = window;
  window->open();
}

// Repeated calls within one event-loop turn only overwrite cause_, and a single zero-delay timer
// is queued. Example: a key press sets 0; the currentChanged it triggers runs in the same turn and
// reports 0; the timer then sets 2.
void CorpusController::setCause(int cause) {
  cause_ = cause;
  // The cause belongs to the input event being handled now; anything later is the program's.
  if (reset_pending_) return;
  reset_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    cause_ = kOther;
    reset_pending_ = false;
  });
}

void CorpusController::onCurrentChanged(const QModelIndex& current) {
  std::size_t item = model_->itemOf(current);
  // An invalid current index (e.g. after a model reset) leaves current_ at the last real path, so
  // it can still be restored.
  if (item == kNoParent) return;
  current_ = model_->tree()[item].relative_path;
  emit selectionChangedWithCause(static_cast<int>(item), cause_);
}

void CorpusController::toggle(const QModelIndex& index) {
  std::size_t item = model_->itemOf(index);
  if (item == kNoParent) return;
  // Goes through setData, so a keyboard or box toggle emits checkToggled just as any other check
  // edit does.
  model_->setData(index, model_->isTicked(item) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void CorpusController::onCheckToggled(int item, int state) {
  QModelIndex index = model_->indexOfItem(static_cast<std::size_t>(item));
  // The toggled item becomes current with cause 2, so the selection follows the tick without
  // looking like user navigation.
  if (view_ && view_->currentIndex() != index) {
    int saved = cause_;
    cause_ = kOther;
    view_->setCurrentIndex(index);
    cause_ = saved;
  }
  // Delivered after the toggle has fully taken effect, as the next event.
  QMetaObject::invokeMethod(
      this, [this, item, state] { emit checkChanged(item, state); }, Qt::QueuedConnection);
}

bool CorpusController::eventFilter(QObject* watched, QEvent* event) {
  if (!view_) return false;
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Consumed even with no current item, so the view's own handling of these keys never runs as
    // well.
    if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) {
      if (view_->currentIndex().isValid()) toggle(view_->currentIndex());
      return true;
    }
    // Enter opens a document as a double click does (a folder opens and closes as before).
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      const std::size_t item = model_->itemOf(view_->currentIndex());
      // Directories fall through to the view's default Enter handling.
      if (item != kNoParent && !model_->tree()[item].is_directory) {
        emit documentActivated(model_->tree().document(item));
        return true;
      }
    }
    // Any other key passes through with cause 0, so the navigation it causes is reported as
    // keyboard.
    setCause(kKeyboard);
    return false;
  }
  // viewport_ is compared by address, never dereferenced.
  if (watched != viewport_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      QPoint at = mouse->position().toPoint();
      QModelIndex index = view_->indexAt(at);
      bool double_click = event->type() == QEvent::MouseButtonDblClick;
      // Emitted for every double click in the viewport, on any button and even off the items,
      // before the box test.
      if (double_click) emit doubleClicked();
      // A left press on a box is consumed and its item remembered, so the view neither selects nor
      // toggles on its own.
      if (mouse->button() == Qt::LeftButton && index.isValid() &&
          corpus_check_box_rect(view_, index).contains(at)) {
        // The box toggles on release; the tree itself must not select the item by mouse.
        pressed_on_box_ = model_->itemOf(index);
        return true;
      }
      pressed_on_box_ = kNoParent;
      if (double_click) {
        std::size_t item = model_->itemOf(index);
        if (item != kNoParent && !model_->tree()[item].is_directory) {
          Document document = model_->tree().document(item);
          emit documentActivated(document);
        }
      }
      // Right and middle presses count as cause 2.
      setCause(mouse->button() == Qt::LeftButton ? kMouse : kOther);
      return false;
    }
    case QEvent::MouseButtonRelease: {
      if (pressed_on_box_ == kNoParent) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      QPoint at = mouse->position().toPoint();
      QModelIndex index = view_->indexAt(at);
      std::size_t pressed = pressed_on_box_;
      pressed_on_box_ = kNoParent;
      // The tick changes only if the release lands on the box of the same item; dragging off
      // cancels, but the release is still consumed.
      if (model_->itemOf(index) == pressed && corpus_check_box_rect(view_, index).contains(at))
        toggle(index);
      return true;
    }
    case QEvent::MouseMove:
      // While a box press is pending, moves are consumed, so the view does not start a drag
      // selection.
      if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) setCause(kMouse);
      return pressed_on_box_ != kNoParent;
    default: return false;
  }
}

}  // namespace lantaro
