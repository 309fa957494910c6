#include "cli/printer.h"

#include <charconv>
#include <type_traits>

#include "engine/common/messages.h"
#include "engine/common/text.h"
#include "engine/export/spreadsheet_export.h"
#include "engine/retrieval/text_scan.h"

namespace lantaro {
namespace {

// The escape of one character that JSON does not take as it is.
void append_json_escape(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '\\';
  switch (c) {
    case '"':
    case '\\': out += c; break;
    case '\n': out += 'n'; break;
    case '\r': out += 'r'; break;
    case '\t': out += 't'; break;
    default: {
      const auto u = static_cast<unsigned char>(c);
      for (char e : {'u', '0', '0', kHex[u >> 4], kHex[u & 0xF]}) out += e;
    }
  }
}

// JSON's quoted form of text (without the quotes): the stretches between the rare characters that
// need escaping are appended whole. `next_escape(from)` finds the next such character.
template <class Text, class AppendPlain, class NextEscape>
void append_json_escaped_as(std::string& out, Text text, AppendPlain append_plain,
                            NextEscape next_escape) {
  for (std::size_t from = 0;;) {
    const std::size_t at = next_escape(from);
    append_plain(out, text.substr(from, at - from));
    if (at == text.size()) return;
    append_json_escape(out, static_cast<char>(text[at]));
    from = at + 1;
  }
}

// The text in `out` grows by `bound` bytes for `write` to fill from its start; `write` returns the
// end of what it wrote, and the rest is cut off again.
template <typename Write>
void append_written(std::string& out, std::size_t bound, Write write) {
  const std::size_t at = out.size();
  out.resize(at + bound);
  out.resize(static_cast<std::size_t>(write(out.data() + at) - out.data()));
}

void append_json_escaped_utf8(std::string& out, std::string_view utf8) {
  append_json_escaped_as(
      out, utf8, [](std::string& to, std::string_view plain) { to += plain; },
      [utf8](std::size_t from) {
        // The bytes of characters beyond ASCII are all 0x80 or above and need nothing.
        while (from < utf8.size() &&
               !scan::needs_json_escape(static_cast<unsigned char>(utf8[from])))
          ++from;
        return from;
      });
}

void append_double(std::string& out, double n) {
  append_written(out, 32, [&](char* at) { return std::to_chars(at, at + 32, n).ptr; });
}

// One item of the text output: its line as the list shows it.
void append_text_item(std::string& out, std::u16string_view span, std::string_view citation) {
  append_utf8(out, span);
  out += citation;
  out += '\n';
}

// The text output of many items: the room for all of them is made once, since making it item by
// item (clearing it each time) costs about as much as writing the items.
void append_text_items(std::string& out, std::span<const std::u16string_view> spans,
                       std::string_view citation) {
  std::size_t bound = 0;
  for (std::u16string_view span : spans) bound += 3 * span.size() + citation.size() + 1;
  append_written(out, bound, [&](char* at) {
    for (std::u16string_view span : spans) {
      at = write_utf8(span, at);
      at = std::copy(citation.begin(), citation.end(), at);
      *at++ = '\n';
    }
    return at;
  });
}

// One item of the --json output's "items" array, after a comma (which the first item goes without).
void append_json_item(std::string& out, std::string_view path, const ResultItem& item,
                      std::u16string_view span, std::string_view citation) {
  out += ",\n{\"document\":";
  out += path;
  out += ",\"start\":";
  append_number(out, item.hit_start);
  out += ",\"length\":";
  append_number(out, item.hit_length);
  out += ",\"text\":\"";
  append_json_escaped(out, span);
  append_json_escaped_utf8(out, citation);
  out += "\"}";
}

std::string utf8_citation(const Document& document) {
  return utf16_to_utf8(citation_suffix(document.display_name));
}

// Each document's citation suffix as UTF-8, converted once rather than once for each item.
class Citations {
 public:
  explicit Citations(const ResultList& list) : list_(list), texts_(list.documents.size()) {}
  std::string_view of(std::uint32_t document) {
    std::string& text = texts_.at(document);
    if (text.empty()) text = utf8_citation(list_.documents[document]);
    return text;
  }

 private:
  const ResultList& list_;
  std::vector<std::string> texts_;
};

constexpr std::string_view kJsonHead = "{\"items\":[";

void print_text_items(Printer& out, const ResultList& items) {
  Citations citations(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    append_text_item(out.block(), items.span_text(i), citations.of(items.items[i].document));
    if (out.full()) out.flush();
  }
}

void print_json_items(Printer& out, const ResultList& items) {
  std::vector<std::string> paths;  // the same for every item of a document: escaped once
  for (const Document& d : items.documents) paths.push_back(json_string(d.relative_path));
  Citations citations(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ResultItem& item = items.items[i];
    std::string& block = out.block();
    const std::size_t at = block.size();
    append_json_item(block, paths[item.document], item, items.span_text(i),
                     citations.of(item.document));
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
          if (json)
            out += json_string(std::string_view(value));
          else
            out += value;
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
  // Escaped characters are ASCII, never half of a surrogate pair, and write_utf8 turns lone
  // surrogates into U+FFFD: the result is always valid UTF-8.
  append_json_escaped_as(
      out, text, [](std::string& to, std::u16string_view plain) { append_utf8(to, plain); },
      [text](std::size_t from) {
        return static_cast<std::size_t>(
            scan::find_json_escape(text.data() + from, text.data() + text.size()) - text.data());
      });
}

void append_number(std::string& out, std::uint64_t n) {
  append_written(out, 20, [&](char* at) { return std::to_chars(at, at + 20, n).ptr; });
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
  const std::string path = json_string(document.relative_path);
  for (std::size_t i = 0; i < items.size(); ++i)
    append_json_item(out, path, items[i], spans[i], citation);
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
