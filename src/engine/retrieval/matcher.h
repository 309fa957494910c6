#pragma once
// The matching rules, in one place: exact code units, line by line (no hit crosses a line
// break), candidates from each line's start, hits never overlap.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/retrieval/byte_search.h"
#include "engine/retrieval/search_request.h"

namespace lantaro {

struct Hit {
  std::size_t start = 0;  // UTF-16 offset in the decoded text
  std::size_t length = 0;
  friend bool operator==(const Hit&, const Hit&) = default;
};

// All hits of the request in the text, in text order.
std::vector<Hit> find_hits(std::u16string_view text, const SearchRequest& request);
// The same into `hits` (cleared first), so that a caller searching many texts reuses one buffer.
void find_hits(std::u16string_view text, const SearchRequest& request, std::vector<Hit>& hits);

// Bytes the search looks for before it decodes anything: only the lines holding the anchor's bytes
// can hold a hit (every hit holds the anchor, and no other bytes decode to it), and a document
// without the other's bytes holds none. No anchor: documents are decoded whole.
struct BytePrefilter {
  const KeywordBytes* anchor = nullptr;
  const KeywordBytes* other = nullptr;
};

// What the search asks of a document's text: its hits, and the bytes worth looking for first.
// The literal keywords are one kind; others (folded forms, patterns) implement the same two calls.
class Matcher {
 public:
  virtual ~Matcher() = default;
  // All hits in the text, in text order, into `hits` (cleared first). A hit never crosses a line
  // break, so a line can be matched on its own.
  virtual void find(std::u16string_view text, std::vector<Hit>& hits) const = 0;
  // Valid as long as the matcher is.
  virtual BytePrefilter prefilter() const = 0;
};

// The one- or two-keyword rules above.
class LiteralMatcher final : public Matcher {
 public:
  explicit LiteralMatcher(const SearchRequest& request);
  void find(std::u16string_view text, std::vector<Hit>& hits) const override {
    find_hits(text, request_, hits);
  }
  BytePrefilter prefilter() const override;

 private:
  SearchRequest request_;
  KeywordBytes first_, second_;
};

// The matcher a request asks for.
std::unique_ptr<Matcher> make_matcher(const SearchRequest& request);

}  // namespace lantaro
