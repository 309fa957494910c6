#include "engine/common/codepage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define LANTARO_DECODE_SSE2 1
#endif

#include "engine/common/text.h"
#include "engine/common/thread_scratch.h"

namespace lantaro {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';
constexpr int kLeadCount = 0xFE - 0x81 + 1;   // 126
constexpr int kTrailCount = 0xFE - 0x40 + 1;  // 191 (0x7F is never a trail byte)
// Four-byte codes that decode into the basic plane: first byte 0x81..0x84.
constexpr int kFourByteBmpCount = 4 * 10 * 126 * 10;

bool is_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
bool is_digit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// The GB18030 tables, generated at build time (tools/gb18030_tables): every build decodes and
// encodes alike, whatever converter its system has or lacks.
#include "gb18030_tables.inc"

static_assert(std::size(kGeneratedTwoByte) == std::size_t{kLeadCount} * kTrailCount);
static_assert(std::size(kGeneratedFourByteBmp) == kFourByteBmpCount);
static_assert(std::size(kGeneratedEncodeBmp) == 0x10000);

// The two-byte table indexed by both bytes as they come (first byte 0x80..0xFF), so the common
// case costs no range checks: 0 where the second byte is no trail byte (or the first no lead
// byte), kWide where the code point lies outside the basic plane (look in kGeneratedTwoByte),
// U+FFFD where the pair is well-formed but unassigned.
struct PairTable {
  std::array<char16_t, std::size_t{128} * 256> pair{};
  // Whether only pairs with the first byte 0xFE decode outside the basic plane, as GB18030 has
  // it: then any other pair of a lead and a trail byte decodes by the table alone.
  bool wide_only_after_fe = true;
  // The pair at s[0], s[1]; s[0] is 0x80..0xFF.
  char16_t at(const unsigned char* s) const {
    std::uint16_t both;
    std::memcpy(&both, s, 2);
    if constexpr (std::endian::native == std::endian::little)
      both = static_cast<std::uint16_t>((both << 8) | (both >> 8));
    return pair[both - 0x8000u];
  }
};
constexpr char16_t kWide = 0xD800;  // no two-byte code decodes to a lone surrogate
bool is_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

char32_t two_byte(unsigned char lead, unsigned char trail) {
  return kGeneratedTwoByte[(lead - 0x81) * kTrailCount + (trail - 0x40)];
}

const PairTable& pair_table() {
  static const std::unique_ptr<PairTable> table = [] {
    auto t = std::make_unique<PairTable>();
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0; trail < 256; ++trail) {
        if (!is_trail(static_cast<unsigned char>(trail))) continue;
        const char32_t c =
            two_byte(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
        t->pair[(lead - 0x80) * 256 + trail] = c == 0        ? kReplacement
                                               : c < 0x10000 ? static_cast<char16_t>(c)
                                                             : kWide;
        if (c >= 0x10000 && lead != 0xFE) t->wide_only_after_fe = false;
      }
    return t;
  }();
  return *table;
}

int four_byte_index(unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4) {
  return (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
}

char16_t four_byte_bmp(unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4) {
  return kGeneratedFourByteBmp[four_byte_index(b1, b2, b3, b4)];
}

// The bytes of one code point's code; "?" where GB18030 has none.
void append_code(std::string& out, char32_t c) {
  std::uint32_t code = 0;
  if (c < 0x10000) {
    code = kGeneratedEncodeBmp[c];
  } else {
    const std::uint32_t* pairs = std::begin(kGeneratedEncodeSupplementary);
    const std::size_t count = std::size(kGeneratedEncodeSupplementary) / 2;
    std::size_t low = 0, high = count;  // the exceptions, ordered by character
    while (low < high) {
      const std::size_t mid = (low + high) / 2;
      if (pairs[2 * mid] < c)
        low = mid + 1;
      else
        high = mid;
    }
    if (low < count && pairs[2 * low] == c) {
      code = pairs[2 * low + 1];
    } else {
      std::uint32_t linear = c - 0x10000;
      const std::uint32_t b4 = 0x30 + linear % 10;
      linear /= 10;
      const std::uint32_t b3 = 0x81 + linear % 126;
      linear /= 126;
      code = ((0x90 + linear / 10) << 24) | ((0x30 + linear % 10) << 16) | (b3 << 8) | b4;
    }
  }
  if (code == 0 && c != 0) {
    out += '?';
    return;
  }
  if (code > 0xFFFFFF) out += static_cast<char>(code >> 24);
  if (code > 0xFFFF) out += static_cast<char>((code >> 16) & 0xFF);
  if (code > 0xFF) out += static_cast<char>((code >> 8) & 0xFF);
  out += static_cast<char>(code & 0xFF);
}

}  // namespace

namespace {

// What a decoding does with its code units: store them or only count them. Each is handed the
// units in order, runs of ASCII 16 bytes at a time and of plain pairs eight at a time.
struct UnitWriter {
  char16_t* base;
  std::size_t at = 0;
  void put(char16_t c) { base[at++] = c; }
  // Eight pairs that decode by the table alone.
  void pairs8(const PairTable& table, const unsigned char* s) {
#if defined(__GNUC__)
#pragma GCC unroll 8
#endif
    for (int k = 0; k < 8; ++k) base[at + k] = table.at(s + 2 * static_cast<std::ptrdiff_t>(k));
    at += 8;
  }
#ifdef LANTARO_DECODE_SSE2
  // Writing 16 units is safe: the output never runs ahead of the input, and 16 bytes follow.
  void ascii16(__m128i v, const unsigned char*, int taken) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(base + at),
                     _mm_unpacklo_epi8(v, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(base + at + 8),
                     _mm_unpackhi_epi8(v, _mm_setzero_si128()));
    at += static_cast<std::size_t>(taken);
  }
#endif
};
struct UnitCounter {
  std::size_t at = 0;
  void put(char16_t) { ++at; }
  void pairs8(const PairTable&, const unsigned char*) { at += 8; }
#ifdef LANTARO_DECODE_SSE2
  void ascii16(__m128i, const unsigned char*, int taken) { at += static_cast<std::size_t>(taken); }
#endif
};
// Decodes whole characters from `at` into `dst` (a UnitWriter has room for one code unit per
// byte: never more are needed, as every sequence of k bytes gives at most k units), until `at`
// reaches `limit` (it may step past it, never into a character). Lengths and counts take
// the very same steps as the text, so they can never disagree with a decoding.
template <class Writer>
void decode_steps(std::string_view bytes, Writer& writer, std::size_t& at, std::size_t limit) {
  Writer dst = writer;  // a local copy stays in registers
  const PairTable& tables = pair_table();
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = at;
#ifdef LANTARO_DECODE_SSE2
  const __m128i first_lead = _mm_set1_epi8(static_cast<char>(0x81));
  const __m128i lead_span = _mm_set1_epi8(0xFD - 0x81);
  const __m128i below_trail = _mm_set1_epi8(0x3F);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i all_ones = _mm_set1_epi8(static_cast<char>(0xFF));
  std::size_t slow_until = 0;
#endif
  while (i < limit) {
    unsigned char b = s[i];
    if (b < 0x80) {
#ifdef LANTARO_DECODE_SSE2
      // Runs of ASCII (line breaks, digits, Latin passages) go 16 bytes at a time.
      while (n - i >= 16 && i < limit) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
        const int ascii = high ? std::countr_zero(high) : 16;
        dst.ascii16(v, s + i, ascii);
        i += static_cast<std::size_t>(ascii);
        if (high) break;
      }
      if (i >= n) break;
      b = s[i];
      if (b < 0x80) {
        dst.put(b);
        ++i;
        continue;
      }
#else
      dst.put(b);
      ++i;
      continue;
#endif
    }
#ifdef LANTARO_DECODE_SSE2
    // Chinese text between line breaks goes eight characters at a time: 16 bytes from a
    // character's start whose even bytes are 0x81..0xFD and odd bytes 0x40..0xFE but 0x7F are
    // eight pairs that the table alone decodes (only pairs after 0xFE leave the basic plane). A
    // block that fails the test goes character by character.
    if (i >= slow_until && tables.wide_only_after_fe) {
      const std::size_t from = i;
      while (n - i >= 16 && i < limit) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i lead_offset = _mm_sub_epi8(v, first_lead);
        const __m128i lead = _mm_cmpeq_epi8(_mm_min_epu8(lead_offset, lead_span), lead_offset);
        const __m128i no_trail =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, below_trail), v),
                         _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, all_ones)));
        const unsigned pairs = (static_cast<unsigned>(_mm_movemask_epi8(lead)) & 0x5555u) |
                               (~static_cast<unsigned>(_mm_movemask_epi8(no_trail)) & 0xAAAAu);
        if (pairs != 0xFFFF) break;
        dst.pairs8(tables, s + i);
        i += 16;
      }
      if (i != from) continue;
      slow_until = i + 16;
    }
