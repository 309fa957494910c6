#pragma once
// Portable text helpers: UTF-8 <-> UTF-16, character counts, trimming, paths from UTF-8.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace lantaro {

// Every length the user sets or reads is counted in UTF-16 code units (a Chinese character of
// the basic plane counts one).
inline std::size_t character_count(std::u16string_view text) { return text.size(); }

bool is_valid_utf8(std::string_view bytes);
// Malformed sequences become U+FFFD; never fails.
std::u16string utf8_to_utf16(std::string_view bytes);
// The length of utf8_to_utf16(bytes), without decoding.
std::size_t utf8_decoded_length(std::string_view bytes);
// Lone surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
// The same written at `out`, which has room for 3 * text.size() bytes; returns the end.
char* write_utf8(std::u16string_view text, char* out);

// UTF-16 surrogate halves: a window over a text must not cut a pair between them.
// Appends a code point, as a surrogate pair outside the basic plane.
void append_utf16(std::u16string& out, char32_t code_point);

inline constexpr bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline constexpr bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Whether a window boundary at `pos` would cut a surrogate pair in two.
inline constexpr bool splits_pair(std::u16string_view text, std::size_t pos) {
  return pos > 0 && pos < text.size() && is_low_surrogate(text[pos]) &&
         is_high_surrogate(text[pos - 1]);
}
// A window [start, end) around a hit [hit_start, hit_end) gives up a character at either end
// rather than show half of one (never past the hit: its lengths are upper bounds).
inline constexpr std::size_t pair_safe_start(std::u16string_view text, std::size_t start,
                                             std::size_t hit_start) {
  return start < hit_start && splits_pair(text, start) ? start + 1 : start;
}
inline constexpr std::size_t pair_safe_end(std::u16string_view text, std::size_t end,
                                           std::size_t hit_end) {
  return end > hit_end && splits_pair(text, end) ? end - 1 : end;
}

// The code point at text[i] and how many units it takes (a lone surrogate stands for itself).
// Inline: the analyses call it for every character of a library.
inline char32_t code_point_at(std::u16string_view text, std::size_t i, std::size_t& units) {
  if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
    units = 2;
    return 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  units = 1;
  return text[i];
}
// Appends a code point as one unit or a surrogate pair.
void append_code_point(std::u16string& out, char32_t c);

// Plain code-point order: negative, zero or positive as `a` sorts before, with or after `b`
// (UTF-16 order puts U+E000..U+FFFF after the astral planes; a lone surrogate is its own value).
int compare_code_points(std::u16string_view a, std::u16string_view b);

// Trims " " and the ideographic space U+3000 at both ends (the keyword box's rule).
std::u16string_view trim_spaces(std::u16string_view text);
// Trims " ", U+3000 and tab at both ends (the sentence rule).
std::u16string_view trim_blanks(std::u16string_view text);

// Paths are carried as std::filesystem::path; these keep Chinese names intact on every platform.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);
// The same for a name in the system's own form (std::filesystem::path::native()), without
// building a path object: on POSIX the bytes themselves.
std::string native_to_utf8(std::filesystem::path::string_type native);
// A path as the user reads it, UTF-8. Libraries copied from a Chinese Windows system often have
// names in GB18030 bytes: every part that is not valid UTF-8 is decoded as GB18030. For showing
// and matching names only; the file system needs the path's own bytes.
std::string readable_path(const std::filesystem::path& path);

// Lower-cases ASCII letters only (for ".TXT" checks without a locale).
std::string ascii_lower(std::string_view text);

}  // namespace lantaro
