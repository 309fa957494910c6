#pragma once
// How the search reads one document: from a store that keeps texts and bytes for repeated
// searches (a window), or straight from its file into a buffer the reader reuses (a command line
// run, which keeps nothing). One reader per worker; documents come folder by folder, in tree order.

#include <string>
#include <string_view>

#include "engine/retrieval/document_store.h"
#include "platform/platform.h"

namespace lantaro {

// What was read of a document: the text or bytes the store keeps (source), or bytes read here.
struct ReadDocument {
  SearchSource source;
  std::string_view bytes;  // valid until the next read
};

class DocumentReader {
 public:
  // `store`: null to read files directly. `stamped`: whether the search needs the stamp of each
  // file read (to tell later whether a kept text may be read again); without, reading a file
  // needs no call for its size and time.
  DocumentReader(DocumentStore* store, bool stamped) : store_(store), stamped_(stamped) {}

  // False when the document cannot be read.
  bool read(const platform::NativePath& path, ReadDocument& document);
  // Gives back a buffer grown by a very large document rather than keep it for the search.
  void trim();

 private:
  DocumentStore* store_;
  bool stamped_;
  platform::FolderCursor files_;
  DocumentStore::Run run_;
  std::string bytes_;
};

}  // namespace lantaro
