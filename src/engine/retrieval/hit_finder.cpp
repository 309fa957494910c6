#include "engine/retrieval/hit_finder.h"

#include <algorithm>

#include "engine/common/text.h"
#include "engine/retrieval/byte_search.h"
#include "engine/retrieval/text_scan.h"

namespace lantaro {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::size_t decoded_length(DocumentEncoding encoding, std::string_view bytes) {
  return encoding == DocumentEncoding::Gbk ? gbk_decoded_length(bytes) : utf8_decoded_length(bytes);
}

const ByteNeedles& needles_of(const RunBytes& run, const DocumentBody& body) {
  return body.encoding == DocumentEncoding::Gbk ? run.gbk : run.utf8;
}

}  // namespace

bool HitFinder::may_hit(const DocumentBody& body) const {
  if (!prefilter_.anchor || !has_byte_lines(body)) return true;
  if (needles_of(*prefilter_.anchor, body).find(body.text) == npos) return false;
  return !prefilter_.other || needles_of(*prefilter_.other, body).find(body.text) != npos;
}

void HitFinder::find_in_bytes(const DocumentBody& body, FoundItems& found) {
  if (prefilter_.anchor && has_byte_lines(body)) {
    find_in_lines(body, found);
    return;
  }
  decode_body(body, line_);
  find_in_text(line_, found);
}

void HitFinder::find_in_text(std::u16string_view text, FoundItems& found) {
  lines_in_.clear();
  if (slice_ == 0 || text.size() <= slice_) {
    items_of(text, found);
    return;
  }
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.size(), scan::find_line_break(text, at + slice_ - 1) + 1);
    items_of(text.substr(at, end - at), found, at);
    at = end;
    if (at < text.size()) hand_on_();
  }
}

// Hits never cross a line break, and neither code page has a CR or LF byte inside a character, so
// only the lines holding the anchor need decoding; the decoded length of the lines between tells
// where in the document's text each starts. They are decoded one after another, each followed by a
// line break, and matched together: a line at a time would cost a search started for each.
void HitFinder::find_in_lines(const DocumentBody& body, FoundItems& found) {
  found.in_place.reset();
  const std::string_view text = body.text;
  const ByteNeedles& anchor = needles_of(*prefilter_.anchor, body);
  if (prefilter_.other && needles_of(*prefilter_.other, body).find(text) == npos) return;
  lines_size_ = 0;
  lines_in_.clear();
  lines_units_.clear();
  std::size_t counted = 0, units = 0;  // text[0, counted) decodes to `units` code units
  for (std::size_t pos = anchor.find(text); pos != npos;) {
    const std::size_t line_start = line_start_byte(text, counted, pos);
    // No needle holds a line break byte.
    const std::size_t line_end = line_break_byte(text, pos + 1);
    if (offsets_)
      units += decoded_length(body.encoding, text.substr(counted, line_start - counted));
    decode_line({body.encoding, text.substr(line_start, line_end - line_start)}, units);
    units += lines_in_.back().end - lines_in_.back().start;
    counted = line_end;
    pos = anchor.find(text, line_end);
    if (slice_ != 0 && lines_size_ >= slice_ && pos != npos) {
      items_of(std::u16string_view(lines_.data(), lines_size_), found);
      hand_on_();  // the items' spans lie in lines_, which the next lines overwrite
      lines_size_ = 0;
      lines_in_.clear();
      lines_units_.clear();
    }
  }
  if (!lines_in_.empty()) items_of(std::u16string_view(lines_.data(), lines_size_), found);
}

// The items of `text`: a document's whole text, or (with lines_in_) its lines holding the anchor.
// Each item's span stays in `text` (for a sink) or is kept, and its places move to the document's
// text.
void HitFinder::items_of(std::u16string_view text, FoundItems& found, std::size_t shift) {
  // A span's place in the text must fit its 32 bits; beyond (never in practice), it is kept.
  const bool in_place = in_place_ && text.size() < ResultItem::kInText;
  found.in_place.reset();
  if (in_place) found.in_place = text;
  matcher_.find(text, hits_);
  count_forms(text);
  const std::size_t first = found.items.size();
  if (lines_in_.empty())
    append_items(text, hits_, reach_, found.items);
  else
    append_line_items(text, hits_, lines_in_, reach_, found.items);
  std::size_t line = 0;
  for (std::size_t i = first; i < found.items.size(); ++i) {
    ResultItem& item = found.items[i];
    if (in_place)
      item.chars = static_cast<std::uint32_t>(item.start);
    else
      found.spans.keep(text.substr(item.start, item.length), item);
    if (lines_in_.empty()) {
      item.start += shift;
      item.hit_start += shift;
      continue;
    }
    while (item.hit_start > lines_in_[line].end) ++line;
    item.start = item.start - lines_in_[line].start + lines_units_[line];
    item.hit_start = item.hit_start - lines_in_[line].start + lines_units_[line];
  }
}

// Decodes a line after the lines before it, and a line break after it, where lines_ has room or
// is given more.
void HitFinder::decode_line(const DocumentBody& line, std::size_t units) {
  const bool gbk = line.encoding == DocumentEncoding::Gbk;
  const std::u16string decoded = gbk ? std::u16string() : utf8_to_utf16(line.text);
  const std::size_t at = lines_size_;
  const std::size_t most =
      gbk ? line.text.size() : decoded.size();  // a GBK byte makes a unit at most
  if (lines_.size() - at <= most) lines_.resize(std::max(2 * lines_.size(), at + most + 1));
  lines_size_ += gbk ? decode_gbk_into(line.text, lines_.data() + at)
                     : decoded.copy(lines_.data() + at, decoded.size());
  lines_in_.push_back({at, lines_size_});
  lines_units_.push_back(units);
  lines_[lines_size_++] = u'\n';
}

// A folded or pattern search tells which texts its hits had, and how often.
void HitFinder::count_forms(std::u16string_view text) {
  if (!forms_) return;
  for (const Hit& hit : hits_) ++(*forms_)[std::u16string(text.substr(hit.start, hit.length))];
}

void HitFinder::trim() {
  constexpr std::size_t kLargest = std::size_t{2} << 20;
  if (line_.capacity() > kLargest) std::u16string().swap(line_);
  if (lines_.capacity() > kLargest) {
    std::u16string().swap(lines_);
    lines_size_ = 0;
  }
}

}  // namespace lantaro
