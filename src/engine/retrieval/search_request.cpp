/*
 * Turns the search form's box texts into a SearchRequest and offers the helpers it needs. Without
 * a pattern, the keyword text is split at its first ASCII or ideographic space into at most two
 * keywords; with one, the whole text is compiled as a regular expression under the chosen fold
 * level's forms. The mode, the counts and the fold level are read in that order, and the first
 * failure is returned as the outcome's message. Requests compare equal when all their fields match
 * and their patterns, if any, have the same source.
 */
#include "engine/retrieval/search_request.h"

#include <algorithm>
#include <string>

#include "engine/common/text.h"
#include "engine/retrieval/matcher.h"
#include "engine/retrieval/pattern.h"

namespace lantaro {
namespace {

// Only these two count as separators between keywords; a tab or other blank stays part of a
// keyword.
bool is_space(char16_t c) { return c == u' ' || c == u'\u3000'; }

// A box text as a count: digits only after trimming (no sign, no exponent), at most kMaxCount.
// Leading zeros are harmless ("020" is 20).
std::optional<std::size_t> parse_count(std::u16string_view text) {
  text = trim_blanks(text);
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  // Any character other than an ASCII digit (a sign, a point, a blank inside the number) refuses
  // the whole text.
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - u'0');
    if (value > kMaxCount) return std::nullopt;  // also keeps the product from overflowing
  }
  return value;
}

}  // namespace

std::u16string count_text(std::size_t count) {
  std::u16string text;
  // to_string gives ASCII digits, so widening each one keeps the same characters.
  for (char digit : std::to_string(count)) text += static_cast<char16_t>(digit);
  return text;
}

std::optional<FoldLevel> fold_level_from_name(std::u16string_view name) {
  name = trim_blanks(name);
  // An empty box, or the first choice's text, means no folding.
  if (name.empty() || name == kFoldChoiceTexts[0]) return FoldLevel::None;
  for (FoldLevel level : {FoldLevel::Traditional, FoldLevel::Variants}) {
    const std::u16string_view choice = kFoldChoiceTexts[static_cast<int>(level)];
    // A name matches a level either in full or by the choice text's first two code units.
    if (name == choice || name == choice.substr(0, 2)) return level;
  }
  return std::nullopt;
}

bool operator==(const SearchRequest& a, const SearchRequest& b) {
  const auto source = [](const SearchRequest& r) {
    return r.pattern ? r.pattern->source() : std::u16string_view();
  };
  // Patterns are compared by presence and source, so two compilations of the same source count as
  // the same request.
  return a.first_keyword == b.first_keyword && a.second_keyword == b.second_keyword &&
         a.mode == b.mode && a.n == b.n && a.left == b.left && a.right == b.right &&
         a.fold == b.fold && (a.pattern != nullptr) == (b.pattern != nullptr) &&
         source(a) == source(b);
}

CombinationMode combination_mode_from_text(std::u16string_view text) {
  // A stray blank typed into the editable box should not silently switch the mode.
  return trim_blanks(text) == kWithinRangeModeText ? CombinationMode::WithinRange
                                                   : CombinationMode::ExactGap;
}

Outcome<SearchRequest> parse_search_form(const SearchForm& form) {
  std::u16string_view keywords = trim_spaces(form.keyword_text);
  if (keywords.empty()) return Message::EnterKeyword;

  SearchRequest request;
  if (form.pattern) {
    // A pattern keeps its blanks: the whole trimmed text is one keyword and no second keyword is
    // split off.
    request.first_keyword = std::u16string(keywords);
  } else {
    std::size_t gap = 0;
    while (gap < keywords.size() && !is_space(keywords[gap])) ++gap;
    request.first_keyword = std::u16string(keywords.substr(0, gap));
    if (gap < keywords.size()) {
      const std::u16string_view second = trim_spaces(keywords.substr(gap));
      // A third word would silently become part of the second keyword and find nothing.
      if (std::find_if(second.begin(), second.end(), is_space) != second.end())
        return Message::TooManyKeywords;
      request.second_keyword = std::u16string(second);
    }
  }
  request.mode = combination_mode_from_text(form.mode_text);

  auto left = parse_count(form.left_text);
  auto right = parse_count(form.right_text);
  // With a single keyword the gap box is not read at all, so even an invalid entry there passes
  // and `n` becomes 0.
  std::optional<std::size_t> n = request.two_keywords() ? parse_count(form.n_text) : std::size_t{0};
  // All three counts share one message, whichever of them fails.
  if (!left || !right || !n) return Message::CountOutOfRange;
  request.n = *n;
  request.left = *left;
  request.right = *right;
  const std::optional<FoldLevel> fold = fold_level_from_name(form.fold_text);
  if (!fold) return Message::UnknownFoldLevel;
  request.fold = *fold;
  if (form.pattern) {
    // The pattern is compiled with the forms of the fold level just read; a refusal passes on its
    // own message and full text.
    auto compiled = Pattern::compile(request.first_keyword, forms_of(request.fold));
    if (auto* refusal = std::get_if<PatternRefusal>(&compiled))
      return {refusal->message, std::move(refusal->text)};
    request.pattern = std::get<std::shared_ptr<const Pattern>>(std::move(compiled));
  }
  return request;
}

}  // namespace lantaro