#endif
    if (i + 1 < n) {  // the common case: a two-byte character
      const char16_t c = tables.at(s + i);
      if (c != 0 && !is_surrogate(c)) {
        dst.put(c);
        i += 2;
        continue;
      }
    }
    if (!is_lead(b) || i + 1 >= n) {
      dst.put(kReplacement);
      ++i;
      continue;
    }
    unsigned char b2 = s[i + 1];
    if (is_trail(b2)) {  // outside the basic plane: two code units for two bytes
      const char32_t c = two_byte(b, b2);
      dst.put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      dst.put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      i += 2;
      continue;
    }
    if (is_digit(b2) && i + 3 < n && is_lead(s[i + 2]) && is_digit(s[i + 3])) {
      unsigned char b3 = s[i + 2], b4 = s[i + 3];
      if (b <= 0x84) {
        char16_t c = four_byte_bmp(b, b2, b3, b4);
        if (c) {
          dst.put(c);
          i += 4;
          continue;
        }
      } else if (b >= 0x90 && b <= 0xE3) {
        char32_t cp = 0x10000 + static_cast<char32_t>(((b - 0x90) * 10 + (b2 - 0x30)) * 1260 +
                                                      (b3 - 0x81) * 10 + (b4 - 0x30));
        if (cp <= 0x10FFFF) {
          cp -= 0x10000;
          dst.put(static_cast<char16_t>(0xD800 + (cp >> 10)));
          dst.put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
          i += 4;
          continue;
        }
      }
    }
    // A lead byte that starts no valid sequence: replace it alone, so an ASCII byte after it
    // (a line break, say) survives.
    dst.put(kReplacement);
    ++i;
  }
  at = i;
  writer = dst;
}

