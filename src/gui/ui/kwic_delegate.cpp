/*
 * Draws keyword-in-context rows: paint() splits a row into a right-aligned left context, a hit
 * column with its own background and a right context followed by the document suffix. It reads
 * each piece from its own model role and calls hitColumn() to fix where the hit starts. Each text
 * is cut to what the row can show and flattened to one line before it is measured. A row whose
 * left role is null falls back to the style's ordinary item drawing.
 */
#include "gui/ui/kwic_delegate.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>

#include "engine/common/text.h"

namespace lantaro::ui {
namespace {

// Pixels of padding at the row's left edge and on each side of the left-context width that
// hitColumn() reserves.
constexpr int kMargin = 4;
// The hit column never lies right of this share of the row, so the right context stays readable.
constexpr double kMaxHitColumnShare = 0.5;

// A row never gets wider than this, however long its contexts: the list scrolls that far at most.
constexpr int kMaxRowWidth = 16384;

// At most `most` characters of each end of a text, never half a surrogate pair: only what a row
// can show is laid out, as measuring a context of a hundred thousand characters takes most of a
// second, for every row at every repaint.
std::u16string_view units_of(const QString& text) {
  // Views the QString's own UTF-16 buffer without copying, so the view is valid only while `text`
  // lives unchanged.
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}
// For a 10-unit text and `most` 4, the start handed to pair_safe_start is 6; a text no longer than
// `most` is returned whole.
QString last_characters(const QString& text, qsizetype most) {
  if (text.size() <= most) return text;
  const std::size_t size = units_of(text).size();
  return text.mid(static_cast<qsizetype>(
      pair_safe_start(units_of(text), size - static_cast<std::size_t>(most), size)));
}
// Keeps the first `most` units, with the end position checked by pair_safe_end.
QString first_characters(const QString& text, qsizetype most) {
  if (text.size() <= most) return text;
  return text.left(
      static_cast<qsizetype>(pair_safe_end(units_of(text), static_cast<std::size_t>(most), 0)));
}

// One line per item: line breaks and tabs inside a context would break the columns.
QString one_line(QString text) {
  // Each break is swapped for one space, so the length and every offset in the text stay the same.
  for (QChar& c : text)
    if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x2028) || c == QChar(0x2029))
      c = u' ';
  return text;
}

}  // namespace

// With width 100 and a 40-pixel suffix, an overlong context is elided to 60 pixels and the suffix
// is added whole. When the suffix is empty or alone fills the width, the whole text is elided
// instead.
QString fit_right_text(const QString& context, const QString& suffix, const QFontMetrics& metrics,
                       int width) {
  QString whole = context + suffix;
  if (metrics.horizontalAdvance(whole) <= width) return whole;
  const int suffix_width = metrics.horizontalAdvance(suffix);
  if (suffix.isEmpty() || suffix_width >= width)
    return metrics.elidedText(whole, Qt::ElideRight, width);
  return metrics.elidedText(context, Qt::ElideRight, width - suffix_width) + suffix;
}

QString fit_hit_text(const QString& hit, int suffix_width, const QFontMetrics& metrics, int room,
                     int& width) {
  // With room 300, a 100-pixel suffix leaves the hit 200; a 250-pixel suffix leaves max(50, 150) =
  // 150.
  const int hit_room = std::max(room - suffix_width, room / 2);
  width = metrics.horizontalAdvance(hit);
  if (width <= hit_room) return hit;
  QString elided = metrics.elidedText(hit, Qt::ElideMiddle, hit_room);
  width = metrics.horizontalAdvance(elided);
  return elided;
}

// Ranges are sorted by start, and at an equal start the shorter one comes first; any range
// starting before the kept one ends is dropped. For "abcab" with {"ab", "bc"}, found (0,2), (3,2),
// (1,2) sort to (0,2), (1,2), (3,2), and (1,2) is dropped.
std::vector<std::pair<qsizetype, qsizetype>> mark_ranges(const QString& text,
                                                         const QStringList& marks) {
  std::vector<std::pair<qsizetype, qsizetype>> found;
  for (const QString& mark : marks) {
    if (mark.isEmpty()) continue;
    // The next search starts after the occurrence just found, so one mark's own occurrences never
    // overlap: "aa" in "aaa" is found only at 0.
    for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, at + mark.size()))
      found.emplace_back(at, mark.size());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::pair<qsizetype, qsizetype>> ranges;
  for (const auto& range : found)
    if (ranges.empty() || range.first >= ranges.back().first + ranges.back().second)
      ranges.push_back(range);
  return ranges;
}

namespace {

// Underlays each occurrence of the marks in `text`, drawn from `x` on, with `colour`.
void underlay_marks(QPainter* painter, const QFontMetrics& metrics, const QRect& row, int x,
                    const QString& text, const QStringList& marks, const QColor& colour) {
  for (const auto& [start, length] : mark_ranges(text, marks)) {
    // A mark's x position is the pixel advance of the text before it, added to where the text
    // starts.
    const int from = x + metrics.horizontalAdvance(text.left(start));
    const int width = metrics.horizontalAdvance(text.mid(start, length));
    painter->fillRect(QRect(from, row.top() + 1, width, row.height() - 2), colour);
  }
}

}  // namespace

