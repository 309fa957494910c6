#pragma once
// The collocates of a search's hits: the n-grams that lie in the hits' windows (each item's left
// and right context) more often than their frequency in the searched documents leads one to
// expect, with the usual association measures.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/document_pass.h"
#include "engine/analysis/frequency.h"
#include "engine/analysis/ngram.h"
#include "engine/retrieval/result_list.h"
#include "engine/retrieval/search_request.h"

namespace lantaro {

class FormClasses;

inline constexpr int kMaxCollocateLength = 4;

enum class CollocateSort { Freq, Mi, T, Ll, LogDice };

struct CollocateRequest {
  int length = 1;              // n, 1 … kMaxCollocateLength
  std::uint64_t min_freq = 1;  // the least O shown
  CollocateSort sort = CollocateSort::Ll;
  // The fold of the search counted: its forms of one n-gram make one row.
  FoldLevel fold = FoldLevel::None;
};

// Refuses a length out of range ("搭配词长度必须是1到4之间的整数！").
std::optional<Message> check_collocate_request(const CollocateRequest& request);

struct CollocateRow {
  GramKey key;                       // after a folded search, the class (FormClasses::fold)
  std::vector<GramKey> forms;        // after a folded search, the forms seen, most frequent first
  std::uint64_t left = 0;            // O_left: distinct positions inside left windows
  std::uint64_t right = 0;           // O_right
  std::uint64_t freq = 0;            // O: distinct positions inside any window
  std::uint64_t collocate_freq = 0;  // f_c: in the searched documents
  double expected = 0;               // E = W · f_c / N
  double mi = 0;
  double t = 0;
  double ll = 0;  // signed G²: negative when O < E
  double logdice = 0;
};

struct CollocateTable {
  int length = 1;
  std::uint64_t hits = 0;          // f_n
  std::uint64_t total = 0;         // N: n-gram positions of the searched documents
  std::uint64_t window = 0;        // W: distinct n-gram positions inside any window
  std::vector<CollocateRow> rows;  // O ≥ the minimum, in the request's order
  AnalysisEnd end;

  // The row's n-gram, or its forms seen joined by "/".
  std::u16string text(const CollocateRow& row) const;
  // Each text the row stands for in the windows.
  std::vector<std::u16string> texts(const CollocateRow& row) const;
};

// Gathers the windows of a search's items one document at a time, from any number of threads at
// once. A position inside the windows of several hits counts once.
class CollocateCounter {
 public:
  explicit CollocateCounter(int length) : length_(length) {}
  // One document's items, in any order; spans[i] holds the characters of items[i]'s span.
  void add(std::span<const ResultItem> items, std::span<const std::u16string_view> spans);

  // Single characters' frequencies can be counted as a search reads each document (every one it
  // searched, with hits or not), sparing finish() a second reading.
  bool counts_documents() const { return length_ == 1; }
  void add_document(std::u16string_view text) { characters_.add(text); }

  std::uint64_t hits() const { return hits_.load(); }
  std::uint64_t window() const { return window_.load(); }
  // The measures, with the frequencies counted in the searched documents (read here).
  CollocateTable finish(const std::vector<Document>& searched, const CollocateRequest& request,
                        const AnalysisOptions& options = {});
  // The measures, with the frequencies add_document counted.
  CollocateTable finish(const CollocateRequest& request);

 private:
  struct Count {
    std::uint64_t freq = 0;
    std::uint64_t left = 0;
    std::uint64_t right = 0;
  };
  // Single characters of the basic plane count in an array: no lookup for the commonest case.
  struct Counts {
    GramTable<Count> table;
    std::vector<Count> plane;
  };
  std::vector<CollocateRow> collocate_rows(const GramTable<Count>& counts,
                                           const FormClasses* classes,
                                           std::uint64_t min_freq) const;
  CollocateTable measure(
      const CollocateRequest& request,
      // The frequencies of the keys, which name classes of forms when `classes` is given.
      const std::function<KeyFrequencies(const std::vector<GramKey>&, const FormClasses*)>&
          frequencies);

  int length_;
  Sharded<Counts> counts_;
  CharacterCounts characters_;
  std::atomic<std::uint64_t> hits_{0};
  std::atomic<std::uint64_t> window_{0};
};

// The collocates of a search's result list (items in document order), whose documents are
// `searched` (all those the search read, with or without hits).
CollocateTable count_collocates(const ResultList& hits, const std::vector<Document>& searched,
                                const CollocateRequest& request,
                                const AnalysisOptions& options = {});

// The measures of one collocate; `row` has O, O_left, O_right and f_c.
void measure_collocate(CollocateRow& row, std::uint64_t hits, std::uint64_t window,
                       std::uint64_t total);

void sort_collocates(std::vector<CollocateRow>& rows, CollocateSort sort);

}  // namespace lantaro
