#pragma once
// The written forms a folded search takes as one character, as classes: a folded search's
// collocates and clusters count each class once, so that 為, 爲 and 为 are one row.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/analysis/ngram.h"
#include "engine/retrieval/search_request.h"

namespace lantaro {

class FormClasses {
 public:
  // The classes of a fold level (built once, shared); null for FoldLevel::None.
  static const FormClasses* of(FoldLevel level);

  // The class a character belongs to, named by its lowest member; the character itself when it
  // has no other form. The members of a class are all forms of one another.
  char32_t fold(char32_t c) const { return c < fold_.size() ? fold_[c] : c; }
  // Every member of the class fold(c) names, the lowest first; empty for a character without
  // other forms.
  std::span<const char32_t> members(char32_t representative) const;

  GramKey fold(GramKey key, int length) const;
  std::u16string fold(std::u16string_view text) const;

 private:
  explicit FormClasses(FoldLevel level);
  std::vector<char32_t> fold_;  // by code point: a whole library's characters ask
  std::unordered_map<char32_t, std::vector<char32_t>> members_;
};

}  // namespace lantaro
