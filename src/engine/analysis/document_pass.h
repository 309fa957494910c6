#pragma once
// What every analysis pass shares: reading the documents' texts on the worker threads, progress,
// stopping, and the memory a table may take before the pass refuses to go on.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/common/messages.h"
#include "engine/corpus/document.h"
#include "engine/retrieval/result_list.h"

namespace lantaro {

struct AnalysisOptions {
  unsigned threads = 0;  // 0: one per core
  // Called from worker threads with (documents done, documents in all).
  std::function<void(std::size_t, std::size_t)> progress;
  const std::atomic<bool>* cancel = nullptr;
  // Bytes the tables of one pass may take; 0: half the machine's memory.
  std::size_t memory_limit = 0;
};

// How a pass ended, besides its rows.
struct AnalysisEnd {
  bool cancelled = false;
  std::optional<Message> refusal;  // the table would not fit in memory, say
  std::vector<Document> unreadable;
  bool complete() const { return !cancelled && !refusal; }
};

std::size_t analysis_memory_limit(const AnalysisOptions& options);

// The table count() makes, or, when memory runs out on the way (a machine or process with less
// than the budget assumed), an empty one refused as too large: never an end of the program.
template <class Table, class Count>
Table within_memory(Count&& count) {
  try {
    return count();
  } catch (const std::bad_alloc&) {
    Table table;
    table.end.refusal = Message::TableTooLarge;
    return table;
  }
}

// Reads and decodes each document once, on the workers, and calls text(worker, index, text) for
// it (worker < the number returned by analysis_workers). Stops early when cancelled or when
// `stop` is set (by a callback that ran out of room, say). Unreadable documents are listed in
// `end`.
unsigned analysis_workers(const AnalysisOptions& options, std::size_t documents);
void read_document_texts(
    const std::vector<Document>& documents, const AnalysisOptions& options, unsigned workers,
    const std::atomic<bool>& stop, AnalysisEnd& end,
    const std::function<void(unsigned, std::size_t, std::u16string_view)>& text);

// Calls items(first, last, spans) for each document's run of items of a list in document order,
// spans[i] holding the characters of item first + i. False when cancelled before the end.
bool for_each_document_items(
    const ResultList& list, const AnalysisOptions& options,
    const std::function<void(std::size_t, std::size_t, std::span<const std::u16string_view>)>&
        items);

// Several values, each under its own lock, for counts that several threads add to at once: each
// thread takes a free one rather than wait on one, and the caller sums them at the end.
template <class T, std::size_t N = 4>
class Sharded {
 public:
  // Calls use(value) holding the lock of a free value (or, when none is free, of the first).
  template <class Use>
  void with_free(Use&& use) {
    for (Shard& shard : shards_) {
      std::unique_lock guard(shard.lock, std::try_to_lock);
      if (guard) {
        use(shard.value);
        return;
      }
    }
    std::lock_guard guard(shards_[0].lock);
    use(shards_[0].value);
  }
  // Without locking, once the threads are done.
  T& first() { return shards_[0].value; }
  template <class Visit>
  void for_each_other(Visit&& visit) {
    for (std::size_t i = 1; i < N; ++i) visit(shards_[i].value);
  }

 private:
  struct Shard {
    std::mutex lock;
    T value;
  };
  std::array<Shard, N> shards_;
};

}  // namespace lantaro
