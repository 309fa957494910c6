#include "engine/retrieval/hit_finder.h"

#include "engine/common/text.h"
#include "engine/retrieval/byte_search.h"

namespace lantaro {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::size_t decoded_length(DocumentEncoding encoding, std::string_view bytes) {
  return encoding == DocumentEncoding::Gbk ? gbk_decoded_length(bytes) : utf8_decoded_length(bytes);
}

const ByteNeedles& needles_of(const RunBytes& run, const DocumentBody& body) {
  return body.encoding == DocumentEncoding::Gbk ? run.gbk : run.utf8;
}

// Keeps the spans of the items from `first` on, read in `text`, and moves the items by `shift`,
// where `text` starts in the document's text.
void keep_spans(std::u16string_view text, std::size_t first, std::size_t shift, FoundItems& found) {
  for (std::size_t i = first; i < found.items.size(); ++i) {
    ResultItem& item = found.items[i];
    found.spans.keep(text.substr(item.start, item.length), item);
    item.start += shift;
    item.hit_start += shift;
  }
}

}  // namespace

void decode_body(const DocumentBody& body, std::u16string& out) {
  if (body.encoding == DocumentEncoding::Gbk)
    decode_gbk_into(body.text, out);
  else
    out = utf8_to_utf16(body.text);
}

bool HitFinder::may_hit(const DocumentBody& body) const {
  if (!prefilter_.anchor) return true;
  if (needles_of(*prefilter_.anchor, body).find(body.text) == npos) return false;
  return !prefilter_.other || needles_of(*prefilter_.other, body).find(body.text) != npos;
}

void HitFinder::find_in_bytes(const DocumentBody& body, FoundItems& found) {
  if (prefilter_.anchor) {
    find_in_lines(body, found);
    return;
  }
  decode_body(body, line_);
  find_in_text(line_, found);
}

void HitFinder::find_in_text(std::u16string_view text, FoundItems& found) {
  matcher_.find(text, hits_);
  count_forms(text);
  const std::size_t first = found.items.size();
  append_items(text, hits_, reach_, found.items);
  keep_spans(text, first, 0, found);
}

// Hits never cross a line break, and neither code page has a CR or LF byte inside a character, so
// each line holding the anchor decodes and matches on its own; the decoded length of the lines
// between tells where in the document's text it starts.
void HitFinder::find_in_lines(const DocumentBody& body, FoundItems& found) {
  const std::string_view text = body.text;
  const ByteNeedles& anchor = needles_of(*prefilter_.anchor, body);
  if (prefilter_.other && needles_of(*prefilter_.other, body).find(text) == npos) return;
  std::size_t counted = 0, units = 0;  // text[0, counted) decodes to `units` code units
  for (std::size_t pos = anchor.find(text); pos != npos;) {
    const std::size_t line_start = line_start_byte(text, counted, pos);
    // No needle holds a line break byte.
    const std::size_t line_end = line_break_byte(text, pos + 1);
    if (offsets_)
      units += decoded_length(body.encoding, text.substr(counted, line_start - counted));
    decode_body({body.encoding, text.substr(line_start, line_end - line_start)}, line_);
    const std::u16string_view line = line_;
    matcher_.find(line, hits_);
    count_forms(line);
    const std::size_t first = found.items.size();
    append_line_items(line, hits_, reach_, found.items);
    keep_spans(line, first, units, found);
    units += line.size();
    counted = line_end;
    pos = anchor.find(text, line_end);
  }
}

// A folded or pattern search tells which texts its hits had, and how often.
void HitFinder::count_forms(std::u16string_view text) {
  if (!forms_) return;
  for (const Hit& hit : hits_) ++(*forms_)[std::u16string(text.substr(hit.start, hit.length))];
}

void HitFinder::trim() {
  constexpr std::size_t kLargest = std::size_t{2} << 20;
  if (line_.capacity() > kLargest) std::u16string().swap(line_);
}

}  // namespace lantaro
