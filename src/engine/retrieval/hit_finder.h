#pragma once
// The hits of one document and their items: the matcher's byte prefilter on the undecoded bytes,
// then the matcher on what must be decoded, then the items' windows. One finder per worker: it
// keeps its buffers from one document to the next.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/common/codepage.h"
#include "engine/retrieval/item_builder.h"
#include "engine/retrieval/matcher.h"

namespace lantaro {

// Hits by their text, for a search that counts the forms it found.
using FormCounts = std::unordered_map<std::u16string, std::size_t>;

class HitFinder {
 public:
  // `offsets`: whether the items need their places in the document's text; without, the places
  // are relative to some point before each item and the characters between hits go uncounted.
  // `forms`: where to count the texts the hits had, or null when they go uncounted.
  // `in_place`: whether the items of each document are handed on before the next is read (and
  // before trim()), so that their spans may stay in the text read (FoundItems::in_place).
  HitFinder(const Matcher& matcher, ItemReach reach, bool offsets, FormCounts* forms, bool in_place)
      : matcher_(matcher),
        prefilter_(matcher.prefilter()),
        reach_(reach),
        offsets_(offsets),
        in_place_(in_place),
        forms_(forms) {}

  // Whether the bytes can hold a hit, as far as the prefilter tells.
  bool may_hit(const DocumentBody& body) const;
  // Appends the items of a document given as bytes, each with its span kept in `found`.
  void find_in_bytes(const DocumentBody& body, FoundItems& found);
  // The same for a decoded text.
  void find_in_text(std::u16string_view text, FoundItems& found);
  // From now on, hands the items of a document on as they come, for a consumer that takes them
  // before the next document is read (`in_place`): once the text matched comes to `slice`
  // characters, the items found so far go to `hand_on` (which takes them out of `found`) before
  // the finder reads on, so that a large document's decoded lines and items are never all held at
  // once. The last items of a document stay in `found`. Lines are never cut, as neither hits nor
  // their windows cross a line break.
  void hand_on_in_slices(std::size_t slice, std::function<void()> hand_on) {
    slice_ = slice;
    hand_on_ = std::move(hand_on);
  }
  // Gives back a buffer grown by a very large document rather than keep it for the search.
  void trim();

 private:
  void find_in_lines(const DocumentBody& body, FoundItems& found);
  void decode_line(const DocumentBody& line, std::size_t units);
  void items_of(std::u16string_view text, FoundItems& found, std::size_t shift = 0);
  void count_forms(std::u16string_view text);

  const Matcher& matcher_;
  BytePrefilter prefilter_;
  ItemReach reach_;
  bool offsets_;
  bool in_place_;
  FormCounts* forms_;
  std::u16string line_;         // a document decoded whole
  std::u16string lines_;        // a document's lines holding the anchor, each ended by a break
  std::size_t lines_size_ = 0;  // of lines_, whose room beyond is kept for the next ones
  std::vector<LineBounds> lines_in_;      // of those lines in lines_
  std::vector<std::size_t> lines_units_;  // and where each starts in the document's text
  std::vector<Hit> hits_;                 // reused for every document
  std::size_t slice_ = 0;                 // 0: a document's items are found all at once
  std::function<void()> hand_on_;
};

}  // namespace lantaro
