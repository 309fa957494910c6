#include "engine/analysis/frequency.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numeric>

#include "engine/analysis/form_classes.h"

namespace lantaro {
namespace {

constexpr std::uint32_t kNone = ~std::uint32_t{0};

// The memory the workers' tables take, shared so that the pass stops before the sum (and the
// merge and rows that follow, about as much again) exceeds the limit.
class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t limit) : limit_(limit) {}
  // False (and stopped) when `more` bytes do not fit.
  bool take(std::size_t more) {
    const std::size_t now = used_.fetch_add(more) + more;
    if (now * 2 <= limit_) return true;
    exceeded_ = true;
    return false;
  }
  // Stops the pass for a table too large for other reasons.
  void refuse() { exceeded_ = true; }
  bool exceeded() const { return exceeded_.load(); }
  const std::atomic<bool>& stop() const { return exceeded_; }

 private:
  std::size_t limit_;
  std::atomic<std::size_t> used_{0};
  std::atomic<bool> exceeded_{false};
};

// Numbers of seven bits a byte, the last byte without its high bit: the ids and counts of
// postings are mostly small, so most take one or two bytes.
constexpr std::size_t kMaxNumberBytes = 10;
unsigned char* put_number(unsigned char* out, std::uint64_t value) {
  for (; value >= 0x80; value >>= 7) *out++ = static_cast<unsigned char>(value | 0x80);
  *out++ = static_cast<unsigned char>(value);
  return out;
}
std::uint64_t get_number(const unsigned char*& in) {
  std::uint64_t value = *in & 0x7F;
  for (int shift = 7; *in++ & 0x80; shift += 7) value |= std::uint64_t{*in & 0x7FU} << shift;
  return value;
}

// A worker's postings: for each document it counted, in the order it counted them (ascending),
// a record of the document, the number of its distinct n-grams, then each one's id and count.
// Kept in chunks, not one growing buffer, so that growing never copies nor doubles the peak.
class Postings {
  struct Chunk {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
  };

 public:
  // Where to write a record of at most `bound` bytes; nothing when the budget refuses a chunk.
  unsigned char* reserve(std::size_t bound, MemoryBudget& budget) {
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().size < bound) {
      // Small chunks first, so that a small pass takes little.
      const std::size_t capacity = std::max(
          chunks_.empty() ? kFirstChunk : std::min(kChunk, chunks_.back().capacity * 2), bound);
      if (!budget.take(capacity)) return nullptr;
      chunks_.push_back({std::make_unique_for_overwrite<unsigned char[]>(capacity), 0, capacity});
    }
    Chunk& chunk = chunks_.back();
    return chunk.bytes.get() + chunk.size;
  }
  void commit(const unsigned char* end) {
    Chunk& chunk = chunks_.back();
    chunk.size = static_cast<std::size_t>(end - chunk.bytes.get());
  }

  // Reads the records back in order.
  class Reader {
   public:
    explicit Reader(const Postings& postings) : chunks_(postings.chunks_) { next_record(); }
    bool done() const { return done_; }
    std::uint32_t document() const { return document_; }
    // Calls visit(id, count) for each n-gram of the current record, then moves to the next.
    template <class Visit>
    void read(Visit&& visit) {
      for (std::uint64_t n = get_number(at_); n > 0; --n) {
        const auto id = static_cast<std::uint32_t>(get_number(at_));
        visit(id, get_number(at_));
      }
      next_record();
    }

   private:
    void next_record() {
      while (chunk_ < chunks_.size() && at_ == chunks_[chunk_].bytes.get() + chunks_[chunk_].size) {
        if (++chunk_ < chunks_.size()) at_ = chunks_[chunk_].bytes.get();
      }
      if (chunk_ >= chunks_.size()) {
        done_ = true;
        return;
      }
      document_ = static_cast<std::uint32_t>(get_number(at_));
    }
    const std::vector<Chunk>& chunks_;
    std::size_t chunk_ = 0;
    const unsigned char* at_ = chunks_.empty() ? nullptr : chunks_[0].bytes.get();
    std::uint32_t document_ = 0;
    bool done_ = false;
  };

 private:
  static constexpr std::size_t kFirstChunk = std::size_t{16} << 10;
  static constexpr std::size_t kChunk = std::size_t{4} << 20;
  std::vector<Chunk> chunks_;
};