KwicDelegate::KwicDelegate(const QColor& hit_background, QObject* parent)
    : QStyledItemDelegate(parent), hit_background_(hit_background) {}

// Measures the style's item size on at most kMaxRowWidth / 2 + 2 units of text. With no character
// narrower than two pixels, that is enough to fill the widest allowed row.
QSize KwicDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // Measured on as much of the line as the widest row holds.
  opt.text = first_characters(opt.text, kMaxRowWidth / 2 + 2);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
  size.setWidth(std::min(size.width(), kMaxRowWidth));
  return size;
}

// Ten left characters at a 16-pixel advance want 4 + 160 + 4 = 168 pixels. A 300-pixel row caps
// this at 150.
int KwicDelegate::hitColumn(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QFontMetrics metrics(option.font);
  const int characters = index.data(KwicLeftCharactersRole).toInt();
  const int wanted = kMargin + characters * metrics.horizontalAdvance(QChar(0x4E2D)) + kMargin;
  return std::min(wanted, static_cast<int>(option.rect.width() * kMaxHitColumnShare));
}

QPalette::ColorRole selected_text_role(const QStyle* style) {
  // A proxy style carries the name of its base style, so the check looks through it.
  if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
  const bool pale =
      style && style->name().compare(QLatin1String("windowsvista"), Qt::CaseInsensitive) == 0;
  return pale ? QPalette::Text : QPalette::HighlightedText;
}

void KwicDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const QVariant left_value = index.data(KwicLeftRole);
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect row = option.rect;
  // An 800-pixel row keeps at most 402 units of each piece.
  const qsizetype most = row.width() / 2 + 2;  // no character shows narrower than two pixels
  if (!left_value.isValid()) {
    opt.text = first_characters(opt.text, most);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    return;
  }
  // The style draws only the background, selection and focus; the three pieces are drawn over them
  // below.
  opt.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const bool selected = option.state & QStyle::State_Selected;
  // The colour group follows the row's state: disabled first, then active or inactive.
  const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                             : QPalette::Inactive;
  const QColor text_colour =
      option.palette.color(group, selected ? selected_text_role(style) : QPalette::Text);

  // The left context keeps its last characters, next to the hit; the hit and right context keep
  // their first.
  const QString left = one_line(last_characters(left_value.toString(), most));
  const QString hit = one_line(first_characters(index.data(KwicHitRole).toString(), most));
  const QString right = one_line(first_characters(index.data(KwicRightRole).toString(), most));
  const QFontMetrics metrics(option.font);
  const int column = row.left() + hitColumn(option, index);

  painter->save();
  painter->setFont(option.font);
  // Clipping keeps the elided text and underlays inside this row.
  painter->setClipRect(row);
  painter->setPen(text_colour);
  const QRect left_area(row.left() + kMargin, row.top(), column - row.left() - kMargin,
                        row.height());
  const QStringList mark = index.data(KwicMarkRole).toStringList();
  // Eliding on the left keeps the end of the left context that touches the hit.
  const QString left_shown = metrics.elidedText(left, Qt::ElideLeft, left_area.width());
  // The text is right-aligned, so it starts at the area's right edge minus its own width.
  underlay_marks(painter, metrics, row,
                 left_area.left() + left_area.width() - metrics.horizontalAdvance(left_shown),
                 left_shown, mark, kContextMarkBackground);
  painter->drawText(left_area, Qt::AlignRight | Qt::AlignVCenter, left_shown);

  const QString suffix = one_line(index.data(KwicSuffixRole).toString());
  int hit_width = 0;
  const QString shown_hit = fit_hit_text(hit, metrics.horizontalAdvance(suffix), metrics,
                                         row.right() - column, hit_width);
  const QRect hit_area(column, row.top(), hit_width, row.height());
  // Inset by one pixel top and bottom, like the mark underlays, so neighbouring rows stay apart.
  painter->fillRect(hit_area.adjusted(0, 1, 0, -1), hit_background_);
  // The hit is drawn in the active text colour even when the row is selected, since it sits on
  // hit_background_.
  painter->setPen(option.palette.color(QPalette::Active, QPalette::Text));
  painter->drawText(hit_area, Qt::AlignLeft | Qt::AlignVCenter, shown_hit);

  painter->setPen(text_colour);
  const QRect right_area(column + hit_width, row.top(), row.right() - column - hit_width,
                         row.height());
  const QString right_shown = fit_right_text(right, suffix, metrics, right_area.width());
  // The citation is no context: a document's name holding the mark is left alone.
  const qsizetype context_end =
      right_shown.endsWith(suffix) ? right_shown.size() - suffix.size() : right_shown.size();
  underlay_marks(painter, metrics, row, right_area.left(), right_shown.left(context_end), mark,
                 kContextMarkBackground);
  painter->drawText(right_area, Qt::AlignLeft | Qt::AlignVCenter, right_shown);
  // Undoes the font, pen and clip set after save() above.
  painter->restore();
}

}  // namespace lantaro::ui
