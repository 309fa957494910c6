#pragma once
// Items from hits: the window of each hit (up to the display counts either side, within its line,
// never cutting a surrogate pair), and the characters of the items' spans kept together so that
// the items stay small.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/retrieval/matcher.h"
#include "engine/retrieval/result_list.h"

namespace lantaro {

// The result item window of a hit: up to `left` characters before and `right` after, never
// crossing a line break and never cutting a surrogate pair.
ResultItem make_result_item(std::u16string_view text, std::uint32_t document, Hit hit,
                            std::size_t left, std::size_t right);

// The display counts of a search's items.
struct ItemReach {
  std::size_t left = 0;
  std::size_t right = 0;
};

// The items of a text's hits (document index 0, filled in later), appended in hit order. Each
// window usually looks only at the few characters it can show; when the hits are so many, or the
// counts so large, that this would cost more than the text itself, one pass over the text's line
// breaks serves them all.
void append_items(std::u16string_view text, const std::vector<Hit>& hits, ItemReach reach,
                  std::vector<ResultItem>& items);
// Where a line of a text starts and ends.
struct LineBounds {
  std::size_t start;
  std::size_t end;
};
// The same for a text whose lines holding the hits are known: `lines` in text order, every hit on
// one of them.
void append_line_items(std::u16string_view text, const std::vector<Hit>& hits,
                       std::span<const LineBounds> lines, ItemReach reach,
                       std::vector<ResultItem>& items);

// The characters of items' spans, in buffers that are never reallocated, so a million items cost
// no copies, and the slack is a part of the last buffer. A span starts within the first
// kSpanBufferSize characters of its buffer (a longer span has one of its own), so that its place
// fits the item's 32 bits.
class SpanBuffers {
 public:
  // Copies `span` and records its place in item.chars (left as it is when the buffers ran out:
  // the span then stays in the document's text).
  void keep(std::u16string_view span, ResultItem& item);
  // The characters of an item kept here.
  std::u16string_view view(const ResultItem& item) const;

  // A point to go back to, dropping the spans kept since.
  struct Mark {
    std::size_t buffers = 0;
    std::size_t chars = 0;
  };
  Mark mark() const;
  void back_to(Mark mark);
  // Empties them, keeping only the largest buffer's room for what comes next.
  void clear();

  std::vector<std::u16string>& buffers() { return buffers_; }

 private:
  std::vector<std::u16string> buffers_;
};

// Items found by one worker, with their spans' characters: kept in `spans`, or, for items handed
// on before the next document is read, left in the text the finder read (`in_place`, where each
// item's span starts at its `chars`).
struct FoundItems {
  std::vector<ResultItem> items;
  SpanBuffers spans;
  std::optional<std::u16string_view> in_place;
  std::u16string_view span(const ResultItem& item) const {
    return in_place ? in_place->substr(item.chars, item.length) : spans.view(item);
  }
};

}  // namespace lantaro
