#include "engine/retrieval/item_builder.h"

#include <algorithm>

#include "engine/common/text.h"
#include "engine/retrieval/text_scan.h"

namespace lantaro {
namespace {

// A hit and the line it lies on, in the text's offsets.
struct HitOnLine {
  std::size_t hit_start;
  std::size_t hit_end;
  std::size_t line_start;
  std::size_t line_end;
};

ResultItem window_item(std::u16string_view text, std::uint32_t document, const HitOnLine& at,
                       ItemReach reach) {
  const std::size_t start = pair_safe_start(
      text, std::max(at.line_start, at.hit_start - std::min(reach.left, at.hit_start)),
      at.hit_start);
  const std::size_t end = pair_safe_end(
      text, std::min(at.line_end, at.hit_end + std::min(reach.right, text.size() - at.hit_end)),
      at.hit_end);
  return ResultItem(document, start, end - start, at.hit_start, at.hit_end - at.hit_start);
}

// The window of a hit looking only at the stretch it could reach: at most `left` characters
// before the hit and `right` after it.
ResultItem bounded_item(std::u16string_view text, std::uint32_t document, std::size_t hit_start,
                        std::size_t hit_end, ItemReach reach) {
  const std::size_t lowest = hit_start - std::min(reach.left, hit_start);
  const char16_t* before =
      scan::find_last_line_break(text.data() + lowest, text.data() + hit_start);
  const std::size_t line_start =
      before ? static_cast<std::size_t>(before - text.data()) + 1 : lowest;
  const std::size_t end = hit_end + std::min(reach.right, text.size() - hit_end);
  const std::size_t line_end = scan::find_line_break(text.substr(0, end), hit_end);
  return window_item(text, document, {hit_start, hit_end, line_start, line_end}, reach);
}

// Walks the line breaks of a text forward along hits in text order, so that the windows of all
// hits of a document cost one pass over it, however long its lines and the display counts.
class LineCursor {
 public:
  explicit LineCursor(std::u16string_view text)
      : text_(text), next_break_(scan::find_line_break(text, 0)) {}

  // Moves to the line that holds `pos` (positions never go back).
  void advance_to(std::size_t pos) {
    while (next_break_ < pos) {
      line_start_ = next_break_ + 1;
      next_break_ = scan::find_line_break(text_, line_start_);
    }
  }
  std::size_t line_start() const { return line_start_; }
  std::size_t line_end() const { return next_break_; }

 private:
  std::u16string_view text_;
  std::size_t line_start_ = 0;
  std::size_t next_break_;
};

}  // namespace

ResultItem make_result_item(std::u16string_view text, std::uint32_t document, Hit hit,
                            std::size_t left, std::size_t right) {
  const std::size_t size = text.size();
  const std::size_t hit_start = std::min(hit.start, size);
  const std::size_t hit_end = hit_start + std::min(hit.length, size - hit_start);
  return bounded_item(text, document, hit_start, hit_end, {left, right});
}

void append_items(std::u16string_view text, const std::vector<Hit>& hits, ItemReach reach,
                  std::vector<ResultItem>& items) {
  const std::size_t span = std::max<std::size_t>(
      1, std::min(reach.left, text.size()) + std::min(reach.right, text.size()));
  if (hits.size() < text.size() / span) {
    for (const Hit& hit : hits)
      items.push_back(bounded_item(text, 0, hit.start, hit.start + hit.length, reach));
    return;
  }
  LineCursor lines(text);
  for (const Hit& hit : hits) {
    lines.advance_to(hit.start);  // a hit never holds a line break, so its line ends after it
    items.push_back(window_item(
        text, 0, {hit.start, hit.start + hit.length, lines.line_start(), lines.line_end()}, reach));
  }
}

void append_line_items(std::u16string_view text, const std::vector<Hit>& hits,
                       std::span<const LineBounds> lines, ItemReach reach,
                       std::vector<ResultItem>& items) {
  auto line = lines.begin();
  for (const Hit& hit : hits) {
    while (hit.start > line->end) ++line;  // an empty hit may sit at its line's end
    items.push_back(
        window_item(text, 0, {hit.start, hit.start + hit.length, line->start, line->end}, reach));
  }
}

void SpanBuffers::keep(std::u16string_view span, ResultItem& item) {
  constexpr std::size_t kFirst = 4096;
  if (buffers_.empty() || buffers_.back().size() >= kSpanBufferSize ||
      buffers_.back().capacity() - buffers_.back().size() < span.size()) {
    if (buffers_.size() == kMaxSpanBuffers) return;  // the span stays in the document's text
    const std::size_t last = buffers_.empty() ? kFirst / 2 : buffers_.back().capacity();
    buffers_.emplace_back().reserve(std::max(span.size(), std::min(2 * last, kSpanBufferSize)));
  }
  std::u16string& buffer = buffers_.back();
  item.chars = span_chars(buffers_.size() - 1, buffer.size());
  buffer.append(span);
}

std::u16string_view SpanBuffers::view(const ResultItem& item) const {
  const std::u16string& buffer = buffers_.at(item.chars >> ResultItem::kSpanOffsetBits);
  return std::u16string_view(buffer).substr(item.chars & (kSpanBufferSize - 1), item.length);
}

SpanBuffers::Mark SpanBuffers::mark() const {
  return {buffers_.size(), buffers_.empty() ? 0 : buffers_.back().size()};
}

void SpanBuffers::back_to(Mark mark) {
  buffers_.resize(mark.buffers);
  if (mark.buffers) buffers_.back().resize(mark.chars);
}

void SpanBuffers::clear() {
  if (buffers_.size() > 1) {
    buffers_.front().swap(buffers_.back());
    buffers_.resize(1);
  }
  if (!buffers_.empty()) buffers_.front().clear();
}

}  // namespace lantaro
