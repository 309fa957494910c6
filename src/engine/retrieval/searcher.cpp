#include "engine/retrieval/searcher.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/common/messages.h"
#include "engine/common/text.h"
#include "engine/common/workers.h"
#include "engine/retrieval/document_reader.h"
#include "engine/retrieval/hit_finder.h"
#include "engine/retrieval/ordered_writer.h"
#include "platform/platform.h"

namespace lantaro {
namespace {

// What one worker produces, in the order it took its documents (which is their order in the
// request, since each worker takes its batches in increasing order): the items, the characters of
// their spans, and a copy of each document with hits unless the search owns the list.
struct WorkerOutput {
  // Items in blocks of whole documents, so that the merge can give back each block once it has
  // passed it, instead of holding every item twice.
  std::vector<std::vector<ResultItem>> blocks;
  FoundItems found;            // the block being filled, and every span
  std::size_t item_count = 0;  // in all blocks
  std::vector<Document> documents;
  std::vector<DocumentText> kept;           // for each document with hits: its text, or nothing
  std::vector<platform::FileStamp> stamps;  // and the stamp of the file they were read from
  std::string formatted;                    // for a sink: what the current run of documents prints
  std::vector<std::u16string_view> views;   // for a sink: the spans of one document's items
  FormCounts forms;                         // when the search counts the forms it found
};

// What one document contributes; filled by whichever worker takes the document.
struct DocumentOutcome {
  enum class State : std::uint8_t { NotReached, Unreadable, Searched };
  std::size_t item_count = 0;
  std::uint32_t worker = 0;
  State state = State::NotReached;  // not reached only for documents a cancelled run skipped
};

// Beyond these a guess of the result sizes is not worth the memory it would hold back.
constexpr std::size_t kMaxReservedItems = std::size_t{1} << 20;
constexpr std::size_t kMaxReservedDocuments = std::size_t{1} << 18;
constexpr std::size_t kBlockItems = std::size_t{1} << 16;

// One search: workers take runs of documents, read each, find its items, and either hand them to
// the sink or keep them; the merge then puts everything in the documents' order.
class SearchRun {
 public:
  // `owned`: null, or the same list as `documents`, handed over to the search: documents with hits
  // move into the results instead of being copied.
  SearchRun(const std::vector<Document>& documents, std::vector<Document>* owned,
            const SearchRequest& request, DocumentStore& store, const SearchOptions& options);
  SearchResults run();

 private:
  // The document a worker is at, for handing its items on in slices.
  struct Place {
    const Document* document = nullptr;
    std::size_t before = 0;  // the worker's items before the document's
    DocumentOutcome* outcome = nullptr;
  };
  // A worker's own tools and output.
  struct Worker {
    unsigned index;
    WorkerOutput& out;
    DocumentReader reader;
    HitFinder finder;
    std::u16string whole;  // a document decoded whole for a sink that reads every document
    // For a sink: the run and document being searched.
    std::size_t run = 0;
    Place place;
  };

  void reserve_from_last_search();
  bool stopped() const;
  void work(unsigned index);
  void search_batch(std::size_t first, Worker& worker);
  void search_one(std::size_t i, Worker& worker);
  DocumentTextPtr find_items(const ReadDocument& read, const Document& document, Worker& worker);
  void hand_whole(const DocumentBody& body, Worker& worker);
  void hand_to_sink(const Place& place, Worker& worker);
  void keep_text(DocumentTextPtr text, std::string_view bytes, std::size_t before,
                 SpanBuffers::Mark mark, WorkerOutput& out);
  SearchResults merge();
  std::vector<FoundForm> merge_forms();
  void merge_document(std::size_t i, SearchResults& results);
  void merge_items(const DocumentOutcome& outcome, std::uint32_t index, SearchResults& results);

