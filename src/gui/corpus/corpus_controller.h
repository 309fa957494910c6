#pragma once
// The corpus tree of the main window: shows the session's library and ticks, turns the tree's
// mouse and keyboard input into its three events, and opens the add-corpus window.

#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QRect>

#include "engine/common/run_directory.h"
#include "engine/corpus/document.h"
#include "engine/corpus/library_tree.h"
#include "engine/session/session.h"
#include "gui/ui/designed_window.h"
#include "gui/ui/window_controls.h"

class QModelIndex;
class QTreeView;

namespace lantaro {

class CorpusTreeModel;

class CorpusController : public QObject {
  Q_OBJECT

 public:
  // Shows the session's library at once: the placeholder items of the designed tree are gone from
  // here on.
  CorpusController(ui::DesignedWindow* main, const ui::MainWindowControls& ui, Session& session);

  std::vector<Document> tickedDocuments() const;  // tree order
  // The tree shown and its ticks (one entry per item), for the session's checks.
  const LibraryTree& tree() const;
  const std::vector<unsigned char>& ticks() const;
  bool anythingTicked() const;  // any item, directory or document
  // Reads the library again (刷新文献): every item unticked, every branch closed.
  void rebuild();
  // After the session read the library again (an import, a new directory): the tree shows the
  // change and keeps the user's ticks, open branches and current item.
  void refreshKeepingTicks();

  CorpusTreeModel* model() const { return model_; }
  QTreeView* view() const { return view_; }
  const RunDirectory& runDirectory() const { return session_.run_directory(); }
  // The add-corpus window while it is open.
  ui::DesignedWindow* addCorpusWindow() const { return add_window_; }
  void openAddCorpusWindow();

 signals:
  // Double-click on a document. When nothing is connected, the document is shown read-only on
  // the second page of the result tabs.
  void documentActivated(const lantaro::Document& document);
  // The tree's events. Causes: 0 keyboard, 1 mouse, 2 anything else (the program, the tree
  // itself, a check box toggle, a right click). States: 0 unticked, 1 ticked.
  void selectionChangedWithCause(int index, int cause);
  void doubleClicked();
  void checkChanged(int index, int state);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onCurrentChanged(const QModelIndex& current);
  void onCheckToggled(int item, int state);
  void toggle(const QModelIndex& index);
  void setCause(int cause);
  // A message when the corpus folder's path is taken by something that is not a folder, and one
  // naming the folders whose documents the library lacks because they could not be listed.
  void reportUnusableFolder();
  void reportUnlistedFolders();

  ui::DesignedWindow* main_;
  Session& session_;
  QTreeView* view_ = nullptr;
  // Compared by address only: events still arrive while the view is being destroyed.
  const QObject* viewport_ = nullptr;
  CorpusTreeModel* model_ = nullptr;
  QPointer<ui::DesignedWindow> add_window_;
  int cause_ = 2;
  bool reset_pending_ = false;
  std::size_t pressed_on_box_ = static_cast<std::size_t>(-1);
  // The open branches and the current item by path, kept up to date, so that they can be found
  // again in a library read anew.
  std::set<std::string> expanded_;
  std::string current_;
  // The folders last named as unlisted.
  std::vector<std::string> reported_unlisted_;
};

// Where the check box of an item is drawn in the view's viewport.
QRect corpus_check_box_rect(const QTreeView* view, const QModelIndex& index);

}  // namespace lantaro
