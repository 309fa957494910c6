#pragma once
// The add-corpus window's behaviour: a location tree of the library's directories, the choice
// of a file, importing it as a document and creating directories. Lives as long as its window.

#include <optional>
#include <string>

#include <QObject>

#include "engine/session/session.h"
#include "gui/ui/window_controls.h"

class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QTreeView;

namespace lantaro {

namespace ui {
class DesignedWindow;
}

class AddCorpusWindow : public QObject {
  Q_OBJECT

 public:
  // Fills the location tree when the window raises created; imports and new directories go
  // through the session.
  AddCorpusWindow(ui::DesignedWindow* window, Session& session);

  ui::DesignedWindow* window() const { return window_; }
  QStandardItemModel* locationModel() const { return locations_; }
  // The directory selected in the location tree ("" for the corpus folder itself).
  const std::optional<std::string>& target() const { return target_; }

  // Reads the library again and rebuilds the location tree from it, keeping the selected
  // directory.
  void fillLocations();
  void chooseFile();
  void importDocument();
  void createDirectory();

 signals:
  // The session read the library again (a document imported, a directory created, the locations
  // filled).
  void libraryChanged();

 private:
  void onLocationChanged();
  // The location tree from the session's library as it is.
  void showLocations();

  ui::DesignedWindow* window_;
  Session& session_;
  const ui::AddCorpusControls ui_;
  QStandardItemModel* locations_;
  std::optional<std::string> target_;
};

}  // namespace lantaro
