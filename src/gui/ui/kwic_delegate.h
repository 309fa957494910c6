#pragma once
// Draws a list of result items as a keyword-in-context view: every hit in one column, in a
// highlight colour, with its left context right-aligned before it and the rest after it. The
// model gives the pieces through the roles below; a row without a hit is drawn as a plain line.

#include <utility>
#include <vector>

#include <QColor>
#include <QFontMetrics>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

namespace lantaro::ui {

enum KwicRole {
  KwicLeftRole = Qt::UserRole + 1,  // QString; a null QVariant: the row has no hit
  KwicHitRole,
  KwicRightRole,  // the right context
  // int, the same for every row: the longest left context in characters, so that the hit column
  // sits no further right than the list needs.
  KwicLeftCharactersRole,
  KwicSuffixRole,  // QString: drawn after the right context, names the document
  KwicMarkRole,  // QStringList, the same for every row: texts marked wherever a context shows them
};

// The text after the hit, the right context then the suffix, as it fits in `width` pixels: the
// context is cut short ("…") before the suffix is, so that a narrow row still names its document.
QString fit_right_text(const QString& context, const QString& suffix, const QFontMetrics& metrics,
                       int width);

// The hit as it fits in `room` pixels, leaving `suffix_width` for the citation where the hit can
// keep half the room: a longer hit keeps both its ends around a "…", so that the row still shows
// where the hit ends and which document it comes from.
// `width` is set to the width of what is returned.
QString fit_hit_text(const QString& hit, int suffix_width, const QFontMetrics& metrics, int room,
                     int& width);

// The colour that marks a collocate or cluster in a context: pale blue, apart from the hit's own.
inline const QColor kContextMarkBackground{0xCC, 0xE4, 0xFF};

// Where the marks occur in `text`, as (start, length) pairs in UTF-16 units, in order and not
// overlapping (where two would, the first found stays).
std::vector<std::pair<qsizetype, qsizetype>> mark_ranges(const QString& text,
                                                         const QStringList& marks);

// The palette role of a selected row's text under `style`: Windows' own style paints a pale
// selection and the text on it in the normal text colour, where the highlighted text colour
// (white) would be unreadable.
QPalette::ColorRole selected_text_role(const QStyle* style);

class KwicDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  KwicDelegate(const QColor& hit_background, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Where the hit column starts, from the row's left edge, for a row of that width.
  int hitColumn(const QStyleOptionViewItem& option, const QModelIndex& index) const;

 private:
  QColor hit_background_;
};

}  // namespace lantaro::ui
