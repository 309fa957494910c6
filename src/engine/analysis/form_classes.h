#pragma once
// The written forms a folded search takes as one character, as classes: a folded search's
// collocates and clusters, and a folded frequency list, count each class once, so that 為 and 为
// are one row.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/analysis/ngram.h"
#include "engine/retrieval/search_request.h"

namespace lantaro {

// How often each character was met, by code point; only characters below kHanLimit, where all Han
// characters and their forms lie, are counted.
class CharacterTally {
 public:
  CharacterTally() : counts_(kHanLimit) {}
  void add(char32_t c, std::uint64_t count) {
    if (c < kHanLimit) counts_[c] += count;
  }
  void add(GramKey key, int length, std::uint64_t count);
  void add(std::u16string_view text, std::uint64_t count);
  std::uint64_t operator[](char32_t c) const { return c < kHanLimit ? counts_[c] : 0; }

 private:
  std::vector<std::uint64_t> counts_;
};

// A row of several forms as it reads: "於/于".
std::u16string join_forms(const std::vector<std::u16string>& forms);

class FormClasses {
 public:
  // The classes of the characters met at a fold level. "Also a form of" is symmetric but not
  // transitive (於 and 亏 are both forms of 于, not of each other), so a class holds only
  // characters that are all forms of one another: each starts from the most frequent character
  // not yet placed and takes, the most frequent first, those of its forms met that are forms of
  // every member already in it. Forms never met take no part: 囯, a form of 國 alone, must not
  // keep 國 from 国 where only those two occur.
  FormClasses(FoldLevel level, const CharacterTally& met);

  // The class a character belongs to, named by its lowest member; the character itself when it
  // is in no class.
  char32_t fold(char32_t c) const { return c < fold_.size() ? fold_[c] : c; }
  // Every member of the class fold(c) names, the lowest first; empty for a character in no class.
  std::span<const char32_t> members(char32_t representative) const;

  GramKey fold(GramKey key, int length) const;
  std::u16string fold(std::u16string_view text) const;

 private:
  std::vector<char32_t> fold_;  // by code point: a whole library's characters ask
  std::unordered_map<char32_t, std::vector<char32_t>> members_;
};

}  // namespace lantaro
