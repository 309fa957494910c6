/*
 * Tests SettingsFile, an INI-style reader with two entry points: load reads a file from disk and
 * parse works on raw bytes. Both give an object queried through text and number, each taking a
 * section, a key and a default that comes back whenever the entry is missing or unusable. Most
 * inputs are written as UTF-16 literals and turned into GBK bytes by the gbk helper, so the
 * byte-level parser sees them the way a user-edited file reaches it. The last test goes through
 * read_context_lengths and RunDirectory, which read ini/sys.ini under the run folder and keep the
 * two context lengths in range.
 */
#include "engine/common/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/common/codepage.h"
#include "engine/common/run_directory.h"
#include "engine/common/text.h"
#include "support/temp_folder.h"

namespace lantaro {
namespace {

namespace fs = std::filesystem;

// The settings file as users write it: GBK, Chinese names.
std::string gbk(std::u16string_view text) { return encode_gbk(text); }

// Passes "settings" to testing::TempFolder so each test here builds its folder without repeating
// the argument.
class TempFolder : public testing::TempFolder {
 public:
  TempFolder() : testing::TempFolder("settings") {}
};

// Covers each way a lookup can miss: no file, a directory where the file should be, the wrong
// section, and a key absent from the right section. Text and number lookups alike return the
// caller's default.
TEST(SettingsFile, MissingFileSectionOrKeyYieldsTheDefault) {
  TempFolder dir;
  SettingsFile missing = SettingsFile::load(dir.path() / "nothing.ini");
  EXPECT_TRUE(missing.empty());
  EXPECT_EQ(missing.text(kContextSection, kContextBeforeKey, u"默认"), u"默认");
  EXPECT_EQ(missing.number(kContextSection, kContextBeforeKey, 7), 7);

  // A folder where the file should be is not a file.
  fs::create_directories(dir.path() / "ini" / "sys.ini");
  // load must treat the directory as unreadable and give an empty result rather than throw.
  EXPECT_TRUE(SettingsFile::load(dir.path() / "ini" / "sys.ini").empty());

  SettingsFile other = SettingsFile::parse(gbk(u"[别的节]\r\n上下文上取字数=5\r\n"));
  EXPECT_EQ(other.number(kContextSection, kContextBeforeKey, 100), 100);
  // Despite its name, no_key holds the before key only, so that lookup finds 5 while both lookups
  // of the after key fall back.
  SettingsFile no_key = SettingsFile::parse(gbk(u"[上下文取字数配置]\r\n上下文上取字数=5\r\n"));
  EXPECT_EQ(no_key.number(kContextSection, kContextBeforeKey, 100), 5);
  EXPECT_EQ(no_key.number(kContextSection, kContextAfterKey, 100), 100);
  EXPECT_EQ(no_key.text(kContextSection, kContextAfterKey, u""), u"");
}

// The same content in LF and CR LF form must parse alike, and blanks around section names, keys
// and values are dropped, including the ideographic space U+3000 around the 9.
TEST(SettingsFile, ReadsGbkNamesWithCrLfOrLfAndTrimsBlanks) {
  const std::u16string text = u"[上下文取字数配置]\n上下文上取字数=120\n上下文下取字数=80\n";
  // Builds the CR LF variant by putting a carriage return before each line feed, so both variants
  // hold exactly the same names and values.
  std::u16string crlf;
  for (char16_t c : text) {
    if (c == u'\n') crlf += u'\r';
    crlf += c;
  }
  for (const std::u16string& variant : {text, crlf}) {
    SettingsFile s = SettingsFile::parse(gbk(variant));
    EXPECT_EQ(s.number(kContextSection, kContextBeforeKey, 0), 120);
    EXPECT_EQ(s.number(kContextSection, kContextAfterKey, 0), 80);
    // text returns the stored value string, so the entry read as text gives "80" rather than a
    // number.
    EXPECT_EQ(s.text(kContextSection, kContextAfterKey, u""), u"80");
  }
  SettingsFile spaced = SettingsFile::parse(
      gbk(u"  [ 上下文取字数配置 ]  \r\n\t上下文上取字数 \t=  42\t \r\n上下文下取字数=　9　"));
  // Spaces and tabs inside the brackets and on both sides of '=' are trimmed, so the padded names
  // still match the constants.
  EXPECT_EQ(spaced.number(kContextSection, kContextBeforeKey, 0), 42);
  EXPECT_EQ(spaced.number(kContextSection, kContextAfterKey, 0), 9);
  // No line end after the last value, and a quoted value.
  SettingsFile quoted = SettingsFile::parse(gbk(u"[节]\r\n名=\"带 空格 \""));
  // The quotes are removed and the trailing space inside them is trimmed as well, giving "带 空格"
  // rather than "带 空格 "; the inner space stays.
  EXPECT_EQ(quoted.text(u"节", u"名", u"x"), u"带 空格");
}

// A parser that searched the raw bytes for ']' would end these section names early; the lookups
// show the names are read whole.
TEST(SettingsFile, SectionNamesWhoseGbkBytesContainABracketStillMatch) {
  // u8"癩" is B0 5D and "乚" 81 5D in GBK: their second byte is ']'.
  ASSERT_EQ(gbk(u"癩乚"), std::string("\xB0\x5D\x81\x5D"));
  SettingsFile s = SettingsFile::parse(gbk(u"[癩法]\n键=1\n[乚]\n键=2\n"));
  EXPECT_EQ(s.number(u"癩法", u"键", 0), 1);
  EXPECT_EQ(s.number(u"乚", u"键", 0), 2);
  // "癩" is only the start of the section name "癩法", so the lookup must miss and return the default
  // 0.
  EXPECT_EQ(s.number(u"癩", u"键", 0), 0);
}

// Lines before the first header, comments starting with ';' or '#' even when indented, lines
// without '=', and an entry with an empty key are all skipped.
TEST(SettingsFile, CommentsBlankLinesAndStrayLinesAreIgnored) {
  SettingsFile s =
      SettingsFile::parse(gbk(u"; 上下文长度\r\n"
                              u"上下文上取字数=1\r\n"  // before any section: belongs to none
                              u"\r\n"
                              u"# 另一种注释\r\n"
                              u"[上下文取字数配置]\r\n"
                              u"  ; 上下文上取字数=2\r\n"
                              u"没有等号的行\r\n"
                              u"=无名之值\r\n"
                              u"上下文上取字数=3\r\n"));
  // Only the last line can give 3: the orphan 1 and the commented-out 2 would each give a
  // different answer.
  EXPECT_EQ(s.number(kContextSection, kContextBeforeKey, 0), 3);
  // An empty key name finds nothing, even though a "=无名之值" line is present.
  EXPECT_EQ(s.text(kContextSection, u"", u"空"), u"空");
}

// A key repeated within a section, or in a second header of the same section, keeps its first
// value. Section and key names compare ASCII letters without regard to case.
TEST(SettingsFile, FirstOfDuplicateKeysWinsAndNamesIgnoreAsciiCase) {
  SettingsFile s =
      SettingsFile::parse(gbk(u"[上下文取字数配置]\r\n上下文上取字数=10\r\n上下文上取字数=20\r\n"
                              u"[上下文取字数配置]\r\n上下文上取字数=30\r\n上下文下取字数=40\r\n"
                              u"[Display]\r\nWidth=5\r\n"));
  // 10 from the first line wins over both 20 just below it and 30 in the repeated section.
  EXPECT_EQ(s.number(kContextSection, kContextBeforeKey, 0), 10);
  // A key found only in a repeated section is still found.
  EXPECT_EQ(s.number(kContextSection, kContextAfterKey, 0), 40);
  EXPECT_EQ(s.number(u"display", u"WIDTH", 0), 5);
}

// number accepts an optional sign followed by ASCII digits that fit a 32-bit int. Letters, a
// fraction, an empty value, Chinese or full-width digits, a lone sign, an inner space and
// 2147483648 all give the default.
TEST(SettingsFile, NumbersMustBeWholeDecimalNumbersWithinRange) {
  SettingsFile s = SettingsFile::parse(
      gbk(u"[数]\r\n"
          u"正=250\r\n负=-3\r\n加=+8\r\n字母=12ab\r\n小数=1.5\r\n空=\r\n汉字=一百\r\n"
          u"只有号=-\r\n大=2147483647\r\n太大=2147483648\r\n最小=-2147483648\r\n"
          u"全角=１００\r\n中间空=1 0\r\n"));
  EXPECT_EQ(s.number(u"数", u"正", 100), 250);
  EXPECT_EQ(s.number(u"数", u"负", 100), -3);
  EXPECT_EQ(s.number(u"数", u"加", 100), 8);
  for (std::u16string_view key :
       {u"字母", u"小数", u"空", u"汉字", u"只有号", u"太大", u"全角", u"中间空"}) {
    EXPECT_EQ(s.number(u"数", key, 100), 100) << utf16_to_utf8(key);
  }
  EXPECT_EQ(s.number(u"数", u"大", 0), 2147483647);
  // Written as -2147483647 - 1 because the literal 2147483648 is not an int before negation.
  EXPECT_EQ(s.number(u"数", u"最小", 0), -2147483647 - 1);
}

TEST(SettingsFile, OverlongValuesAreCutToTheByteLimitWithoutHalfCharacters) {
  // 5120 Chinese characters are 10240 bytes: the last one does not fit and is dropped whole.
  std::u16string chinese(5120, u'字');
  SettingsFile s = SettingsFile::parse(gbk(u"[节]\r\n长=" + chinese + u"\r\n后=1\r\n"));
  // 5119 characters take 10238 bytes and a 5120th would bring that to 10240. The cases here only
  // fit a limit of 10239 bytes, so the last character is dropped whole rather than split.
  EXPECT_EQ(s.text(u"节", u"长", u""), std::u16string(5119, u'字'));
  EXPECT_EQ(s.number(u"节", u"后", 0), 1);

  // A shifted start: "a" then characters, so byte 10239 ends a character exactly.
  SettingsFile shifted = SettingsFile::parse(gbk(u"[节]\n长=a" + chinese + u"\n"));
  // "a" plus 5119 characters is 1 + 10238 = 10239 bytes, exactly at the limit, so the letter costs
  // no character.
  EXPECT_EQ(shifted.text(u"节", u"长", u""), std::u16string(u"a").append(5119, u'字'));

  // Digits beyond the limit are cut before the number is taken.
  std::string digits = "1" + std::string(kMaxSettingValueBytes + 5, '0');
  SettingsFile number = SettingsFile::parse("[n]\nk=" + digits + "\n");
  EXPECT_EQ(number.text(u"n", u"k", u"").size(), kMaxSettingValueBytes);
  // The cut still leaves a 1 followed by far more zeros than an int can hold, so number falls back
  // to 7.
  EXPECT_EQ(number.number(u"n", u"k", 7), 7);
  std::string padded = std::string(kMaxSettingValueBytes - 2, '0') + "12345";
  // The cut keeps limit-2 zeros and the digits "12" and drops "345", so the leading zeros give 12.
  EXPECT_EQ(SettingsFile::parse("[n]\nk=" + padded).number(u"n", u"k", 7), 12);
}

// A leading UTF-8 byte order mark switches decoding from GBK to UTF-8.
TEST(SettingsFile, Utf8WithByteOrderMarkIsReadToo) {
  std::string bytes =
      "\xEF\xBB\xBF" + utf16_to_utf8(u"[上下文取字数配置]\r\n上下文上取字数=66\r\n");
  SettingsFile s = SettingsFile::parse(bytes);
  EXPECT_EQ(s.number(kContextSection, kContextBeforeKey, 0), 66);
  // An overlong UTF-8 value is cut at a character start as well (3 bytes per character).
  std::string value = utf16_to_utf8(std::u16string(3414, u'字'));  // 10242 bytes
  SettingsFile long_value = SettingsFile::parse("\xEF\xBB\xBF[s]\nk=" + value);
  // 3413 characters are 10239 bytes; the 3414th would cross the limit and is dropped whole.
  EXPECT_EQ(long_value.text(u"s", u"k", u""), std::u16string(3413, u'字'));
}

// Invalid bytes before the first section, in a key line and at the very end must not stop the
// lines around them from being read.
TEST(SettingsFile, GarbageBytesNeverBreakTheRestOfTheFile) {
  std::string bytes = std::string("\xFF\xFE\x80\x00\x81\r\n", 7) + gbk(u"[上下文取字数配置]\r\n") +
                      "\x81=\xFE\r\n" + gbk(u"上下文下取字数=55\r\n") +
                      "k=\xD1";  // truncated lead byte at the end
  SettingsFile s = SettingsFile::parse(bytes);
  EXPECT_EQ(s.number(kContextSection, kContextAfterKey, 0), 55);
  // The cut-off lead byte decodes to one U+FFFD character, which is not a number, so the next
  // lookup gives 3.
  EXPECT_EQ(s.text(kContextSection, u"k", u""), u"\uFFFD");
  EXPECT_EQ(s.number(kContextSection, u"k", 3), 3);
}

// Without sys.ini both lengths default to 100. A negative before length falls back to 100, zero is
// kept, and values above kMaxContextLength are capped to it rather than rejected.
TEST(SettingsFile, LoadsFromDiskAndContextLengthsStayInRange) {
  TempFolder dir;
  // RunDirectory takes the folder as a UTF-8 string, so the temporary path goes through
  // path_to_utf8.
  RunDirectory run(path_to_utf8(dir.path()));
  EXPECT_EQ(read_context_lengths(run).before, 100);
  EXPECT_EQ(read_context_lengths(run).after, 100);

  dir.write(fs::path("ini") / "sys.ini",
            gbk(u"[上下文取字数配置]\r\n上下文上取字数=-5\r\n上下文下取字数=0\r\n"));
  ContextLengths lengths = read_context_lengths(run);
  EXPECT_EQ(lengths.before, 100);
  EXPECT_EQ(lengths.after, 0);

  dir.write(fs::path("ini") / "sys.ini",
            gbk(u"[上下文取字数配置]\r\n上下文上取字数=100001\r\n上下文下取字数=2000000000\r\n"));
  lengths = read_context_lengths(run);
  EXPECT_EQ(lengths.before, kMaxContextLength);
  EXPECT_EQ(lengths.after, kMaxContextLength);
}

}  // namespace
}  // namespace lantaro