// What one worker counted. Each n-gram it met has a dense id, so that counting a document is an
// array increment after the lookup and its postings are (id, count) pairs written once.
struct Worker {
  int length = 1;
  GramTable<std::uint32_t, true> narrow_ids;  // key → id + 1, for n = 2 and 3
  GramTable<std::uint32_t> ids;               // key → id + 1, for n ≥ 4
  std::vector<std::uint32_t> code_ids;        // code point → id + 1, for n = 1
  std::vector<std::uint32_t> code_counts;     // code point → count in the document, for n = 1
  std::vector<GramKey> keys;                  // by id
  std::vector<std::uint64_t> freq;
  std::vector<std::uint32_t> range;
  std::vector<std::uint32_t> in_document;  // the count in the document being counted
  std::vector<std::uint32_t> touched;      // the ids met in it, in order of first occurrence
  Postings postings;

  static constexpr std::size_t kBytesPerId =
      sizeof(GramKey) + sizeof(std::uint64_t) + 3 * sizeof(std::uint32_t);

  // The id of a key, a new one when it had none: for merging, where the budget is not asked and
  // only the keys and their totals grow.
  std::uint32_t merged_id(GramKey key) {
    std::uint32_t& slot = length == 1   ? code_ids[key.low]
                          : length <= 3 ? narrow_ids[key]
                                        : ids[key];
    if (slot == 0) {
      keys.push_back(key);
      freq.push_back(0);
      range.push_back(0);
      slot = static_cast<std::uint32_t>(keys.size());
    }
    return slot - 1;
  }
  // Room for one more id: false when the budget refuses the arrays' growth.
  bool room_for_id(MemoryBudget& budget) {
    if (keys.size() < keys.capacity()) return true;
    if (keys.size() >= kNone / 2) {  // ids must fit their 32 bits, and the arrays must double
      budget.refuse();
      return false;
    }
    const std::size_t capacity = std::max<std::size_t>(keys.capacity() * 2, 1024);
    if (!budget.take((capacity - keys.capacity()) * kBytesPerId)) return false;
    reserve(capacity);
    return true;
  }
  // The new id of a key.
  std::uint32_t add(GramKey key) {
    if (keys.size() == keys.capacity()) reserve(std::max<std::size_t>(keys.capacity() * 2, 1024));
    keys.push_back(key);
    freq.push_back(0);
    range.push_back(0);
    in_document.push_back(0);
    return static_cast<std::uint32_t>(keys.size() - 1);
  }
  void reserve(std::size_t capacity) {
    keys.reserve(capacity);
    freq.reserve(capacity);
    range.reserve(capacity);
    in_document.reserve(capacity);
    touched.reserve(capacity);
  }
  // Gives back what only counting needs.
  void release_counting() {
    for (auto* v : {&code_counts, &in_document, &touched}) std::vector<std::uint32_t>().swap(*v);
  }
  // Gives back all but the postings.
  void release_counts() {
    ids.clear();
    narrow_ids.clear();
    for (auto* v : {&code_ids, &code_counts, &range, &in_document, &touched})
      std::vector<std::uint32_t>().swap(*v);
    std::vector<GramKey>().swap(keys);
    std::vector<std::uint64_t>().swap(freq);
  }
};

// Writes the document's postings from the worker's touched ids and their counts, adds them to
// the worker's totals and clears them for the next document; false when the budget refuses.
bool finish_document(Worker& worker, std::uint32_t document, MemoryBudget& budget) {
  std::vector<std::uint32_t>& touched = worker.touched;
  if (touched.empty()) return true;
  unsigned char* out = worker.postings.reserve((2 + 2 * touched.size()) * kMaxNumberBytes, budget);
  if (!out) return false;
  out = put_number(out, document);
  out = put_number(out, touched.size());
  for (std::uint32_t id : touched) {
    const std::uint32_t in_document = worker.in_document[id];
    worker.in_document[id] = 0;
    worker.freq[id] += in_document;
    ++worker.range[id];
    out = put_number(put_number(out, id), in_document);
  }
  worker.postings.commit(out);
  touched.clear();
  return true;
}

