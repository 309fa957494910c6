/*
 * Reads one document for a search, either through the store or into the reader's reused buffer,
 * asking for the file's stamp only when the reader is stamped.
 */
#include "engine/retrieval/document_reader.h"

namespace lantaro {

bool DocumentReader::read(const platform::NativePath& path, ReadDocument& document) {
  document = {};
  if (store_) {
    document.source = store_->load_for_search(path, run_);
    return static_cast<bool>(document.source);
  }
  if (!stamped_) {
    const auto size = files_.read_file_into(path, bytes_);
    if (!size) return false;
    // Only the first *size bytes of the buffer count as the document.
    document.bytes = std::string_view(bytes_).substr(0, *size);
    return true;
  }
  const auto file = files_.read_file(path, bytes_);
  if (!file) return false;
  document.source.stamp = file->stamp;
  document.bytes = bytes_;
  return true;
}

void DocumentReader::trim() {
  // 4 MiB: a larger buffer is freed, and a smaller one is kept for the next read.
  constexpr std::size_t kLargest = std::size_t{4} << 20;
  if (bytes_.capacity() > kLargest) std::string().swap(bytes_);
}

}  // namespace lantaro
