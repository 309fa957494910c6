/*
 * Adapts the frequency, collocate, cluster and dispersion tables to one row interface,
 * AnalysisRows, and turns such rows into tab-separated text or a spreadsheet. Each adapter holds
 * its table through a shared_ptr and lists its columns as a static array of title and key. It
 * returns each cell as a CellValue, which is either text or a number widened to double. rows_text
 * and write_rows_workbook both walk the rows through for_each_in_order, and numbers are turned
 * into text by number_text.
 */
#include "engine/analysis/analysis_rows.h"

#include <array>
#include <charconv>
#include <cmath>

#include "engine/common/text.h"

namespace lantaro {
namespace {

// Counts are widened to double so that every numeric cell uses one CellValue alternative; they
// stay exact up to 2^53.
double number(std::uint64_t value) { return static_cast<double>(value); }

template <class Table>
class TableRows : public AnalysisRows {
 public:
  // Shared ownership keeps the table alive for as long as the rows object lives, even after
  // whoever built the table lets go of it.
  explicit TableRows(std::shared_ptr<const Table> table) : table_(std::move(table)) {}

 protected:
  std::shared_ptr<const Table> table_;
};

class FrequencyRows final : public TableRows<FrequencyTable> {
 public:
  using TableRows::TableRows;
  std::span<const AnalysisColumn> columns() const override {
    static constexpr std::array<AnalysisColumn, 5> kColumns = {{{u"字词", "text"},
                                                                {u"频次", "freq"},
                                                                {u"每百万频次", "per_million"},
                                                                {u"文献数", "range"},
                                                                {u"DP", "dp"}}};
    return kColumns;
  }
  std::size_t size() const override { return table_->rows.size(); }
  CellValue cell(std::size_t row, std::size_t column) const override {
    // row must be below size(): rows[row] is indexed unchecked.
    const FrequencyRow& r = table_->rows[row];
    // Column indices follow kColumns; the default branch returns dp for column 4 and for any
    // larger index.
    switch (column) {
      case 0: return table_->text(r);
      case 1: return number(r.freq);
      case 2: return table_->per_million(r);
      case 3: return number(r.range);
      default: return r.dp;
    }
  }
};

class CollocateRows final : public TableRows<CollocateTable> {
 public:
  using TableRows::TableRows;
  std::span<const AnalysisColumn> columns() const override {
    static constexpr std::array<AnalysisColumn, 10> kColumns = {{{u"搭配词", "text"},
                                                                 {u"左频", "left"},
                                                                 {u"右频", "right"},
                                                                 {u"共现频次", "freq"},
                                                                 {u"搭配词频次", "collocate_freq"},
                                                                 {u"期望频次", "expected"},
                                                                 {u"MI", "mi"},
                                                                 {u"T值", "t"},
                                                                 {u"LL", "ll"},
                                                                 {u"logDice", "logdice"}}};
    return kColumns;
  }
  std::size_t size() const override { return table_->rows.size(); }
  CellValue cell(std::size_t row, std::size_t column) const override {
    const CollocateRow& r = table_->rows[row];
    // Column 9 (logDice) falls to the default branch; 5 to 8 are already doubles, and 1 to 4 are
    // counts widened by number().
    switch (column) {
      case 0: return table_->text(r);
      case 1: return number(r.left);
      case 2: return number(r.right);
      case 3: return number(r.freq);
      case 4: return number(r.collocate_freq);
      case 5: return r.expected;
      case 6: return r.mi;
      case 7: return r.t;
      case 8: return r.ll;
      default: return r.logdice;
    }
  }
};

class ClusterRows final : public TableRows<ClusterTable> {
 public:
  using TableRows::TableRows;
  std::span<const AnalysisColumn> columns() const override {
    static constexpr std::array<AnalysisColumn, 3> kColumns = {
        {{u"词簇", "text"}, {u"频次", "freq"}, {u"比例", "share"}}};
    return kColumns;
  }
  std::size_t size() const override { return table_->rows.size(); }
  CellValue cell(std::size_t row, std::size_t column) const override {
    const ClusterRow& r = table_->rows[row];
    switch (column) {
      case 0: return r.text;
      case 1: return number(r.freq);
      // The share is computed by the table from the row, not stored in it.
      default: return table_->share(r);
    }
  }
};

class DispersionRows final : public TableRows<DispersionTable> {
 public:
  using TableRows::TableRows;
  std::span<const AnalysisColumn> columns() const override {
    static constexpr std::array<AnalysisColumn, 4> kColumns = {{{u"文献", "document"},
                                                                {u"字数", "length"},
                                                                {u"命中数", "hits"},
                                                                {u"每万字命中", "per_10000"}}};
    return kColumns;
  }
  std::size_t size() const override { return table_->rows.size(); }
  CellValue cell(std::size_t row, std::size_t column) const override {
    const DispersionRow& r = table_->rows[row];
    switch (column) {
      case 0: return r.name;
      case 1: return number(r.length);
      case 2: return number(r.hits);
      default: return r.per_ten_thousand;
    }
  }
};

template <class Visit>
void for_each_in_order(const AnalysisRows& rows, std::span<const std::size_t> order, Visit visit) {
  if (order.empty()) {
    for (std::size_t i = 0; i < rows.size(); ++i) visit(i);
  } else {
    for (std::size_t i : order) visit(i);
  }
}

}  // namespace

std::unique_ptr<AnalysisRows> frequency_rows(std::shared_ptr<const FrequencyTable> table) {
  return std::make_unique<FrequencyRows>(std::move(table));
}
std::unique_ptr<AnalysisRows> collocate_rows(std::shared_ptr<const CollocateTable> table) {
  return std::make_unique<CollocateRows>(std::move(table));
}
std::unique_ptr<AnalysisRows> cluster_rows(std::shared_ptr<const ClusterTable> table) {
  return std::make_unique<ClusterRows>(std::move(table));
}
std::unique_ptr<AnalysisRows> dispersion_rows(std::shared_ptr<const DispersionTable> table) {
  return std::make_unique<DispersionRows>(std::move(table));
}

std::string number_text(double value) {
  // Non-finite values get words, for example 1.0/0 gives "Infinity" and 0.0/0 gives "NaN", because
  // to_chars would write "inf" or "nan" instead.
  if (!std::isfinite(value)) return value > 0 ? "Infinity" : value < 0 ? "-Infinity" : "NaN";
  // -0.0 compares equal to 0, so both zeros print as "0".
  if (value == 0) return "0";  // never "-0"
  char buffer[32];
  // to_chars with no format writes the shortest text that reads back to the same double,
  // preferring fixed on a tie: 500000 gives "500000", 1e20 gives "1e+20", and 0.1 gives "0.1". 32
  // chars hold any such text.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::u16string cell_text(const CellValue& value) {
  if (const auto* text = std::get_if<std::u16string>(&value)) return *text;
  if (const auto* n = std::get_if<double>(&value)) return utf8_to_utf16(number_text(*n));
  // Any CellValue that is neither text nor a double yields empty text.
  return {};
}

std::u16string rows_text(const AnalysisRows& rows, std::span<const std::size_t> order) {
  std::u16string text;
  const std::span<const AnalysisColumn> columns = rows.columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (c) text += u'\t';
    text += columns[c].title;
  }
  for_each_in_order(rows, order, [&](std::size_t row) {
    // Each row starts with "\r\n", so lines are CRLF-separated with no break after the last row.
    // Example: columns A and B with one row ("x", 1) give "A\tB\r\nx\t1", and no rows give the
    // header alone.
    text += u"\r\n";
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c) text += u'\t';
      text += cell_text(rows.cell(row, c));
    }
  });
  return text;
}

