#include "engine/common/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/text.h"

namespace lantaro {
namespace {

TEST(CodePage, DecodesGbkAndKeepsAsciiAndLineBreaks) {
  // u8"学而" in GBK, then CR LF, then "ab".
  EXPECT_EQ(decode_gbk("\xD1\xA7\xB6\xF8\r\nab"), u"学而\r\nab");
  EXPECT_EQ(decode_gbk(""), u"");
}

TEST(CodePage, MalformedBytesBecomeOneReplacementEachAndNeverSwallowAscii) {
  EXPECT_EQ(decode_gbk("\x80"), u"\uFFFD");
  EXPECT_EQ(decode_gbk("\xFF"
                       "a"),
            u"\uFFFDa");
  // A lead byte at the very end (truncated file).
  EXPECT_EQ(decode_gbk("a\xD1"), u"a\uFFFD");
  // A lead byte followed by a line break keeps the line break.
  EXPECT_EQ(decode_gbk("\xD1\n\xD1\xA7"), u"\uFFFD\n学");
  // A truncated four-byte sequence keeps its ASCII digit.
  EXPECT_EQ(decode_gbk("\x81\x30"), u"\uFFFD0");
  EXPECT_EQ(decode_gbk("\x81\x30\x81"), u"\uFFFD0\uFFFD");
}

TEST(CodePage, FourByteSequencesDecodeInBothPlanes) {
  // U+00A5 (YEN SIGN) is 81 30 84 36 in GB18030; U+20000 is 95 32 82 36.
  EXPECT_EQ(decode_gbk("\x81\x30\x84\x36"), u"\u00A5");
  EXPECT_EQ(decode_gbk("\x95\x32\x82\x36"), u"\U00020000");
  // A four-byte code past U+10FFFF is malformed, digits kept.
  EXPECT_EQ(decode_gbk("\xE4\x30\x81\x30"), u"\uFFFD0\uFFFD0");
  // Characters with a two-byte code now, written with their older four-byte code: first and last
  // of both runs, counted as they decode; they are written with the two-byte code.
  const std::string old_codes = "\x82\x35\x90\x37\x82\x35\x91\x34\x84\x31\x82\x36\x84\x31\x83\x35";
  EXPECT_EQ(decode_gbk(old_codes), u"\u9FB4\u9FBB\uFE10\uFE19");
  EXPECT_EQ(gbk_decoded_length(old_codes), 4u);
  EXPECT_EQ(encode_gbk(u"\u9FB4"), "\xFE\x59");
}

TEST(CodePage, EncodingRoundTripsAndKeepsCharactersOutsideGbk) {
  std::u16string text = u"子曰：“学而时习之。”\r\n€ \U00020000 ©";
  EXPECT_EQ(decode_gbk(encode_gbk(text)), text);
  // Wherever GBK can encode the text the bytes are GBK's.
  EXPECT_EQ(encode_gbk(u"学而"), "\xD1\xA7\xB6\xF8");
  // A lone surrogate is not text: written as U+FFFD rather than failing the whole write.
  std::u16string lone = u"a";
  lone.push_back(char16_t(0xD800));
  EXPECT_EQ(decode_gbk(encode_gbk(lone)), u"a\uFFFD");
}

TEST(CodePage, EveryTwoByteGbkCodeRoundTrips) {
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      std::u16string text = decode_gbk(bytes);
      // A handful of codes decode outside the basic plane (a surrogate pair).
      ASSERT_TRUE(text.size() == 1 || text.size() == 2) << std::hex << lead << " " << trail;
      ASSERT_NE(text[0], u'\uFFFD') << std::hex << lead << " " << trail;
      ASSERT_EQ(encode_gbk(text), bytes) << std::hex << lead << " " << trail;
    }
}

TEST(CodePage, LengthOfHighByteRunsMatchesTheDecoding) {
  // Long runs of high bytes broken by bytes that end or shift them: four-byte
  // digits, a lead byte without its pair, the pairs that decode outside the basic plane.
  const std::string breaks[] = {"\n", "0", "\x81\x30\x84\x36", "\xFE\x51", "\xFF", "\x7F", "@"};
  unsigned state = 777;
  auto next = [&state](unsigned bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % bound;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const unsigned pieces = next(8);
    for (unsigned k = 0; k < pieces; ++k) {
      // Mostly lead-range bytes; some runs also hold the second bytes below 0x80 that
      // traditional characters have, and 0x7F, 0x80, 0xFE and 0xFF.
      const unsigned low = next(2) ? 0x81 : 0x40;
      for (unsigned r = next(70); r > 0; --r) bytes += static_cast<char>(low + next(0x100 - low));
      bytes += breaks[next(std::size(breaks))];
    }
    ASSERT_EQ(gbk_decoded_length(bytes), decode_gbk(bytes).size()) << "round " << round;
  }
}

TEST(CodePage, MixedRunsDecodeAlikeAtEveryLengthAndOffset) {
  // Pieces whose decoding does not depend on their neighbours; strung together in every order and
  // run length, so that ASCII runs start and end at every offset and the text ends anywhere.
  struct Piece {
    std::string bytes;
    std::u16string text;
  };
  const std::vector<Piece> pieces = {
      {"a", u"a"},
      {"\r\n", u"\r\n"},
      {"\xD1\xA7", u"学"},
      {"\xB6\xF8", u"而"},
      {"\xA1\xA3", u"。"},
      {"\x80", u"\uFFFD"},
      {"\xFF", u"\uFFFD"},
      {"\xD1\x7F", u"\uFFFD\x7F"},  // a lead byte before a byte that cannot follow it
      {"\x81\x30\x84\x36", u"\u00A5"},
      {"\x95\x32\x82\x36", u"\U00020000"},
      {"\xFE\x51", u"\U00020087"},  // pairs outside the basic plane
      {"\xFE\x91", u"\U000241FE"},
  };
  const std::vector<Piece> chinese = {pieces[2], pieces[3], pieces[4], pieces[11]};
  unsigned state = 12345;
  auto next = [&state](unsigned bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % bound;
  };
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    std::u16string expected;
    const unsigned count = next(60);
    for (unsigned k = 0; k < count; ++k) {
      // Mostly ASCII runs of any length, so vector-wide steps and their tails both occur.
      // Mostly ASCII runs and runs of Chinese characters of any length, so vector-wide steps
      // and their tails both occur.
      const unsigned kind = next(3);
      const unsigned repeat = kind == 2 ? 1 : next(40);
      for (unsigned r = 0; r < repeat; ++r) {
        const Piece& piece = kind == 0   ? pieces[0]
                             : kind == 1 ? chinese[next(4)]
                                         : pieces[next(static_cast<unsigned>(pieces.size()))];
        bytes += piece.bytes;
        expected += piece.text;
      }
    }
    ASSERT_EQ(decode_gbk(bytes), expected) << "round " << round;
    ASSERT_EQ(gbk_decoded_length(bytes), expected.size()) << "round " << round;
    // The same text with a lead byte cut off at its end.
    ASSERT_EQ(decode_gbk(bytes + "\xD1"), expected + u"\uFFFD") << "round " << round;
  }
}

