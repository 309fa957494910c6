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
  // The forms a search folds are nearly, not quite, closed under "also a form of": the classes
  // are what the relation joins, so that every member names the same class.
  std::vector<char32_t>& parent = fold_;
  parent.resize(kLimit);
  std::iota(parent.begin(), parent.end(), char32_t{0});
  const auto root = [&](char32_t c) {
    while (parent[c] != c) c = parent[c] = parent[parent[c]];
    return c;
  };
  std::vector<char32_t> folded;
  for (char32_t c = 0; c < kLimit; ++c) {
    const std::span<const char32_t> forms = variant_forms(c, fold);
    if (forms.empty()) continue;
    folded.push_back(c);
    for (char32_t f : forms) {
      if (f >= kLimit) continue;
      const char32_t a = root(c), b = root(f);
      parent[std::max(a, b)] = std::min(a, b);  // the lowest member stays the root
    }
  }
  for (char32_t c : folded) members_[root(c)].push_back(c);  // in code point order
  for (char32_t c : folded) parent[c] = root(c);
}

std::span<const char32_t> FormClasses::members(char32_t representative) const {
  const auto found = members_.find(representative);
  return found == members_.end() ? std::span<const char32_t>() : found->second;
}

GramKey FormClasses::fold(GramKey key, int length) const {
  return gram_key(fold(gram_text(key, length)));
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
