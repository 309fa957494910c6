/*
 * Counts, for each hit of a search, the k characters right after it or right before it within its
 * line, or the hit's own text, and turns the counts into sorted rows. count_clusters passes each
 * document's items to ClusterCounter::add, which may run on several threads, each call counting
 * into one shard. finish sums the shards into one row per distinct text, merges the forms of a
 * folded search beside the hit into one row, and sorts by frequency. Clusters of up to seven code
 * units count under packed keys, longer ones in a map keyed by string.
 */
#include "engine/analysis/clusters.h"

#include <algorithm>

#include "engine/analysis/form_classes.h"
#include "engine/common/text.h"

namespace lantaro {
namespace {

bool is_line_break(char16_t c) { return c == u'\n' || c == u'\r'; }

// The k characters of `text` from `from` on (forwards) or before it (backwards), within the line;
// nothing when the line ends first.
std::optional<std::u16string_view> take(std::u16string_view text, std::size_t from, int k,
                                        bool forwards) {
  // `k` counts code points, so a surrogate pair is one step of two units. Example: in "ab\ncd"
  // going forwards from 0, k = 2 gives "ab", while k = 3 reaches the line break and gives nothing.
  std::size_t at = from;
  for (int taken = 0; taken < k; ++taken) {
    if (forwards) {
      if (at >= text.size() || is_line_break(text[at])) return std::nullopt;
      at += is_high_surrogate(text[at]) && at + 1 < text.size() && is_low_surrogate(text[at + 1])
                ? 2
                : 1;
    } else {
      if (at == 0 || is_line_break(text[at - 1])) return std::nullopt;
      // A low surrogate is stepped over together with its high one only when both are there; a
      // lone surrogate counts as one character.
      at -= at >= 2 && is_low_surrogate(text[at - 1]) && is_high_surrogate(text[at - 2]) ? 2 : 1;
    }
  }
  // Going backwards, `at` ends before `from`, so the view runs from `at` up to `from`.
  return forwards ? text.substr(from, at - from) : text.substr(at, from - at);
}

// Code point order, which UTF-16's own order breaks above the surrogates.
bool code_point_less(std::u16string_view a, std::u16string_view b) {
  const auto key = [](char16_t c) {
    // Units D800–DFFF move to F800–FFFF, above the rest of the plane, and E000–FFFF move down to
    // make room, so a pair sorts above U+FFFF as its code point does. Example: U+FF01 keys to F701
    // and the high surrogate D83D of U+1F600 keys to F83D, so U+FF01 comes first although 0xFF01 >
    // 0xD83D.
    return c >= 0xD800 && c <= 0xDFFF ? c + 0x2000 : c >= 0xE000 ? c - 0x800 : c;
  };
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return key(a[i]) < key(b[i]);
  // When one text is a prefix of the other, the shorter one sorts first.
  return a.size() < b.size();
}

// Up to seven code units in a key, sixteen bits each, with the count of units above them: never
// the null key, which a table keeps for its empty slots.
constexpr std::size_t kPackedUnits = 7;
bool is_packable(std::u16string_view text) { return !text.empty() && text.size() <= kPackedUnits; }
// Units 0–3 fill `low` at sixteen bits each, units 4–6 fill the low 48 bits of `high`, and the
// length fills high's top sixteen bits. Example: "ab" gives low = 'a' | 'b' << 16 and high = 2 <<
// 48.
GramKey pack(std::u16string_view text) {
  GramKey key;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint64_t& word = i < 4 ? key.low : key.high;
    word |= std::uint64_t{text[i]} << (16 * (i % 4));
  }
  key.high |= std::uint64_t{text.size()} << 48;
  return key;
}
std::u16string unpack(GramKey key) {
  // The length read back from the top bits sizes the string, and each unit is the sixteen bits at
  // its place.
  std::u16string text(static_cast<std::size_t>(key.high >> 48), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>((i < 4 ? key.low : key.high) >> (16 * (i % 4)));
  return text;
}

}  // namespace

// A packable text counts under its key. A longer one is looked up through its view, and a string
// is copied only when the cluster is new.
void ClusterCounter::Counts::add(std::u16string_view text, std::uint64_t freq) {
  if (is_packable(text)) {
    short_texts[pack(text)] += freq;
  } else if (const auto at = long_texts.find(text); at != long_texts.end()) {
    at->second += freq;
  } else {
    long_texts.emplace(text, freq);
  }
}

std::optional<Message> check_cluster_request(const ClusterRequest& request) {
  // The hit side takes no length, so any length passes for it.
  if (request.side != ClusterSide::Hit &&
      (request.length < 1 || request.length > kMaxClusterLength))
    return Message::ClusterLengthOutOfRange;
  return std::nullopt;
}

void ClusterCounter::add(std::span<const ResultItem> items,
                         std::span<const std::u16string_view> spans, const DocumentText* text) {
  std::vector<std::u16string_view> found;
  found.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ResultItem& item = items[i];
    const std::u16string_view span = spans[i];
    // The hit's offset within its span, which starts at item.start in the document.
    const std::size_t hit = static_cast<std::size_t>(item.hit_start - item.start);
    std::optional<std::u16string_view> cluster;
    switch (request_.side) {
      case ClusterSide::Hit: cluster = span.substr(hit, item.hit_length); break;
      case ClusterSide::Right:
        cluster = take(span, hit + item.hit_length, request_.length, true);
        // When the span ends before k characters, the document's whole text is tried from the
        // hit's own positions. A line break inside the span makes both attempts fail, so that hit
        // is not counted.
        if (!cluster && text && *text)
          cluster = take(**text, item.hit_start + item.hit_length, request_.length, true);
        break;
      case ClusterSide::Left:
        cluster = take(span, hit, request_.length, false);
        if (!cluster && text && *text)
          cluster = take(**text, item.hit_start, request_.length, false);
        break;
    }
    // A hit with no cluster adds to hits_ but not to counted_, so a row's share is taken only over
    // hits that had k characters.
    if (cluster) found.push_back(*cluster);
  }
  hits_ += items.size();
  counted_ += found.size();
  // All of this document's clusters go into the one shard that with_free hands over; the two
  // atomics above are updated outside it.
  counts_.with_free([&](Counts& counts) {
    // The slots of later clusters are fetched while earlier ones count: the table of a large
    // library's clusters outgrows the cache.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < found.size(); ++k) {
      // Only packed keys have a slot to fetch; long clusters go to the map.
      if (k + kAhead < found.size() && is_packable(found[k + kAhead]))
        __builtin_prefetch(counts.short_texts.slot_address(pack(found[k + kAhead])));
      counts.add(found[k], 1);
    }
  });
}