TEST(CodePage, DecodedTextsCarryNoSlack) {
  // Chinese text takes one code unit per two bytes; the result holds no room for the other half.
  for (std::size_t characters : {std::size_t{3000}, std::size_t{1500000}}) {
    std::string bytes;
    for (std::size_t i = 0; i < characters; ++i) bytes += "\xD1\xA7";
    const std::u16string text = decode_gbk(bytes);
    ASSERT_EQ(text.size(), characters);
    EXPECT_LE(text.capacity(), characters + characters / 8 + 16) << characters;
  }
}

// Linux, Windows and Wine have different GB18030 converters, or none; every build decodes and
// encodes with the same tables instead. The whole code space, malformed and four-byte sequences
// and every character included, must therefore come out the same in every build: this digest is
// the Linux build's, and the Windows build's tests (run under Wine) check it too.
TEST(CodePage, WholeCodeSpaceGivesTheSameResultsInEveryBuild) {
  std::uint64_t digest = 14695981039346656037u;  // FNV-1a
  auto mix = [&digest](std::uint32_t unit) { digest = (digest ^ unit) * 1099511628211u; };
  auto mix_text = [&](const std::u16string& text) {
    for (char16_t c : text) mix(c);
    mix(0x110000);  // ends every result, so that results cannot run into each other
  };
  auto mix_bytes = [&](const std::string& bytes) {
    for (char b : bytes) mix(static_cast<unsigned char>(b));
    mix(0x110000);
  };
  for (int a = 0; a < 256; ++a) {
    mix_text(decode_gbk(std::string(1, static_cast<char>(a))));
    for (int b = 0; b < 256; ++b)
      mix_text(decode_gbk(std::string{static_cast<char>(a), static_cast<char>(b)}));
  }
  std::string code(4, '\0');
  for (int b1 = 0x81; b1 <= 0xFE; ++b1)
    for (int b2 = 0x30; b2 <= 0x39; ++b2)
      for (int b3 = 0x81; b3 <= 0xFE; ++b3)
        for (int b4 = 0x30; b4 <= 0x39; ++b4) {
          code = {static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
                  static_cast<char>(b4)};
          mix_text(decode_gbk(code));
        }
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    std::u16string text;
    if (c < 0x10000) {
      text.push_back(static_cast<char16_t>(c));  // lone surrogates included
    } else {
      text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    mix_bytes(encode_gbk(text));
  }
  EXPECT_EQ(digest, 0x083bb27f8f5116c3u) << std::hex << digest;
}

