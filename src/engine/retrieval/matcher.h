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

#include "engine/retrieval/pattern.h"
#include "engine/retrieval/search_request.h"

namespace lantaro {

struct Hit {
  std::size_t start = 0;  // UTF-16 offset in the decoded text
  std::size_t length = 0;
  friend bool operator==(const Hit&, const Hit&) = default;
};

// The forms a character also matches at `level` (none at FoldLevel::None: an empty function).
FormsOf forms_of(FoldLevel level);

// A keyword as it is looked for: its own code units, or for each character the texts of its forms.
class KeywordFinder {
 public:
  KeywordFinder(std::u16string_view keyword, const FormsOf& forms);

  // The first occurrence at or after `from` and its length; npos when there is none.
  std::size_t find(std::u16string_view text, std::size_t from, std::size_t& length) const;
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

// A request made ready for matching once, for any number of texts and threads.
class Matcher {
 public:
  explicit Matcher(const SearchRequest& request);
  // All hits in the text, in text order, into `hits` (cleared first). Throws PatternLimitReached.
  void find_hits(std::u16string_view text, std::vector<Hit>& hits) const;
  // Runs of characters every hit, or (for two keywords) every document with a hit, holds.
  std::vector<ChoiceRun> required_runs() const;

 private:
  void find_pattern_hits(std::u16string_view text, std::vector<Hit>& hits) const;
  void find_pairs(std::u16string_view text, std::vector<Hit>& hits) const;

  SearchRequest request_;
  KeywordFinder first_, second_;
  bool unmatchable_ = false;  // a keyword holds a line break
};

// All hits of the request in the text, in text order.
std::vector<Hit> find_hits(std::u16string_view text, const SearchRequest& request);
// The same into `hits` (cleared first).
void find_hits(std::u16string_view text, const SearchRequest& request, std::vector<Hit>& hits);

}  // namespace lantaro
