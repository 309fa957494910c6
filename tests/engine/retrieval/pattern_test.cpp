/*
 * Exercises pattern search end to end: pattern_request turns a pattern and a fold level into a
 * SearchRequest through parse_search_form, as a filled-in form would, and matched cuts each Hit
 * from find_hits back out of the text so expectations read as strings. The tests pin down matching
 * that is line-bounded, leftmost and free of overlaps, the refusals and their messages, and the
 * backtracking limit. They also cover the required runs and byte needles that let a search skip
 * text, and how folding widens both patterns and plain keywords to variant forms.
 */
#include "engine/retrieval/pattern.h"

#include <gtest/gtest.h>

#include "engine/common/text.h"
#include "engine/common/unicode_data.h"
#include "engine/retrieval/byte_search.h"
#include "engine/retrieval/matcher.h"

namespace lantaro {
namespace {

using Hits = std::vector<Hit>;

// Going through parse_search_form means each test also passes the form checks; the fold level
// indexes kFoldChoiceTexts by its enum value. A refusal fails the calling test and yields a
// default request, so an empty Outcome is never dereferenced.
SearchRequest pattern_request(std::u16string pattern, FoldLevel fold = FoldLevel::None) {
  SearchForm form;
  form.keyword_text = std::move(pattern);
  form.pattern = true;
  form.fold_text = kFoldChoiceTexts[static_cast<int>(fold)];
  Outcome<SearchRequest> parsed = parse_search_form(form);
  EXPECT_TRUE(parsed.ok()) << parsed.refusal_text();
  return parsed.ok() ? *parsed : SearchRequest{};
}

// Hits are a start and a length in UTF-16 units of text; substr copies each one so the comparisons
// are against owned strings.
std::vector<std::u16string> matched(std::u16string_view text, const SearchRequest& request) {
  std::vector<std::u16string> texts;
  for (const Hit& hit : find_hits(text, request))
    texts.emplace_back(text.substr(hit.start, hit.length));
  return texts;
}

using Texts = std::vector<std::u16string>;

// The text uses all three breaks: \r\n after the first line, \n after the second and a lone \r
// after the third. 光 sits at 14: eight characters, the two units of \r\n, then 床前明月.
TEST(Pattern, MatchesLineByLineLeftmostFirstWithoutOverlap) {
  const std::u16string text =
      u"子曰：白日依山尽\r\n床前明月光，疑是地上霜\n春風秋風\r子曰之乎者也山";
  EXPECT_EQ(matched(text, pattern_request(u"明月.{0,3}光")), Texts{u"明月光"});
  EXPECT_EQ(matched(text, pattern_request(u"(春|秋)風")), (Texts{u"春風", u"秋風"}));
  // On 之乎者也 this yields 之乎 and then 者也: the next search starts where a match ended, so 乎者 is never
  // reported.
  EXPECT_EQ(matched(text, pattern_request(u"[之乎者也]{2}")), (Texts{u"之乎", u"者也"}));
  // Only one character, 依, lies between 日 and 山, so .{2} cannot fit and the next pattern with a
  // single dot matches.
  EXPECT_EQ(matched(text, pattern_request(u"白日.{2}山")), Texts{});
  EXPECT_EQ(matched(text, pattern_request(u"白日.山")), Texts{u"白日依山"});
  // ^ and $ are the ends of each line, whatever the line break.
  EXPECT_EQ(matched(text, pattern_request(u"^子曰")), (Texts{u"子曰", u"子曰"}));
  EXPECT_EQ(matched(text, pattern_request(u"山$")), Texts{u"山"});
  // On the first line the run stops at the full-width colon, so only 白日依山尽 is taken, not 子曰.
  EXPECT_EQ(matched(text, pattern_request(u"\\p{Han}+$")),
            (Texts{u"白日依山尽", u"疑是地上霜", u"春風秋風", u"子曰之乎者也山"}));
  // Offsets are those of the whole text.
  EXPECT_EQ(find_hits(text, pattern_request(u"光")), (Hits{{14, 1}}));
}

TEST(Pattern, NeverMatchesAcrossALineBreak) {
  // Each pattern could join 明 and 月 if a break counted as text: the dot, \s, a negated class, \R
  // and $\s*^ all fail, for both \r\n and \n.
  for (const char16_t* pattern : {u"明.月", u"明\\s月", u"明[^光]月", u"明\\R?月", u"明$\\s*^月"})
    EXPECT_TRUE(find_hits(u"明\r\n月 明\n月", pattern_request(pattern)).empty())
        << utf16_to_utf8(pattern);
}

TEST(Pattern, RefusesWhatCannotBeSearchedWithATellingMessage) {
  SearchForm form;
  form.pattern = true;
  form.keyword_text = u"明月(光";
  Outcome<SearchRequest> parsed = parse_search_form(form);
  EXPECT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.refusal(), Message::PatternInvalid);
  // Positions count from 1; 明月(光 has four characters and the message names the fifth, one past the
  // last.
  EXPECT_EQ(parsed.refusal_text(), "正则表达式有误：第5个字符处，缺少右括号“)”");

