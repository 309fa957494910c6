#include "engine/export/text_export.h"

#include <vector>

#include "engine/common/codepage.h"
#include "engine/export/replacing_file.h"

namespace lantaro {

namespace {

// Each document's suffix once.
std::vector<std::u16string> citation_suffixes(const ResultList& results) {
  std::vector<std::u16string> suffixes;
  suffixes.reserve(results.documents.size());
  for (const Document& document : results.documents)
    suffixes.push_back(citation_suffix(document.display_name));
  return suffixes;
}

}  // namespace

std::u16string result_text(const ResultList& results) {
  // The whole text sized up front: a million items join in one pass without re-allocating.
  const std::vector<std::u16string> suffixes = citation_suffixes(results);
  std::size_t total = 0;
  for (std::size_t i = 0; i < results.size(); ++i)
    total += results.items[i].length + suffixes.at(results.items[i].document).size() + 2;
  std::u16string text;
  text.reserve(total);
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += results.span_text(i);
    text += suffixes[results.items[i].document];
  }
  return text;
}

std::string text_file_bytes(std::u16string_view text) {
  std::u16string normalized;
  normalized.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r') {
      normalized += u"\r\n";
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      normalized += u"\r\n";
    } else {
      normalized += c;
    }
  }
  return encode_gbk(normalized);
}

void TextExportSink::format(const Document& document, std::span<const ResultItem> items,
                            std::span<const std::u16string_view> spans, std::string& out) const {
  // Every item after a line break: write() drops the one before the first item of all, which
  // format() cannot tell, running for many documents at once.
  const std::u16string suffix = citation_suffix(document.display_name);
  std::u16string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += u"\r\n";
    text += spans[i];
    text += suffix;
  }
  out += text_file_bytes(text);
}

void TextExportSink::write(std::string_view formatted) {
  if (!started_ && !formatted.empty()) {
    formatted.remove_prefix(2);
    started_ = true;
  }
  file_.write(formatted);
}

bool replace_file(const std::filesystem::path& target, std::string_view bytes) {
  ReplacingFile file(target);
  return file.ok() && file.write(bytes) && file.commit();
}

Message save_text_file(const std::filesystem::path& target, std::u16string_view text) {
  return replace_file(target, text_file_bytes(text)) ? Message::SaveSucceeded : Message::SaveFailed;
}

Message save_result_text(const std::filesystem::path& target, const ResultList& results,
                         std::size_t stretch) {
  if (results.size() == 0) return Message::NothingToSave;
  const std::vector<std::u16string> suffixes = citation_suffixes(results);
  ReplacingFile file(target);
  std::u16string text;
  // A stretch ends after an item's citation and the next begins with CR LF or at the first item,
  // so line breaks come out as they would from the whole text.
  for (std::size_t i = 0; i < results.size() && file.ok(); ++i) {
    if (i > 0) text += u"\r\n";
    text += results.span_text(i);
    text += suffixes.at(results.items[i].document);
    if (text.size() >= stretch || i + 1 == results.size()) {
      file.write(text_file_bytes(text));
      text.clear();
    }
  }
  return file.ok() && file.commit() ? Message::SaveSucceeded : Message::SaveFailed;
}

}  // namespace lantaro
