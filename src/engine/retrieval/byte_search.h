#pragma once
// The search's look at a document's undecoded bytes: where a keyword's bytes occur, and where the
// lines around them start and end. A keyword is looked for as the bytes that encode it in GB18030
// and in UTF-8, and only where those bytes are the one way its characters can be written (never
// for U+FFFD, which malformed bytes also decode to, nor for characters the code page can write in
// two ways), so that where the bytes are not, the decoded text holds no hit either.

#include <string>
#include <string_view>
#include <vector>

#include "engine/retrieval/pattern.h"

namespace lantaro {

// First occurrence of a non-empty needle in the haystack, or npos; vectorised where it can be.
std::size_t find_bytes(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// The first CR or LF byte at or after `from`, or bytes.size().
std::size_t line_break_byte(std::string_view bytes, std::size_t from);
// Just after the last CR or LF byte in [from, to), or `from` when there is none.
std::size_t line_start_byte(std::string_view bytes, std::size_t from, std::size_t to);

// A keyword as the bytes that write it in GB18030 and in UTF-8; empty strings when other bytes
// could decode to it as well, and then it cannot be looked for as bytes.
struct KeywordBytes {
  std::string gbk, utf8;
  bool usable() const { return !gbk.empty(); }
};
KeywordBytes keyword_bytes(std::u16string_view keyword);

// Several byte strings looked for at once (the forms of a folded keyword, the members of a class):
// where the first of them occurs. Vectorised like find_bytes, each needle by its first and last
// byte, so that a few dozen of them cost little more than one.
class ByteNeedles {
 public:
  ByteNeedles() = default;
  explicit ByteNeedles(std::vector<std::string> needles);  // none empty
  bool empty() const { return needles_.empty(); }
  std::size_t size() const { return needles_.size(); }
  // The first position at or after `from` where any needle starts, or npos.
  std::size_t find(std::string_view haystack, std::size_t from = 0) const;

 private:
  std::vector<std::string> needles_;
  std::size_t shortest_ = 0, longest_ = 0;
};

// What a search can look for in a document's bytes: needles in each code page, all of whose
// characters are written in one way only, so that a line without any of them holds no match.
struct RunBytes {
  ByteNeedles gbk, utf8;
  std::size_t characters = 0;  // how long each needle is, in characters
  bool usable() const { return !gbk.empty(); }
};

// The part of a run of character choices best looked for as bytes: the longest stretch whose
// choices multiply to at most kMaxNeedles needles, fewest needles first among equals. Not usable
// when no character of the run can be looked for.
inline constexpr std::size_t kMaxNeedles = 16;
RunBytes run_bytes(const ChoiceRun& run);

// The anchor (the lines that can hold a hit hold it) and another run every document with a hit
// holds, chosen among the runs a matcher requires; either may be unusable.
struct PrefilterRuns {
  RunBytes anchor, other;
};
PrefilterRuns choose_prefilter(const std::vector<ChoiceRun>& runs);

// Whether the GB18030 decoder turns any byte sequence other than the character's own encoding
// into `code_point` (U+FFFD, for one, comes from every malformed byte).
bool gbk_has_other_encoding(char32_t code_point);

}  // namespace lantaro
