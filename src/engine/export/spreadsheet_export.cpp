/*
 * Drives a Spreadsheet through a fixed sequence of calls that puts the result list and the hit
 * grid on two sheets, reporting progress after each block of rows and each step.
 * export_to_spreadsheet checks the input first. It then creates and shows the application and
 * opens a workbook, and for each sheet calls write_block and then format_block, with one
 * ProgressReporter counting rows and steps throughout. A failed write or format does not stop the
 * later steps; it only makes the result incomplete, and keep_replaced_file is called before
 * release.
 */
#include "engine/export/spreadsheet_export.h"

#include <algorithm>

#include "engine/retrieval/searcher.h"

namespace lantaro {
namespace {

// Keeps one SpreadsheetProgress for the whole export and hands it to the callback after every
// change: rows adds to the running count, while step overwrites the step number. It holds the
// callback by reference, so the callback must outlive the reporter, as the parameter of
// export_to_spreadsheet does.
class ProgressReporter {
 public:
  ProgressReporter(const SpreadsheetProgressCallback& callback, std::size_t rows_total)
      : callback_(callback) {
    state_.rows_total = rows_total;
  }
  void rows(std::size_t count) {
    state_.rows_written += count;
    report();
  }
  void step(SpreadsheetStep finished) {
    // The enum starts at 1, so finishing CreateApplication reports step 1 and finishing Release
    // reports 8, which equals kSpreadsheetSteps.
    state_.step = static_cast<std::size_t>(finished);
    report();
  }

