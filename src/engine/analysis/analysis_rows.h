#pragma once
// Every analysis table as rows of cells with named columns, so that the window's table, its TXT
// and workbook exports and the command line's text and JSON all show the same values in the same
// columns.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/clusters.h"
#include "engine/analysis/collocates.h"
#include "engine/analysis/dispersion.h"
#include "engine/analysis/frequency.h"
#include "engine/common/messages.h"
#include "engine/export/spreadsheet.h"

namespace lantaro {

struct AnalysisColumn {
  std::u16string_view title;  // the window's and the exports' header
  std::string_view key;       // the command line's header and JSON name
};

class AnalysisRows {
 public:
  virtual ~AnalysisRows() = default;
  virtual std::span<const AnalysisColumn> columns() const = 0;
  virtual std::size_t size() const = 0;
  // Text or number.
  virtual CellValue cell(std::size_t row, std::size_t column) const = 0;
};

std::unique_ptr<AnalysisRows> frequency_rows(std::shared_ptr<const FrequencyTable> table);
std::unique_ptr<AnalysisRows> collocate_rows(std::shared_ptr<const CollocateTable> table);
std::unique_ptr<AnalysisRows> cluster_rows(std::shared_ptr<const ClusterTable> table);
// Without the plot: name, length, hits, hits per 10,000 characters.
std::unique_ptr<AnalysisRows> dispersion_rows(std::shared_ptr<const DispersionTable> table);

// A number as the command line and the exports write it: the shortest text that reads back as
// the same double ("3", "0.2", "3.989534138558219").
std::string number_text(double value);
std::u16string cell_text(const CellValue& value);

// The TXT export: the header row and the rows in `order` (all, in their own order, when empty),
// tab-separated, one per line (the caller writes it in the corpus code page with CR LF).
std::u16string rows_text(const AnalysisRows& rows, std::span<const std::size_t> order = {});

// Why the rows in `order` cannot go into a workbook, asked before it starts: TableExceedsSheet
// when a sheet cannot hold them all (a table cut short would pass for the whole one).
std::optional<Message> rows_workbook_refusal(const AnalysisRows& rows,
                                             std::span<const std::size_t> order = {});
// A new workbook with one sheet of the header and the rows in `order`, framed and fitted; false
// when the spreadsheet program failed (or rows_workbook_refusal refuses).
bool write_rows_workbook(Spreadsheet& spreadsheet, std::u16string_view sheet_name,
                         const AnalysisRows& rows, std::span<const std::size_t> order = {});

}  // namespace lantaro