TEST(CodePage, DocumentDetectionPrefersUtf8OnlyWhenItIsUtf8) {
  EXPECT_EQ(decode_document("\xEF\xBB\xBF"
                            "\xE5\xAD\xA6"),
            u"学");
  EXPECT_EQ(decode_document("\xE5\xAD\xA6\xE8\x80\x8C"), u"学而");
  EXPECT_EQ(decode_document("\xD1\xA7\xB6\xF8"), u"学而");
  // GBK that is also valid UTF-8, of two-byte sequences only: 知之为知之, 学习 山水.
  EXPECT_EQ(decode_document("\xD6\xAA\xD6\xAE\xCE\xAA\xD6\xAA\xD6\xAE\r\n"), u"知之为知之\r\n");
  EXPECT_EQ(decode_document("\xD1\xA7\xCF\xB0\r\n\xC9\xBD\xCB\xAE"), u"学习\r\n山水");
  // UTF-16 by its mark, in either byte order; half a unit at the end is no character.
  EXPECT_EQ(decode_document(std::string("\xFF\xFE\x66\x5B\x0A\x00\x40\xD8\x00\xDC\x61", 11)),
            u"学\n\U00020000\uFFFD");
  EXPECT_EQ(decode_document(std::string("\xFE\xFF\x5B\x66\x00\x0D\x00\x0A", 8)), u"学\r\n");
  // Half of a pair is no character either: decoded text stays well-formed.
  EXPECT_EQ(decode_document(std::string("\xFF\xFE\x00\xD8\x61\x00\x00\xDC", 8)), u"\uFFFDa\uFFFD");
  // UTF-8 with Chinese in it keeps its two-byte characters.
  EXPECT_EQ(decode_document("caf\xC3\xA9 \xE5\xAD\xA6"), u"café 学");
  EXPECT_EQ(decode_document("plain ascii"), u"plain ascii");
}

TEST(Text, CharacterCountsAreUtf16CodeUnits) {
  EXPECT_EQ(character_count(u"四个汉字"), 4u);
  EXPECT_EQ(character_count(u"abc"), 3u);
  EXPECT_EQ(encode_gbk(u"四个汉字").size(), 8u);
}

TEST(Text, Utf8ConversionReplacesMalformedInput) {
  EXPECT_EQ(utf8_to_utf16("a\xC3(b"), u"a\uFFFD(b");
  EXPECT_EQ(utf8_to_utf16("\xED\xA0\x80"), u"\uFFFD");  // encoded surrogate
  EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x98"), u"\uFFFD");  // truncated
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));              // overlong
  EXPECT_EQ(utf16_to_utf8(u"学\U00020000"), "\xE5\xAD\xA6\xF0\xA0\x80\x80");
  EXPECT_EQ(utf16_to_utf8(std::u16string(u"a") + char16_t{0xDC00} + char16_t{0xD800}),
            "a\xEF\xBF\xBD\xEF\xBF\xBD");  // lone halves
  const std::string mixed = "a\xC3(b\xED\xA0\x80\xF0\xA0\x80\x80\xE5\xAD\xA6\xF0\x9F\x98";
  EXPECT_EQ(utf8_decoded_length(mixed), utf8_to_utf16(mixed).size());
}

TEST(Text, Utf8OfChineseRunsWithAnyUnitAnywhere) {
  // Runs of three-byte characters go through in blocks: every length, with a unit of each other
  // kind at every place, must come out as one character at a time would.
  const auto reference = [](std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      else if (c >= 0xD800 && c <= 0xDFFF)
        c = 0xFFFD;
      const int extra = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
      const char32_t leads[] = {0, 0xC0, 0xE0, 0xF0};
      out += static_cast<char>(leads[extra] | (c >> (6 * extra)));
      for (int k = extra - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
    }
    return out;
  };
  const std::u16string others[] = {u"a",
                                   u"\u00E9",
                                   u"\u07FF",
                                   u"\u0800",
                                   u"\uFFFF",
                                   u"\U00020000",
                                   std::u16string(1, char16_t{0xDC00})};
  for (std::size_t length = 0; length <= 40; ++length) {
    std::u16string run;
    for (std::size_t k = 0; k < length; ++k) run += static_cast<char16_t>(u'学' + k * 97);
    ASSERT_EQ(utf16_to_utf8(run), reference(run)) << length;
    for (const std::u16string& other : others)
      for (std::size_t at = 0; at <= length; ++at) {
        const std::u16string text = run.substr(0, at) + other + run.substr(at);
        ASSERT_EQ(utf16_to_utf8(text), reference(text)) << length << " " << at;
      }
  }
}

TEST(Text, TrimmingKnowsTheIdeographicSpace) {
  EXPECT_EQ(trim_spaces(u"\u3000 学 而\u3000 "), u"学 而");
  EXPECT_EQ(trim_blanks(u"\t 学\t"), u"学");
  EXPECT_EQ(trim_spaces(u"   "), u"");
}

}  // namespace
}  // namespace lantaro
