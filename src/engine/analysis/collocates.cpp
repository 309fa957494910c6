/*
 * Finds the collocates of a search's hits. Each n-gram position in any hit's left or right window
 * is gathered once, counted together with the windows it lies in, and then measured against the
 * n-gram's frequency in the searched documents. count_collocates passes each document's items to
 * CollocateCounter::add, possibly from several threads, with each call filling one shard. finish
 * gets the frequencies either by reading the documents again or from the characters counted by
 * add_document. measure then sums the shards, groups forms after a folded search, drops rows below
 * the minimum, computes the measures and sorts.
 */
#include "engine/analysis/collocates.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/analysis/form_classes.h"
#include "engine/analysis/frequency.h"

namespace lantaro {
namespace {

struct WindowPosition {
  // An absolute offset, so the windows of two hits over the same place meet at one start.
  std::uint64_t start;  // in the document's text
  GramKey key;
  // A position that lies in both a left and a right window carries both bits.
  unsigned char sides;  // 1 left, 2 right
};

}  // namespace

std::optional<Message> check_collocate_request(const CollocateRequest& request) {
  if (request.length < 1 || request.length > kMaxCollocateLength)
    return Message::CollocateLengthOutOfRange;
  return std::nullopt;
}

void CollocateCounter::add(std::span<const ResultItem> items,
                           std::span<const std::u16string_view> spans) {
  // Positions in order, each once. Items in order gather theirs in order but where windows
  // overlap, a few places back: those are merged or put in place; only items far out of order
  // leave the positions to be sorted and merged at the end.
  // Room for every unit of the spans at once: a large document with thousands of hits would
  // otherwise move its positions again and again as they grow.
  std::vector<WindowPosition> positions;
  std::size_t units = 0;
  for (const std::u16string_view span : spans) units += span.size();
  positions.reserve(units);
  // Cleared once a position would have to go more than 256 entries back. From then on every
  // position is appended, and the sort below puts them in order.
  bool in_order = true;
  // The key's halves are stored one by one: copying it whole from where it was just built would
  // wait on the processor's store forwarding at every position.
  const auto append = [&](std::uint64_t start, GramKey key, unsigned char sides) {
    WindowPosition& p = positions.emplace_back();
    p.start = start;
    p.key.high = key.high;
    p.key.low = key.low;
    p.sides = sides;
  };
  const auto put = [&](std::uint64_t start, GramKey key, unsigned char sides) {
    // A start past the last one is appended as is.
    if (positions.empty() || positions.back().start < start || !in_order) {
      append(start, key, sides);
      return;
    }
    constexpr std::size_t kNear = 256;
    std::size_t at = positions.size() - 1;
    // Walks back to the first position whose start is not below `start`. Example: with starts 10,
    // 11, 12, a right window's 11 stops at index 1, whose start matches, so only its sides bit is
    // added; a start of 11 among 10 and 12 would instead be inserted before 12.
    for (std::size_t steps = 0; at > 0 && positions[at - 1].start >= start; --at) {
      if (++steps > kNear) {
        in_order = false;
        append(start, key, sides);
        return;
      }
    }
    if (positions[at].start == start)
      positions[at].sides |= sides;
    else
      positions.insert(positions.begin() + static_cast<std::ptrdiff_t>(at),
                       WindowPosition{start, key, sides});
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ResultItem& item = items[i];
    const std::u16string_view span = spans[i];
    // `after` is clamped, so a hit that reaches past the span leaves an empty right window.
    const std::size_t hit = static_cast<std::size_t>(item.hit_start - item.start);
    const std::size_t after = std::min(span.size(), hit + item.hit_length);
    // for_each_gram gives each n-gram's start within the window, and adding the window's offset
    // makes it absolute.
    const auto gather = [&](std::u16string_view window, std::uint64_t offset, unsigned char side) {
      for_each_gram(window, length_, [&](std::size_t start, std::size_t, GramKey key) {
        put(offset + start, key, side);
      });
    };
    // The left window is the span before the hit (side 1) and the right window is the span after
    // it (side 2); the hit's own characters are in neither.
    gather(span.substr(0, std::min(hit, span.size())), item.start, 1);
    gather(span.substr(after), item.start + after, 2);
  }
  // After the sort, equal starts are adjacent, and each run is kept once with its sides bits
  // joined.
  if (!in_order) {
    std::sort(positions.begin(), positions.end(),
              [](const WindowPosition& a, const WindowPosition& b) { return a.start < b.start; });
    std::size_t unique = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      if (unique && positions[unique - 1].start == positions[i].start)
        positions[unique - 1].sides |= positions[i].sides;
      else
        positions[unique++] = positions[i];
    }
    positions.resize(unique);
  }
  hits_ += items.size();
  // These are the distinct positions of this one document. Positions in different documents never
  // meet, so the sum over all calls is W.
  window_ += positions.size();
  counts_.with_free([&](Counts& counts) {
    // A shard makes its array of 65,536 counts on its first use for single characters.
    if (length_ == 1 && counts.plane.empty()) counts.plane.resize(0x10000);
    for (const WindowPosition& p : positions) {
      // A single character of the basic plane is counted at its own code unit, and any other key
      // goes through the table; measure later turns the array entries back into keys {0, c}.
      Count& count =
          length_ == 1 && p.key.low < 0x10000 ? counts.plane[p.key.low] : counts.table[p.key];
      ++count.freq;
      // A position in both windows adds to both left and right but only once to freq, so left +
      // right can exceed freq.
      count.left += p.sides & 1;
      count.right += (p.sides >> 1) & 1;
    }
  });
}

