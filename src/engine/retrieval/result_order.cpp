#include "engine/retrieval/result_order.h"

#include <algorithm>
#include <numeric>

#include "engine/common/text.h"

namespace lantaro {
namespace {

// Reads a context one code point at a time, forwards from its start or backwards from its end.
class CodePoints {
 public:
  // Starts at `at`, a place an earlier reader of the same context stopped at.
  CodePoints(std::u16string_view text, bool backwards, const CollationRanks& ranks, std::size_t at)
      : text_(text), backwards_(backwards), ranks_(ranks), at_(std::min(at, text.size())) {}

  // 0 once the context is used up; otherwise the character's rank plus one, so an ended context
  // compares below every character.
  std::uint32_t next() {
    if (backwards_) {
      if (at_ == 0) return 0;
      char16_t c = text_[--at_];
      if (is_low_surrogate(c) && at_ > 0 && is_high_surrogate(text_[at_ - 1]))
        return ranks_(combine(text_[--at_], c)) + 1;
      return ranks_(c) + 1;
    }
    if (at_ == text_.size()) return 0;
    char16_t c = text_[at_++];
    if (is_high_surrogate(c) && at_ < text_.size() && is_low_surrogate(text_[at_]))
      return ranks_(combine(c, text_[at_++])) + 1;
    return ranks_(c) + 1;
  }
  std::size_t at() const { return at_; }

 private:
  static std::uint32_t combine(char16_t high, char16_t low) {
    return 0x10000u + ((static_cast<std::uint32_t>(high) - 0xD800u) << 10) +
           (static_cast<std::uint32_t>(low) - 0xDC00u);
  }

  std::u16string_view text_;
  bool backwards_;
  const CollationRanks& ranks_;
  std::size_t at_;
};

constexpr int kKeyPoints = 3;  // characters in one key, 21 bits each
constexpr std::uint64_t kLastPointMask = (1u << 21) - 1;
static_assert(kRankLimit <= kLastPointMask, "a rank plus one must fit in 21 bits");

// An item being sorted: the key of its context's next three characters, and where in the context
// the key after it starts.
struct Keyed {
  std::uint64_t key;
  std::uint32_t index;
  std::uint32_t next;
};

// The ranks of the next three characters of a context packed into one number, the first highest:
// keys compare as the texts do, an ended context as zeros. Each key goes on where the last one
// stopped: walking from the context's start for every key would cost, on contexts that tie far
// (a text the library holds twice, long display counts), the square of their length.
void next_key(std::u16string_view context, bool backwards, const CollationRanks& ranks,
              Keyed& keyed) {
  CodePoints points(context, backwards, ranks, keyed.next);
  std::uint64_t key = 0;
  for (int k = 0; k < kKeyPoints; ++k) key = (key << 21) | points.next();
  keyed.key = key;
  keyed.next = static_cast<std::uint32_t>(points.at());
}

bool by_key_then_index(const Keyed& a, const Keyed& b) {
  return a.key != b.key ? a.key < b.key : a.index < b.index;
}

}  // namespace

std::optional<ResultOrder> result_order_from_name(std::string_view name) {
  if (name == "document") return ResultOrder::Document;
  if (name == "left") return ResultOrder::Left;
  if (name == "right") return ResultOrder::Right;
  return std::nullopt;
}

std::vector<std::uint32_t> result_order(const ResultList& list, ResultOrder order,
                                        Collation collation) {
  std::vector<std::uint32_t> positions(list.size());
  std::iota(positions.begin(), positions.end(), 0u);
  if (order == ResultOrder::Document || list.kind != ResultKind::Search) return positions;

  const bool backwards = order == ResultOrder::Left;
  const CollationRanks ranks(collation);
  auto context = [&](std::uint32_t i) {
    return backwards ? list.left_context(i) : list.right_context(i);
  };
  // Sorted three characters at a time: first by the first three, then each run that still ties
  // by the next three, until contexts differ or end. Most items are settled by the first key,
  // and sorting plain numbers is what a million items can afford.
  std::vector<Keyed> keyed(list.size());
  for (std::uint32_t i = 0; i < keyed.size(); ++i) {
    const std::u16string_view text = context(i);
    keyed[i] = {0, i, backwards ? static_cast<std::uint32_t>(text.size()) : 0u};
    next_key(text, backwards, ranks, keyed[i]);
  }
  struct Run {
    std::size_t begin, end;
  };
  std::vector<Run> ties;
  auto sort_run = [&](std::size_t begin, std::size_t end) {
    std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(begin),
              keyed.begin() + static_cast<std::ptrdiff_t>(end), by_key_then_index);
    for (std::size_t b = begin; b < end;) {
      std::size_t e = b + 1;
      while (e < end && keyed[e].key == keyed[b].key) ++e;
      // Equal keys whose contexts go on may still differ further along.
      if (e - b > 1 && (keyed[b].key & kLastPointMask) != 0) ties.push_back({b, e});
      b = e;
    }
  };
  sort_run(0, keyed.size());
  while (!ties.empty()) {
    const Run run = ties.back();
    ties.pop_back();
    for (std::size_t k = run.begin; k < run.end; ++k)
      next_key(context(keyed[k].index), backwards, ranks, keyed[k]);
    sort_run(run.begin, run.end);
  }
  for (std::size_t k = 0; k < keyed.size(); ++k) positions[k] = keyed[k].index;
  return positions;
}

void apply_result_order(ResultList& list, const std::vector<std::uint32_t>& order) {
  if (order.size() != list.items.size()) return;
  // In place, one cycle of the permutation at a time: a second copy of a million items would
  // cost more memory than the sort itself.
  std::vector<bool> placed(order.size());
  for (std::uint32_t i : order) {
    if (i >= order.size() || placed[i]) return;  // not a permutation
    placed[i] = true;
  }
  placed.assign(order.size(), false);
  std::vector<ResultItem>& items = list.items;
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (placed[start] || order[start] == start) continue;
    const ResultItem first = items[start];
    std::size_t at = start;
    while (order[at] != start) {
      items[at] = items[order[at]];
      placed[at] = true;
      at = order[at];
    }
    items[at] = first;
    placed[at] = true;
  }
}

}  // namespace lantaro