  form.keyword_text = u"*床前";
  EXPECT_EQ(parse_search_form(form).refusal_text(),
            "正则表达式有误：第1个字符处，重复符号前没有可重复的内容");
  form.keyword_text = u"\\p{Hanzi}";
  EXPECT_EQ(parse_search_form(form).refusal(), Message::PatternInvalid);
  // No half of a character, neither named nor matched.
  form.keyword_text = u"明\\x{D800}";
  EXPECT_EQ(
      parse_search_form(form).refusal_text(),
      "正则表达式有误：第2个字符处，字符编码无效（D800–DFFF 之间或大于 10FFFF 的编码不代表字符）");
  form.keyword_text = u"明\\C";
  EXPECT_EQ(parse_search_form(form).refusal_text(),
            "正则表达式有误：第2个字符处，不支持 \\C（它可能只匹配半个字）");

  // Each of these can match an empty string: 明* and (明月)? as a whole, 明| through its empty branch,
  // and ^ and \b, which match only positions. So each is refused with PatternMatchesEmpty rather
  // than searched.
  for (const char16_t* empty : {u"明*", u"(明月)?", u"明|", u"^", u"\\b"}) {
    form.keyword_text = empty;
    EXPECT_EQ(parse_search_form(form).refusal(), Message::PatternMatchesEmpty)
        << utf16_to_utf8(empty);
  }
  // Spaces are part of a pattern: it is not split into two keywords.
  form.keyword_text = u"明月 光";
  const auto spaced = parse_search_form(form);
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->first_keyword, u"明月 光");
  EXPECT_FALSE(spaced->two_keywords());
}

TEST(Pattern, RunawayBacktrackingStopsWithinTheLimit) {
  // The b keeps the engine from ruling the line out before it tries.
  const std::u16string line = std::u16string(2000, u'a') + u"!b";
  // Nested + over 2000 a's gives exponentially many ways to split them, all failing at the !, so
  // find_hits is expected to throw PatternLimitReached rather than return.
  EXPECT_THROW(find_hits(line, pattern_request(u"(a+)+b")), PatternLimitReached);
}

TEST(Pattern, AGroupRepeatedAlongAVeryLongLineStillMatches) {
  // A book kept as one line: tens of thousands of repetitions, and little backtracking.
  std::u16string line = u"子曰";
  for (int i = 0; i < 50000; ++i) line += u"之乎者也";
  line += u"山川。";
  // The match starts at 2, after 子曰, and stops before 。; 子曰 is 2 units and 。 is 1, so the length
  // is line.size() - 3.
  EXPECT_EQ(find_hits(line, pattern_request(u"(之乎者也)+山川")),
            (std::vector<Hit>{{2, line.size() - 3}}));
  // Han characters and the comma cover 子曰 too, so this hit runs from 0 over the whole line, 。
  // included.
  EXPECT_EQ(find_hits(line, pattern_request(u"(\\p{Han}|，)+。")),
            (std::vector<Hit>{{0, line.size()}}));
}

TEST(Pattern, RequiredRunsAreWhatEveryMatchHolds) {
  const auto runs = [](std::u16string_view p) { return required_runs(p); };
  // required_runs lists runs of adjacent positions that every match must contain, each position a
  // set of allowed characters. .{0,3} splits 明月 from 光, and the alternation leaves only 風.
  EXPECT_EQ(runs(u"明月.{0,3}光"), (std::vector<ChoiceRun>{{{U'明'}, {U'月'}}, {{U'光'}}}));
  EXPECT_EQ(runs(u"(春|秋)風"), (std::vector<ChoiceRun>{{{U'風'}}}));
  const CharacterChoices particles{U'之', U'也', U'乎', U'者'};
  CharacterChoices sorted = particles;
  std::sort(sorted.begin(), sorted.end());
  // Class members come back sorted by code point, hence the sort on the expected set.
  EXPECT_EQ(runs(u"[之乎者也]{2}"), (std::vector<ChoiceRun>{{sorted, sorted}}));
  // Optional 明 and starred x drop out, and the escaped dot is a literal '.'. The runs break after
  // 月+ and 光{2,} because more copies may come before what follows.
  EXPECT_EQ(runs(u"明?月+光{2,}\\.x*"),
            (std::vector<ChoiceRun>{{{U'月'}}, {{U'光'}, {U'光'}}, {{U'.'}}}));
  // Nothing certain: alternatives at the top, options, quoting, ranges, escapes by code.
  for (const char16_t* none : {u"明|月", u"(?i)ab", u"\\Q明\\E", u"[一-龥]", u"\\x{660E}",
                               u"\\p{Han}", u"[^明]", u"明{,3}"})
    EXPECT_TRUE(runs(none).empty()) << utf16_to_utf8(none);
}