#ifdef LANTARO_DECODE_SSE2
// Without a popcnt instruction in the baseline, std::popcount is a library call; this is not.
std::uint64_t count_bits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return (x * 0x0101010101010101u) >> 56;
}

// Counts the code units of the 64 bytes at `s`, entered at a character's start, without looking
// a pair up; returns the bytes counted (63 or 64), or 0 where a character needs the table.
//
// Bytes 0x81..0xFE may start a pair; any other byte ends a character, as a character of its own
// or as a pair's second byte. So every run of lead-range bytes starts at a character's start and
// is read as pairs from its first byte: a run of odd length pairs its last byte with the byte
// after it. Units = bytes - pairs = bytes - (run bytes + odd runs) / 2, as long as each odd run is
// followed by a byte that can end a pair (0x40..0x7E or 0x80 here; anything else may open a
// four-byte code or leave the lead alone) and no pair starts with 0xFE (six of its pairs lie
// outside the basic plane: two units).
std::size_t count_block(const unsigned char* s, std::size_t& units) {
  std::uint64_t lead = 0, second = 0, fe = 0;
  const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i all = _mm_set1_epi8(static_cast<char>(0xFF));
  for (int k = 0; k < 4; ++k) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * static_cast<std::ptrdiff_t>(k)));
    // As signed bytes: b > 0x80 is (b ^ 0x80) > 0; 0x40 <= b <= 0x7F is b > 0x3F.
    const __m128i high = _mm_andnot_si128(
        _mm_cmpeq_epi8(v, all), _mm_cmpgt_epi8(_mm_xor_si128(v, sign), _mm_setzero_si128()));
    const __m128i ends = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)),
                                                       _mm_cmpgt_epi8(v, _mm_set1_epi8(0x3F))),
                                      _mm_cmpeq_epi8(v, sign));
    const int shift = 16 * k;
    lead |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(high))} << shift;
    second |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(ends))} << shift;
    fe |= std::uint64_t{static_cast<std::uint16_t>(
              _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xFE)))))}
          << shift;
  }
  std::size_t taken = 64;
  // A last run of odd length waits for the byte after the block.
  if (const int last = std::countl_one(lead); last & 1) {
    lead &= ~(std::uint64_t{1} << 63);
    taken = 63;
  }
  constexpr std::uint64_t kEven = 0x5555555555555555u, kOdd = ~kEven;
  const std::uint64_t starts = lead & ~(lead << 1);
  // Adding a run's first bit clears the run and sets the bit after it.
  const std::uint64_t from_even = lead + (starts & kEven);
  const std::uint64_t from_odd = lead + (starts & kOdd);
  const std::uint64_t odd_runs = lead & from_even;  // the bytes of runs that start at odd bits
  const std::uint64_t firsts = (odd_runs & kOdd) | (lead & ~odd_runs & kEven);
  if (firsts & fe) return 0;
  const std::uint64_t after_odd = (from_even & ~lead & kOdd) | (from_odd & ~lead & kEven);
  if (after_odd & ~second) return 0;
  units += taken - static_cast<std::size_t>(count_bits(lead) + count_bits(after_odd)) / 2;
  return taken;
}
#endif

}  // namespace

