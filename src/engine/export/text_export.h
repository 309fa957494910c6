#pragma once
// The text export: the result list as one text, and saving a text as a corpus-code-page file.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/common/messages.h"
#include "engine/retrieval/item_sink.h"
#include "engine/retrieval/result_list.h"

namespace lantaro {

// The items as the result list shows them, joined by CR LF (no line end after the last one).
std::u16string result_text(const ResultList& results);

// What a saved text file holds: every line break (CR LF, LF or a lone CR) as CR LF, in the
// corpus code page, without a byte-order mark.
std::string text_file_bytes(std::u16string_view text);

// Writes the text to `target`, replacing an earlier file only once the new one is complete.
// SaveSucceeded or SaveFailed (a read-only target is never replaced).
Message save_text_file(const std::filesystem::path& target, std::u16string_view text);

// Writes result_text(results) as save_text_file does, a stretch of about `stretch` characters
// at a time: a large list never exists as one text, nor in the code page, next to the list.
// NothingToSave for a list without items.
Message save_result_text(const std::filesystem::path& target, const ResultList& results,
                         std::size_t stretch = std::size_t{1} << 20);

class ReplacingFile;

// The TXT export of a search's items as they are found, in document order (SearchOptions::sink):
// the file gets what save_result_text writes for the list, and no list is ever held. The caller
// commits the file once the search is done.
class TextExportSink final : public ItemSink {
 public:
  explicit TextExportSink(ReplacingFile& file) : file_(file) {}
  void format(const Document& document, std::span<const ResultItem> items,
              std::span<const std::u16string_view> spans, std::string& out) const override;
  void write(std::string_view formatted) override;
  bool wants_offsets() const override { return false; }

 private:
  ReplacingFile& file_;
  bool started_ = false;
};

// Writes bytes the same way; false when the old file had to be kept.
bool replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace lantaro