 private:
  void report() {
    // An empty callback is allowed, and it is the default argument of export_to_spreadsheet;
    // progress is then tracked but never reported.
    if (callback_) callback_(state_);
  }
  const SpreadsheetProgressCallback& callback_;
  SpreadsheetProgress state_;
};

// rows counts the rows written from the top of the sheet, so format_block frames exactly those;
// complete is set only after every data block went through.
struct WrittenBlock {
  std::uint32_t rows = 0;  // header included
  bool complete = false;
};

// Header and rows into one sheet, a block of rows per write; a failing write ends the block
// where it is. The rows fit: longer sheets were refused before the export started.
WrittenBlock write_block(Spreadsheet& spreadsheet, std::uint32_t sheet, std::u16string_view name,
                         const std::vector<std::u16string>& header, std::size_t row_count,
                         const std::function<std::vector<CellValue>(std::size_t)>& row,
                         ProgressReporter& reporter) {
  WrittenBlock block;
  if (!spreadsheet.select_sheet(sheet, name)) return block;
  // Each row the callback returns must have exactly header.size() cells, or the write will not
  // match the selected range.
  const auto last_column = static_cast<std::uint32_t>(header.size() - 1);
  std::vector<std::vector<CellValue>> rows(1);
  for (const std::u16string& title : header) rows[0].emplace_back(title);
  if (!spreadsheet.select_range(CellRange{0, 0, 0, last_column}) ||
      !spreadsheet.write(rows, kGeneralFormatLocal))
    return block;
  block.rows = 1;
  reporter.rows(1);

  // With 2500 rows and blocks of 1000, blocks start at 0, 1000 and 2000 with counts 1000, 1000 and
  // 500, and land on sheet rows 1–1000, 1001–2000 and 2001–2500.
  for (std::size_t first = 0; first < row_count; first += kRowsPerWrite) {
    const std::size_t count = std::min(kRowsPerWrite, row_count - first);
    rows.assign(count, {});
    for (std::size_t i = 0; i < count; ++i) rows[i] = row(first + i);
    // Sheet row 0 holds the header, so item `first` goes to row first + 1.
    const auto top = static_cast<std::uint32_t>(first + 1);
    // On failure, block.rows keeps the rows already written and complete stays false.
    if (!spreadsheet.select_range(
            CellRange{top, 0, top + static_cast<std::uint32_t>(count) - 1, last_column}) ||
        !spreadsheet.write(rows, kGeneralFormatLocal))
      return block;
    block.rows += static_cast<std::uint32_t>(count);
    reporter.rows(count);
  }
  block.complete = true;
  return block;
}

// Returns false when not even the header was written. The range is selected again before fitting,
// so both operations are tried even if framing fails, and either failure makes the result false.
bool format_block(Spreadsheet& spreadsheet, const WrittenBlock& block, std::size_t columns) {
  if (block.rows == 0) return false;
  // A finished sentence sheet with 3 items spans rows 0–3 and columns 0–2.
  const CellRange range{0, 0, block.rows - 1, static_cast<std::uint32_t>(columns - 1)};
  bool framed = spreadsheet.select_range(range) && spreadsheet.frame_range(BorderStyle{});
  bool fitted = spreadsheet.select_range(range) && spreadsheet.fit_columns();
  return framed && fitted;
}

}  // namespace

// Pairs documents with hit counts by position and stops at the shorter of the two lists, so extra
// entries are dropped.
std::vector<HitGridRow> hit_grid_rows(const SearchResults& results) {
  std::vector<HitGridRow> rows;
  const auto count = std::min(results.hit_counts.size(), results.list.documents.size());
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    rows.push_back(HitGridRow{results.list.documents[i].display_name, results.hit_counts[i]});
  return rows;
}

std::vector<std::u16string> result_sheet_header(ResultKind kind) {
  if (kind == ResultKind::Sentences) return {u"序号", u"语句", u"出处"};
  return {u"序号", u"左侧上下文", u"关键词", u"右侧上下文", u"出处"};
}

// The serial is 1-based and stored as a number. at() throws if the index or the item's document
// index is out of range.
std::vector<CellValue> result_sheet_row(const ResultList& results, std::size_t index) {
  const double serial = static_cast<double>(index + 1);
  const std::u16string& source =
      results.documents.at(results.items.at(index).document).display_name;
  if (results.kind == ResultKind::Sentences)
    return {serial, std::u16string(results.span_text(index)), source};
  return {serial, std::u16string(results.left_context(index)),
          std::u16string(results.hit_text(index)), std::u16string(results.right_context(index)),
          source};
}

bool workbook_holds(const ResultList& results, const std::vector<HitGridRow>& hit_grid) {
  return sheet_holds(results.size()) && sheet_holds(hit_grid.size());
}

SpreadsheetExportResult export_to_spreadsheet(Spreadsheet& spreadsheet, const ResultList& results,
                                              const std::vector<HitGridRow>& hit_grid,
                                              const SpreadsheetProgressCallback& progress) {
  // An empty list beside a search's grid (an extraction that found nothing) is still written.
  if (results.empty() && hit_grid.empty()) return {Message::NoResultsToExport, false};
  if (!workbook_holds(results, hit_grid)) return {Message::ResultsExceedSheet, false};
  // Each item and each grid row, plus one header per sheet: 10 items and 4 grid rows give a total
  // of 16.
  ProgressReporter reporter(progress, results.size() + hit_grid.size() + 2);

  if (!spreadsheet.create_application()) {
    // release still runs, to let go of whatever was partly set up; no step is reported.
    spreadsheet.release();
    return {Message::SpreadsheetAppFailed, false};
  }
  reporter.step(SpreadsheetStep::CreateApplication);
  // Both calls are made and both are reported before either result is checked.
  const bool shown = spreadsheet.show_application();
  reporter.step(SpreadsheetStep::ShowApplication);
  const bool workbook = spreadsheet.new_workbook();
  reporter.step(SpreadsheetStep::NewWorkbook);
  if (!shown || !workbook) {
    // Nothing the user could see or work in: leave no hidden program or file behind.
    spreadsheet.close_workbooks();
    spreadsheet.quit();
    spreadsheet.release();
    reporter.step(SpreadsheetStep::Release);
    return {std::nullopt, false};
  }

  const std::vector<std::u16string> header = result_sheet_header(results.kind);
  WrittenBlock result_block = write_block(
      spreadsheet, 0, kResultSheetName, header, results.size(),
      [&](std::size_t i) { return result_sheet_row(results, i); }, reporter);
  reporter.step(SpreadsheetStep::WriteResults);
  const bool results_formatted = format_block(spreadsheet, result_block, header.size());
  reporter.step(SpreadsheetStep::FormatResults);

  // write_block takes strings, so the constant views are copied.
  const std::vector<std::u16string> grid_header(kHitGridHeader.begin(), kHitGridHeader.end());
  WrittenBlock grid_block = write_block(
      spreadsheet, 1, kHitSheetName, grid_header, hit_grid.size(),
      [&](std::size_t i) -> std::vector<CellValue> {
        // The serial and the hit count are numbers; the document name is text.
        return {static_cast<double>(i + 1), hit_grid[i].document,
                static_cast<double>(hit_grid[i].hits)};
      },
      reporter);
  reporter.step(SpreadsheetStep::WriteHitGrid);
  const bool grid_formatted = format_block(spreadsheet, grid_block, grid_header.size());
  reporter.step(SpreadsheetStep::FormatHitGrid);

  const bool complete =
      result_block.complete && results_formatted && grid_block.complete && grid_formatted;
  // For XlsxSpreadsheet this drops the built sheets and discards the temporary file, so release
  // writes nothing and an existing target is left as it was.
  if (!complete) spreadsheet.keep_replaced_file();
  const bool released = spreadsheet.release();
  reporter.step(SpreadsheetStep::Release);
  // release is called even for an incomplete export, and success needs both the export and the
  // release.
  return {std::nullopt, complete && released};
}

}  // namespace lantaro
