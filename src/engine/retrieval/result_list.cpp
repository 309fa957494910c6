/*
 * Implements lazily decoded document texts and the accessors that cut an item's pieces out of a
 * result list. A DocumentText either holds its text or shares a File record, which decodes the
 * given bytes or reads the file exactly once under its once_flag, so every copy and thread sees
 * the same text. A read that fails, is incomplete, or finds a stamp other than the expected one
 * leaves the text empty and marks it lost. The item accessors all start from span_text, which
 * finds an item's characters either in its document's text or in a shared span buffer named by the
 * packed `chars` field.
 */
#include "engine/retrieval/result_list.h"

#include <algorithm>
#include <mutex>

#include "engine/common/codepage.h"
#include "platform/platform.h"

namespace lantaro {

struct DocumentText::File {
  // The name only: a path object also holds each of its components, several times the name's
  // size, for every document of a result.
  std::filesystem::path::string_type path;
  std::shared_ptr<const std::string> bytes;  // read already, if any: then the path is not needed
  std::optional<platform::FileStamp> unchanged;
  std::size_t bytes_size = 0;  // of `bytes`, which decoding lets go
  std::once_flag once;
  std::u16string text;
  bool lost = false;
};

DocumentText DocumentText::of_file(const std::filesystem::path& path,
                                   std::optional<platform::FileStamp> unchanged) {
  DocumentText text;
  text.file_ = std::make_shared<File>();
  text.file_->path = path.native();
  text.file_->unchanged = unchanged;
  return text;
}

DocumentText DocumentText::of_bytes(std::shared_ptr<const std::string> bytes) {
  DocumentText text;
  text.file_ = std::make_shared<File>();
  text.file_->bytes_size = bytes ? bytes->size() : 0;
  text.file_->bytes = std::move(bytes);
  return text;
}

std::size_t DocumentText::size_at_most() const {
  if (held_) return held_->size();
  if (!file_) return 0;
  // A document made from bytes has an empty path, so its byte count answers here, including 0 for
  // null or empty bytes.
  if (file_->bytes_size != 0 || file_->path.empty()) return file_->bytes_size;
  // A known stamp gives the size without touching the file; otherwise the platform is asked, and a
  // file whose stamp cannot be had counts as 0.
  if (file_->unchanged) return static_cast<std::size_t>(file_->unchanged->size);
  const std::optional<platform::FileStamp> stamp =
      platform::file_stamp(std::filesystem::path(file_->path));
  return stamp ? static_cast<std::size_t>(stamp->size) : 0;
}

const std::u16string& DocumentText::operator*() const {
  if (held_) return *held_;
  static const std::u16string none;
  if (!file_) return none;
  File& file = *file_;
  // The first caller decodes while any others wait; afterwards `text` never changes, so the
  // returned reference stays valid as long as the File lives.
  std::call_once(file.once, [&file] {
    if (file.bytes) {
      file.text = decode_document(*file.bytes);
      // The raw bytes are freed once decoded; bytes_size keeps their count for size_at_most.
      file.bytes.reset();
      return;
    }
    std::string bytes;
    const std::optional<platform::FileRead> read =
        platform::read_file(std::filesystem::path(file.path), bytes);
    // A text is decoded only from a complete read whose stamp, when one was given, still matches;
    // anything else leaves `text` empty and sets `lost`.
    if (read && read->complete && (!file.unchanged || read->stamp == *file.unchanged))
      file.text = decode_document(bytes);
    else
      file.lost = true;
  });
  return file.text;
}

bool DocumentText::lost() const {
  if (held_ || !file_) return false;
  **this;  // read now, if not yet
  return file_->lost;
}

std::u16string citation_suffix(std::u16string_view display_name) {
  std::u16string s = u"  （出处：";
  s += display_name;
  s += u")";
  return s;
}

std::u16string_view ResultList::span_text(std::size_t index) const {
  const ResultItem& it = items.at(index);
  if (it.chars == ResultItem::kInText) {
    const std::u16string_view text = *texts.at(it.document);
    // Clamping the start lets a lost, empty text give an empty view instead of throwing; substr
    // also shortens the length to what is left.
    return text.substr(std::min(it.start, text.size()), it.length);
  }
  // The bits above kSpanOffsetBits pick the buffer and the low bits give the offset: span_chars(2,
  // 5) = (2 << 20) | 5, read back as buffer 2, offset 5.
  return std::u16string_view(spans->at(it.chars >> ResultItem::kSpanOffsetBits))
      .substr(it.chars & (kSpanBufferSize - 1), it.length);
}

std::u16string_view ResultList::left_context(std::size_t index) const {
  const ResultItem& it = items.at(index);
  // Offsets are relative to the span: with start 100, hit_start 110, hit_length 4 and length 30,
  // the left context is 10 characters.
  return span_text(index).substr(0, it.hit_start - it.start);
}

std::u16string_view ResultList::hit_text(std::size_t index) const {
  const ResultItem& it = items.at(index);
  return span_text(index).substr(it.hit_start - it.start, it.hit_length);
}

std::u16string_view ResultList::right_context(std::size_t index) const {
  const ResultItem& it = items.at(index);
  // Continuing that example, hit_end is 14, so the right context is the last 16 characters of the
  // span.
  const std::size_t hit_end = it.hit_start + it.hit_length - it.start;
  return span_text(index).substr(hit_end);
}

std::u16string ResultList::item_text(std::size_t index) const {
  const ResultItem& it = items.at(index);
  std::u16string s(span_text(index));
  s += citation_suffix(documents.at(it.document).display_name);
  return s;
}

}  // namespace lantaro