std::optional<Message> rows_workbook_refusal(const AnalysisRows& rows,
                                             std::span<const std::size_t> order) {
  // The count is the rows the order selects, or all rows when it is empty; the header row is not
  // counted in it.
  if (!sheet_holds(order.empty() ? rows.size() : order.size())) return Message::TableExceedsSheet;
  return std::nullopt;
}

bool write_rows_workbook(Spreadsheet& spreadsheet, std::u16string_view sheet_name,
                         const AnalysisRows& rows, std::span<const std::size_t> order) {
  if (rows_workbook_refusal(rows, order)) return false;
  const std::span<const AnalysisColumn> columns = rows.columns();
  const std::size_t count = order.empty() ? rows.size() : order.size();
  std::vector<std::vector<CellValue>> cells;
  cells.reserve(count + 1);
  // Row 0 of cells is the header, so the data rows follow from index 1.
  cells.emplace_back();
  for (const AnalysisColumn& column : columns)
    cells.back().emplace_back(std::u16string(column.title));
  for_each_in_order(rows, order, [&](std::size_t row) {
    cells.emplace_back();
    for (std::size_t c = 0; c < columns.size(); ++c) cells.back().push_back(rows.cell(row, c));
  });
  // The last row index is count, not count-1, because the header takes row 0; columns.size()-1 is
  // the last column index. Example: 3 rows of 5 columns give {0, 0, 3, 4}.
  const CellRange range{0, 0, static_cast<std::uint32_t>(count),
                        static_cast<std::uint32_t>(columns.size() - 1)};
  // The && chain stops at the first step that fails and returns false, so nothing is written
  // unless the application, the workbook, the sheet and the range were all set up first.
  return spreadsheet.create_application() && spreadsheet.new_workbook() &&
         spreadsheet.select_sheet(0, sheet_name) && spreadsheet.select_range(range) &&
         spreadsheet.write(cells, kGeneralFormatLocal) && spreadsheet.frame_range({}) &&
         spreadsheet.fit_columns() && spreadsheet.show_application() && spreadsheet.release();
}

}  // namespace lantaro
