#include "engine/extraction/extractor.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/common/messages.h"
#include "engine/common/text.h"
#include "engine/common/workers.h"

namespace lantaro {

namespace {

std::u16string_view text_of(const std::vector<DocumentText>& texts, std::size_t i) {
  if (i >= texts.size() || !texts[i]) return {};
  return *texts[i];
}

// A stretch of one document's text, from one line start to another.
struct Segment {
  std::uint32_t document;
  std::size_t begin;
  std::size_t end;
};

// One piece of work for a worker: consecutive segments, possibly spanning several small
// documents or covering part of a large one. Chunks are in document and text order, so their
// items concatenated in chunk order are the items of a single-threaded run.
using Chunk = std::vector<Segment>;

// What one chunk found: spans (a quarter of a result item's size, so the work that scales with
// the workers is not spent moving memory) and how many of them each segment gave.
struct ChunkOutput {
  std::vector<TextSpan> spans;
  std::vector<std::size_t> counts;  // per segment
};

void run_chunk(const std::vector<DocumentText>& texts, const Chunk& chunk,
               const ExtractionRule& rule, ChunkOutput& out) {
  out.counts.reserve(chunk.size());
  for (const Segment& s : chunk) {
    const std::size_t before = out.spans.size();
    extract_range(text_of(texts, s.document), s.begin, s.end, rule, out.spans);
    out.counts.push_back(out.spans.size() - before);
  }
}

std::vector<Chunk> make_chunks(const std::vector<DocumentText>& texts, std::size_t documents,
                               std::size_t target) {
  std::vector<Chunk> chunks;
  Chunk current;
  std::size_t current_chars = 0;
  for (std::size_t d = 0; d < documents; ++d) {
    const std::u16string_view text = text_of(texts, d);
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t room = target - current_chars;
      std::size_t cut = text.size();
      if (text.size() - pos > room) cut = next_line_start(text, pos + room);
      current.push_back({static_cast<std::uint32_t>(d), pos, cut});
      current_chars += cut - pos;
      pos = cut;
      if (current_chars >= target) {
        chunks.push_back(std::move(current));
        current.clear();
        current_chars = 0;
      }
    }
  }
  if (!current.empty()) chunks.push_back(std::move(current));
  return chunks;
}

// One extraction: the chunks, what each gave, and the result items they are merged into.
// Merging happens while the cutting goes on: whichever thread finishes a chunk appends every
// finished chunk that is next in order, so the copy into the result overlaps with the work and
// the items come out in chunk order whatever order the chunks finish in.
class Job {
 public:
  Job(const std::vector<DocumentText>& texts, std::vector<Chunk> chunks, ExtractionRule rule,
      std::size_t total_chars, std::vector<ResultItem>& items)
      : texts_(texts),
        chunks_(std::move(chunks)),
        rule_(rule),
        total_chars_(total_chars),
        outputs_(chunks_.size()),
        ready_(new std::atomic<bool>[chunks_.size()]),
        items_(items) {
    for (std::size_t c = 0; c < chunks_.size(); ++c) ready_[c].store(false);
  }

  std::size_t chunk_count() const { return chunks_.size(); }

  void process(std::size_t c) {
    run_chunk(texts_, chunks_[c], rule_, outputs_[c]);
    ready_[c].store(true, std::memory_order_release);
    // Never wait for the merger: a chunk left here is picked up by the next merge.
    std::unique_lock merging(merge_lock_, std::try_to_lock);
    if (merging) merge_ready();
  }

  // Once no thread processes chunks any more: merges what is left (after a cancel, the
  // finished chunks up to the first one never taken).
  void finish() {
    std::lock_guard merging(merge_lock_);
    merge_ready();
  }

 private:
  void merge_ready() {
    while (next_merge_ < chunks_.size() && ready_[next_merge_].load(std::memory_order_acquire)) {
      append(next_merge_++);
    }
  }

  void append(std::size_t c) {
    ChunkOutput& out = outputs_[c];
    if (items_.capacity() == 0) reserve_from_sample(c, out.spans.size());
    const TextSpan* span = out.spans.data();
    for (std::size_t s = 0; s < out.counts.size(); ++s) {
      const std::uint32_t document = chunks_[c][s].document;
      for (std::size_t k = out.counts[s]; k > 0; --k, ++span) {
        // A sentence longer than an item can hold (4 Gi characters) is shown in pieces.
        std::size_t start = span->start, left = span->length;
        do {
          const std::size_t piece = std::min(left, ResultItem::kMaxLength);
          items_.push_back(ResultItem{document, start, piece, start, piece});
          start += piece;
          left -= piece;
        } while (left > 0);
      }
    }
    std::vector<TextSpan>().swap(out.spans);  // hand the memory back as we go
  }