// Counts a document's n-grams into a worker; false when the worker outgrew the budget (the pass
// then stops, and what the worker holds no longer matters).
template <class Table>
bool count_grams(Worker& worker, Table& ids, std::uint32_t document, std::u16string_view text,
                 MemoryBudget& budget, std::uint64_t& positions) {
  bool fits = true;
  std::uint64_t count = 0;
  const auto add = [&](GramKey key) {
    if (!fits) return;
    if (ids.bytes_after_growth() != ids.bytes() &&
        !budget.take(ids.bytes_after_growth() - ids.bytes())) {
      fits = false;
      return;
    }
    std::uint32_t& slot = ids[key];
    if (slot == 0) {
      if (!worker.room_for_id(budget)) {
        fits = false;
        return;
      }
      slot = worker.add(key) + 1;
    }
    ++count;
    if (worker.in_document[slot - 1]++ == 0) worker.touched.push_back(slot - 1);
  };
  for_each_gram_prefetched(text, worker.length, ids, add);
  positions = count;
  return fits && finish_document(worker, document, budget);
}

// n = 1: counted by code point, with no key nor lookup per character; ids are given at the
// document's end, once per distinct character.
bool count_characters(Worker& worker, std::uint32_t document, std::u16string_view text,
                      MemoryBudget& budget, std::uint64_t& positions) {
  if (worker.code_counts.empty()) {
    if (!budget.take(std::size_t{2} * kHanLimit * sizeof(std::uint32_t))) return false;
    worker.code_ids.assign(kHanLimit, 0);
    worker.code_counts.assign(kHanLimit, 0);
  }
  std::uint32_t* counts = worker.code_counts.data();
  std::vector<std::uint32_t>& touched = worker.touched;
  // Every character is counted, and only the distinct ones asked whether they are Han.
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = next_code_point(text, i);
    if (c < kHanLimit && counts[c]++ == 0) touched.push_back(c);
  }
  const std::uint64_t* han = han_bit_table();
  std::uint64_t count = 0;
  std::size_t kept = 0;
  for (const std::uint32_t c : touched) {
    if (is_han_in(han, c)) {
      count += counts[c];
      touched[kept++] = c;
    } else {
      counts[c] = 0;
    }
  }
  touched.resize(kept);
  positions = count;
  // By index: a new id may move `touched` (the arrays of ids grow together).
  for (std::size_t k = 0; k < touched.size(); ++k) {
    const char32_t c = touched[k];
    std::uint32_t& slot = worker.code_ids[c];
    if (slot == 0) {
      if (!worker.room_for_id(budget)) return false;
      slot = worker.add(GramKey{0, c}) + 1;
    }
    touched[k] = slot - 1;
    worker.in_document[slot - 1] = counts[c];
    counts[c] = 0;
  }
  return finish_document(worker, document, budget);
}

// The rows of a folded table: a row for each class of the forms met (FormClasses), its
// frequency their sum; `merged_row` maps each form's id to its row. A row that met one form only
// is keyed by that form, as the documents write it. Ranges are left to the postings, where a
// document holding two forms counts once. Returns the number of classes.
std::uint64_t fold_rows(FrequencyTable& table, const Worker& merged, FoldLevel fold,
                        std::uint64_t min_freq, std::vector<std::uint32_t>& merged_row) {
  const std::size_t ids = merged.keys.size();
  CharacterTally met;
  for (std::size_t id = 0; id < ids; ++id) met.add(merged.keys[id], table.length, merged.freq[id]);
  const FormClasses classes(fold, met);
  std::vector<GramKey> class_of(ids);
  for (std::size_t id = 0; id < ids; ++id)
    class_of[id] = classes.fold(merged.keys[id], table.length);
  std::vector<std::uint32_t> order(ids);
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  // Each class's forms together, the most frequent first (ties in code point order).
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (!(class_of[a] == class_of[b])) return class_of[a] < class_of[b];
    if (merged.freq[a] != merged.freq[b]) return merged.freq[a] > merged.freq[b];
    return merged.keys[a] < merged.keys[b];
  });
  merged_row.assign(ids, kNone);
  std::uint64_t types = 0;
  for (std::size_t first = 0, end = 0; first < ids; first = end) {
    std::uint64_t freq = 0;
    for (end = first; end < ids && class_of[order[end]] == class_of[order[first]]; ++end)
      freq += merged.freq[order[end]];
    ++types;
    if (freq < min_freq) continue;
    FrequencyRow row{merged.keys[order[first]], freq, 0, kNoForms, 0};
    if (end - first > 1) {
      row.key = class_of[order[first]];
      row.forms = static_cast<std::uint32_t>(table.forms.size());
      std::vector<GramKey>& forms = table.forms.emplace_back();
      for (std::size_t k = first; k < end; ++k) forms.push_back(merged.keys[order[k]]);
    }
    for (std::size_t k = first; k < end; ++k)
      merged_row[order[k]] = static_cast<std::uint32_t>(table.rows.size());
    table.rows.push_back(row);
  }
  return types;
}

