/*
 * Checks how parse_search_form reads the raw keyword, mode and number boxes of a SearchForm into a
 * SearchRequest, and which Message it refuses with. The keyword checks come before the number
 * checks, so a bad keyword is reported even when a number box is also wrong. The character count n
 * is read only when there are two keywords.
 */
#include "engine/retrieval/search_request.h"

#include <gtest/gtest.h>

namespace lantaro {
namespace {

SearchForm form(std::u16string keywords) {
  SearchForm f;
  f.keyword_text = std::move(keywords);
  return f;
}

TEST(KeywordText, EmptyOrOnlySpacesAsksForAKeyword) {
  // The ideographic space U+3000 counts as a space, so text made only of spaces is treated as
  // empty.
  for (std::u16string text : {u"", u" ", u"\u3000 \u3000"}) {
    Outcome<SearchRequest> parsed = parse_search_form(form(text));
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.refusal(), Message::EnterKeyword);
  }
}

TEST(KeywordText, SplitsAtTheFirstRunOfSpacesAndTrimsBothEnds) {
  auto one = parse_search_form(form(u"\u3000 学而 "));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->first_keyword, u"学而");
  EXPECT_FALSE(one->two_keywords());

  // Any mix of ordinary and ideographic spaces between the words acts as one separator, and both
  // ends are trimmed.
  auto two = parse_search_form(form(u" 子曰 \u3000 学而\u3000"));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->first_keyword, u"子曰");
  EXPECT_EQ(two->second_keyword, u"学而");
}

TEST(KeywordText, AThirdWordIsRefusedBeforeTheNumbers) {
  // Each text has three or more words as well as a bad left box, and the keyword error is the one
  // reported.
  for (std::u16string text : {u"a  b c", u"白日 依\u3000山 ", u"a b c d"}) {
    SearchForm f = form(text);
    f.left_text = u"abc";
    Outcome<SearchRequest> parsed = parse_search_form(f);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(parsed.refusal(), Message::TooManyKeywords);
  }
}

TEST(KeywordText, KeywordIsCheckedBeforeTheNumbers) {
  SearchForm f = form(u"  ");
  f.left_text = u"abc";
  EXPECT_EQ(parse_search_form(f).refusal(), Message::EnterKeyword);
}

TEST(CombinationMode, OnlyTheSecondItemMeansWithinRange) {
  EXPECT_EQ(combination_mode_from_text(u"第二词在字符数范围"), CombinationMode::WithinRange);
  EXPECT_EQ(combination_mode_from_text(u" 第二词在字符数范围 "), CombinationMode::WithinRange);
  EXPECT_EQ(combination_mode_from_text(u"两关键词间隔字符数"), CombinationMode::ExactGap);
  // Only the full text of the second choice, after trimming, selects WithinRange; a prefix of it
  // or empty text falls back to ExactGap.
  EXPECT_EQ(combination_mode_from_text(u"第二词"), CombinationMode::ExactGap);
  EXPECT_EQ(combination_mode_from_text(u""), CombinationMode::ExactGap);

  SearchForm f = form(u"a b");
  f.mode_text = u"第二词在字符数范围";
  EXPECT_EQ(parse_search_form(f)->mode, CombinationMode::WithinRange);
  EXPECT_EQ(parse_search_form(form(u"a b"))->mode, CombinationMode::ExactGap);
}

TEST(Numbers, AcceptWholeNumbersFromZeroToOneHundredThousand) {
  SearchForm f = form(u"a b");
  f.n_text = u" 0 ";
  f.left_text = u"100000";
  // Leading zeros are accepted: 007 reads as 7.
  f.right_text = u"007";
  auto request = parse_search_form(f);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->n, 0u);
  EXPECT_EQ(request->left, 100000u);
  EXPECT_EQ(request->right, 7u);
}

TEST(Numbers, RefuseAnythingElseInAnyOfTheThreeBoxes) {
  // Empty text, signs, decimals, full-width digits, inner spaces and values too large for any
  // integer are all refused the same way in each of the three boxes.
  for (std::u16string bad :
       {u"", u"100001", u"-1", u"+3", u"1.5", u"2a", u"１２", u"99999999999999999999999", u"1 2"}) {
    for (int box = 0; box < 3; ++box) {
      SearchForm f = form(u"a b");
      (box == 0 ? f.n_text : box == 1 ? f.left_text : f.right_text) = bad;
      Outcome<SearchRequest> parsed = parse_search_form(f);
      EXPECT_FALSE(parsed.ok()) << "box " << box;
      EXPECT_EQ(parsed.refusal(), Message::CountOutOfRange);
    }
  }
}

TEST(Numbers, CharacterCountPlaysNoPartInASingleKeywordSearch) {
  SearchForm f = form(u"学而");
  // With one keyword, n_text is ignored and n stays 0.
  f.n_text = u"很多";
  auto request = parse_search_form(f);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->n, 0u);

  f.left_text = u"很多";  // the display counts always count
  EXPECT_EQ(parse_search_form(f).refusal(), Message::CountOutOfRange);
}

}  // namespace
}  // namespace lantaro