void measure_collocate(CollocateRow& row, std::uint64_t hits, std::uint64_t window,
                       std::uint64_t total) {
  const double o = static_cast<double>(row.freq);
  const double w = static_cast<double>(window);
  const double fc = static_cast<double>(row.collocate_freq);
  const double n = static_cast<double>(total);
  // Example: with N = 10,000, W = 100, f_c = 50 and O = 5, E = 0.5, MI = log2 10 ≈ 3.32 and t =
  // 4.5 / √5 ≈ 2.01; with 20 hits, logDice = 14 + log2(10 / 70) ≈ 11.19. A zero N, E or O gives 0
  // instead of a division by zero.
  row.expected = n > 0 ? w * fc / n : 0;
  row.mi = row.expected > 0 ? std::log2(o / row.expected) : 0;
  row.t = o > 0 ? (o - row.expected) / std::sqrt(o) : 0;
  row.logdice =
      hits + row.collocate_freq > 0 ? 14 + std::log2(2 * o / (static_cast<double>(hits) + fc)) : 0;
  // The 2 × 2 table: in a window or not, the collocate or not.
  const double observed[4] = {o, w - o, fc - o, n - w - fc + o};
  // The cells are, in order: the collocate in a window, other n-grams in a window, the collocate
  // outside the windows, and neither. Each cell's expected count is its row total times its column
  // total over N.
  const double rows[2] = {w, n - w};
  const double columns[2] = {fc, n - fc};
  double g2 = 0;
  for (int cell = 0; cell < 4; ++cell) {
    const double expected = n > 0 ? rows[cell / 2] * columns[cell % 2] / n : 0;
    // An empty cell adds nothing, since x·ln x goes to 0.
    if (observed[cell] > 0 && expected > 0)
      g2 += observed[cell] * std::log(observed[cell] / expected);
  }
  // G² = 2 Σ O ln(O/E) over the four cells, negated when the collocate is rarer in the windows
  // than expected.
  row.ll = (o < row.expected ? -2 : 2) * g2;
}

void sort_collocates(std::vector<CollocateRow>& rows, CollocateSort sort) {
  // Each measure only chooses the value that sort_by_count orders the rows by.
  switch (sort) {
    case CollocateSort::Freq:
      sort_by_count(rows, [](const CollocateRow& r) { return r.freq; });
      break;
    case CollocateSort::Mi: sort_by_count(rows, [](const CollocateRow& r) { return r.mi; }); break;
    case CollocateSort::T: sort_by_count(rows, [](const CollocateRow& r) { return r.t; }); break;
    case CollocateSort::Ll: sort_by_count(rows, [](const CollocateRow& r) { return r.ll; }); break;
    case CollocateSort::LogDice:
      sort_by_count(rows, [](const CollocateRow& r) { return r.logdice; });
      break;
  }
}

std::u16string CollocateTable::text(const CollocateRow& row) const {
  return join_forms(texts(row));
}

std::vector<std::u16string> CollocateTable::texts(const CollocateRow& row) const {
  // Rows of a folded search show each of their forms; other rows have no forms and show their own
  // key.
  std::vector<std::u16string> texts;
  for (GramKey form : row.forms) texts.push_back(gram_text(form, length));
  if (texts.empty()) texts.push_back(gram_text(row.key, length));
  return texts;
}

CollocateTable CollocateCounter::finish(const std::vector<Document>& searched,
                                        const CollocateRequest& request,
                                        const AnalysisOptions& options) {
  // Reads the searched documents again to count each key there.
  return measure(request, [&](const std::vector<GramKey>& keys, const FormClasses* classes) {
    return count_key_frequencies(searched, length_, keys, options, classes);
  });
}

CollocateTable CollocateCounter::finish(const CollocateRequest& request) {
  // Takes the character counts that add_document gathered instead of reading the documents.
  return measure(request, [&](const std::vector<GramKey>& keys, const FormClasses* classes) {
    return characters_.frequencies(keys, classes);
  });
}

