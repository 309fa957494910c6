#include "cli/printer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/common/messages.h"
#include "engine/common/text.h"
#include "engine/export/spreadsheet_export.h"
#include "engine/retrieval/text_scan.h"

namespace lantaro {
namespace {

// The escape of one character that JSON does not take as it is, written at `at`: at most six bytes.
char* write_json_escape(char* at, char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  *at++ = '\\';
  switch (c) {
    case '"':
    case '\\': *at++ = c; break;
    case '\n': *at++ = 'n'; break;
    case '\r': *at++ = 'r'; break;
    case '\t': *at++ = 't'; break;
    default: {
      const auto u = static_cast<unsigned char>(c);
      for (char e : {'u', '0', '0', kHex[u >> 4], kHex[u & 0xF]}) *at++ = e;
    }
  }
  return at;
}

// The text in `out` grows by `bound` bytes for `write` to fill from its start; `write` returns the
// end of what it wrote, and the rest is cut off again.
template <typename Write>
void append_written(std::string& out, std::size_t bound, Write write) {
  const std::size_t at = out.size();
  out.resize(at + bound);
  out.resize(static_cast<std::size_t>(write(out.data() + at) - out.data()));
}

// JSON's quoted form of UTF-8 text (without the quotes): the bytes of characters beyond ASCII are
// all 0x80 or above and need nothing.
void append_json_escaped_utf8(std::string& out, std::string_view utf8) {
  append_written(out, 6 * utf8.size(), [&](char* at) {
    for (char c : utf8) {
      if (scan::needs_json_escape(static_cast<unsigned char>(c)))
        at = write_json_escape(at, c);
      else
        *at++ = c;
    }
    return at;
  });
}

// Items written through a pointer into room made for several at a time: making room item by item
// (clearing it each time) costs about as much as writing the items, and room for all of a large
// document's items leaves the cache before they are written. bound(i) is the most that write(i,
// at) writes.
template <class Bound, class Write>
void append_items_written(std::string& out, std::size_t count, Bound bound, Write write) {
  constexpr std::size_t kRoom = std::size_t{16} << 10;
  for (std::size_t first = 0; first < count;) {
    std::size_t last = first, room = 0;
    do {
      room += bound(last++);
    } while (last < count && room < kRoom);
    append_written(out, room, [&](char* at) {
      for (std::size_t i = first; i < last; ++i) at = write(i, at);
      return at;
    });
    first = last;
  }
}

char* write_bytes(char* at, std::string_view bytes) {
  std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

// JSON's quoted form of text (without the quotes): at most six bytes a unit. Escaped characters
// are ASCII, never half of a surrogate pair, and write_utf8 turns lone surrogates into U+FFFD: the
// result is always valid UTF-8.
char* write_json_escaped(std::u16string_view text, char* at) {
  const char16_t* end = text.data() + text.size();
  for (const char16_t* from = text.data();;) {
    const char16_t* escape = scan::find_json_escape(from, end);
    at = write_utf8(std::u16string_view(from, static_cast<std::size_t>(escape - from)), at);
    if (escape == end) return at;
    at = write_json_escape(at, static_cast<char>(*escape));
    from = escape + 1;
  }
}

// The text output of one document's items: each its line as the list shows it.
void append_text_items(std::string& out, std::span<const std::u16string_view> spans,
                       std::string_view citation) {
  append_items_written(
      out, spans.size(), [&](std::size_t i) { return 3 * spans[i].size() + citation.size() + 1; },
      [&](std::size_t i, char* at) {
        at = write_bytes(write_utf8(spans[i], at), citation);
        *at++ = '\n';
        return at;
      });
}

// A citation as it ends an item of the --json output: escaped, then the text's closing quote and
// the item's brace.
std::string json_tail(std::string_view citation) {
  std::string tail;
  append_json_escaped_utf8(tail, citation);
  tail += "\"}";
  return tail;
}

// The --json output of one document's items: each an object of the "items" array after a comma
// (which the first item goes without). `path` is the document's as a JSON string, `tail` its
// citation's json_tail().
void append_json_items(std::string& out, std::string_view path, std::string_view tail,
                       std::span<const ResultItem> items,
                       std::span<const std::u16string_view> spans) {
  static constexpr std::string_view kParts[] = {
      ",\n{\"document\":", ",\"start\":", ",\"length\":", ",\"text\":\""};
  constexpr std::size_t kNumber = 20;  // digits of the largest 64-bit number
  std::size_t fixed = path.size() + tail.size() + 2 * kNumber;
  for (std::string_view part : kParts) fixed += part.size();
  append_items_written(
      out, items.size(), [&](std::size_t i) { return fixed + 6 * spans[i].size(); },
      [&](std::size_t i, char* at) {
        at = write_bytes(write_bytes(at, kParts[0]), path);
        at = write_bytes(at, kParts[1]);
        at = std::to_chars(at, at + kNumber, items[i].hit_start).ptr;
        at = write_bytes(at, kParts[2]);
        at = std::to_chars(at, at + kNumber, items[i].hit_length).ptr;
        at = write_json_escaped(spans[i], write_bytes(at, kParts[3]));
        return write_bytes(at, tail);
      });
}

std::string utf8_citation(const Document& document) {
  return utf16_to_utf8(citation_suffix(document.display_name));
}

// Each document's citation suffix as UTF-8 (or for --json, its json_tail()), converted once rather
// than once for each item.
class Citations {
 public:
  Citations(const ResultList& list, bool json)
      : list_(list), json_(json), texts_(list.documents.size()) {}
  std::string_view of(std::uint32_t document) {
    std::string& text = texts_.at(document);
    if (text.empty()) {
      text = utf8_citation(list_.documents[document]);
      if (json_) text = json_tail(text);
    }
    return text;
  }

 private:
  const ResultList& list_;
  bool json_;
  std::vector<std::string> texts_;
};

constexpr std::string_view kJsonHead = "{\"items\":[";

void print_text_items(Printer& out, const ResultList& items) {
  Citations citations(items, false);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::u16string_view span = items.span_text(i);
    append_text_items(out.block(), {&span, 1}, citations.of(items.items[i].document));
    if (out.full()) out.flush();
  }
}

void print_json_items(Printer& out, const ResultList& items) {
  std::vector<std::string> paths;  // the same for every item of a document: escaped once
  for (const Document& d : items.documents) paths.push_back(json_string(d.relative_path));
  Citations citations(items, true);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ResultItem& item = items.items[i];
    const std::u16string_view span = items.span_text(i);
    std::string& block = out.block();
    const std::size_t at = block.size();
    append_json_items(block, paths[item.document], citations.of(item.document), {&item, 1},
                      {&span, 1});
    if (i == 0) block.erase(at, 1);  // the first item goes without a comma
    if (out.full()) out.flush();
  }
}

// The hit grid's columns: the text output numbers its rows, the JSON output names the documents.
std::vector<TableColumn> hit_grid_columns() {
  return {{utf16_to_utf8(kHitGridHeader[0]), ""},
          {"", "document"},
          {utf16_to_utf8(kHitGridHeader[1]), "name"},
          {utf16_to_utf8(kHitGridHeader[2]), "hits"}};
}

// Its rows, made one at a time in the same cells: a search of a large library may have hits in
// every one of hundreds of thousands of documents.
auto hit_grid_row(const SearchResults& results) {
  return [&results](std::size_t i, std::vector<TableCell>& cells) -> const std::vector<TableCell>& {
    const Document& document = results.list.documents[i];
    cells.resize(4);
    cells[0] = std::uint64_t{i + 1};
    cells[1] = document.relative_path;
    if (!std::holds_alternative<std::string>(cells[2])) cells[2] = std::string();
    std::string& name = std::get<std::string>(cells[2]);
    name.clear();
    append_utf8(name, document.display_name);
    cells[3] = std::uint64_t{results.hit_counts[i]};
    return cells;
  };
}

void append_cell(std::string& out, const TableCell& cell, bool json) {
  std::visit(
      [&](const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
          if (json) {
            out += json_string(std::string_view(value));
          } else {
            const std::size_t at = out.size();
            out += value;
            blank_row_breaks(out, at);
          }
        } else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, double>) {
          append_double(out, value);
        } else {
          append_number(out, value);
        }
      },
      cell);
}

}  // namespace

