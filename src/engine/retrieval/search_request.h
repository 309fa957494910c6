#pragma once
// What the search bar asks for, from the raw box texts to a checked request.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/common/messages.h"
#include "engine/common/outcome.h"

namespace lantaro {

class Pattern;

// Whether a keyword character also finds its other written forms: none (the characters typed),
// simplified and traditional forms (繁简), or those and the variant forms too (异体).
enum class FoldLevel : std::uint8_t { None, Traditional, Variants };

// The window's choices, in FoldLevel order; the command line takes their first two characters.
inline constexpr std::u16string_view kFoldChoiceTexts[] = {u"不通查", u"繁简通查", u"异体通查"};
// The level a name stands for ("" or 不通查, 繁简 or 繁简通查, 异体 or 异体通查); nothing for any
// other text.
std::optional<FoldLevel> fold_level_from_name(std::u16string_view name);

// The two combination modes of a two-keyword search. Any text other than the second item's
// means the first.
enum class CombinationMode {
  ExactGap,  // "两关键词间隔字符数": exactly N characters between the keywords
  WithinRange,  // "第二词在字符数范围": the second keyword within the N characters after the first
};

inline constexpr std::u16string_view kExactGapModeText = u"两关键词间隔字符数";
inline constexpr std::u16string_view kWithinRangeModeText = u"第二词在字符数范围";
inline constexpr std::size_t kMaxCount = 100000;

CombinationMode combination_mode_from_text(std::u16string_view text);

// The counts the search bar starts with; a request made in code shows as many characters.
inline constexpr std::size_t kInitialGap = 2;
inline constexpr std::size_t kInitialLeft = 20;
inline constexpr std::size_t kInitialRight = 20;
// A count as its box shows it.
std::u16string count_text(std::size_t count);

// The texts of the search bar's boxes as the user left them.
struct SearchForm {
  std::u16string keyword_text;
  std::u16string mode_text = std::u16string(kExactGapModeText);
  std::u16string n_text = count_text(kInitialGap);
  std::u16string left_text = count_text(kInitialLeft);
  std::u16string right_text = count_text(kInitialRight);
  std::u16string fold_text;  // a fold level's name or its choice in the window; empty: none
  bool pattern = false;      // the keyword text is one regular expression
};

struct SearchRequest {
  std::u16string first_keyword;
  std::u16string second_keyword;  // empty: a single-keyword search
  CombinationMode mode = CombinationMode::ExactGap;
  std::size_t n = 0;                  // only for two keywords
  std::size_t left = kInitialLeft;    // characters shown before a hit
  std::size_t right = kInitialRight;  // characters shown after a hit
  FoldLevel fold = FoldLevel::None;
  // A pattern search: first_keyword is the pattern as typed, compiled here once for every worker
  // (with its Han characters folded at `fold`).
  std::shared_ptr<const Pattern> pattern;

  bool two_keywords() const { return !second_keyword.empty(); }
  // The keywords as typed: the one keyword or pattern, or both with a space between.
  std::u16string keywords_text() const {
    return two_keywords() ? first_keyword + u' ' + second_keyword : first_keyword;
  }
  // Whether hits may differ in text, so that the forms found are worth counting.
  bool finds_forms() const { return fold != FoldLevel::None || pattern != nullptr; }
  // Patterns compare by the text they were compiled from.
  friend bool operator==(const SearchRequest& a, const SearchRequest& b);
};

// The keyword check, then the numbers, then the fold level's name ("通查方式只能是……"), then the
// pattern's, whose refusal text says what is wrong and where (the tick checks come first and are
// the caller's). A pattern is neither split at spaces nor given a second keyword.
Outcome<SearchRequest> parse_search_form(const SearchForm& form);

}  // namespace lantaro
