#pragma once
// What the search bar asks for, from the raw box texts to a checked request.

#include <cstddef>
#include <optional>
#include <string>

#include "engine/common/messages.h"
#include "engine/common/outcome.h"

namespace lantaro {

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
};

struct SearchRequest {
  std::u16string first_keyword;
  std::u16string second_keyword;  // empty: a single-keyword search
  CombinationMode mode = CombinationMode::ExactGap;
  std::size_t n = 0;                  // only for two keywords
  std::size_t left = kInitialLeft;    // characters shown before a hit
  std::size_t right = kInitialRight;  // characters shown after a hit

  bool two_keywords() const { return !second_keyword.empty(); }
  friend bool operator==(const SearchRequest&, const SearchRequest&) = default;
};

// The keyword check, then the numbers (the tick checks come first and are the caller's).
Outcome<SearchRequest> parse_search_form(const SearchForm& form);

}  // namespace lantaro
