#pragma once
// The orders in which a sorted concordance compares characters: by code point, by Mandarin
// reading (拼音) or by stroke count (笔画). Each character gets a rank; ranks compare as the
// order says, so a sort compares plain numbers.
//
// pinyin: characters that are not Han first, by code point; then Han characters with a reading,
// by its letters (ü written v, compared as ASCII), its tone (1-4, 5 for none), the stroke count
// (999 where none is known) and the code point; last the Han characters without a reading, by
// stroke count, then code point.
// strokes: characters that are not Han first, by code point; then Han characters by stroke count,
// then code point; Han characters without a stroke count last, by code point.

#include <cstdint>
#include <optional>
#include <string_view>

namespace lantaro {

enum class Collation { CodePoint, Pinyin, Strokes };

// "codepoint", "pinyin", "strokes" (the lantaro-cli spelling).
std::optional<Collation> collation_from_name(std::string_view name);

// Every rank is below this, so three of them fit in one 64-bit sort key.
inline constexpr std::uint32_t kRankLimit = (1u << 21) - 1;

class RankTable;

// The ranks of one order. The rank of a code point up to U+10FFFF is the code point itself under
// the code-point order and for characters that are not Han, above every code point for Han
// characters. The first use of an order builds its table (about 100,000 Han characters, a few
// milliseconds); later uses only look it up.
class CollationRanks {
 public:
  explicit CollationRanks(Collation collation);
  std::uint32_t operator()(char32_t c) const;

 private:
  const RankTable* table_;  // null: the code-point order
};

}  // namespace lantaro