CollocateTable CollocateCounter::measure(
    const CollocateRequest& request,
    const std::function<KeyFrequencies(const std::vector<GramKey>&, const FormClasses*)>&
        frequencies_of) {
  CollocateTable table;
  table.length = length_;
  table.hits = hits_;
  table.window = window_;
  // All shards, their plane arrays included, are summed into the first shard's table, and each
  // other shard is cleared afterwards.
  GramTable<Count>& counts = counts_.first().table;
  const auto add_in = [&](GramKey key, const Count& count) {
    Count& sum = counts[key];
    sum.freq += count.freq;
    sum.left += count.left;
    sum.right += count.right;
  };
  const auto fold_plane = [&](Counts& shard) {
    // Only characters that were seen become keys, and the array is then freed.
    for (char32_t c = 0; c < shard.plane.size(); ++c)
      if (shard.plane[c].freq) add_in(GramKey{0, c}, shard.plane[c]);
    shard.plane = {};
  };
  fold_plane(counts_.first());
  counts_.for_each_other([&](Counts& other) {
    other.table.for_each(add_in);
    other.table.clear();
    fold_plane(other);
  });
  // After a folded search, the classes of the forms the windows hold.
  std::optional<FormClasses> classes;
  // The classes are built from every form in the windows, weighted by its count, before min_freq
  // filters anything out.
  if (request.fold != FoldLevel::None) {
    CharacterTally met;
    counts.for_each([&](GramKey key, const Count& count) { met.add(key, length_, count.freq); });
    classes.emplace(request.fold, met);
  }
  const FormClasses* folded = classes ? &*classes : nullptr;
  std::vector<CollocateRow> rows = collocate_rows(counts, folded, request.min_freq);
  std::vector<GramKey> keys;
  keys.reserve(rows.size());
  for (const CollocateRow& row : rows) keys.push_back(row.key);
  // frequencies.freqs[i] answers keys[i], which is rows[i]'s key.
  KeyFrequencies frequencies = frequencies_of(keys, folded);
  table.end = std::move(frequencies.end);
  // An incomplete count returns a table that has hits and window but no total and no rows.
  if (!table.end.complete()) return table;
  table.total = frequencies.total;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].collocate_freq = frequencies.freqs[i];
    measure_collocate(rows[i], table.hits, table.window, table.total);
  }
  table.rows = std::move(rows);
  sort_collocates(table.rows, request.sort);
  return table;
}

// A row for each n-gram counted in the windows, or after a folded search for each class of them:
// every position holds one written form, so a class's counts are its forms' sums.
std::vector<CollocateRow> CollocateCounter::collocate_rows(const GramTable<Count>& counts,
                                                           const FormClasses* classes,
                                                           std::uint64_t min_freq) const {
  std::vector<CollocateRow> rows;
  counts.for_each([&](GramKey key, const Count& count) {
    if (!classes && count.freq < min_freq) return;  // a class may reach it with its other forms
    CollocateRow& row = rows.emplace_back();
    // After a folded search, each form becomes a row under its class's key, with itself as its
    // only form, and is merged below.
    row.key = classes ? classes->fold(key, length_) : key;
    if (classes) row.forms.push_back(key);
    row.freq = count.freq;
    row.left = count.left;
    row.right = count.right;
  });
  if (!classes) return rows;
  // Each class's forms together, the most frequent first (ties in code point order).
  std::sort(rows.begin(), rows.end(), [](const CollocateRow& a, const CollocateRow& b) {
    if (!(a.key == b.key)) return a.key < b.key;
    return a.freq != b.freq ? a.freq > b.freq : a.forms[0] < b.forms[0];
  });
  // Compacts in place: a row of the same class as the last kept row adds its counts and its form
  // to that row, and any other row moves down.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (kept && rows[kept - 1].key == rows[i].key) {
      CollocateRow& sum = rows[kept - 1];
      sum.forms.push_back(rows[i].forms[0]);
      sum.freq += rows[i].freq;
      sum.left += rows[i].left;
      sum.right += rows[i].right;
    } else {
      if (kept != i) rows[kept] = std::move(rows[i]);  // moved onto itself, its forms would go
      ++kept;
    }
  }
  rows.resize(kept);
  // The minimum applies to a class's sum. Example: with min_freq 4, forms counted 2 and 3 give one
  // row of 5, although each form on its own would have been dropped.
  std::erase_if(rows, [&](const CollocateRow& row) { return row.freq < min_freq; });
  return rows;
}

CollocateTable count_collocates(const ResultList& hits, const std::vector<Document>& searched,
                                const CollocateRequest& request, const AnalysisOptions& options) {
  return within_memory<CollocateTable>([&] {
    CollocateCounter counter(request.length);
    const bool done = for_each_document_items(
        hits, options,
        [&](std::size_t first, std::size_t last, std::span<const std::u16string_view> spans) {
          // Items from first to last all belong to one document.
          counter.add(std::span(hits.items).subspan(first, last - first), spans);
        });
    // A pass that stopped early returns an empty table marked cancelled, without reading any
    // frequencies.
    if (!done) {
      CollocateTable table;
      table.end.cancelled = true;
      return table;
    }
    return counter.finish(searched, request, options);
  });
}

}  // namespace lantaro
