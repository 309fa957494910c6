#include "engine/analysis/form_classes.h"

#include <algorithm>
#include <numeric>

#include "engine/common/unicode_data.h"

namespace lantaro {
namespace {

// Han characters and their forms lie in the first four planes.
constexpr char32_t kLimit = 0x40000;

}  // namespace

const FormClasses* FormClasses::of(FoldLevel level) {
  static const FormClasses traditional(FoldLevel::Traditional);
  static const FormClasses variants(FoldLevel::Variants);
  switch (level) {
    case FoldLevel::None: return nullptr;
    case FoldLevel::Traditional: return &traditional;
    case FoldLevel::Variants: return &variants;
  }
  return nullptr;
}

FormClasses::FormClasses(FoldLevel level) {
  const VariantFold fold =
      level == FoldLevel::Traditional ? VariantFold::Traditional : VariantFold::Variants;
  fold_.resize(kLimit);
  std::iota(fold_.begin(), fold_.end(), char32_t{0});
  // "Also a form of" is symmetric but not transitive (於 and 亏 are both forms of 于, not of each
  // other): a class holds only characters that are forms of one another, as a search folds them.
  // Taken from the lowest character up, each class starts with its lowest member.
  std::vector<bool> placed(kLimit);
  const auto related = [&](char32_t a, char32_t b) {
    const std::span<const char32_t> forms = variant_forms(a, fold);
    return std::find(forms.begin(), forms.end(), b) != forms.end();
  };
  for (char32_t c = 0; c < kLimit; ++c) {
    const std::span<const char32_t> forms = variant_forms(c, fold);
    if (placed[c] || forms.empty()) continue;
    std::vector<char32_t> members{c};
    std::vector<char32_t> candidates(forms.begin(), forms.end());
    std::sort(candidates.begin(), candidates.end());
    for (char32_t f : candidates) {
      if (f >= kLimit || placed[f]) continue;
      if (std::all_of(members.begin(), members.end(), [&](char32_t m) { return related(f, m); }))
        members.push_back(f);
    }
    if (members.size() < 2) continue;
    std::sort(members.begin(), members.end());
    for (char32_t m : members) {
      placed[m] = true;
      fold_[m] = c;
    }
    members_[c] = std::move(members);
  }
}

std::span<const char32_t> FormClasses::members(char32_t representative) const {
  const auto found = members_.find(representative);
  return found == members_.end() ? std::span<const char32_t>() : found->second;
}

GramKey FormClasses::fold(GramKey key, int length) const {
  // Code point by code point on the key's bits: a frequency list folds millions of keys.
  constexpr std::uint64_t kMask = (std::uint64_t{1} << 21) - 1;
  GramKey out;
  for (int i = length - 1; i >= 0; --i) {
    const int at = i * 21;
    const std::uint64_t bits = at >= 64        ? key.high >> (at - 64)
                               : at + 21 <= 64 ? key.low >> at
                                               : (key.low >> at) | (key.high << (64 - at));
    const char32_t c = fold(static_cast<char32_t>(bits & kMask));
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
