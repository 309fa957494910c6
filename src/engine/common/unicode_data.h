#pragma once
// Character data compiled in from the Unicode Character Database (Unicode 15.0, generated at build
// time by tools/unicode_tables.py), so that every build folds, counts and collates alike with
// nothing to install: the Han script, the Unihan variants, Mandarin readings and stroke counts.

#include <optional>
#include <span>
#include <string_view>

namespace lantaro {

// Script=Han: the CJK ideographs of every block and extension, compatibility ideographs, 〇, 々
// and the radicals.
bool is_han(char32_t c);

// How far a search folds a character into its other forms.
enum class VariantFold {
  Traditional,  // 繁简: kTraditionalVariant and kSimplifiedVariant
  Variants,     // 异体: those and kSemanticVariant, kZVariant
};

// The other forms `c` matches at `level`, ascending, `c` itself excluded: the variants Unihan lists
// for `c` and the characters that list `c` as theirs. One step only, so 发 matches 發 and 髮
// while 髮 matches 发 alone. Empty when there are none.
std::span<const char32_t> variant_forms(char32_t c, VariantFold level);

struct MandarinReading {
  std::string_view letters;  // ASCII, tone marks removed, ü written v
  int tone = 5;              // 1-4 by the mark, 5 for a neutral tone
};

// The first kMandarin reading of `c`, if Unihan gives one.
std::optional<MandarinReading> mandarin_reading(char32_t c);

// The first kTotalStrokes value of `c`; 0 when Unihan gives none.
int total_strokes(char32_t c);

}  // namespace lantaro
