/*
 * Presents the session's LibraryTree as a one-column QAbstractItemModel. An item is identified by
 * its position in the tree, and each QModelIndex carries that number as its internal id. The row
 * and the parent come from fields stored on the item, and children_of(kNoParent) lists the top
 * level. Ticks live in the session: setTicked writes them and announces the changed check states
 * for the item and its branch. setData routes check-box edits through setTicked and then emits
 * checkToggled.
 */
#include "gui/corpus/corpus_tree_model.h"

#include <algorithm>

#include "gui/ui/artwork.h"

namespace lantaro {

CorpusTreeModel::CorpusTreeModel(Session& session, QObject* parent)
    : QAbstractItemModel(parent),
      session_(session),
      folder_(ui::tree_picture(0)),
      page_(ui::tree_picture(1)) {}

// The session's rescan sits between the reset calls, so views drop every index before the tree
// they point into is replaced.
void CorpusTreeModel::rescan() {
  beginResetModel();
  session_.rescan();
  endResetModel();
}

void CorpusTreeModel::libraryChanged() {
  // Nothing asked the model between the session's change and this: every item goes at once.
  beginResetModel();
  endResetModel();
}

// A linear scan over all items that returns the first match, or nullopt once the path is gone.
// refreshKeepingTicks calls it once per saved path.
std::optional<std::size_t> CorpusTreeModel::itemAt(std::string_view relative_path) const {
  for (std::size_t i = 0; i < tree().size(); ++i)
    if (tree()[i].relative_path == relative_path) return i;
  return std::nullopt;
}

QModelIndex CorpusTreeModel::indexOfItem(std::size_t item) const {
  // An out-of-range item, kNoParent included, gives an invalid index; this is how parent() maps
  // top-level items to the root.
  if (item >= tree().size()) return {};
  return createIndex(static_cast<int>(tree()[item].row), 0, static_cast<quintptr>(item));
}

std::size_t CorpusTreeModel::itemOf(const QModelIndex& index) const {
  // Rejects indexes from other models, and ids beyond the tree's current size.
  if (!index.isValid() || index.model() != this) return kNoParent;
  std::size_t item = static_cast<std::size_t>(index.internalId());
  return item < tree().size() ? item : kNoParent;
}

void CorpusTreeModel::setTicked(std::size_t item, bool ticked) {
  if (item >= tree().size()) return;
  session_.set_ticked(item, ticked);
  const QList<int> roles{Qt::CheckStateRole};
  QModelIndex self = indexOfItem(item);
  emit dataChanged(self, self, roles);
  // The items below form one run of rows under each directory of the branch.
  for (std::size_t i = item; i < tree()[item].end; ++i) {
    const auto& children = tree()[i].children;
    if (children.empty()) continue;
    emit dataChanged(indexOfItem(children.front()), indexOfItem(children.back()), roles);
  }
}

std::vector<Document> CorpusTreeModel::tickedDocuments() const {
  return ticked_documents(tree(), ticks());
}

bool CorpusTreeModel::anythingTicked() const {
  // Any tick counts, on a directory or a document.
  return std::any_of(ticks().begin(), ticks().end(), [](unsigned char t) { return t != 0; });
}

QModelIndex CorpusTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  std::size_t parent_item = parent.isValid() ? itemOf(parent) : kNoParent;
  // A parent index that does not belong to this model has no children here.
  if (parent.isValid() && parent_item == kNoParent) return {};
  const auto& children = tree().children_of(parent_item);
  if (static_cast<std::size_t>(row) >= children.size()) return {};
  return createIndex(row, 0, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

QModelIndex CorpusTreeModel::parent(const QModelIndex& child) const {
  std::size_t item = itemOf(child);
  if (item == kNoParent) return {};
  return indexOfItem(tree()[item].parent);
}

int CorpusTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children, as Qt expects of tree models.
  if (parent.column() > 0) return 0;
  std::size_t item = parent.isValid() ? itemOf(parent) : kNoParent;
  if (parent.isValid() && item == kNoParent) return 0;
  return static_cast<int>(tree().children_of(item).size());
}

int CorpusTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool CorpusTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant CorpusTreeModel::data(const QModelIndex& index, int role) const {
  std::size_t item = itemOf(index);
  if (item == kNoParent) return {};
  const LibraryItem& entry = tree()[item];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return QString::fromStdU16String(entry.label);
    case Qt::DecorationRole: return entry.is_directory ? folder_ : page_;
    case Qt::CheckStateRole: return ticks()[item] ? Qt::Checked : Qt::Unchecked;
    default: return {};
  }
}

bool CorpusTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  std::size_t item = itemOf(index);
  if (item == kNoParent || role != Qt::CheckStateRole) return false;
  // Any state other than Unchecked, PartiallyChecked included, ticks the item and its branch.
  bool ticked = value.toInt() != Qt::Unchecked;
  setTicked(item, ticked);
  // Emitted after the session holds the new ticks, so listeners read the updated state.
  emit checkToggled(static_cast<int>(item), ticked ? 1 : 0);
  return true;
}

Qt::ItemFlags CorpusTreeModel::flags(const QModelIndex& index) const {
  if (itemOf(index) == kNoParent) return Qt::NoItemFlags;
  // Labels are names on disk: never editable here.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

}  // namespace lantaro