  // The first chunk tells roughly how many items the whole input holds; reserving for them
  // saves the copies of a growing vector (more items than guessed simply grow it).
  void reserve_from_sample(std::size_t c, std::size_t count) {
    std::size_t chars = 0;
    for (const Segment& s : chunks_[c]) chars += s.end - s.begin;
    if (chars == 0 || count == 0) return;
    const double per_char = static_cast<double>(count) / static_cast<double>(chars);
    const auto guess = static_cast<std::size_t>(per_char * 1.1 * static_cast<double>(total_chars_));
    // An item holds at least one character and something ends it.
    items_.reserve(std::min(guess, total_chars_ / 2) + 16);
  }

  const std::vector<DocumentText>& texts_;
  const std::vector<Chunk> chunks_;
  const ExtractionRule rule_;
  const std::size_t total_chars_;
  std::vector<ChunkOutput> outputs_;
  std::unique_ptr<std::atomic<bool>[]> ready_;
  std::mutex merge_lock_;
  std::size_t next_merge_ = 0;  // guarded by merge_lock_
  std::vector<ResultItem>& items_;
};

bool cancelled(const ExtractionOptions& options) {
  return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

// Reading the texts a search did not keep is most of the work on a large library: the workers
// share it, a document at a time so that a stop is heard between them. Whether every text was
// read.
bool read_texts(const std::vector<DocumentText>& texts, std::size_t documents,
                const ExtractionOptions& options, std::atomic<std::size_t>& next) {
  const std::size_t n = std::min(documents, texts.size());
  for (std::size_t d = next.fetch_add(1); d < n; d = next.fetch_add(1)) {
    if (cancelled(options)) return false;
    if (texts[d]) static_cast<void>(*texts[d]);
  }
  return true;
}

// Reports worker events, and counts the chunks done, under one lock: the events arrive in the
// order they were recorded and their counts only grow.
class Progress {
 public:
  explicit Progress(const ExtractionOptions& options) : options_(options) {}
  void record(unsigned n, WorkerEvent::Kind kind) {
    std::lock_guard guard(lock_);
    if (options_.progress) options_.progress(WorkerEvent{kind, n, chunks_done_, chunks_});
  }
  // Before the workers take chunks.
  void set_chunks(std::size_t chunks) {
    std::lock_guard guard(lock_);
    chunks_ = chunks;
  }
  void chunk_done() {
    std::lock_guard guard(lock_);
    ++chunks_done_;
  }
  // Runs `f` under the lock.
  template <class F>
  void locked(F&& f) {
    std::lock_guard guard(lock_);
    f();
  }

 private:
  const ExtractionOptions& options_;
  std::mutex lock_;
  std::size_t chunks_done_ = 0;
  std::size_t chunks_ = 0;  // none until the texts are read
};

// The workers start by reading the texts; when they were stopped there (or their progress
// failed), each of them ends. Whether all were read.
bool read_on_workers(const std::vector<DocumentText>& texts, std::size_t documents,
                     unsigned threads, const ExtractionOptions& options, Progress& progress) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  std::vector<unsigned> started;
  auto end_started = [&] {
    std::sort(started.begin(), started.end());
    for (unsigned n : started) progress.record(n, WorkerEvent::Kind::Ended);
  };
  try {
    run_workers(threads, [&](unsigned index) {
      progress.locked([&] { started.push_back(index + 1); });
      progress.record(index + 1, WorkerEvent::Kind::Started);
      if (!read_texts(texts, documents, options, next)) stopped = true;
    });
  } catch (...) {
    end_started();
    throw;
  }
  if (stopped) end_started();
  return !stopped;
}

// Runs the job on `threads` workers, started by read_on_workers(). The workers take chunks one
// at a time (so a slow chunk does not hold the others up) and record their progress under one
// shared lock. `meanwhile` runs on the calling thread while the workers cut.
void run_job(Job& job, unsigned threads, const ExtractionOptions& options, Progress& progress,
             const std::function<void()>& meanwhile) {
  std::atomic<std::size_t> next_chunk{0};
  const std::size_t chunks = job.chunk_count();
  progress.set_chunks(chunks);
  auto record = [&](unsigned n, WorkerEvent::Kind kind) { progress.record(n, kind); };

  run_workers(
      threads,
      [&](unsigned index) {
        const unsigned n = index + 1;  // threads are numbered from 1 where the user sees them
        std::exception_ptr failure;
        try {
          for (;;) {
            if (cancelled(options)) break;
            const std::size_t c = next_chunk.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks) break;
            record(n, WorkerEvent::Kind::Running);
            job.process(c);
            progress.chunk_done();
          }
        } catch (...) {
          failure = std::current_exception();
        }
        // The end is recorded even after a failure, so whoever watches sees every worker end.
        try {
          record(n, WorkerEvent::Kind::Ended);
        } catch (...) {
          if (!failure) throw;
        }
        if (failure) std::rethrow_exception(failure);
      },
      meanwhile);
}

}  // namespace

