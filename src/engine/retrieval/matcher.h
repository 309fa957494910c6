#pragma once
// The matching rules, in one place: code units line by line (no hit crosses a line break),
// candidates from each line's start, hits never overlap. A keyword character matches itself, or,
// when folding, any of its forms; a pattern's matches are its hits, line by line, each try
// starting where the last match ended.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/retrieval/byte_search.h"
#include "engine/retrieval/pattern.h"
#include "engine/retrieval/search_request.h"

namespace lantaro {

struct Hit {
  std::size_t start = 0;  // UTF-16 offset in the decoded text
  std::size_t length = 0;
  friend bool operator==(const Hit&, const Hit&) = default;
};

// All hits of the request in the text, in text order. Throws PatternLimitReached.
std::vector<Hit> find_hits(std::u16string_view text, const SearchRequest& request);
// The same into `hits` (cleared first).
void find_hits(std::u16string_view text, const SearchRequest& request, std::vector<Hit>& hits);

// The forms a character also matches at `level` (none at FoldLevel::None: an empty function).
FormsOf forms_of(FoldLevel level);

// A keyword as it is looked for: its own code units, or for each character the texts of its forms.
class KeywordFinder {
 public:
  KeywordFinder(std::u16string_view keyword, const FormsOf& forms);

  // The first occurrence at or after `from` and its length; npos when there is none.
  std::size_t find(std::u16string_view text, std::size_t from, std::size_t& length) const;
  // Every occurrence that does not overlap an earlier one, appended in order.
  void find_all(std::u16string_view text, std::vector<Hit>& hits) const;
  // The length of an occurrence at `pos`, or 0.
  std::size_t length_at(std::u16string_view text, std::size_t pos) const;
  std::size_t min_length() const { return min_length_; }
  // The keyword as a run of character choices, for the byte search.
  ChoiceRun choices() const;

 private:
  std::u16string literal_;                          // when no character has other forms
  std::vector<std::vector<std::u16string>> forms_;  // else: per character, itself first
  std::u16string first_units_;                      // the units an occurrence can start with
  std::size_t min_length_ = 0;
};

// Bytes the search looks for before it decodes anything: only the lines holding one of the
// anchor's needles can hold a hit (every hit holds one, and no other bytes decode to them), and a
// document without the other's needles holds none. No anchor: documents are decoded whole.
struct BytePrefilter {
  const RunBytes* anchor = nullptr;
  const RunBytes* other = nullptr;
};

// What the search asks of a document's text: its hits, and the bytes worth looking for first.
class Matcher {
 public:
  virtual ~Matcher() = default;
  // All hits in the text, in text order, into `hits` (cleared first). A hit never crosses a line
  // break, so a line can be matched on its own. Throws PatternLimitReached.
  virtual void find(std::u16string_view text, std::vector<Hit>& hits) const = 0;
  // Valid as long as the matcher is.
  virtual BytePrefilter prefilter() const = 0;
};

// The one- or two-keyword rules above, each keyword folded at the request's level.
class LiteralMatcher final : public Matcher {
 public:
  explicit LiteralMatcher(const SearchRequest& request);
  void find(std::u16string_view text, std::vector<Hit>& hits) const override;
  BytePrefilter prefilter() const override;

 private:
  void find_pairs(std::u16string_view text, std::vector<Hit>& hits) const;
  // Runs of characters every hit, or (for two keywords) every document with a hit, holds.
  std::vector<ChoiceRun> required_runs() const;

  SearchRequest request_;
  KeywordFinder first_, second_;
  bool unmatchable_ = false;  // a keyword holds a line break
  PrefilterRuns bytes_;
};

// A request's compiled pattern, matched line by line.
class PatternMatcher final : public Matcher {
 public:
  explicit PatternMatcher(std::shared_ptr<const Pattern> pattern);
  void find(std::u16string_view text, std::vector<Hit>& hits) const override;
  BytePrefilter prefilter() const override;

 private:
  std::shared_ptr<const Pattern> pattern_;
  PrefilterRuns bytes_;
};

// The matcher a request asks for.
std::unique_ptr<Matcher> make_matcher(const SearchRequest& request);

}  // namespace lantaro
