/*
 * Looks characters up in the compiled-in tables by binary search. Han membership searches sorted
 * code ranges, variants map a code point to a slice of a shared pool, and readings and stroke
 * counts share one character table. Every table must be sorted ascending by code point for the
 * searches to work.
 */
#include "engine/common/unicode_data.h"

#include <algorithm>
#include <cstdint>

namespace lantaro {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// The forms of `code_point` are pool[start, start + count).
struct VariantEntry {
  char32_t code_point;
  std::uint32_t start;  // into the level's pool
  std::uint32_t count;
};

struct CharacterEntry {
  char32_t code_point;
  std::uint16_t strokes;   // 0: none given
  std::uint16_t syllable;  // into kSyllables; kNoReading: none given
  std::uint8_t tone;
};

constexpr std::uint16_t kNoReading = 0xFFFF;

#include "unicode_tables.inc"

// Finds the entry for `c` by lower_bound, so `entries` must be ascending by code_point; null when
// `c` has no entry.
template <class Entry, std::size_t N>
const Entry* find_entry(const Entry (&entries)[N], char32_t c) {
  const Entry* end = entries + N;
  const Entry* found = std::lower_bound(
      entries, end, c, [](const Entry& entry, char32_t key) { return entry.code_point < key; });
  return found != end && found->code_point == c ? found : nullptr;
}

}  // namespace

bool is_han(char32_t c) {
  const CodeRange* end = std::end(kHanRanges);
  // Finds the first range starting after `c`; `c` is Han only when the range before it reaches
  // `c`, and a `c` below every range finds the first one, so false.
  const CodeRange* range =
      std::upper_bound(std::begin(kHanRanges), end, c,
                       [](char32_t key, const CodeRange& r) { return key < r.first; });
  return range != std::begin(kHanRanges) && c <= (range - 1)->last;
}

std::span<const char32_t> variant_forms(char32_t c, VariantFold level) {
  const bool traditional = level == VariantFold::Traditional;
  const VariantEntry* entry =
      traditional ? find_entry(kTraditionalEntries, c) : find_entry(kVariantEntries, c);
  if (entry == nullptr) return {};
  const char32_t* pool = traditional ? kTraditionalPool : kVariantPool;
  return {pool + entry->start, entry->count};
}

std::optional<MandarinReading> mandarin_reading(char32_t c) {
  const CharacterEntry* entry = find_entry(kCharacters, c);
  // An entry may give strokes without a reading, so both cases yield nothing.
  if (entry == nullptr || entry->syllable == kNoReading) return std::nullopt;
  return MandarinReading{kSyllables[entry->syllable], entry->tone};
}

int total_strokes(char32_t c) {
  const CharacterEntry* entry = find_entry(kCharacters, c);
  return entry == nullptr ? 0 : entry->strokes;
}

}  // namespace lantaro
