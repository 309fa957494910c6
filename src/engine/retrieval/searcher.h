#pragma once
// The search over the ticked documents: in parallel per document, merged in tree order, so the
// output is the same as a sequential run. Its parts: document_reader.h reads a document,
// hit_finder.h finds its hits (byte prefilter, then the matcher of matcher.h) and builds their
// items (item_builder.h), and the items go to the result list or, in document order, to an
// ItemSink (item_sink.h, ordered_writer.h).

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/retrieval/document_store.h"
#include "engine/retrieval/item_builder.h"
#include "engine/retrieval/item_sink.h"
#include "engine/retrieval/matcher.h"
#include "engine/retrieval/result_list.h"
#include "engine/retrieval/search_request.h"

namespace lantaro {

// A text that hits of a folded or pattern search had, and how many hits had it.
struct FoundForm {
  std::u16string text;
  std::size_t hits = 0;
  friend bool operator==(const FoundForm&, const FoundForm&) = default;
};

struct SearchResults {
  SearchRequest request;
  // Items in document order then text order (none if they went to a sink); documents holds only
  // the documents with at least one hit (the hit grid's rows, in search order), texts their
  // decoded texts.
  ResultList list;
  std::vector<std::size_t> hit_counts;  // parallel to list.documents
  std::size_t searched = 0;             // documents actually read
  std::vector<Document> unreadable;     // skipped, not counted as searched
  // For a folded or pattern search: each text its hits had, most frequent first, ties in code
  // point order. Empty for a plain keyword search, whose hits all read as typed.
  std::vector<FoundForm> forms;
  // Set when the search could not finish (a pattern reached its backtracking limit): the results
  // are partial and only the message is to be shown.
  std::optional<Message> stopped;

  std::size_t hit_documents() const { return hit_counts.size(); }
  std::size_t total_hits() const;
  // "符合条件的语句数量为n，共搜索了d部文献，h部文献被命中"
  std::u16string status_line() const;
  // "命中文献总数为h，总计命中次数为t"
  std::u16string hit_line() const;
  // The forms found, one a line with its hits, the most frequent `shown` of them.
  std::u16string forms_text(std::size_t shown = 20) const;
};

struct SearchOptions {
  unsigned threads = 0;  // 0: one per core
  // Called from worker threads with (documents done, documents in all).
  std::function<void(std::size_t, std::size_t)> progress;
  const std::atomic<bool>* cancel = nullptr;  // stop early when set (results then partial)
  // Bytes (of their files or decoded texts) of documents with hits kept with the results, so that
  // their texts can still be shown after their files change or vanish; the texts of documents
  // beyond are read again when asked for, and only if their files have not changed since (else
  // they read as empty). A command line run that shows no document needs none, and does not check.
  std::size_t kept_document_bytes = std::size_t{32} << 20;
  ItemSink* sink = nullptr;  // null: the items go into the result list
  // For a sink, how far the text matched in a document and a run's output grow before they are
  // handed on: a document gives its items in slices of whole lines of about this many characters,
  // and the output of the first run not yet written goes out once it is this many bytes. Tests
  // make it small.
  std::size_t sink_slice = std::size_t{1} << 20;
};

SearchResults search_documents(const std::vector<Document>& documents, const SearchRequest& request,
                               DocumentStore& store, const SearchOptions& options = {});
// The same for a list the caller hands over: documents with hits (and unreadable ones) move into
// the results instead of being copied, since a path copy costs several allocations. The others
// stay in the list for the caller to release, which may be done after the results are shown.
SearchResults search_documents(std::vector<Document>&& documents, const SearchRequest& request,
                               DocumentStore& store, const SearchOptions& options = {});

}  // namespace lantaro
