#pragma once
// N-grams of Han characters: the unit every analysis counts. An n-gram is n consecutive Han
// characters of one text; anything else (punctuation, spaces, line breaks, Latin, digits)
// interrupts a run. A character outside the basic plane is one character, as the reader sees it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/common/text.h"

namespace lantaro {

inline constexpr int kMaxGramLength = 6;

// Up to six code points of 21 bits each, the first in the highest bits, so that comparing keys of
// one length compares their texts code point by code point.
struct GramKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend bool operator==(const GramKey&, const GramKey&) = default;
  friend bool operator<(const GramKey& a, const GramKey& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

// Script=Han, through a bit table built once (every character of a library asks): a bit per code
// point of the first four planes, where all Han characters lie.
inline constexpr char32_t kHanLimit = 0x40000;
const std::uint64_t* han_bit_table();
inline bool is_han_in(const std::uint64_t* table, char32_t c) {
  return c < kHanLimit && ((table[c / 64] >> (c % 64)) & 1) != 0;
}

// The code point at text[i], moving i past it (a lone surrogate stands for itself).
inline char32_t next_code_point(std::u16string_view text, std::size_t& i) {
  std::size_t units = 0;
  const char32_t c = code_point_at(text, i, units);
  i += units;
  return c;
}

// The text of a key of `length` code points (UTF-16).
std::u16string gram_text(GramKey key, int length);
// The key of a text of Han characters; nothing checked.
GramKey gram_key(std::u16string_view text);

// Calls found(start, end, key) for every n-gram of `text` in order: start and end are UTF-16
// offsets, the n-gram is text[start, end).
template <class Found>
void for_each_gram(std::u16string_view text, int length, Found&& found) {
  const int shift_high = length * 21 > 64 ? length * 21 - 64 : 0;
  const std::uint64_t high_mask = shift_high ? (std::uint64_t{1} << shift_high) - 1 : 0;
  const std::uint64_t low_mask =
      length * 21 >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (length * 21)) - 1;
  // Starts of the last `length` characters of the current run, a ring; `slot` is where the next
  // start goes, which is also where the oldest one is (a division per character would cost more
  // than the rest of the loop).
  std::size_t starts[kMaxGramLength] = {};
  int slot = 0;
  int run = 0;
  GramKey key;
  const std::uint64_t* han = han_bit_table();
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const std::size_t at = i;
    const char32_t c = next_code_point(text, i);
    if (!is_han_in(han, c)) {
      run = 0;
      continue;
    }
    key.high = ((key.high << 21) | (key.low >> 43)) & high_mask;
    key.low = ((key.low << 21) | c) & low_mask;
    starts[slot] = at;
    if (++slot == length) slot = 0;
    if (run < length) ++run;
    if (run == length) found(starts[slot], i, key);
  }
}

inline std::uint64_t gram_hash(GramKey key) {
  std::uint64_t h = key.low * 0x9E3779B97F4A7C15ULL ^ (key.high + 0x632BE59BD9B4E019ULL);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 32;
  return h;
}

// for_each_gram for a pass that looks each n-gram up in `table` (a GramTable): calls found(key)
// for every n-gram in order, each a few n-grams after its slot was prefetched, so that the
// lookups of several n-grams wait on memory at once rather than one after another.
template <class Table, class Found>
void for_each_gram_prefetched(std::u16string_view text, int length, const Table& table,
                              Found&& found) {
  constexpr std::size_t kAhead = 16;
  GramKey pending[kAhead];
  std::size_t done = 0;
  std::size_t seen = 0;
  for_each_gram(text, length, [&](std::size_t, std::size_t, GramKey key) {
    // Here rather than in a member of the table: GCC drops a prefetch in a function it deems pure.
    __builtin_prefetch(table.slot_address(key));
    if (seen - done == kAhead) found(pending[done++ % kAhead]);
    pending[seen++ % kAhead] = key;
  });
  while (done < seen) found(pending[done++ % kAhead]);
}

// A table of n-gram keys with a value each, open addressing: the analyses hold millions of keys,
// where a node per key would cost several times the memory. A narrow table holds keys of at most
// three characters (63 bits) in 8 bytes rather than 16: smaller, so more of it stays in the cache.
template <class Value, bool kNarrow = false>
class GramTable {
  using Stored = std::conditional_t<kNarrow, std::uint64_t, GramKey>;
  static Stored stored(GramKey key) {
    if constexpr (kNarrow)
      return key.low;
    else
      return key;
  }
  static GramKey key_of(const Stored& key) {
    if constexpr (kNarrow)
      return GramKey{0, key};
    else
      return key;
  }

 public:
  // An empty slot has the null key, which no n-gram has (U+0000 is no Han character).
  struct Slot {
    Stored key{};
    Value value{};
    bool used() const { return key_of(key) != GramKey{}; }
  };

  std::size_t size() const { return size_; }
  // Bytes the table holds now, and would hold after the growth the next insertion may cause.
  std::size_t bytes() const { return slots_.size() * sizeof(Slot); }
  std::size_t bytes_after_growth() const {
    return (size_ + 1) * 4 > slots_.size() * 3
               ? std::max<std::size_t>(slots_.size(), 512) * 2 * sizeof(Slot)
               : bytes();
  }

  Value& operator[](GramKey key) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    Slot* slot = probe(key);
    if (!slot->used()) {
      slot->key = stored(key);
      ++size_;
    }
    return slot->value;
  }
  // Where the key's slot is (or would be), to prefetch (for_each_gram_prefetched).
  const void* slot_address(GramKey key) const {
    return slots_.empty() ? nullptr
                          : &slots_[static_cast<std::size_t>(gram_hash(key)) & (slots_.size() - 1)];
  }
  Value* find(GramKey key) {
    if (slots_.empty()) return nullptr;
    Slot* slot = probe(key);
    return slot->used() ? &slot->value : nullptr;
  }
  const Value* find(GramKey key) const { return const_cast<GramTable*>(this)->find(key); }

  template <class Visit>
  void for_each(Visit&& visit) {
    for (Slot& slot : slots_)
      if (slot.used()) visit(key_of(slot.key), slot.value);
  }
  template <class Visit>
  void for_each(Visit&& visit) const {
    for (const Slot& slot : slots_)
      if (slot.used()) visit(key_of(slot.key), slot.value);
  }
  void clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    size_ = 0;
  }

 private:
  std::vector<Slot> slots_;
  std::size_t size_ = 0;

  Slot* probe(GramKey key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(gram_hash(key)) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.used() || slot.key == stored(key)) return &slot;
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(old.size(), 512) * 2, Slot{});
    for (Slot& slot : old)
      if (slot.used()) *probe(key_of(slot.key)) = std::move(slot);
  }
};

}  // namespace lantaro
