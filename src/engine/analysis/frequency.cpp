#include "engine/analysis/frequency.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace lantaro {
namespace {

// A worker's count of one n-gram: the total, and the count per document it occurs in, the last
// such document in place and the earlier ones in a chain of postings.
struct WorkerCount {
  std::uint64_t freq = 0;
  std::uint32_t range = 0;
  std::uint32_t last_document = 0;  // index + 1; 0: none yet
  std::uint32_t last_count = 0;
  std::uint32_t postings = kNoPosting;
  static constexpr std::uint32_t kNoPosting = ~std::uint32_t{0};
};

struct Posting {
  std::uint32_t document;
  std::uint32_t count;
  std::uint32_t next;
};

struct Worker {
  GramTable<WorkerCount> table;
  std::vector<Posting> postings;
};

struct MergedCount {
  std::uint64_t freq = 0;
  std::uint32_t range = 0;
  std::uint32_t row = 0;
};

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
  bool exceeded() const { return exceeded_.load(); }
  const std::atomic<bool>& stop() const { return exceeded_; }

 private:
  std::size_t limit_;
  std::atomic<std::size_t> used_{0};
  std::atomic<bool> exceeded_{false};
};

// Counts a document into a worker's table; false when its table outgrew the budget.
bool count_document(Worker& worker, std::uint32_t document, std::u16string_view text, int length,
                    MemoryBudget& budget, std::uint64_t& positions) {
  bool fits = true;
  for_each_gram(text, length, [&](std::size_t, std::size_t, GramKey key) {
    if (!fits) return;
    if (worker.table.bytes_after_growth() != worker.table.bytes() &&
        !budget.take(worker.table.bytes_after_growth() - worker.table.bytes())) {
      fits = false;
      return;
    }
    ++positions;
    WorkerCount& count = worker.table[key];
    if (count.last_document != document + 1) {
      if (count.last_document) {
        if (worker.postings.size() == worker.postings.capacity() &&
            (worker.postings.size() >= WorkerCount::kNoPosting - 1 ||
             !budget.take(std::max<std::size_t>(worker.postings.capacity(), 1024) *
                          sizeof(Posting)))) {
          fits = false;
          return;
        }
        worker.postings.push_back({count.last_document - 1, count.last_count, count.postings});
        count.postings = static_cast<std::uint32_t>(worker.postings.size() - 1);
      }
      count.last_document = document + 1;
      count.last_count = 0;
      ++count.range;
    }
    ++count.last_count;
    ++count.freq;
  });
  return fits;
}

}  // namespace

std::optional<Message> check_frequency_request(const FrequencyRequest& request) {
  if (request.length < 1 || request.length > kMaxGramLength)
    return Message::FrequencyLengthOutOfRange;
  return std::nullopt;
}

FrequencyTable count_frequencies(const std::vector<Document>& documents,
                                 const FrequencyRequest& request, const AnalysisOptions& options) {
  FrequencyTable table;
  table.length = request.length;
  const unsigned worker_count = analysis_workers(options, documents.size());
  std::vector<Worker> workers(worker_count);
  std::vector<std::uint64_t> positions(documents.size());
  std::vector<unsigned char> read(documents.size());
  MemoryBudget budget(analysis_memory_limit(options));
  read_document_texts(documents, options, worker_count, budget.stop(), table.end,
                      [&](unsigned worker, std::size_t index, std::u16string_view text) {
                        read[index] = 1;
                        count_document(workers[worker], static_cast<std::uint32_t>(index), text,
                                       request.length, budget, positions[index]);
                      });
  if (budget.exceeded()) table.end.refusal = Message::TableTooLarge;
  if (!table.end.complete()) return table;

  table.documents = static_cast<std::size_t>(std::count(read.begin(), read.end(), 1));
  for (std::uint64_t p : positions) table.total += p;

  GramTable<MergedCount> merged;
  for (Worker& worker : workers)
    worker.table.for_each([&](GramKey key, const WorkerCount& count) {
      MergedCount& m = merged[key];
      m.freq += count.freq;
      m.range += count.range;
    });
  table.types = merged.size();
  merged.for_each([&](GramKey key, MergedCount& count) {
    if (count.freq < request.min_freq) return;
    count.row = static_cast<std::uint32_t>(table.rows.size());
    table.rows.push_back({key, count.freq, count.range, 0});
  });

  // dp = ½ Σ |f_i / F − s_i| over every document; those without the n-gram add s_i each, so
  // with Σ s_i = 1 only the documents holding it need visiting: ½ (1 + Σ (|f_i / F − s_i| − s_i)).
  const double total = static_cast<double>(table.total);
  for (Worker& worker : workers) {
    worker.table.for_each([&](GramKey key, const WorkerCount& count) {
      const MergedCount* m = merged.find(key);
      if (m->freq < request.min_freq) return;
      FrequencyRow& row = table.rows[m->row];
      const double freq = static_cast<double>(m->freq);
      const auto add = [&](std::uint32_t document, std::uint32_t in_document) {
        const double share = static_cast<double>(positions[document]) / total;
        row.dp += std::abs(in_document / freq - share) - share;
      };
      add(count.last_document - 1, count.last_count);
      for (std::uint32_t p = count.postings; p != WorkerCount::kNoPosting;
           p = worker.postings[p].next)
        add(worker.postings[p].document, worker.postings[p].count);
    });
    worker = Worker{};
  }
  for (FrequencyRow& row : table.rows) row.dp = std::clamp((1 + row.dp) / 2, 0.0, 1.0);
  sort_by_count(table.rows, [](const FrequencyRow& row) { return row.freq; });
  return table;
}

KeyFrequencies count_key_frequencies(const std::vector<Document>& documents, int length,
                                     const std::vector<GramKey>& keys,
                                     const AnalysisOptions& options) {
  KeyFrequencies out;
  GramTable<std::uint32_t> index;
  for (std::size_t i = 0; i < keys.size(); ++i) index[keys[i]] = static_cast<std::uint32_t>(i);
  const unsigned worker_count = analysis_workers(options, documents.size());
  std::vector<std::vector<std::uint64_t>> counts(worker_count,
                                                 std::vector<std::uint64_t>(keys.size()));
  std::vector<std::uint64_t> totals(worker_count);
  const std::atomic<bool> never{false};
  read_document_texts(documents, options, worker_count, never, out.end,
                      [&](unsigned worker, std::size_t, std::u16string_view text) {
                        std::vector<std::uint64_t>& mine = counts[worker];
                        std::uint64_t positions = 0;
                        for_each_gram(text, length, [&](std::size_t, std::size_t, GramKey key) {
                          ++positions;
                          if (const std::uint32_t* i = index.find(key)) ++mine[*i];
                        });
                        totals[worker] += positions;
                      });
  out.freqs.assign(keys.size(), 0);
  for (unsigned w = 0; w < worker_count; ++w) {
    out.total += totals[w];
    for (std::size_t i = 0; i < keys.size(); ++i) out.freqs[i] += counts[w][i];
  }
  return out;
}

}  // namespace lantaro
