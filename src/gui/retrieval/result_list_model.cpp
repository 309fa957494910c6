/*
 * Serves the session's current result list to list views, asking the source for it at every call
 * and building each row's text only when a role is requested. refresh() must follow any
 * replacement or reordering: it resets the model and recomputes the longest left context, which
 * data() hands to the KWIC delegate with every search row. Display and tooltip roles answer for
 * every list kind; the KWIC roles answer for search results only.
 */
#include "gui/retrieval/result_list_model.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "engine/common/text.h"
#include "gui/ui/kwic_delegate.h"
#include "gui/ui/qt_text.h"

namespace lantaro {

namespace {
// A view cannot address more rows than an int holds; the rest are simply not shown.
int clamp_rows(std::size_t n) {
  // Example: 3,000,000,000 items report INT_MAX rows.
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
  return static_cast<int>(n < kMax ? n : kMax);
}
}  // namespace

ResultListModel::ResultListModel(Source source, QObject* parent)
    : QAbstractListModel(parent), source_(std::move(source)) {}

void ResultListModel::refresh() {
  // The reset drops every index views hold, so the longest left context is recomputed for the new
  // list inside it.
  beginResetModel();
  const ResultList& list = results();
  std::size_t longest = 0;
  // Sentence lists have no hit, so their longest stays 0. Example: an item starting at 100 with
  // its hit at 130 contributes 30 characters.
  if (list.kind == ResultKind::Search)
    for (const ResultItem& item : list.items)
      longest = std::max(longest, item.hit_start - item.start);
  longest_left_ = clamp_rows(longest);
  endResetModel();
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return clamp_rows(results().size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  const ResultList& list = results();
  // Checked against the list's real size, which can exceed the clamped row count.
  if (!index.isValid() || index.column() != 0 || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= list.size())
    return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (role == Qt::DisplayRole) return to_qstring(list.item_text(row));
  // The whole line, and where its document lies: display names do not tell apart two documents
  // of one name in different folders.
  if (role == Qt::ToolTipRole)
    return to_qstring(list.item_text(row)) + QLatin1Char('\n') +
           QString::fromStdString(
               readable_path(std::filesystem::path(list.documents.at(list.items[row].document).path)
                                 .make_preferred()));
  // Only a search list has left, hit and right parts to return.
  if (list.kind != ResultKind::Search) return {};
  switch (role) {
    case ui::KwicLeftRole: return to_qstring(list.left_context(row));
    case ui::KwicHitRole: return to_qstring(list.hit_text(row));
    case ui::KwicRightRole: return to_qstring(list.right_context(row));
    case ui::KwicLeftCharactersRole: return longest_left_;
    case ui::KwicMarkRole: return mark_;
    case ui::KwicSuffixRole:
      return to_qstring(citation_suffix(list.documents.at(list.items[row].document).display_name));
    default: return {};
  }
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace lantaro
