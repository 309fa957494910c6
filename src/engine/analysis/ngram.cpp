/*
 * Builds the Han bit table once, on first use, and converts between a GramKey and its UTF-16 text,
 * each code point packed in 21 bits with the last character lowest.
 */
#include "engine/analysis/ngram.h"

#include <array>
#include <memory>

#include "engine/common/text.h"
#include "engine/common/unicode_data.h"

namespace lantaro {
namespace {

struct HanBits {
  std::array<std::uint64_t, kHanLimit / 64> bits{};
};

const HanBits& han_bits() {
  // A function-local static is initialised once even if several threads call this first at the
  // same time.
  static const std::unique_ptr<HanBits> table = [] {
    auto t = std::make_unique<HanBits>();
    for (char32_t c = 0; c < kHanLimit; ++c)
      if (is_han(c)) t->bits[c / 64] |= std::uint64_t{1} << (c % 64);
    return t;
  }();
  return *table;
}

}  // namespace

const std::uint64_t* han_bit_table() { return han_bits().bits.data(); }

std::u16string gram_text(GramKey key, int length) {
  std::u16string text;
  for (int i = length - 1; i >= 0; --i) {
    const int bit = i * 21;
    std::uint64_t value = 0;
    if (bit >= 64) {
      value = key.high >> (bit - 64);
    } else {
      value = key.low >> bit;
      // A code point at bits 44 to 63 straddles both words: at bit 63 (the fourth-last), low gives
      // one bit and high shifted left by one gives the rest, and the 21-bit mask cuts the excess.
      if (bit > 43) value |= key.high << (64 - bit);
    }
    append_utf16(text, static_cast<char32_t>(value & 0x1FFFFF));
  }
  return text;
}

GramKey gram_key(std::u16string_view text) {
  GramKey key;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    key.high = (key.high << 21) | (key.low >> 43);
    key.low = (key.low << 21) | c;
  }
  return key;
}

}  // namespace lantaro
