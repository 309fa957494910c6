#pragma once
// Where a search's items go when the caller does not want them held in the result list: the seam
// the command line's printer uses, and that any consumer of hits in document order can use.

#include <span>
#include <string>
#include <string_view>

#include "engine/corpus/document.h"
#include "engine/retrieval/result_list.h"

namespace lantaro {

// Takes a search's items as they are found, in place of the result list, whose items then stay
// empty (its documents, hit counts and summary lines are as ever; its texts are empty, as no item
// reads them): a command line run in document order prints a million items without ever holding
// them.
class ItemSink {
 public:
  virtual ~ItemSink() = default;
  // On any worker thread, so it formats in parallel: appends to `out` what one document's items
  // print as; spans[i] holds the characters of items[i]'s window. The document's hit count is
  // items.size().
  virtual void format(const Document& document, std::span<const ResultItem> items,
                      std::span<const std::u16string_view> spans, std::string& out) const = 0;
  // On one thread at a time, in the documents' order: what format() produced for a run of them.
  virtual void write(std::string_view formatted) = 0;
  // Whether format() reads the items' places in the document's text (start, hit_start). Without
  // them the search need not count the characters between hits, and the places are then only
  // relative to some point of the document before the item.
  virtual bool wants_offsets() const { return true; }
  // Whether read() wants the whole text of every document searched.
  virtual bool wants_documents() const { return false; }
  // On any worker thread, for every document searched, with hits or not, before its items (if
  // wants_documents()): its whole text.
  virtual void read(std::u16string_view /*text*/) const {}
};

}  // namespace lantaro
