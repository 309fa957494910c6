#pragma once
// The corpus code page: documents, the help file, the settings file and exported text are GBK.
// GBK is read as GB18030 (a strict superset, byte-identical for GBK text) and written as GB18030
// so that no character is ever lost; wherever GBK can encode the text the bytes are GBK's.

#include <string>
#include <string_view>

namespace lantaro {

// Never fails: each malformed byte sequence becomes U+FFFD, truncated input included.
std::u16string decode_gbk(std::string_view bytes);

// The length of decode_gbk(bytes), without decoding.
std::size_t gbk_decoded_length(std::string_view bytes);
// decode_gbk into `out` (replaced), whose capacity is reused.
void decode_gbk_into(std::string_view bytes, std::u16string& out);
// decode_gbk written at `out`, which has room for one unit a byte; returns the units written.
std::size_t decode_gbk_into(std::string_view bytes, char16_t* out);

// Never loses a character; a lone surrogate (not text at all) is written as U+FFFD.
std::string encode_gbk(std::u16string_view text);

// Decodes a document's bytes by the library's rule: a UTF-16 byte-order mark means UTF-16 in its
// byte order; a UTF-8 mark, or bytes that are entirely valid UTF-8 and hold a sequence of three or
// four bytes, mean UTF-8 (the mark is dropped); anything else is GBK.
std::u16string decode_document(std::string_view bytes);

// The rule's test for bytes without a mark: valid UTF-8 that holds a sequence of three or four
// bytes. The settings file is read by it too.
bool reads_as_utf8(std::string_view bytes);

// The same rule without decoding: how the document reads, and its text's bytes (without the mark).
enum class DocumentEncoding { Gbk, Utf8, Utf16Le, Utf16Be };
struct DocumentBody {
  DocumentEncoding encoding = DocumentEncoding::Gbk;
  std::string_view text;
};
DocumentBody document_body(std::string_view bytes);
// Whether the body's line breaks are single bytes that no character's bytes hold (GBK and UTF-8),
// so that its lines can be found and looked through without decoding.
inline bool has_byte_lines(const DocumentBody& body) {
  return body.encoding == DocumentEncoding::Gbk || body.encoding == DocumentEncoding::Utf8;
}
// The body decoded into `out` (replaced), whose capacity is reused.
void decode_body(const DocumentBody& body, std::u16string& out);

}  // namespace lantaro
