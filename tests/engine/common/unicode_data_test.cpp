/*
 * Checks the character tables. is_han decides Han script membership, variant_forms lists related
 * characters at two fold levels, mandarin_reading gives toneless letters and a tone number, and
 * total_strokes gives a stroke count.
 */
#include "engine/common/unicode_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lantaro {
namespace {

// Copies the span from variant_forms into a vector so results can be compared with EXPECT_EQ and
// searched with std::find.
std::vector<char32_t> forms(char32_t c, VariantFold level) {
  const auto span = variant_forms(c, level);
  return {span.begin(), span.end()};
}

TEST(UnicodeData, HanScriptCoversEveryBlockAndNothingElse) {
  // Samples from several Han blocks, including supplementary planes and the compatibility block.
  for (char32_t c : {U'之', U'〇', U'々', U'⺀', U'㐀', U'\U00020000', U'\U00031350', U'\uF900'}) {
    EXPECT_TRUE(is_han(c)) << static_cast<unsigned>(c);
  }
  // Punctuation, Latin, digits, spaces, kana and symbols near the Han ranges must all be rejected.
  for (char32_t c : {U'。', U'A', U'1', U'　', U'ー', U'\u3006', U'\uFF01', U'\U0002A6E0'}) {
    EXPECT_FALSE(is_han(c)) << static_cast<unsigned>(c);
  }
}

// 发 maps to both 發 and 髮, but each of those maps back to 发 alone, so following the forms twice
// does not link 發 to 髮.
TEST(UnicodeData, TraditionalFoldingIsSymmetricButNotTransitive) {
  EXPECT_EQ(forms(U'发', VariantFold::Traditional), (std::vector<char32_t>{U'發', U'髮'}));
  EXPECT_EQ(forms(U'髮', VariantFold::Traditional), (std::vector<char32_t>{U'发'}));
  EXPECT_EQ(forms(U'發', VariantFold::Traditional), (std::vector<char32_t>{U'发'}));
  EXPECT_EQ(forms(U'后', VariantFold::Traditional), (std::vector<char32_t>{U'後'}));
  const auto dry = forms(U'干', VariantFold::Traditional);
  EXPECT_NE(std::find(dry.begin(), dry.end(), U'乾'), dry.end());
  EXPECT_NE(std::find(dry.begin(), dry.end(), U'幹'), dry.end());
  EXPECT_EQ(std::find(dry.begin(), dry.end(), U'干'), dry.end())
      << "a character is not its own form";
  // A character with no traditional counterpart gets an empty list.
  EXPECT_TRUE(forms(U'之', VariantFold::Traditional).empty());
}

// 峰 has no Traditional form but gains 峯 at the Variants level, which also keeps the traditional
// pairs.
TEST(UnicodeData, VariantFoldingAddsSemanticAndZVariants) {
  EXPECT_TRUE(forms(U'峰', VariantFold::Traditional).empty());
  const auto peak = forms(U'峰', VariantFold::Variants);
  EXPECT_NE(std::find(peak.begin(), peak.end(), U'峯'), peak.end());
  const auto flock = forms(U'群', VariantFold::Variants);
  EXPECT_NE(std::find(flock.begin(), flock.end(), U'羣'), flock.end());
  // The wider level still holds every traditional pair.
  const auto hair = forms(U'发', VariantFold::Variants);
  EXPECT_NE(std::find(hair.begin(), hair.end(), U'髮'), hair.end());
  // The list of forms comes back sorted.
  EXPECT_TRUE(std::is_sorted(hair.begin(), hair.end()));
}

// 绿 shows ü written as "v".
TEST(UnicodeData, ReadingsDropToneMarksAndWriteUmlautAsV) {
  const auto learn = mandarin_reading(U'学');
  ASSERT_TRUE(learn);
  EXPECT_EQ(learn->letters, "xue");
  EXPECT_EQ(learn->tone, 2);
  const auto green = mandarin_reading(U'绿');
  ASSERT_TRUE(green);
  EXPECT_EQ(green->letters, "lv");
  EXPECT_EQ(green->tone, 4);
  const auto particle = mandarin_reading(U'吗');
  ASSERT_TRUE(particle);
  // 吗 carries the neutral tone, reported as 5.
  EXPECT_EQ(particle->tone, 5);
  EXPECT_FALSE(mandarin_reading(U'。'));
  EXPECT_FALSE(mandarin_reading(U'\U0002B81D')) << "an extension character without a reading";
}

// When several counts are listed, the first one is used.
TEST(UnicodeData, StrokeCountsTakeTheFirstValue) {
  EXPECT_EQ(total_strokes(U'一'), 1);
  EXPECT_EQ(total_strokes(U'龍'), 16);
  EXPECT_EQ(total_strokes(U'范'), 8);  // listed as "8 9"
  // A character without a count gives 0.
  EXPECT_EQ(total_strokes(U'A'), 0);
}

}  // namespace
}  // namespace lantaro