namespace {

// After a folded search, one row for the forms of each cluster: every hit has one written form
// beside it, so a class's count is its forms' sum.
void merge_forms(std::vector<ClusterRow>& rows, FoldLevel fold) {
  if (fold == FoldLevel::None) return;
  // FormClasses is built from the characters of every row, weighted by its frequency.
  CharacterTally met;
  for (const ClusterRow& row : rows) met.add(row.text, row.freq);
  const FormClasses classes(fold, met);
  std::vector<std::pair<std::u16string, ClusterRow>> keyed;
  keyed.reserve(rows.size());
  for (ClusterRow& row : rows) keyed.emplace_back(classes.fold(row.text), std::move(row));
  // Sorting by class, then by frequency descending, then in code point order puts each class's
  // rows together with its most frequent form first.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second.freq != b.second.freq ? a.second.freq > b.second.freq
                                          : code_point_less(a.second.text, b.second.text);
  });
  rows.clear();
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    ClusterRow& form = keyed[i].second;
    // Same class as the previous row: its count adds to that row and its text joins that row's
    // forms. Example: "Ab" ×5 and "ab" ×3 in one class give one row of 8 whose forms are "Ab" then
    // "ab".
    if (i > 0 && keyed[i - 1].first == keyed[i].first) {
      ClusterRow& row = rows.back();
      row.freq += form.freq;
      row.forms.push_back(std::move(form.text));
    } else {
      // A class's first form starts its row and becomes the first of its forms.
      form.forms.push_back(form.text);
      rows.push_back(std::move(form));
    }
  }
  for (ClusterRow& row : rows) row.text = join_forms(row.forms);
}

}  // namespace

ClusterTable ClusterCounter::finish() {
  ClusterTable table;
  table.side = request_.side;
  table.length = request_.length;
  table.hits = hits_;
  table.counted = counted_;
  // Every shard is summed into the first one, and each other shard is emptied once it has been
  // read.
  Counts& counts = counts_.first();
  counts_.for_each_other([&](Counts& other) {
    other.short_texts.for_each(
        [&](GramKey key, std::uint64_t freq) { counts.short_texts[key] += freq; });
    // Long clusters go through add, which may find them already in the first shard's map.
    for (auto& [cluster, freq] : other.long_texts) counts.add(cluster, freq);
    other = Counts{};
  });
  table.rows.reserve(counts.short_texts.size() + counts.long_texts.size());
  counts.short_texts.for_each([&](GramKey key, std::uint64_t freq) {
    table.rows.push_back({unpack(key), freq, {}});
  });
  for (auto& [cluster, freq] : counts.long_texts) table.rows.push_back({cluster, freq, {}});
  // The first shard is emptied as well; its texts now live in the rows.
  counts = Counts{};
  // The hit's own forms stay one row each, so forms are merged only for clusters beside the hit.
  if (request_.side != ClusterSide::Hit) merge_forms(table.rows, request_.fold);
  // merge_forms left the rows in class order, so they are sorted again by frequency descending,
  // with ties in code point order.
  std::sort(table.rows.begin(), table.rows.end(), [](const ClusterRow& a, const ClusterRow& b) {
    return a.freq != b.freq ? a.freq > b.freq : code_point_less(a.text, b.text);
  });
  return table;
}

ClusterTable count_clusters(const ResultList& hits, const ClusterRequest& request,
                            const AnalysisOptions& options) {
  return within_memory<ClusterTable>([&] {
    ClusterCounter counter(request);
    const bool done = for_each_document_items(
        hits, options,
        [&](std::size_t first, std::size_t last, std::span<const std::u16string_view> spans) {
          // Items from first to last belong to one document, so the first item's document number
          // names it. A document without an entry in texts passes no text, and add then works from
          // the spans alone.
          const std::uint32_t document = hits.items[first].document;
          counter.add(std::span(hits.items).subspan(first, last - first), spans,
                      document < hits.texts.size() ? &hits.texts[document] : nullptr);
        });
    // A pass that stopped early gives an empty table marked cancelled rather than partial counts.
    if (!done) {
      ClusterTable table;
      table.end.cancelled = true;
      return table;
    }
    return counter.finish();
  });
}

}  // namespace lantaro