TEST(Pattern, FoldsLiteralHanCharactersInsideAndOutsideClasses) {
  const FormsOf forms = forms_of(FoldLevel::Traditional);
  std::u16string folded;
  // Literal 发 and each literal class member gain their traditional forms inside brackets. Quoted 干
  // is moved out between two empty quotes. Range ends, \p{Han} and the comment (?#发) stay as
  // written.
  ASSERT_TRUE(fold_pattern(u"发[后a-z]+\\Q干\\E[一-发]\\p{Han}(?#发)", forms, folded));
  std::u16string expected = u"[发";
  for (char32_t f : variant_forms(U'发', VariantFold::Traditional))
    expected += static_cast<char16_t>(f);
  expected += u"][后";
  for (char32_t f : variant_forms(U'后', VariantFold::Traditional))
    expected += static_cast<char16_t>(f);
  expected += u"a-z]+\\Q\\E[干";
  for (char32_t f : variant_forms(U'干', VariantFold::Traditional))
    expected += static_cast<char16_t>(f);
  expected += u"]\\Q\\E[一-发]\\p{Han}(?#发)";
  EXPECT_EQ(folded, expected);

  const std::u16string text = u"頭髮後來，先发后至";
  // The text holds the traditional 髮 and 後 as well as 发 and 后; the folded class finds all four, in
  // text order.
  EXPECT_EQ(matched(text, pattern_request(u"[发后]", FoldLevel::Traditional)),
            (Texts{u"髮", u"後", u"发", u"后"}));
  EXPECT_EQ(matched(text, pattern_request(u"髮.", FoldLevel::Traditional)),
            (Texts{u"髮後", u"发后"}));
  // 發 finds only 发, not 髮, since folding links each form to its own listed variants and goes no
  // further.
  EXPECT_EQ(matched(text, pattern_request(u"發", FoldLevel::Traditional)), Texts{u"发"});
}

TEST(Folding, KeywordsFindEveryFormOfEachCharacterAndNoFurther) {
  SearchRequest request;
  request.first_keyword = u"后来";
  request.fold = FoldLevel::Traditional;
  const std::u16string text = u"後來后来後来后來";
  EXPECT_EQ(find_hits(text, request), (Hits{{0, 2}, {2, 2}, {4, 2}, {6, 2}}));
  // Symmetric, not transitive: 髮 finds 发 but not 發.
  request.first_keyword = u"髮";
  EXPECT_EQ(matched(u"发發髮", request), (Texts{u"发", u"髮"}));
  // Variant forms only at the variant level.
  request.first_keyword = u"群山";
  EXPECT_TRUE(find_hits(u"羣山", request).empty());
  request.fold = FoldLevel::Variants;
  EXPECT_EQ(find_hits(u"羣山", request), (Hits{{0, 2}}));

  // Both keywords of a pair fold; the distance counts the characters between them.
  request.first_keyword = u"学";
  request.second_keyword = u"习";
  request.n = 2;
  request.fold = FoldLevel::Traditional;
  request.mode = CombinationMode::ExactGap;
  // ExactGap with n = 2 needs exactly two characters (而時, 而时) between the keywords, and the hit
  // runs from the first keyword through the second.
  EXPECT_EQ(matched(u"學而時習之，学而时习之", request), (Texts{u"學而時習", u"学而时习"}));
  request.mode = CombinationMode::WithinRange;
  request.n = 3;
  // WithinRange with n = 3 still accepts the gap of two.
  EXPECT_EQ(matched(u"學而時習之", request), Texts{u"學而時習"});
}

TEST(Prefilter, NeedlesCoverEveryCombinationAndFindTheEarliest) {
  // run_bytes builds byte needles for a run of character choices, one per combination: 春 followed
  // by 风 or 風 gives two GBK needles.
  const RunBytes bytes = run_bytes({{U'春'}, {U'风', U'風'}});
  ASSERT_TRUE(bytes.usable());
  EXPECT_EQ(bytes.characters, 2u);
  EXPECT_EQ(bytes.gbk.size(), 2u);
  const std::string text =
      std::string(40, 'x') + utf16_to_utf8(u"春風") + std::string(40, 'y') + utf16_to_utf8(u"春风");
  // Each of 春 and 風 is three bytes in UTF-8, so after 40 x's, 6 bytes and 40 y's the second match
  // starts at 86; find searches from the given offset.
  EXPECT_EQ(bytes.utf8.find(text), 40u);
  EXPECT_EQ(bytes.utf8.find(text, 41), 86u);
  EXPECT_EQ(bytes.utf8.find(text, 87), std::string::npos);
  // Too many combinations: the window shrinks to what stays within the limit.
  const CharacterChoices many{U'之', U'乎', U'者', U'也', U'矣', U'焉'};
  // Three positions of six choices would be 216 combinations; the run keeps only its first
  // character.
  EXPECT_EQ(run_bytes({many, many, many}).characters, 1u);
  // U+FFFD, which malformed bytes also read as, is never looked for.
  EXPECT_EQ(run_bytes({{U'\uFFFD'}, {U'明'}}).characters, 1u);
}

}  // namespace
}  // namespace lantaro