// dp = ½ Σ |f_i / F − s_i| over every document; those without the n-gram add s_i each, so with
// Σ s_i = 1 only the documents holding it need visiting: ½ (1 + Σ (|f_i / F − s_i| − s_i)).
// The workers' postings are visited in document order, so that the sums do not depend on which
// worker read which document. With `sum_forms`, a document's postings of one row's forms are
// added up first, and the row's range counted there.
void add_dispersions(FrequencyTable& table, std::vector<Postings::Reader>& readers,
                     const std::vector<std::vector<std::uint32_t>>& row_of,
                     const std::vector<std::uint64_t>& positions, bool sum_forms) {
  // The sums and frequencies sit in arrays of their own while the postings are visited: the rows
  // as a whole would not stay in the cache.
  const double total = static_cast<double>(table.total);
  const std::size_t size = table.rows.size();
  std::vector<double> freqs(size), dps(size, 0.0);
  for (std::size_t r = 0; r < size; ++r) freqs[r] = static_cast<double>(table.rows[r].freq);
  std::vector<std::uint64_t> in_document(sum_forms ? size : 0);
  std::vector<std::uint32_t> ranges(sum_forms ? size : 0), touched;
  const auto add = [&](std::uint32_t r, std::uint64_t count, double share) {
    dps[r] += std::abs(static_cast<double>(count) / freqs[r] - share) - share;
  };
  const auto worker_count = static_cast<unsigned>(readers.size());
  for (;;) {
    unsigned next = worker_count;
    for (unsigned w = 0; w < worker_count; ++w)
      if (!readers[w].done() &&
          (next == worker_count || readers[w].document() < readers[next].document()))
        next = w;
    if (next == worker_count) break;
    const double share = static_cast<double>(positions[readers[next].document()]) / total;
    const std::vector<std::uint32_t>& rows = row_of[next];
    readers[next].read([&](std::uint32_t id, std::uint64_t count) {
      const std::uint32_t r = rows[id];
      if (r == kNone) return;
      if (!sum_forms) {
        add(r, count, share);
      } else {
        if (in_document[r] == 0) touched.push_back(r);
        in_document[r] += count;
      }
    });
    for (const std::uint32_t r : touched) {
      add(r, in_document[r], share);
      in_document[r] = 0;
      ++ranges[r];
    }
    touched.clear();
  }
  // The sums carry rounding errors of about one in 10^16 a document: an even spread must read 0,
  // not a few times 10^-14.
  constexpr double kNoise = 1e-12;
  for (std::size_t r = 0; r < size; ++r) {
    const double dp = std::clamp((1 + dps[r]) / 2, 0.0, 1.0);
    table.rows[r].dp = dp < kNoise ? 0.0 : dp;
    if (sum_forms) table.rows[r].range = ranges[r];
  }
}

}  // namespace

std::vector<std::u16string> FrequencyTable::texts(const FrequencyRow& row) const {
  if (row.forms == kNoForms) return {gram_text(row.key, length)};
  std::vector<std::u16string> texts;
  for (GramKey form : forms[row.forms]) texts.push_back(gram_text(form, length));
  return texts;
}

std::u16string FrequencyTable::text(const FrequencyRow& row) const {
  return row.forms == kNoForms ? gram_text(row.key, length) : join_forms(texts(row));
}

