/*
 * Tests the analysis engine's tables: n-gram frequencies with their range and DP, collocate
 * measures, classes of character forms, clusters beside hits, dispersion rows, and the sheet row
 * limit on workbooks. Documents are written to a temporary folder and counted directly, or first
 * searched with the search helper, whose hit list then feeds collocates, clusters and dispersion.
 * Most cases check exact counts and measures against small worked texts. Others check that folding
 * traditional or variant forms merges them into one row, and that running out of memory or passing
 * a limit ends a count with a refusal instead of an exception.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <new>

#include "engine/analysis/analysis_rows.h"
#include "engine/analysis/clusters.h"
#include "engine/analysis/collocates.h"
#include "engine/analysis/dispersion.h"
#include "engine/analysis/form_classes.h"
#include "engine/analysis/frequency.h"
#include "engine/common/text.h"
#include "engine/retrieval/matcher.h"
#include "engine/retrieval/searcher.h"
#include "support/test_support.h"

namespace lantaro {
namespace {

using testing::TempFolder;
using testing::write_bytes;
using testing::write_gbk_document;

// Flattens a table into (text, freq) pairs in the table's own row order, so one assertion checks
// both the rows kept and how they are sorted.
std::vector<std::pair<std::u16string, std::uint64_t>> texts_and_freqs(const FrequencyTable& t) {
  std::vector<std::pair<std::u16string, std::uint64_t>> out;
  for (const FrequencyRow& row : t.rows) out.emplace_back(t.text(row), row.freq);
  return out;
}

// Searches every document for one keyword with the same context on both sides and a new
// DocumentStore each call; callers take the result's list as the hits to analyse.
SearchResults search(const std::vector<Document>& documents, std::u16string keyword,
                     std::size_t context) {
  SearchRequest request;
  request.first_keyword = std::move(keyword);
  request.left = context;
  request.right = context;
  DocumentStore store;
  return search_documents(documents, request, store);
}

TEST(Frequency, CountsOverlappingGramsThatPunctuationAndLineBreaksInterrupt) {
  TempFolder folder;
  const std::vector<Document> docs = {write_gbk_document(folder, "a.txt", u"明月明月，清风"),
                                      write_gbk_document(folder, "b.txt", u"明月\r\n风")};
  // The request's first field is the n-gram length and the second the minimum frequency a row
  // needs, as the {2, 2} and {7, 1} requests below show.
  const FrequencyTable t = count_frequencies(docs, {2, 1});
  ASSERT_TRUE(t.end.complete());
  EXPECT_EQ(t.documents, 2u);
  EXPECT_EQ(t.total, 5u);  // 明月 月明 明月 清风 | 明月
  EXPECT_EQ(t.types, 3u);
  using Rows = std::vector<std::pair<std::u16string, std::uint64_t>>;
  EXPECT_EQ(texts_and_freqs(t), (Rows{{u"明月", 3}, {u"月明", 1}, {u"清风", 1}}));
  // Rows come most frequent first, so rows[0] is 明月 with 3.
  const FrequencyRow& moon = t.rows[0];
  EXPECT_EQ(moon.range, 2u);
  // 3 of the 5 grams, scaled to a million: 3 / 5 * 1000000 = 600000.
  EXPECT_DOUBLE_EQ(t.per_million(moon), 600000.0);
  // s = 4/5 and 1/5; f = 2/3 and 1/3.
  EXPECT_NEAR(moon.dp, (std::abs(2.0 / 3 - 0.8) + std::abs(1.0 / 3 - 0.2)) / 2, 1e-12);
  EXPECT_NEAR(t.rows[1].dp, 0.2, 1e-12);  // only in a, which holds 4/5 of the positions

  // The minimum drops rows but not types: 月明 and 清风 are still counted among the 3 distinct grams.
  const FrequencyTable frequent = count_frequencies(docs, {2, 2});
  EXPECT_EQ(texts_and_freqs(frequent), (Rows{{u"明月", 3}}));
  EXPECT_EQ(frequent.types, 3u);
}

TEST(Frequency, DeviationIsZeroInOneDocumentAndWhenSpreadAsTheSizes) {
  TempFolder folder;
  const FrequencyTable one =
      count_frequencies({write_gbk_document(folder, "one.txt", u"甲乙甲")}, {1, 1});
  // With one document both its share of positions and each gram's share of occurrences are 1, so
  // every deviation is 0.
  for (const FrequencyRow& row : one.rows) EXPECT_NEAR(row.dp, 0, 1e-12);

  const std::vector<Document> docs = {write_gbk_document(folder, "a.txt", u"甲乙丙"),
                                      write_gbk_document(folder, "b.txt", u"甲甲乙乙丙丙")};
  AnalysisOptions two_workers;
  two_workers.threads = 2;
  // b is twice a and holds each character twice, so s = 1/3 and 2/3 matches f = 1/3 and 2/3 for
  // every row.
  const FrequencyTable even = count_frequencies(docs, {1, 1}, two_workers);
  ASSERT_EQ(even.rows.size(), 3u);
  for (const FrequencyRow& row : even.rows) EXPECT_NEAR(row.dp, 0, 1e-12);

  // Many equal documents: the sums' rounding errors must not show as a spread.
  std::vector<Document> equal;
  // Each document yields the single gram 山水, since 。 interrupts; the check is exact equality, not
  // a tolerance.
  for (int i = 0; i < 3000; ++i)
    equal.push_back(write_gbk_document(folder, std::to_string(i) + ".txt", u"山水。"));
  for (const FrequencyRow& row : count_frequencies(equal, {2, 1}, two_workers).rows)
    EXPECT_EQ(row.dp, 0.0) << row.dp;
}

TEST(Frequency, FourByteCharacterIsOneCharacter) {
  TempFolder folder;
  const std::vector<Document> docs = {write_gbk_document(folder, "a.txt", u"𠀀𠀀人")};
  // 𠀀 is two UTF-16 code units but one character, so three characters give two bigrams; with equal
  // counts the rows fall in code point order, 人 (U+4EBA) before 𠀀 (U+20000).
  const FrequencyTable t = count_frequencies(docs, {2, 1});
  EXPECT_EQ(t.total, 2u);
  using Rows = std::vector<std::pair<std::u16string, std::uint64_t>>;
  EXPECT_EQ(texts_and_freqs(t), (Rows{{u"𠀀人", 1}, {u"𠀀𠀀", 1}}));
}

TEST(Frequency, CharactersOfGbkAndUtf8DocumentsCountByCodePointOverWorkers) {
  TempFolder folder;
  std::vector<Document> docs = {write_gbk_document(folder, "a.txt", u"𠀀人，人A1\r\n之𠀀"),
                                write_gbk_document(folder, "b.txt", u"")};
  // The GBK file is overwritten with UTF-8 bytes, so the two documents are decoded by different
  // code pages.
  write_bytes(docs[1].path, utf16_to_utf8(u"人之〇々"));  // read as UTF-8
  AnalysisOptions two_workers;
  two_workers.threads = 2;
  const FrequencyTable t = count_frequencies(docs, {1, 1}, two_workers);
  // Only the Chinese characters count: 5 in a (the comma, A, 1 and the line break are not counted)
  // and 4 in b.
  EXPECT_EQ(t.total, 9u);
  EXPECT_EQ(t.types, 5u);
  using Rows = std::vector<std::pair<std::u16string, std::uint64_t>>;
  EXPECT_EQ(texts_and_freqs(t), (Rows{{u"人", 3}, {u"之", 2}, {u"𠀀", 2}, {u"々", 1}, {u"〇", 1}}));
  EXPECT_EQ(t.rows[0].range, 2u);
  EXPECT_EQ(t.rows[2].range, 1u);
  // s = 5/9 and 4/9; f = 2/3 and 1/3.
  EXPECT_NEAR(t.rows[0].dp, (std::abs(2.0 / 3 - 5.0 / 9) + std::abs(1.0 / 3 - 4.0 / 9)) / 2, 1e-12);
  EXPECT_NEAR(t.rows[2].dp, 4.0 / 9, 1e-12);  // only in a
}

TEST(Frequency, FoldedFormsOfOneNGramAreOneRowCountedOncePerDocument) {
  TempFolder folder;
  const std::vector<Document> docs = {
      write_gbk_document(folder, "a.txt", u"学而时习之，學而時習之"),
      write_gbk_document(folder, "b.txt", u"時時習於")};
  AnalysisOptions two_workers;
  two_workers.threads = 2;
  using Rows = std::vector<std::pair<std::u16string, std::uint64_t>>;
  // Unfolded, 学 而 时 习 之 學 時 習 於 are 9 distinct characters; the Traditional fold merges three pairs
  // into 6.
  EXPECT_EQ(count_frequencies(docs, {1, 1}, two_workers).types, 9u);
  const FrequencyTable one = count_frequencies(docs, {1, 1, FoldLevel::Traditional}, two_workers);
  // a holds 10 characters after dropping the comma and b holds 4.
  EXPECT_EQ(one.total, 14u);
  EXPECT_EQ(one.types, 6u);
  // The more frequent form first; 於 (a form of 于) met alone is written as met.
  EXPECT_EQ(
      texts_and_freqs(one),
      (Rows{{u"時/时", 4}, {u"習/习", 3}, {u"之", 2}, {u"学/學", 2}, {u"而", 2}, {u"於", 1}}));
  // 时 and 時 both in a: one document, and f_a = 2 of 4 against s_a = 10/14.
  EXPECT_EQ(one.rows[0].range, 2u);
  EXPECT_NEAR(one.rows[0].dp, (std::abs(0.5 - 10.0 / 14) + std::abs(0.5 - 4.0 / 14)) / 2, 1e-12);
  // 時 occurs 3 times (once in a, twice in b) against 时's once, so it leads both the joined text
  // and the list of forms.
  EXPECT_EQ(one.texts(one.rows[0]), (std::vector<std::u16string>{u"時", u"时"}));
  // The minimum applies to the row: neither 習 (2) nor 习 (1) reaches 3 alone.
  EXPECT_EQ(texts_and_freqs(count_frequencies(docs, {1, 3, FoldLevel::Traditional})),
            (Rows{{u"時/时", 4}, {u"習/习", 3}}));
  const FrequencyTable two = count_frequencies(docs, {2, 1, FoldLevel::Traditional}, two_workers);
  EXPECT_EQ(two.rows[0].range, 2u);
  // 时习 and 時習 once each in a and 時習 once in b give 3, found in both documents.
  EXPECT_EQ(texts_and_freqs(two)[0], (std::pair<std::u16string, std::uint64_t>{u"時習/时习", 3}));
}

TEST(Frequency, RefusesATableBeyondTheMemoryLimit) {
  TempFolder folder;
  std::u16string text;
  // 5000 consecutive distinct code points make 4998 distinct trigrams, far more than the 64 KiB
  // budget below holds.
  for (char16_t c = 0x4E00; c < 0x4E00 + 5000; ++c) text += c;
  AnalysisOptions small;
  small.memory_limit = 64 << 10;
  const FrequencyTable t =
      count_frequencies({write_gbk_document(folder, "a.txt", text)}, {3, 1}, small);
  EXPECT_EQ(t.end.refusal, Message::TableTooLarge);
  EXPECT_TRUE(t.rows.empty());
  // Memory that runs out below the budget (a process limit) ends the same way.
  AnalysisOptions failing;
  // The progress callback throws bad_alloc, so a failed allocation is met without really
  // exhausting memory.
  failing.progress = [](std::size_t, std::size_t) { throw std::bad_alloc(); };
  EXPECT_EQ(
      count_frequencies({write_gbk_document(folder, "b.txt", text)}, {2, 1}, failing).end.refusal,
      Message::TableTooLarge);
  EXPECT_EQ(check_frequency_request({7, 1}), Message::FrequencyLengthOutOfRange);
}

TEST(Collocates, MeasuresOfASmallTable) {
  TempFolder folder;
  const std::vector<Document> docs = {write_gbk_document(folder, "a.txt", u"甲之乙，丙丁"),
                                      write_gbk_document(folder, "b.txt", u"乙乙之甲")};
  // Context 1 on each side of every 之: 甲 and 乙 in a, 乙 and 甲 in b.
  const SearchResults hits = search(docs, u"之", 1);
  const CollocateTable t = count_collocates(hits.list, docs, {1, 1, CollocateSort::Ll});
  ASSERT_TRUE(t.end.complete());
  AnalysisOptions failing;  // memory that runs out ends the count as too large, not the program
  failing.progress = [](std::size_t, std::size_t) { throw std::bad_alloc(); };
  EXPECT_EQ(count_collocates(hits.list, docs, {1, 1, CollocateSort::Ll}, failing).end.refusal,
            Message::TableTooLarge);
  EXPECT_EQ(count_clusters(hits.list, {}, failing).end.refusal, Message::TableTooLarge);
  EXPECT_EQ(t.hits, 2u);
  // N counts all characters, 5 in a and 4 in b; W counts the 4 positions inside the windows.
  EXPECT_EQ(t.total, 9u);
  EXPECT_EQ(t.window, 4u);
  ASSERT_EQ(t.rows.size(), 2u);
  const CollocateRow& jia = t.rows[0];  // the higher LL
  EXPECT_EQ(t.text(jia), u"甲");
  EXPECT_EQ(jia.freq, 2u);
  EXPECT_EQ(jia.left, 1u);
  EXPECT_EQ(jia.right, 1u);
  EXPECT_EQ(jia.collocate_freq, 2u);
  // E = f_c × W / N = 2 × 4 / 9; MI = log2(2 / (8/9)) = log2(2.25); logDice = 14 + log2(2 × 2 / (2
  // + 2)) = 14.
  EXPECT_NEAR(jia.expected, 8.0 / 9, 1e-12);
  EXPECT_NEAR(jia.mi, std::log2(2.25), 1e-12);
  EXPECT_NEAR(jia.t, (2 - 8.0 / 9) / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(jia.logdice, 14.0, 1e-12);
  EXPECT_NEAR(jia.ll, 3.989534138558219, 1e-9);
  const CollocateRow& yi = t.rows[1];
  EXPECT_EQ(yi.collocate_freq, 3u);
  EXPECT_NEAR(yi.ll, 0.9080533494451892, 1e-9);
}

TEST(Collocates, LowLikelihoodIsNegativeBelowExpectation) {
  CollocateRow row;
  row.freq = 1;
  row.collocate_freq = 50;
  // The arguments give E = f_c × W / N = 50 × 20 / 100 = 10, so 1 observed falls far below it.
  measure_collocate(row, 10, 20, 100);  // E = 10
  EXPECT_LT(row.ll, 0);
  EXPECT_LT(row.mi, 0);
}

TEST(Collocates, APositionInTwoWindowsCountsOnce) {
  TempFolder folder;
  const std::vector<Document> docs = {write_gbk_document(folder, "a.txt", u"甲之乙之丙")};
  const CollocateTable t = count_collocates(search(docs, u"之", 1).list, docs, {1, 1});
  // The windows of the two hits cover 甲 乙 and 乙 丙; the shared 乙 counts once, leaving W = 3
  // positions.
  EXPECT_EQ(t.window, 3u);
  for (const CollocateRow& row : t.rows) {
    EXPECT_EQ(row.freq, 1u);
    if (t.text(row) == u"乙") {
      // The one 乙 still adds to left and right, once for each hit whose window it lies in.
      EXPECT_EQ(row.left + row.right, 2u);
    }
  }
}

TEST(Collocates, AfterAFoldedSearchTheFormsOfOneNGramAreOneRow) {
  TempFolder folder;
  const std::vector<Document> docs = {
      write_gbk_document(folder, "a.txt", u"学而时习之，學而時習之"),
      write_gbk_document(folder, "b.txt", u"时时習習")};
  const ResultList hits = search(docs, u"而", 2).list;
  using Rows = std::vector<std::tuple<std::u16string, std::uint64_t, std::uint64_t>>;
  const auto rows = [](const CollocateTable& t) {
    Rows out;
    for (const CollocateRow& row : t.rows)
      out.emplace_back(t.text(row), row.freq, row.collocate_freq);
    std::sort(out.begin(), out.end());
    return out;
  };
  const CollocateRequest written{1, 1, CollocateSort::Freq};
  // Unfolded, the two-character windows around the two 而 hold 学 时 习 and 學 時 習, six distinct
  // collocates.
  EXPECT_EQ(count_collocates(hits, docs, written).rows.size(), 6u);
  CollocateRequest folded = written;
  folded.fold = FoldLevel::Traditional;
  const CollocateTable one = count_collocates(hits, docs, folded);
  // f_c counts every form of the class, in windows or not; N and W stay.
  EXPECT_EQ(rows(one), (Rows{{u"习/習", 2, 4}, {u"学/學", 2, 2}, {u"时/時", 2, 4}}));
  EXPECT_EQ(one.total, 14u);
  EXPECT_EQ(one.window, 6u);
  EXPECT_EQ(one.texts(one.rows[0]).size(), 2u);
  folded.length = 2;
  const CollocateTable two = count_collocates(hits, docs, folded);
  // Two-character grams: 时习 and 時習 in the windows give freq 2, and b adds a third to f_c.
  EXPECT_EQ(rows(two), (Rows{{u"时习/時習", 2, 3}}));  // b's 时習 is one of them
}

TEST(FormClasses, HoldOnlyFormsOfOneAnotherTakingTheMostFrequentFirst) {
  // 发 has two traditional forms, 發 and 髮, which are not forms of each other: the more
  // frequent one joins it.
  CharacterTally met;
  met.add(U'发', 5);
  met.add(U'發', 1);
  met.add(U'髮', 3);
  met.add(U'之', 9);
  const FormClasses classes(FoldLevel::Traditional, met);
  // 髮 (3) outnumbers 發 (1), so 髮 joins 发's class and 發 stays alone, as the two are not forms of
  // each other.
  EXPECT_EQ(classes.fold(U'髮'), U'发');
  EXPECT_EQ(classes.fold(U'發'), U'發');
  EXPECT_EQ(classes.fold(U'之'), U'之');
  // 囯 is a form of 國 alone: absent, or rarer than 国, it keeps neither from the other.
  CharacterTally country;
  country.add(U'國', 699);
  country.add(U'国', 266);
  EXPECT_EQ(FormClasses(FoldLevel::Variants, country).fold(U'國'), U'国');
  country.add(U'囯', 1);
  const FormClasses with_rare(FoldLevel::Variants, country);
  // The single 囯 is rarer than 国 and does not change which class 國 joins.
  EXPECT_EQ(with_rare.fold(U'國'), U'国');
  EXPECT_EQ(with_rare.fold(U'囯'), U'囯');

  CharacterTally all;
  // Every character of the block, with counts 1 to 7 varied by code point, so that all classes are
  // built; each pair in a class is then checked to be forms of each other.
  for (char32_t x = 0x4E00; x < 0xA000; ++x) all.add(x, 1 + x % 7);
  for (FoldLevel level : {FoldLevel::Traditional, FoldLevel::Variants}) {
    const FormClasses c(level, all);
    const FormsOf forms = forms_of(level);
    for (char32_t x = 0x4E00; x < 0xA000; ++x) {
      const std::span<const char32_t> members = c.members(c.fold(x));
      for (char32_t m : members) {
        const std::span<const char32_t> of_m = forms(m);
        for (char32_t n : members)
          ASSERT_TRUE(n == m || std::find(of_m.begin(), of_m.end(), n) != of_m.end())
              << static_cast<unsigned>(m) << " " << static_cast<unsigned>(n);
      }
    }
  }
}

TEST(Clusters, CountsOnlyHitsWithKCharactersInTheirLine) {
  TempFolder folder;
  const std::vector<Document> docs = {
      write_gbk_document(folder, "a.txt", u"之乎者也。之乎哉\r\n乎之")};
  const SearchResults hits = search(docs, u"之", 1);
  // The right pair is taken from the hit's line: the first two 之 have 乎者 and 乎哉, while the third
  // ends its line and is left out of counted.
  const ClusterTable right = count_clusters(hits.list, {ClusterSide::Right, 2});
  EXPECT_EQ(right.hits, 3u);
  EXPECT_EQ(right.counted, 2u);
  ASSERT_EQ(right.rows.size(), 2u);
  EXPECT_EQ(right.rows[0].text, u"乎哉");  // ties by code point: 哉 < 者
  // Each of the two right pairs occurs once among the 2 counted hits: 1 / 2.
  EXPECT_DOUBLE_EQ(right.share(right.rows[1]), 0.5);
  const ClusterTable left = count_clusters(hits.list, {ClusterSide::Left, 1});
  // The first 之 opens the document and has no character on its left.
  EXPECT_EQ(left.counted, 2u);
  const ClusterTable own = count_clusters(hits.list, {ClusterSide::Hit, 0});
  ASSERT_EQ(own.rows.size(), 1u);
  EXPECT_EQ(own.rows[0].freq, 3u);
  // Eight code units, more than a packed key holds.
  const ClusterTable eight =
      count_clusters(search(docs, u"之乎者也。之乎哉", 0).list, {ClusterSide::Hit, 0});
  ASSERT_EQ(eight.rows.size(), 1u);
  EXPECT_EQ(eight.rows[0].text, u"之乎者也。之乎哉");

  // After a folded search the forms beside the hits make one row; the hit's own forms stay apart.
  const std::vector<Document> forms = {write_gbk_document(folder, "b.txt", u"學而時習，学而时习")};
  const ResultList folded = search(forms, u"而", 2).list;
  ClusterRequest beside{ClusterSide::Right, 2};
  beside.fold = FoldLevel::Traditional;
  // Both right pairs, 时习 and 時習, fall into one row of 2.
  const ClusterTable merged = count_clusters(folded, beside);
  ASSERT_EQ(merged.rows.size(), 1u);
  EXPECT_EQ(merged.rows[0].text, u"时习/時習");
  EXPECT_EQ(merged.rows[0].freq, 2u);
  EXPECT_EQ(merged.rows[0].texts(), (std::vector<std::u16string>{u"时习", u"時習"}));
  const ClusterTable hit_forms =
      count_clusters(search(forms, u"學而", 0).list, {ClusterSide::Hit, 0, FoldLevel::Traditional});
  // The search is not folded and finds only the written 學而, so one row.
  EXPECT_EQ(hit_forms.rows.size(), 1u);
}

TEST(Dispersion, OneRowPerDocumentWithHitsAndTheirPlaces) {
  TempFolder folder;
  const std::vector<Document> docs = {write_gbk_document(folder, "a.txt", u"月一二三月𠀀六七八九"),
                                      write_gbk_document(folder, "b.txt", u"无")};
  // b holds no 月 and gets no row.
  const DispersionTable t = dispersion_of(search(docs, u"月", 1).list);
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].name, u"a");
  EXPECT_EQ(t.rows[0].length, 10u);
  EXPECT_EQ(t.rows[0].hits, 2u);
  // 2 hits in 10 characters, scaled to ten thousand: 2 / 10 × 10000 = 2000.
  EXPECT_DOUBLE_EQ(t.rows[0].per_ten_thousand, 2000.0);
  EXPECT_EQ(t.rows[0].places, (std::vector<double>{0.0, 4.0 / 11}));
}

// A table is measured in the order it is shown in (which may leave rows out) before a workbook is
// started for it.
class LongTable final : public AnalysisRows {
 public:
  std::span<const AnalysisColumn> columns() const override { return kColumns; }
  std::size_t size() const override { return kMaxSheetRows; }  // one more than fits
  CellValue cell(std::size_t, std::size_t) const override { return 1.0; }

 private:
  static constexpr std::array<AnalysisColumn, 1> kColumns{{{u"字词", "text"}}};
};

TEST(AnalysisRows, AWorkbookIsRefusedForMoreRowsThanASheetHolds) {
  const LongTable rows;
  EXPECT_EQ(rows_workbook_refusal(rows), Message::TableExceedsSheet);
  // Showing one row fewer than the table holds fits a sheet, so no refusal is returned.
  const std::vector<std::size_t> narrowed(kMaxSheetRows - 1);
  EXPECT_FALSE(rows_workbook_refusal(rows, narrowed));
}

}  // namespace
}  // namespace lantaro