std::u16string decode_gbk(std::string_view bytes) {
  // Chinese text needs one code unit per two bytes. Decoding into a per-thread buffer and copying
  // out the exact length gives texts without slack (they may be cached for long), and the copy
  // reads data that is still in the processor's cache. Very large inputs decode in place instead
  // of keeping a buffer that size alive.
  constexpr std::size_t kScratchLimit = std::size_t{1} << 20;
  if (bytes.size() <= kScratchLimit) {
    struct Scratch {
      std::u16string units;
    };
    std::u16string& scratch = thread_scratch<Scratch>().units;
    if (scratch.size() < bytes.size()) scratch.resize(std::max<std::size_t>(bytes.size(), 4096));
    return std::u16string(scratch.data(), decode_gbk_into(bytes, scratch.data()));
  }
  std::u16string out;
  out.resize(bytes.size());
  out.resize(decode_gbk_into(bytes, out.data()));
  if (out.capacity() > out.size() + out.size() / 8 + 16) out.shrink_to_fit();
  return out;
}

std::size_t gbk_decoded_length(std::string_view bytes) {
  UnitCounter units;
  std::size_t at = 0;
#ifdef LANTARO_DECODE_SSE2
  // Offsets of hits need the length of everything before them: most of a document. Chinese text
  // goes 64 bytes at a time; a block that needs the table goes character by character.
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  while (bytes.size() - at >= 64) {
    if (const std::size_t taken = count_block(s + at, units.at)) {
      at += taken;
      continue;
    }
    decode_steps(bytes, units, at, at + 64);
  }
#endif
  decode_steps(bytes, units, at, bytes.size());
  return units.at;
}

std::size_t decode_gbk_into(std::string_view bytes, char16_t* out) {
  UnitWriter writer{out};
  std::size_t at = 0;
  decode_steps(bytes, writer, at, bytes.size());
  return writer.at;
}

void decode_gbk_into(std::string_view bytes, std::u16string& out) {
  if (out.size() < bytes.size()) out.resize(bytes.size());
  out.resize(decode_gbk_into(bytes, out.data()));
}

std::string encode_gbk(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // a lone surrogate is not text
    }
    append_code(out, c);
  }
  return out;
}

DocumentBody document_body(std::string_view bytes) {
  // Notepad's "Unicode" and "Unicode big endian". Neither mark starts any GBK text.
  if (bytes.starts_with("\xFF\xFE")) return {DocumentEncoding::Utf16Le, bytes.substr(2)};
  if (bytes.starts_with("\xFE\xFF")) return {DocumentEncoding::Utf16Be, bytes.substr(2)};
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return {DocumentEncoding::Utf8, bytes.substr(3)};
  if (reads_as_utf8(bytes)) return {DocumentEncoding::Utf8, bytes};
  return {DocumentEncoding::Gbk, bytes};
}

bool reads_as_utf8(std::string_view bytes) {
  // Chinese in UTF-8 takes three or four bytes a character, so valid UTF-8 with a lead byte of
  // those is UTF-8. Valid UTF-8 of two-byte sequences only would be Latin, Greek, Cyrillic, Hebrew
  // or Arabic letters; in a library of Chinese it is short GBK text that happens to be valid too
  // (知之为知之 is).
  const bool wide = std::any_of(bytes.begin(), bytes.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
  return wide && is_valid_utf8(bytes);
}

void decode_body(const DocumentBody& body, std::u16string& out) {
  switch (body.encoding) {
    case DocumentEncoding::Gbk: decode_gbk_into(body.text, out); return;
    case DocumentEncoding::Utf8: out = utf8_to_utf16(body.text); return;
    case DocumentEncoding::Utf16Le:
    case DocumentEncoding::Utf16Be: break;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(body.text.data());
  const int high = body.encoding == DocumentEncoding::Utf16Be ? 0 : 1;
  out.resize(body.text.size() / 2 + body.text.size() % 2);
  for (std::size_t i = 0; i < body.text.size() / 2; ++i)
    out[i] = static_cast<char16_t>(s[2 * i + high] << 8 | s[2 * i + 1 - high]);
  if (body.text.size() % 2) out.back() = kReplacement;  // half a unit is no character
  // Nor is half of a pair: decoded text is well-formed, whatever the bytes.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (is_high_surrogate(out[i]) && i + 1 < out.size() && is_low_surrogate(out[i + 1]))
      ++i;
    else if (is_surrogate(out[i]))
      out[i] = kReplacement;
  }
}

std::u16string decode_document(std::string_view bytes) {
  const DocumentBody body = document_body(bytes);
  if (body.encoding == DocumentEncoding::Gbk) return decode_gbk(body.text);
  std::u16string text;
  decode_body(body, text);
  return text;
}

}  // namespace lantaro