std::optional<Message> check_frequency_request(const FrequencyRequest& request) {
  if (request.length < 1 || request.length > kMaxGramLength)
    return Message::FrequencyLengthOutOfRange;
  return std::nullopt;
}

namespace {

FrequencyTable count_all_frequencies(const std::vector<Document>& documents,
                                     const FrequencyRequest& request,
                                     const AnalysisOptions& options) {
  FrequencyTable table;
  table.length = request.length;
  table.fold = request.fold;
  const unsigned worker_count = analysis_workers(options, documents.size());
  std::vector<Worker> workers(worker_count);
  for (Worker& worker : workers) worker.length = request.length;
  std::vector<std::uint64_t> positions(documents.size());
  std::vector<unsigned char> read(documents.size());
  MemoryBudget budget(analysis_memory_limit(options));
  read_document_texts(documents, options, worker_count, budget.stop(), table.end,
                      [&](unsigned worker, std::size_t index, std::u16string_view text) {
                        read[index] = 1;
                        const auto document = static_cast<std::uint32_t>(index);
                        if (request.length == 1)
                          count_characters(workers[worker], document, text, budget,
                                           positions[index]);
                        else if (request.length <= 3)
                          count_grams(workers[worker], workers[worker].narrow_ids, document, text,
                                      budget, positions[index]);
                        else
                          count_grams(workers[worker], workers[worker].ids, document, text, budget,
                                      positions[index]);
                      });
  if (budget.exceeded()) table.end.refusal = Message::TableTooLarge;
  if (!table.end.complete()) return table;

  table.documents = static_cast<std::size_t>(std::count(read.begin(), read.end(), 1));
  for (std::uint64_t p : positions) table.total += p;

  // The first worker's ids become the merged ones; each other worker's ids are mapped onto them.
  Worker& merged = workers[0];
  // The first worker may have read nothing (another took every document).
  if (request.length == 1 && merged.code_ids.empty()) merged.code_ids.assign(kHanLimit, 0);
  for (unsigned w = 0; w < worker_count; ++w) {
    workers[w].release_counting();
    if (w > 0) {
      workers[w].ids.clear();
      workers[w].narrow_ids.clear();
    }
  }
  std::vector<std::vector<std::uint32_t>> row_of(worker_count);
  for (unsigned w = 1; w < worker_count; ++w) {
    Worker& worker = workers[w];
    std::vector<std::uint32_t>& to_merged = row_of[w];
    to_merged.resize(worker.keys.size());
    for (std::size_t id = 0; id < worker.keys.size(); ++id) {
      const std::uint32_t into = merged.merged_id(worker.keys[id]);
      to_merged[id] = into;
      merged.freq[into] += worker.freq[id];
      merged.range[into] += worker.range[id];
    }
    worker.release_counts();
  }
  std::vector<std::uint32_t>& merged_row = row_of[0];
  const bool folded = request.fold != FoldLevel::None;
  if (folded) {
    table.types = fold_rows(table, merged, request.fold, request.min_freq, merged_row);
  } else {
    table.types = merged.keys.size();
    merged_row.assign(merged.keys.size(), kNone);
    table.rows.reserve(static_cast<std::size_t>(
        std::count_if(merged.freq.begin(), merged.freq.end(),
                      [&](std::uint64_t freq) { return freq >= request.min_freq; })));
    for (std::size_t id = 0; id < merged.keys.size(); ++id) {
      if (merged.freq[id] < request.min_freq) continue;
      merged_row[id] = static_cast<std::uint32_t>(table.rows.size());
      table.rows.push_back({merged.keys[id], merged.freq[id], merged.range[id], kNoForms, 0});
    }
  }
  merged.release_counts();
  for (unsigned w = 1; w < worker_count; ++w)
    for (std::uint32_t& row : row_of[w]) row = merged_row[row];

  std::vector<Postings::Reader> readers;
  readers.reserve(worker_count);
  for (const Worker& worker : workers) readers.emplace_back(worker.postings);
  add_dispersions(table, readers, row_of, positions, folded);
  readers.clear();
  workers.clear();
  sort_by_count(table.rows, [](const FrequencyRow& row) { return row.freq; });
  return table;
}

KeyFrequencies count_frequencies_of_keys(const std::vector<Document>& documents, int length,
                                         const std::vector<GramKey>& keys,
                                         const AnalysisOptions& options,
                                         const FormClasses* classes) {
  KeyFrequencies out;
  const unsigned worker_count = analysis_workers(options, documents.size());
  std::vector<std::uint64_t> totals(worker_count);
  const std::atomic<bool> never{false};
  out.freqs.assign(keys.size(), 0);
  if (length == 1) {
    CharacterCounts characters;
    read_document_texts(
        documents, options, worker_count, never, out.end,
        [&](unsigned, std::size_t, std::u16string_view text) { characters.add(text); });
    KeyFrequencies counted = characters.frequencies(keys, classes);
    out.total = counted.total;
    out.freqs = std::move(counted.freqs);
  } else {
    GramTable<std::uint32_t> index;
    for (std::size_t i = 0; i < keys.size(); ++i) index[keys[i]] = static_cast<std::uint32_t>(i);
    std::vector<std::vector<std::uint64_t>> counts(worker_count,
                                                   std::vector<std::uint64_t>(keys.size()));
    read_document_texts(documents, options, worker_count, never, out.end,
                        [&](unsigned worker, std::size_t, std::u16string_view text) {
                          std::vector<std::uint64_t>& mine = counts[worker];
                          std::uint64_t positions = 0;
                          // Folding keeps every Han character Han: the positions stay.
                          const std::u16string folded =
                              classes ? classes->fold(text) : std::u16string();
                          if (classes) text = folded;
                          for_each_gram_prefetched(text, length, index, [&](GramKey key) {
                            ++positions;
                            if (const std::uint32_t* i = index.find(key)) ++mine[*i];
                          });
                          totals[worker] += positions;
                        });
    for (const std::vector<std::uint64_t>& mine : counts)
      for (std::size_t i = 0; i < keys.size(); ++i) out.freqs[i] += mine[i];
  }
  for (std::uint64_t total : totals) out.total += total;
  return out;
}

}  // namespace

