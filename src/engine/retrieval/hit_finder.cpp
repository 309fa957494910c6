#include "engine/retrieval/hit_finder.h"

#include <algorithm>
#include <optional>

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

// The spans of the items from `first` on, read in `text`: left where `text` starts at `*at` in the
// text they stay in, else kept. The items move by `units`, where `text` starts in the document's
// text.
void place_spans(std::u16string_view text, std::size_t first, std::size_t units,
                 std::optional<std::size_t> at, FoundItems& found) {
  for (std::size_t i = first; i < found.items.size(); ++i) {
    ResultItem& item = found.items[i];
    if (at)
      item.chars = static_cast<std::uint32_t>(*at + item.start);
    else
      found.spans.keep(text.substr(item.start, item.length), item);
    item.start += units;
    item.hit_start += units;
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
  // A span's place in the text must fit its 32 bits; beyond (never in practice), it is kept.
  const bool in_place = in_place_ && text.size() < ResultItem::kInText;
  found.in_place.reset();
  if (in_place) found.in_place = text;
  matcher_.find(text, hits_);
  count_forms(text);
  const std::size_t first = found.items.size();
  append_items(text, hits_, reach_, found.items);
  place_spans(text, first, 0, in_place ? std::optional<std::size_t>(0) : std::nullopt, found);
}

// Hits never cross a line break, and neither code page has a CR or LF byte inside a character, so
// only the lines holding the anchor need decoding, and each matches on its own; the decoded length
// of the lines between tells where in the document's text it starts. The lines are all decoded
// first: matching a line at once would read what the decoder has only just written.
void HitFinder::find_in_lines(const DocumentBody& body, FoundItems& found) {
  found.in_place.reset();
  const std::string_view text = body.text;
  const ByteNeedles& anchor = needles_of(*prefilter_.anchor, body);
  if (prefilter_.other && needles_of(*prefilter_.other, body).find(text) == npos) return;
  lines_size_ = 0;
  places_.clear();
  std::size_t counted = 0, units = 0;  // text[0, counted) decodes to `units` code units
  for (std::size_t pos = anchor.find(text); pos != npos;) {
    const std::size_t line_start = line_start_byte(text, counted, pos);
    // No needle holds a line break byte.
    const std::size_t line_end = line_break_byte(text, pos + 1);
    if (offsets_)
      units += decoded_length(body.encoding, text.substr(counted, line_start - counted));
    decode_line({body.encoding, text.substr(line_start, line_end - line_start)}, units);
    units += places_.back().size;
    counted = line_end;
    pos = anchor.find(text, line_end);
  }
  const std::u16string_view lines(lines_.data(), lines_size_);
  // The lines decode to at most a unit a byte.
  const bool in_place = in_place_ && text.size() < ResultItem::kInText;
  if (in_place) found.in_place = lines;
  for (const LinePlace& place : places_) {
    const std::u16string_view line = lines.substr(place.at, place.size);
    matcher_.find(line, hits_);
    count_forms(line);
    const std::size_t first = found.items.size();
    append_line_items(line, hits_, reach_, found.items);
    place_spans(line, first, place.units,
                in_place ? std::optional<std::size_t>(place.at) : std::nullopt, found);
  }
}

// Decodes a line after the lines before it, where lines_ has room or is given more.
void HitFinder::decode_line(const DocumentBody& line, std::size_t units) {
  const std::size_t at = lines_size_;
  if (line.encoding == DocumentEncoding::Gbk) {
    if (lines_.size() - at < line.text.size())
      lines_.resize(std::max(2 * lines_.size(), at + line.text.size()));
    lines_size_ += decode_gbk_into(line.text, lines_.data() + at);
  } else {
    const std::u16string decoded = utf8_to_utf16(line.text);
    lines_.resize(at);
    lines_ += decoded;
    lines_size_ = lines_.size();
  }
  places_.push_back({at, lines_size_ - at, units});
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
