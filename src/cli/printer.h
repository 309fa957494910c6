#pragma once
// lantaro-cli's one printer: everything a command prints on its output goes through here, as UTF-8
// text (tables as tab-separated rows under a header row) or as JSON. Search items, the hit grid
// and the summary lines have their own functions; other results are tables.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/retrieval/result_list.h"
#include "engine/retrieval/searcher.h"

namespace lantaro {

// A JSON string literal (quotes included) for UTF-16 or UTF-8 text; control characters and
// lone surrogates can never produce invalid JSON.
std::string json_string(std::u16string_view text);
std::string json_string(std::string_view utf8);

// Appends without a string of their own each: a million items cost no allocation apiece.
void append_utf8(std::string& out, std::u16string_view text);
void append_json_escaped(std::string& out, std::u16string_view text);
void append_number(std::string& out, std::uint64_t n);
// A number of a table as a spreadsheet or a reader expects it: 500000, not 5e+05.
void append_double(std::string& out, double n);
// A text table's cell must stay on its row and in its column: tabs and line breaks from `from` on
// become spaces (a file name on Linux may hold them).
void blank_row_breaks(std::string& out, std::size_t from);

// Output gathered in one block that goes to the stream when full (and when the printer ends).
class Printer {
 public:
  explicit Printer(std::ostream& out) : out_(out) { block_.reserve(kBlock); }
  ~Printer() { flush(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Where to append directly; full() tells when to flush.
  std::string& block() { return block_; }
  bool full() const { return block_.size() >= kBlock; }

  Printer& operator<<(std::string_view s);
  Printer& operator<<(std::u16string_view s);  // as UTF-8
  Printer& operator<<(std::size_t n);
  // A large piece goes to the stream as it is, not through the block.
  void write_through(std::string_view s);
  // The block to the stream (which keeps its own buffer until it is flushed).
  void flush();

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::ostream& out_;
  std::string block_;
};

// A table of rows. The text output is a header row and one line per row, cells separated by tabs;
// the JSON output is an array of objects, one per row, with a key for each cell.
struct TableColumn {
  std::string header;  // in the text output; empty: the column is left out there
  std::string key;     // in the JSON output; empty: the column is left out there
};
using TableCell = std::variant<std::string, std::uint64_t, double>;  // text as UTF-8
struct Table {
  std::vector<TableColumn> columns;
  std::vector<std::vector<TableCell>> rows;
};
void print_table_text(Printer& out, const Table& table);
// "[" then each row's object on a line of its own, separated by commas, then "]".
void print_table_json(Printer& out, const Table& table);

// A search's items as the workers find them, in document order: the text output's lines (no
// offsets, so the search need not count them), or the --json output's items.
class SearchItemPrinter final : public ItemSink {
 public:
  SearchItemPrinter(Printer& out, bool json) : out_(out), json_(json) {}
  void format(const Document& document, std::span<const ResultItem> items,
              std::span<const std::u16string_view> spans, std::string& out) const override;
  void write(std::string_view formatted) override;
  bool wants_offsets() const override { return json_; }
  // What comes before the items; written with the first of them, or by the caller when none came.
  void begin();

 private:
  Printer& out_;
  bool json_;
  bool begun_ = false;
};

// Items held in a list (the list in the order shown), after SearchItemPrinter::begin().
void print_search_items(Printer& out, const ResultList& items, bool json);
// Everything after the items: the hit grid and the two summary lines, or their JSON fields.
void print_search_tail(Printer& out, const SearchResults& results, bool json);

// The whole output of `search`: `items` (the search's list in the order chosen) one per line, an
// empty line, the hit grid as a table under "序号\t文献\t命中次数", then the status line and the
// hit line; or the same as one JSON object (ends with a newline).
void write_search_text(std::ostream& out, const SearchResults& results, const ResultList& items);
void write_search_json(std::ostream& out, const SearchResults& results, const ResultList& items);

}  // namespace lantaro