FrequencyTable count_frequencies(const std::vector<Document>& documents,
                                 const FrequencyRequest& request, const AnalysisOptions& options) {
  return within_memory<FrequencyTable>(
      [&] { return count_all_frequencies(documents, request, options); });
}

KeyFrequencies count_key_frequencies(const std::vector<Document>& documents, int length,
                                     const std::vector<GramKey>& keys,
                                     const AnalysisOptions& options, const FormClasses* classes) {
  return within_memory<KeyFrequencies>(
      [&] { return count_frequencies_of_keys(documents, length, keys, options, classes); });
}

// Every character counted by code point, an array increment each: cheaper than asking whether it
// is Han or one of the keys. The Han characters' counts make the total.
void CharacterCounts::add(std::u16string_view text) {
  counts_.with_free([&](std::vector<std::uint64_t>& counts) {
    if (counts.empty()) counts.assign(kHanLimit, 0);
    for (std::size_t i = 0; i < text.size();) {
      const char32_t c = next_code_point(text, i);
      if (c < kHanLimit) ++counts[c];
    }
  });
}

KeyFrequencies CharacterCounts::frequencies(const std::vector<GramKey>& keys,
                                            const FormClasses* classes) {
  KeyFrequencies out;
  out.freqs.assign(keys.size(), 0);
  const std::uint64_t* han = han_bit_table();
  const auto count_of = [&](const std::vector<std::uint64_t>& counts, char32_t c) {
    const std::span<const char32_t> members =
        classes ? classes->members(c) : std::span<const char32_t>();
    if (members.empty()) return c < counts.size() ? counts[c] : 0;
    std::uint64_t sum = 0;
    for (char32_t m : members) sum += m < counts.size() ? counts[m] : 0;
    return sum;
  };
  const auto sum = [&](const std::vector<std::uint64_t>& counts) {
    if (counts.empty()) return;
    for (std::size_t i = 0; i < keys.size(); ++i)
      out.freqs[i] += count_of(counts, static_cast<char32_t>(keys[i].low));
    for (char32_t c = 0; c < kHanLimit; ++c)
      if (is_han_in(han, c)) out.total += counts[c];
  };
  sum(counts_.first());
  counts_.for_each_other(sum);
  return out;
}

}  // namespace lantaro