  const std::vector<Document>& documents_;
  std::vector<Document>* owned_;
  const SearchRequest& request_;
  DocumentStore& store_;
  const SearchOptions& options_;
  const std::unique_ptr<Matcher> matcher_;
  const std::size_t count_;
  unsigned threads_ = 1;
  std::size_t batch_ = 1;
  bool repeated_ = false;  // the store has served a search before
  bool offsets_ = true;
  bool count_forms_ = false;
  bool documents_wanted_ = false;  // the sink reads every document's whole text
  std::vector<DocumentOutcome> outcomes_;
  std::vector<WorkerOutput> outputs_;
  std::optional<OrderedWriter> writer_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> done_{0};
  std::atomic<bool> failed_{false};
  std::atomic<std::size_t> keep_;  // what is left of the allowance for kept texts
  // The merge's place in each worker's output: its next document with hits, and its items.
  struct Cursor {
    std::size_t hit_document = 0;
    std::size_t block = 0;
    std::size_t item = 0;  // in the block
  };
  std::vector<Cursor> cursors_;
  // The workers' span buffers go over as they are; an item's buffer number moves by the buffers
  // of the workers before its own.
  std::vector<std::size_t> first_buffer_;
};

SearchRun::SearchRun(const std::vector<Document>& documents, std::vector<Document>* owned,
                     const SearchRequest& request, DocumentStore& store,
                     const SearchOptions& options)
    : documents_(documents),
      owned_(owned),
      request_(request),
      store_(store),
      options_(options),
      matcher_(make_matcher(request)),
      count_(documents.size()),
      outcomes_(documents.size()),
      keep_(options.kept_document_bytes) {
  threads_ = worker_count(options.threads, count_);
  // Workers take runs of consecutive documents: one shared counter update per document would pass
  // its cache line between the cores more often than most documents take to search, and the longer
  // a worker stays in one folder, the less its folder cursor and outputs change hands. Runs stay
  // short enough that every worker gets many, so all finish at about the same time, and so that
  // what a run prints for a sink is a buffer small enough to come back for reuse soon: a run of
  // fifty large documents full of hits prints megabytes into fresh pages.
  batch_ = std::clamp<std::size_t>(count_ / (std::size_t{256} * threads_), 1, 128);
  outputs_.resize(threads_);
  offsets_ = !options.sink || options.sink->wants_offsets();
  documents_wanted_ = options.sink && options.sink->wants_documents();
  count_forms_ = request.finds_forms();
  if (options.sink) writer_.emplace(*options.sink, (count_ + batch_ - 1) / batch_);
  // A store that searches again (a window) keeps the documents' bytes for the searches to come,
  // which then read no file that has not changed; one that served a single search (a command
  // line run) keeps nothing.
  repeated_ = store.begin_search();
  reserve_from_last_search();
}

// A window searches in runs over the same documents with similar results: each worker starts with
// room for its share of what the store's last search produced (plus a margin), so its buffers grow
// in place rather than by copies into fresh pages.
void SearchRun::reserve_from_last_search() {
  const DocumentStore::ResultSizes last = store_.last_result_sizes();
  if (last.items > kMaxReservedItems || last.hit_documents > kMaxReservedDocuments) return;
  const auto share = [&](std::size_t total) { return (total + total / 4) / threads_ + 16; };
  for (WorkerOutput& out : outputs_) {
    out.found.items.reserve(std::min<std::size_t>(share(last.items), kBlockItems));
    if (!owned_) out.documents.reserve(share(last.hit_documents));
  }
}

bool SearchRun::stopped() const {
  return failed_.load(std::memory_order_relaxed) ||
         (options_.cancel && options_.cancel->load(std::memory_order_relaxed));
}

SearchResults SearchRun::run() {
  std::optional<Message> stopped;
  try {
    run_workers(threads_, [this](unsigned index) { work(index); });
  } catch (const PatternLimitReached& limit) {
    // What was found so far is merged below.
    stopped = limit.memory ? Message::PatternTooDeep : Message::PatternTooComplex;
  } catch (const std::bad_alloc&) {
    // Wide display counts on long lines can ask for more than the machine has. A stopped search
    // is no answer, so nothing is merged: what the workers hold goes with the run.
    SearchResults results;
    results.stopped = Message::SearchOutOfMemory;
    return results;
  }
  SearchResults results = merge();
  results.stopped = stopped;
  return results;
}

void SearchRun::work(unsigned index) {
  // A file's stamp tells later whether a kept text may be read again; keeping none, a search needs
  // none, and spares a system call per file.
  WorkerOutput& out = outputs_[index];
  Worker worker{index,
                out,
                DocumentReader(repeated_ ? &store_ : nullptr, options_.kept_document_bytes > 0),
                HitFinder(*matcher_, {request_.left, request_.right}, offsets_,
                          count_forms_ ? &out.forms : nullptr, options_.sink != nullptr),
                {},
                0,
                {}};
  // A document of hundreds of megabytes streams out instead of being held decoded with all its
  // items and their output.
  if (options_.sink)
    worker.finder.hand_on_in_slices(options_.sink_slice,
                                    [this, &worker] { hand_to_sink(worker.place, worker); });
  try {
    for (;;) {
      if (writer_) writer_->wait_for_room([this] { return stopped(); });
      const std::size_t first = next_.fetch_add(batch_, std::memory_order_relaxed);
      if (first >= count_ || stopped()) return;
      search_batch(first, worker);
    }
  } catch (...) {
    failed_.store(true, std::memory_order_relaxed);  // the others stop too; the pool rethrows
    throw;
  }
}

void SearchRun::search_batch(std::size_t first, Worker& worker) {
  constexpr std::size_t kAhead = 3;
  const std::size_t last = std::min(count_, first + batch_);
  worker.run = first / batch_;
  if (writer_) worker.out.formatted = writer_->buffer();
  for (std::size_t i = first; i < last; ++i) {
    if (stopped()) return;
    // A warm search is mostly waiting on memory: start the lookup of a later document now.
    if (repeated_ && i + kAhead < count_) store_.prefetch(documents_[i + kAhead].path);
    search_one(i, worker);
    if (options_.progress)
      options_.progress(done_.fetch_add(1, std::memory_order_acq_rel) + 1, count_);
  }
  if (writer_) writer_->finished(first / batch_, std::move(worker.out.formatted));
}

void SearchRun::search_one(std::size_t i, Worker& worker) {
  const Document& document = documents_[i];
  DocumentOutcome& outcome = outcomes_[i];
  WorkerOutput& out = worker.out;
  ReadDocument read;
  if (!worker.reader.read(document.path, read)) {
    outcome.state = DocumentOutcome::State::Unreadable;
    return;
  }
  outcome.state = DocumentOutcome::State::Searched;
  const std::size_t before = out.found.items.size();
  const SpanBuffers::Mark mark = out.found.spans.mark();
  worker.place = {&document, before, &outcome};
  DocumentTextPtr text = find_items(read, document, worker);
  // A sink reads the spans where the search found them: in the text, before any buffer is trimmed.
  if (options_.sink && out.found.items.size() != before) hand_to_sink(worker.place, worker);
  worker.finder.trim();
  if (worker.whole.capacity() > (std::size_t{4} << 20)) std::u16string().swap(worker.whole);
  if (outcome.item_count != 0 || out.found.items.size() != before) {
    outcome.worker = worker.index;
    if (!options_.sink) outcome.item_count = out.found.items.size() - before;
    out.item_count += outcome.item_count;
    if (!owned_) out.documents.push_back(document);
    keep_text(std::move(text), read.bytes, before, mark, out);
    out.stamps.push_back(read.source.stamp);
  }
  worker.reader.trim();
  if (out.found.items.size() >= kBlockItems) {
    out.blocks.push_back(std::move(out.found.items));
    out.found.items = {};
    out.found.items.reserve(kBlockItems);
  }
}

// The document's items into the worker's output; its decoded text, where the search decoded it
// whole or the store had it.
DocumentTextPtr SearchRun::find_items(const ReadDocument& read, const Document& document,
                                      Worker& worker) {
  FoundItems& found = worker.out.found;
  if (read.source.text) {
    if (documents_wanted_) options_.sink->read(*read.source.text);
    worker.finder.find_in_text(*read.source.text, found);
    return read.source.text;
  }
  if (!read.source.bytes) {
    if (documents_wanted_)
      hand_whole(document_body(read.bytes), worker);
    else
      worker.finder.find_in_bytes(document_body(read.bytes), found);
    return nullptr;
  }
  // Bytes the store keeps: a document that may hold the keywords is decoded whole and kept
  // decoded (a Chinese text takes less room as UTF-16 than the store's bytes and a second search
  // then decodes nothing).
  const DocumentBody body = document_body(*read.source.bytes);
  if (!worker.finder.may_hit(body)) {
    if (documents_wanted_) hand_whole(body, worker);
    return nullptr;
  }
  auto decoded = std::make_shared<std::u16string>();
  decode_body(body, *decoded);
  DocumentTextPtr text = std::move(decoded);
  if (documents_wanted_) options_.sink->read(*text);
  worker.finder.find_in_text(*text, found);
  store_.keep_decoded(document.path, read.source.bytes, text);
  return text;
}

// Decodes a document once for both the sink and the search (which would otherwise decode the
// lines with hits again).
void SearchRun::hand_whole(const DocumentBody& body, Worker& worker) {
  decode_body(body, worker.whole);
  options_.sink->read(worker.whole);
  if (worker.finder.may_hit(body)) worker.finder.find_in_text(worker.whole, worker.out.found);
}

void SearchRun::hand_to_sink(const Place& place, Worker& worker) {
  WorkerOutput& out = worker.out;
  const std::span<const ResultItem> found(out.found.items.data() + place.before,
                                          out.found.items.size() - place.before);
  out.views.clear();
  // Every item has its span in the text searched or in a buffer: nothing is kept for a sink, and
  // the buffers, emptied after each document, never run out.
  for (const ResultItem& item : found) out.views.push_back(out.found.span(item));
  // Formatted a stretch at a time: the items of one long line with wide display counts can print
  // gigabytes.
  const std::span<const std::u16string_view> views(out.views);
  for (std::size_t first = 0, last = 0; first < found.size(); first = last) {
    std::size_t units = 0;
    do {
      units += views[last++].size();
    } while (last < found.size() && units < options_.sink_slice);
    options_.sink->format(*place.document, found.subspan(first, last - first),
                          views.subspan(first, last - first), out.formatted);
    if (out.formatted.size() >= options_.sink_slice)
      writer_->write_ahead(worker.run, out.formatted);
  }
  place.outcome->item_count += found.size();
  out.found.items.resize(place.before);
  out.found.spans.clear();  // nothing is kept between documents but the largest buffer
}

// A document with hits keeps its text with the results while the search's allowance lasts (an
// empty file needs nothing kept anyway); its items then read their spans there.
void SearchRun::keep_text(DocumentTextPtr text, std::string_view bytes, std::size_t before,
                          SpanBuffers::Mark mark, WorkerOutput& out) {
  const std::size_t size = text ? text->size() * sizeof(char16_t) : bytes.size();
  std::size_t left = options_.sink ? 0 : keep_.load(std::memory_order_relaxed);
  while (left >= size &&
         !keep_.compare_exchange_weak(left, left - size, std::memory_order_relaxed)) {}
  if (left < size) {
    out.kept.emplace_back();
    return;
  }
  if (text)
    out.kept.emplace_back(std::move(text));
  else
    out.kept.push_back(DocumentText::of_bytes(std::make_shared<const std::string>(bytes)));
  // Copies of the spans beside the kept text would only hold the same characters twice.
  for (std::size_t i = before; i < out.found.items.size(); ++i)
    out.found.items[i].chars = ResultItem::kInText;
  out.found.spans.back_to(mark);
}

// Merges in the order the documents were given, so the output never depends on scheduling.
SearchResults SearchRun::merge() {
  SearchResults results;
  results.request = request_;
  results.list.kind = ResultKind::Search;
  results.forms = merge_forms();
  std::size_t total_items = 0, hit_documents = 0;
  for (WorkerOutput& out : outputs_) {
    total_items += out.item_count;
    out.blocks.push_back(std::move(out.found.items));
  }
  for (const DocumentOutcome& o : outcomes_) hit_documents += o.item_count != 0;
  store_.set_last_result_sizes({total_items, hit_documents});
  if (!options_.sink) results.list.items.reserve(total_items);
  results.list.documents.reserve(hit_documents);
  results.list.texts.reserve(hit_documents);
  results.hit_counts.reserve(hit_documents);
  cursors_.assign(threads_, {});
  first_buffer_.assign(threads_, 0);
  auto spans = std::make_shared<std::vector<std::u16string>>();
  for (unsigned w = 0; w < threads_; ++w) {
    first_buffer_[w] = spans->size();
    for (std::u16string& buffer : outputs_[w].found.spans.buffers())
      spans->push_back(std::move(buffer));
    outputs_[w].found.spans.buffers().clear();
  }
  results.list.spans = std::move(spans);
  for (std::size_t i = 0; i < count_; ++i) merge_document(i, results);
  return results;
}

// The workers' counts of each text found, most frequent first, ties in code point order.
std::vector<FoundForm> SearchRun::merge_forms() {
  FormCounts all;
  for (WorkerOutput& out : outputs_) {
    if (all.empty()) {
      all.swap(out.forms);
    } else {
      for (auto& [text, hits] : out.forms) all[text] += hits;
      out.forms.clear();
    }
  }
  std::vector<FoundForm> forms;
  forms.reserve(all.size());
  for (auto& [text, hits] : all) forms.push_back({text, hits});
  std::sort(forms.begin(), forms.end(), [](const FoundForm& a, const FoundForm& b) {
    if (a.hits != b.hits) return a.hits > b.hits;
    return compare_code_points(a.text, b.text) < 0;
  });
  return forms;
}

void SearchRun::merge_document(std::size_t i, SearchResults& results) {
  const DocumentOutcome& o = outcomes_[i];
  if (o.state == DocumentOutcome::State::NotReached) return;
  if (o.state == DocumentOutcome::State::Unreadable) {
    if (owned_)  // (a conditional of a moved and a borrowed document would copy either)
      results.unreadable.push_back(std::move((*owned_)[i]));
    else
      results.unreadable.push_back(documents_[i]);
    return;
  }
  ++results.searched;
  if (o.item_count == 0) return;
  WorkerOutput& out = outputs_[o.worker];
  Cursor& cursor = cursors_[o.worker];
  const auto index = static_cast<std::uint32_t>(results.list.documents.size());
  results.list.documents.push_back(owned_ ? std::move((*owned_)[i])
                                          : std::move(out.documents[cursor.hit_document]));
  const platform::FileStamp stamp = out.stamps[cursor.hit_document];
  DocumentText& kept = out.kept[cursor.hit_document++];
  // A text read again later must still be the one searched (the stamp is that of the read the
  // search made); a window checks, a command line run (which reads texts again only at once, for
  // an extraction) need not.
  std::optional<platform::FileStamp> unchanged;
  if (options_.kept_document_bytes > 0) unchanged = stamp;
  if (options_.sink)
    results.list.texts.emplace_back();  // no item of the list will ever read it
  else
    results.list.texts.push_back(
        kept ? std::move(kept)
             : DocumentText::of_file(results.list.documents.back().path, unchanged));
  results.hit_counts.push_back(o.item_count);
  if (!options_.sink) merge_items(o, index, results);
}

void SearchRun::merge_items(const DocumentOutcome& outcome, std::uint32_t index,
                            SearchResults& results) {
  WorkerOutput& out = outputs_[outcome.worker];
  Cursor& cursor = cursors_[outcome.worker];
  while (cursor.item == out.blocks[cursor.block].size()) {
    std::vector<ResultItem>().swap(out.blocks[cursor.block]);
    ++cursor.block;
    cursor.item = 0;
  }
  const ResultItem* item = out.blocks[cursor.block].data() + cursor.item;
  cursor.item += outcome.item_count;
  const std::size_t shift = first_buffer_[outcome.worker];
  for (const ResultItem* end = item + outcome.item_count; item != end; ++item) {
    ResultItem& merged = results.list.items.emplace_back(*item);
    merged.document = index;
    if (merged.chars == ResultItem::kInText) continue;
    const std::size_t buffer = shift + (merged.chars >> ResultItem::kSpanOffsetBits);
    merged.chars = buffer < kMaxSpanBuffers
                       ? span_chars(buffer, merged.chars & (kSpanBufferSize - 1))
                       : ResultItem::kInText;  // beyond what 32 bits can place
  }
}

}  // namespace

std::size_t SearchResults::total_hits() const {
  return std::accumulate(hit_counts.begin(), hit_counts.end(), std::size_t{0});
}

std::u16string SearchResults::status_line() const {
  // Each hit is one item, also when the items went to a sink rather than into the list.
  return utf8_to_utf16(search_status_message(total_hits(), searched, hit_documents()));
}

std::u16string SearchResults::hit_line() const {
  return utf8_to_utf16(search_hits_message(hit_documents(), total_hits()));
}

std::u16string SearchResults::forms_text(std::size_t shown) const {
  std::u16string text = utf8_to_utf16(found_forms_heading(forms.size()));
  // Appended piece by piece: GCC 12 at -O3 warns about a temporary built from a literal
  // (-Wrestrict).
  for (std::size_t i = 0; i < std::min(shown, forms.size()); ++i) {
    text += u'\n';
    text += forms[i].text;
    text += u'\t';
    text += utf8_to_utf16(std::to_string(forms[i].hits));
  }
  if (forms.size() > shown) {
    text += u'\n';
    text += utf8_to_utf16(more_forms_note(forms.size() - shown));
  }
  return text;
}

SearchResults search_documents(const std::vector<Document>& documents, const SearchRequest& request,
                               DocumentStore& store, const SearchOptions& options) {
  return SearchRun(documents, nullptr, request, store, options).run();
}

SearchResults search_documents(std::vector<Document>&& documents, const SearchRequest& request,
                               DocumentStore& store, const SearchOptions& options) {
  return SearchRun(documents, &documents, request, store, options).run();
}

}  // namespace lantaro