std::string json_string(std::u16string_view text) {
  std::string s = "\"";
  append_json_escaped(s, text);
  s += '"';
  return s;
}

std::string json_string(std::string_view utf8) { return json_string(utf8_to_utf16(utf8)); }

void append_utf8(std::string& out, std::u16string_view text) {
  append_written(out, 3 * text.size(), [&](char* at) { return write_utf8(text, at); });
}

void append_json_escaped(std::string& out, std::u16string_view text) {
  append_written(out, 6 * text.size(), [&](char* at) { return write_json_escaped(text, at); });
}

void append_number(std::string& out, std::uint64_t n) {
  append_written(out, 20, [&](char* at) { return std::to_chars(at, at + 20, n).ptr; });
}

// Plain decimals (the shortest that read back as the same value), whole numbers as integers; only
// the very small or large, which plain decimals spell out in dozens of digits, with an exponent.
void append_double(std::string& out, double n) {
  constexpr double kWhole = 1e15;  // every integer below is exact, and 15 digits stay readable
  constexpr double kSmall = 1e-5;
  const double size = std::abs(n);
  const auto format = size < kWhole && (size >= kSmall || n == 0) ? std::chars_format::fixed
                                                                  : std::chars_format::general;
  append_written(out, 48, [&](char* at) { return std::to_chars(at, at + 48, n, format).ptr; });
}

