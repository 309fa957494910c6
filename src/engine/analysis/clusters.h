#pragma once
// Clusters of a search's hits: what most often stands right after each hit, right before it, or
// (for a folded or pattern search) which forms the hits took.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/analysis/document_pass.h"
#include "engine/analysis/ngram.h"
#include "engine/retrieval/result_list.h"
#include "engine/retrieval/search_request.h"

namespace lantaro {

inline constexpr int kMaxClusterLength = 5;

enum class ClusterSide { Left, Right, Hit };

struct ClusterRequest {
  ClusterSide side = ClusterSide::Right;
  int length = 2;  // k characters, 1 … kMaxClusterLength; not used for the hit itself
  // The fold of the search counted: beside the hit, its forms of one cluster make one row (the
  // hit's own clusters are the forms it took, each its own row).
  FoldLevel fold = FoldLevel::None;
};

// Refuses a length out of range ("词簇长度必须是1到5之间的整数！").
std::optional<Message> check_cluster_request(const ClusterRequest& request);

struct ClusterRow {
  std::u16string text;  // after a folded search, the forms seen joined by "/"
  std::uint64_t freq = 0;
  std::vector<std::u16string> forms;  // those forms, most frequent first; else empty

  // Each text the row stands for beside the hits.
  std::vector<std::u16string> texts() const { return forms.empty() ? std::vector{text} : forms; }
};

struct ClusterTable {
  ClusterSide side = ClusterSide::Right;
  int length = 2;
  std::uint64_t hits = 0;
  std::uint64_t counted = 0;     // hits with k characters on that side within their line
  std::vector<ClusterRow> rows;  // by freq descending, ties by code point
  AnalysisEnd end;

  double share(const ClusterRow& row) const {
    return counted ? static_cast<double>(row.freq) / static_cast<double>(counted) : 0;
  }
};

// Counts items one document at a time, from any number of threads at once.
class ClusterCounter {
 public:
  explicit ClusterCounter(const ClusterRequest& request) : request_(request) {}
  // One document's items; spans[i] holds the characters of items[i]'s span. Where a span holds
  // fewer than k characters on the side asked for, `text` (the document's, if given; decoded only
  // then) says whether the line holds more.
  void add(std::span<const ResultItem> items, std::span<const std::u16string_view> spans,
           const DocumentText* text = nullptr);
  ClusterTable finish();

 private:
  // Looked up by the views of the items' characters: a string is made only for a new cluster.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const {
      return std::hash<std::u16string_view>{}(text);
    }
  };
  struct Counts {
    // Clusters of up to seven code units (most: k ≤ 5 characters of the basic plane), packed into
    // a key, so that counting one is an open-addressing lookup with no hashing of bytes.
    GramTable<std::uint64_t> short_texts;
    std::unordered_map<std::u16string, std::uint64_t, TextHash, std::equal_to<>> long_texts;
    void add(std::u16string_view text, std::uint64_t freq);
  };
  ClusterRequest request_;
  Sharded<Counts> counts_;
  std::atomic<std::uint64_t> hits_{0};
  std::atomic<std::uint64_t> counted_{0};
};

// The clusters of a search's result list; the documents' texts are read only for items whose
// spans are too short to tell.
ClusterTable count_clusters(const ResultList& hits, const ClusterRequest& request,
                            const AnalysisOptions& options = {});

}  // namespace lantaro
