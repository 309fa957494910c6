#pragma once
// The frequency list of the n-grams of a set of documents: how often, in how many documents, and
// how evenly spread over them (Gries' deviation of proportions).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/document_pass.h"
#include "engine/analysis/ngram.h"
#include "engine/corpus/document.h"
#include "engine/retrieval/search_request.h"

namespace lantaro {

class FormClasses;

struct FrequencyRequest {
  int length = 1;  // n, 1 … kMaxGramLength
  std::uint64_t min_freq = 1;
  // The forms of one n-gram that this fold level joins count as one row.
  FoldLevel fold = FoldLevel::None;
};

// Refuses a length out of range ("字词长度必须是1到6之间的整数！").
std::optional<Message> check_frequency_request(const FrequencyRequest& request);

inline constexpr std::uint32_t kNoForms = ~std::uint32_t{0};

struct FrequencyRow {
  GramKey key;  // a row of several written forms: the class (FormClasses::fold)
  std::uint64_t freq = 0;
  std::uint32_t range = 0;         // documents holding it
  std::uint32_t forms = kNoForms;  // FrequencyTable::forms, for a row of several written forms
  double dp = 0;                   // 0: spread as the documents' sizes; towards 1: in few of them
};

struct FrequencyTable {
  int length = 1;
  FoldLevel fold = FoldLevel::None;
  std::size_t documents = 0;  // read
  std::uint64_t total = 0;    // n-gram positions in them
  std::uint64_t types = 0;    // distinct n-grams (after a fold, classes), the filter aside
  // freq ≥ the minimum; by freq descending, ties by code point.
  std::vector<FrequencyRow> rows;
  // The written forms of the rows that stand for several, the most frequent first; only a
  // folded table has any, and only for the few rows that met more than one form.
  std::vector<std::vector<GramKey>> forms;
  AnalysisEnd end;

  // Each written form a row stands for, the most frequent first.
  std::vector<std::u16string> texts(const FrequencyRow& row) const;
  // The row's n-gram, or its forms joined by "/".
  std::u16string text(const FrequencyRow& row) const;
  double per_million(const FrequencyRow& row) const {
    return total ? static_cast<double>(row.freq) * 1e6 / static_cast<double>(total) : 0;
  }
};

// Counts every n-gram of the documents, on the workers. A table that would take more memory than
// the options allow ends the pass early with "统计表过大…" as its refusal and no rows.
FrequencyTable count_frequencies(const std::vector<Document>& documents,
                                 const FrequencyRequest& request,
                                 const AnalysisOptions& options = {});

// Only the frequencies of the given keys (the rest counted as positions only): what the collocate
// measures need of the searched documents. `freqs` is parallel to `keys`.
struct KeyFrequencies {
  std::uint64_t total = 0;
  std::vector<std::uint64_t> freqs;
  AnalysisEnd end;
};
// With `classes`, the keys name classes of forms (FormClasses::fold), and each counts every
// n-gram of its class.
KeyFrequencies count_key_frequencies(const std::vector<Document>& documents, int length,
                                     const std::vector<GramKey>& keys,
                                     const AnalysisOptions& options = {},
                                     const FormClasses* classes = nullptr);

// Whole documents' characters counted by code point, from any number of threads at once: the
// frequencies of single characters without a table of n-grams.
class CharacterCounts {
 public:
  void add(std::u16string_view text);
  // The frequencies of `keys` (single characters) and the Han characters in all, as
  // count_key_frequencies gives them.
  KeyFrequencies frequencies(const std::vector<GramKey>& keys,
                             const FormClasses* classes = nullptr);

 private:
  // By code point, below kHanLimit; as many as the workers of most machines, as each is held
  // for a whole document.
  Sharded<std::vector<std::uint64_t>, 8> counts_;
};

// Sorts rows by a count descending, ties by key (the code points in order).
template <class Row, class Count>
void sort_by_count(std::vector<Row>& rows, Count count);

}  // namespace lantaro

#include <algorithm>

template <class Row, class Count>
void lantaro::sort_by_count(std::vector<Row>& rows, Count count) {
  std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    const auto ca = count(a);
    const auto cb = count(b);
    return ca != cb ? ca > cb : a.key < b.key;
  });
}