void blank_row_breaks(std::string& out, std::size_t from) {
  std::replace_if(
      out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
      [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
}

Printer& Printer::operator<<(std::string_view s) {
  block_ += s;
  if (full()) flush();
  return *this;
}

Printer& Printer::operator<<(std::u16string_view s) {
  append_utf8(block_, s);
  if (full()) flush();
  return *this;
}

Printer& Printer::operator<<(std::size_t n) {
  append_number(block_, std::uint64_t{n});
  return *this;
}

void Printer::write_through(std::string_view s) {
  flush();
  out_.write(s.data(), static_cast<std::streamsize>(s.size()));
}

void Printer::flush() {
  out_.write(block_.data(), static_cast<std::streamsize>(block_.size()));
  block_.clear();
}

namespace {

// The rows one at a time, each into `cells` (cleared for it).
template <class Row>
void print_rows_text(Printer& out, const std::vector<TableColumn>& columns, std::size_t rows,
                     Row row) {
  std::string line;
  for (const TableColumn& column : columns) {
    if (column.header.empty()) continue;
    if (!line.empty()) line += '\t';
    line += column.header;
  }
  out << line << "\n";
  std::vector<TableCell> cells;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::vector<TableCell>& values = row(r, cells);
    line.clear();
    bool first = true;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].header.empty()) continue;
      if (!first) line += '\t';
      first = false;
      append_cell(line, values[c], false);
    }
    out << line << "\n";
  }
}

template <class Row>
void print_rows_json(Printer& out, const std::vector<TableColumn>& columns, std::size_t rows,
                     Row row) {
  std::string object;
  std::vector<TableCell> cells;
  out << "[";
  for (std::size_t r = 0; r < rows; ++r) {
    const std::vector<TableCell>& values = row(r, cells);
    object = r ? ",\n{" : "\n{";
    bool first = true;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].key.empty()) continue;
      if (!first) object += ',';
      first = false;
      object += '"';
      object += columns[c].key;
      object += "\":";
      append_cell(object, values[c], true);
    }
    out << object << "}";
  }
  out << "]";
}

}  // namespace

void print_table_text(Printer& out, const Table& table) {
  print_rows_text(out, table.columns, table.rows.size(),
                  [&](std::size_t r, std::vector<TableCell>&) -> const std::vector<TableCell>& {
                    return table.rows[r];
                  });
}

void print_table_json(Printer& out, const Table& table) {
  print_rows_json(out, table.columns, table.rows.size(),
                  [&](std::size_t r, std::vector<TableCell>&) -> const std::vector<TableCell>& {
                    return table.rows[r];
                  });
}

void SearchItemPrinter::format(const Document& document, std::span<const ResultItem> items,
                               std::span<const std::u16string_view> spans, std::string& out) const {
  const std::string citation = utf8_citation(document);
  if (!json_) {
    append_text_items(out, spans, citation);
    return;
  }
  append_json_items(out, json_string(document.relative_path), json_tail(citation), items, spans);
}

void SearchItemPrinter::write(std::string_view formatted) {
  if (formatted.empty()) return;
  if (json_ && !begun_) formatted.remove_prefix(1);  // the first item's comma
  begin();
  out_.write_through(formatted);
}

void SearchItemPrinter::begin() {
  if (begun_) return;
  if (json_) out_ << kJsonHead;
  begun_ = true;
}

void print_search_items(Printer& out, const ResultList& items, bool json) {
  if (json)
    print_json_items(out, items);
  else
    print_text_items(out, items);
}

void print_search_tail(Printer& out, const SearchResults& results, bool json) {
  const std::size_t rows = results.list.documents.size();
  if (!json) {
    out << "\n";
    print_rows_text(out, hit_grid_columns(), rows, hit_grid_row(results));
    out << std::u16string_view(results.status_line()) << "\n"
        << std::u16string_view(results.hit_line()) << "\n";
    // What the window's hit line tells on hovering, every form here.
    if (results.request.finds_forms() && !results.forms.empty())
      out << std::u16string_view(results.forms_text(results.forms.size())) << "\n";
    return;
  }
  out << "],\n\"documents\":";
  print_rows_json(out, hit_grid_columns(), rows, hit_grid_row(results));
  out << ",\n\"searched\":" << results.searched << ",\"hit_documents\":" << results.hit_documents()
      << ",\"hits\":" << results.total_hits();
  if (results.request.finds_forms()) {
    Table forms{{{"", "text"}, {"", "hits"}}, {}};
    for (const FoundForm& form : results.forms)
      forms.rows.push_back({utf16_to_utf8(form.text), std::uint64_t{form.hits}});
    out << ",\n\"forms\":";
    print_table_json(out, forms);
  }
  out << ",\n\"summary\":[" << std::string_view(json_string(results.status_line())) << ","
      << std::string_view(json_string(results.hit_line())) << "]}\n";
}

void write_search_text(std::ostream& stream, const SearchResults& results,
                       const ResultList& items) {
  Printer out(stream);
  print_search_items(out, items, false);
  print_search_tail(out, results, false);
}

void write_search_json(std::ostream& stream, const SearchResults& results,
                       const ResultList& items) {
  Printer out(stream);
  out << kJsonHead;
  print_search_items(out, items, true);
  print_search_tail(out, results, true);
}

}  // namespace lantaro
