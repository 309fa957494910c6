/*
 * Groups the character forms met into classes by how often each was met, then folds characters,
 * UTF-16 text and packed n-gram keys onto each class's lowest member. A key packs its code points
 * at 21 bits each into two 64-bit words, the first code point highest. code_point_of reads that
 * layout, and fold(GramKey) rebuilds it. The tally must be complete before FormClasses is built,
 * because the classes are fixed in the constructor.
 */
#include "engine/analysis/form_classes.h"

#include <algorithm>
#include <numeric>

#include "engine/common/unicode_data.h"

namespace lantaro {

namespace {

// The i-th code point of a key of `length` code points, read from its bits.
char32_t code_point_of(GramKey key, int length, int i) {
  constexpr std::uint64_t kMask = (std::uint64_t{1} << 21) - 1;
  // Code point i starts (length − 1 − i) × 21 bits from the low end: with length 3, i = 0 starts
  // at bit 42 and i = 2 at bit 0. A field starting at bit 50 straddles the words, taking 14 bits
  // from low and 7 from high.
  const int at = (length - 1 - i) * 21;
  const std::uint64_t bits = at >= 64        ? key.high >> (at - 64)
                             : at + 21 <= 64 ? key.low >> at
                                             : (key.low >> at) | (key.high << (64 - at));
  return static_cast<char32_t>(bits & kMask);
}

}  // namespace

std::u16string join_forms(const std::vector<std::u16string>& forms) {
  std::u16string text;
  for (const std::u16string& form : forms) {
    if (!text.empty()) text += u'/';
    text += form;
  }
  return text;
}

void CharacterTally::add(GramKey key, int length, std::uint64_t count) {
  for (int i = 0; i < length; ++i) add(code_point_of(key, length, i), count);
}

void CharacterTally::add(std::u16string_view text, std::uint64_t count) {
  for (std::size_t i = 0; i < text.size();) add(next_code_point(text, i), count);
}

FormClasses::FormClasses(FoldLevel level, const CharacterTally& met) {
  const VariantFold fold =
      level == FoldLevel::Variants ? VariantFold::Variants : VariantFold::Traditional;
  fold_.resize(kHanLimit);
  // Every code point starts as its own class, so at FoldLevel::None fold is the identity.
  std::iota(fold_.begin(), fold_.end(), char32_t{0});
  if (level == FoldLevel::None) return;
  const auto more_frequent = [&](char32_t a, char32_t b) {
    // Ties in count go to the lower code point, so the order of starts and candidates, and thus
    // the classes, is fully determined by the tally.
    return met[a] != met[b] ? met[a] > met[b] : a < b;
  };
  const auto related = [&](char32_t a, char32_t b) {
    const std::span<const char32_t> forms = variant_forms(a, fold);
    return std::find(forms.begin(), forms.end(), b) != forms.end();
  };
  std::vector<char32_t> starts;
  for (char32_t c = 0; c < kHanLimit; ++c)
    if (met[c] && !variant_forms(c, fold).empty()) starts.push_back(c);
  std::sort(starts.begin(), starts.end(), more_frequent);
  std::vector<bool> placed(kHanLimit);
  for (const char32_t c : starts) {
    if (placed[c]) continue;
    std::vector<char32_t> candidates;
    for (const char32_t f : variant_forms(c, fold))
      if (f < kHanLimit && met[f] && !placed[f]) candidates.push_back(f);
    std::sort(candidates.begin(), candidates.end(), more_frequent);
    std::vector<char32_t> members{c};
    for (const char32_t f : candidates)
      if (std::all_of(members.begin(), members.end(), [&](char32_t m) { return related(f, m); }))
        members.push_back(f);
    // A start with no eligible form makes no class and stays unplaced, so a later start's class
    // may still take it.
    if (members.size() < 2) continue;
    std::sort(members.begin(), members.end());
    for (const char32_t m : members) {
      placed[m] = true;
      // The lowest code point names the class, whichever member was the most frequent.
      fold_[m] = members[0];
    }
    members_[members[0]] = std::move(members);
  }
}

std::span<const char32_t> FormClasses::members(char32_t representative) const {
  const auto found = members_.find(representative);
  return found == members_.end() ? std::span<const char32_t>() : found->second;
}

GramKey FormClasses::fold(GramKey key, int length) const {
  // On the key's bits, not through a string: a frequency list folds millions of keys.
  GramKey out;
  for (int i = 0; i < length; ++i) {
    const char32_t c = fold(code_point_of(key, length, i));
    // This shifts the 128-bit pair left by 21 bits: the top 21 bits of low move into high before
    // low shifts. The folded code point then fills the freed low bits, so the first code point
    // ends highest, as code_point_of expects.
    out.high = (out.high << 21) | (out.low >> 43);
    out.low = (out.low << 21) | c;
  }
  return out;
}

std::u16string FormClasses::fold(std::u16string_view text) const {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = fold(next_code_point(text, i));
    append_utf16(out, c);
  }
  return out;
}

}  // namespace lantaro