std::u16string worker_event_text(const WorkerEvent& event) {
  switch (event.kind) {
    case WorkerEvent::Kind::Started:
      return utf8_to_utf16(worker_stage_message(WorkerStage::Started, event.thread));
    case WorkerEvent::Kind::Running:
      return utf8_to_utf16(worker_stage_message(WorkerStage::Running, event.thread));
    case WorkerEvent::Kind::Ended:
      return utf8_to_utf16(worker_stage_message(WorkerStage::Ended, event.thread));
  }
  return {};
}

unsigned resolve_thread_count(unsigned threads) {
  if (threads != 0) return threads;
  return std::max(2u, std::thread::hardware_concurrency());
}

std::u16string extraction_report(ExtractionMode mode, std::size_t count) {
  std::u16string text;
  switch (mode) {
    case ExtractionMode::Dialogue: text = u"共提取到对话语句"; break;
    case ExtractionMode::Narrative: text = u"共提取到叙述语句"; break;
    case ExtractionMode::AllSentences: text = u"共提取到语句"; break;
  }
  for (char ch : std::to_string(count)) text += static_cast<char16_t>(ch);
  return text;
}

ExtractionResult extract_sentences(const std::vector<Document>& documents,
                                   const std::vector<DocumentText>& texts, ExtractionMode mode,
                                   const ExtractionOptions& options) {
  ExtractionResult result;
  result.list.kind = ResultKind::Sentences;
  // Copying a large library's document list takes a while; workers run meanwhile.
  auto fill_documents = [&] {
    result.list.documents = documents;
    result.list.texts = texts;
    result.list.texts.resize(documents.size());
  };
  const unsigned threads = resolve_thread_count(options.threads);
  result.threads_used = threads;
  std::vector<ResultItem>& items = result.list.items;
  Progress progress(options);
  std::atomic<std::size_t> next_text{0};
  const bool read = threads == 1
                        ? read_texts(texts, documents.size(), options, next_text)
                        : read_on_workers(texts, documents.size(), threads, options, progress);
  if (!read) {
    // Stopped: whatever this gives is dropped, and the texts not read stay unread.
    result.report = extraction_report(mode, 0);
    return result;
  }

  std::size_t total = 0;
  for (std::size_t d = 0; d < documents.size(); ++d) total += text_of(texts, d).size();
  // Several chunks per worker even out uneven documents; small ones are grouped so that a
  // library of many short texts does not pay per-document overhead. One thread cuts the same
  // chunks in turn, which keeps its working memory small too.
  std::size_t target = options.chunk_chars;
  if (target == 0) target = std::max<std::size_t>(total / (std::size_t{threads} * 32), 1 << 15);
  Job job(texts, make_chunks(texts, documents.size(), target),
          ExtractionRule(mode, options.corner_quotes), total, items);
  if (threads == 1) {
    fill_documents();
    for (std::size_t c = 0; c < job.chunk_count(); ++c) {
      if (cancelled(options)) break;
      job.process(c);
    }
  } else {
    run_job(job, threads, options, progress, fill_documents);
  }
  job.finish();
  result.report = extraction_report(mode, items.size());
  for (std::size_t d = 0; d < documents.size() && d < texts.size(); ++d)
    if (texts[d].lost()) result.unreadable.push_back(documents[d]);
  return result;
}

ExtractionResult extract_sentences(const ResultList& source, ExtractionMode mode,
                                   const ExtractionOptions& options) {
  return extract_sentences(source.documents, source.texts, mode, options);
}

}  // namespace lantaro
