/*
 * Holds the steps the analysis passes share: the memory budget, the worker count, a parallel read
 * of the documents' texts, and a walk of a result list one document at a time. read_document_texts
 * hands out indexes from an atomic counter, so each document is read once, by whichever worker
 * asks next. It gathers unreadable documents under a lock and reports them in document order after
 * every worker has returned.
 */
#include "engine/analysis/document_pass.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

#include "engine/common/codepage.h"
#include "engine/common/text.h"
#include "engine/common/workers.h"
#include "engine/retrieval/document_reader.h"
#include "platform/platform.h"

namespace lantaro {

std::size_t analysis_memory_limit(const AnalysisOptions& options) {
  // A nonzero limit from the options is used as given. Otherwise a machine reporting 8 GiB gets 4
  // GiB, and one reporting 0 gets 1 GiB.
  if (options.memory_limit) return options.memory_limit;
  const std::uint64_t physical = platform::physical_memory();
  // Half the machine leaves room for the rest of the program and the system; a machine that does
  // not tell is taken as a small one.
  return static_cast<std::size_t>(physical ? physical / 2 : std::uint64_t{1} << 30);
}

unsigned analysis_workers(const AnalysisOptions& options, std::size_t documents) {
  return worker_count(options.threads, documents);
}

void read_document_texts(
    const std::vector<Document>& documents, const AnalysisOptions& options, unsigned workers,
    const std::atomic<bool>& stop, AnalysisEnd& end,
    const std::function<void(unsigned, std::size_t, std::u16string_view)>& text) {
  // next hands out document indexes, and done counts finished ones for progress. Because workers
  // report concurrently, the callback may see these counts out of order.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::mutex lock;
  std::vector<std::size_t> unreadable;
  const auto stopped = [&] {
    return stop.load(std::memory_order_relaxed) ||
           (options.cancel && options.cancel->load(std::memory_order_relaxed));
  };
  run_workers(workers, [&](unsigned worker) {
    // Read as the search reads, keeping nothing.
    DocumentReader reader(nullptr, false);
    ReadDocument read;
    std::u16string decoded;
    // The stop check comes before fetch_add, so once stopped no new index is claimed, though a
    // document already claimed is still finished. An index past the end ends that worker's loop.
    for (std::size_t index; !stopped() && (index = next.fetch_add(1)) < documents.size();) {
      if (reader.read(documents[index].path, read)) {
        const DocumentBody body = document_body(read.bytes);
        decode_body(body, decoded);
        // The view points into decoded, which is reused for the next document, so text must not
        // keep it after the call.
        text(worker, index, decoded);
        // A buffer grown by a very large document is given back rather than kept.
        if (decoded.capacity() > (std::size_t{16} << 20)) std::u16string().swap(decoded);
        reader.trim();
      } else {
        std::lock_guard guard(lock);
        unreadable.push_back(index);
      }
      const std::size_t finished = done.fetch_add(1) + 1;
      if (options.progress) options.progress(finished, documents.size());
    }
  });
  // Sorting makes the unreadable list independent of which worker met each document.
  std::sort(unreadable.begin(), unreadable.end());
  for (std::size_t index : unreadable) end.unreadable.push_back(documents[index]);
  // Only cancellation is marked here. A stop through `stop` is left to the caller to report.
  if (options.cancel && options.cancel->load()) end.cancelled = true;
}

bool for_each_document_items(
    const ResultList& list, const AnalysisOptions& options,
    const std::function<void(std::size_t, std::size_t, std::span<const std::u16string_view>)>&
        items) {
  // The vector is cleared for each document, so the span passed to items is valid only during that
  // call.
  std::vector<std::u16string_view> spans;
  for (std::size_t first = 0; first < list.items.size();) {
    if (options.cancel && options.cancel->load()) return false;
    const std::uint32_t document = list.items[first].document;
    std::size_t last = first;
    spans.clear();
    while (last < list.items.size() && list.items[last].document == document)
      spans.push_back(list.span_text(last++));
    items(first, last, spans);
    // Progress reports the document index plus one against all documents, so documents without
    // items are skipped over rather than reported.
    if (options.progress) options.progress(document + 1, list.documents.size());
    first = last;
  }
  return true;
}

}  // namespace lantaro
