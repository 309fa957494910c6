/*
 * Checks export_to_spreadsheet against two Spreadsheet implementations. RecordingSpreadsheet is an
 * in-memory fake that logs each call as a string and can be made to fail at creation, at the
 * workbook, or at one chosen write. XlsxSpreadsheet writes a real file, which
 * testing::read_workbook reads back. The fake's tests fix the call order: refusals come before any
 * call, then a results sheet and a hit-grid sheet, each written header first and then in blocks,
 * then framed and fitted, with release last. The file tests cover naming, refusing to overwrite,
 * replacing a target only after a complete export, cell values, borders, widths and long or
 * awkward text.
 */
#include "engine/export/spreadsheet_export.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/export/xlsx_spreadsheet.h"
#include "support/export_fixtures.h"

namespace lantaro {
namespace {

using testing::TempFolder;

// Records every operation; chosen operations fail.
class RecordingSpreadsheet : public Spreadsheet {
 public:
  // Each call's name, with its arguments for sheet and range, plus a " failed" suffix when the
  // call returned false; tests compare it against exact sequences.
  std::vector<std::string> calls;
  // Every block handed to write, in order, including the one made to fail, collected only while
  // keep_writes is true.
  std::vector<std::vector<std::vector<CellValue>>> writes;
  // The range selected when each frame_range call came, so a test sees which block the export
  // framed.
  std::vector<CellRange> frames;
  bool fail_create = false;
  bool fail_workbook = false;
  // Compared with the zero-based count of all writes. The default -1 never matches. For a
  // search-result export, index 0 is the header, 1 the first block and 2 the second block.
  int fail_write = -1;  // index of the write that fails
  bool keep_writes = true;
  // Last range passed to select_range; write and frame_range both read it, so the export must
  // select before writing or framing.
  CellRange range;

  // With fail_create set, creation is logged as failed; the refusal test expects only release to
  // follow it.
  bool create_application() override { return log("create", !fail_create); }
  bool show_application() override { return log("show", true); }
  bool new_workbook() override { return log("workbook", !fail_workbook); }
  // Logged as "sheet <index> <name>", with the name converted to UTF-8 so it can be compared with
  // the expected sequence.
  bool select_sheet(std::uint32_t index, std::u16string_view name) override {
    return log("sheet " + std::to_string(index) + " " + utf16_to_utf8(name), true);
  }
  bool select_range(const CellRange& r) override {
    range = r;
    return log("range " + std::to_string(r.first_row) + "," + std::to_string(r.first_column) + ":" +
                   std::to_string(r.last_row) + "," + std::to_string(r.last_column),
               true);
  }
  // Every block must use the same format string and hold exactly as many rows as the selected
  // range spans. A mismatch fails the test even when the export reports success.
  bool write(const std::vector<std::vector<CellValue>>& rows, std::u16string_view format) override {
    EXPECT_EQ(format, u"G/通用格式");
    EXPECT_EQ(rows.size(), range.rows());
    // The post-increment counts failing writes too, so write indices keep counting after the
    // chosen one fails.
    bool ok = static_cast<int>(write_count++) != fail_write;
    if (keep_writes) writes.push_back(rows);
    return log("write", ok);
  }
  // The border style is ignored; only the framed range matters to the tests.
  bool frame_range(const BorderStyle&) override {
    frames.push_back(range);
    return log("frame", true);
  }
  bool fit_columns() override { return log("fit", true); }
  bool close_workbooks() override { return log("close", true); }
  bool quit() override { return log("quit", true); }
  bool release() override { return log("release", true); }
  void keep_replaced_file() override { log("keep replaced file", true); }

  // Number of write calls so far, failed ones included; fail_write is matched against its value
  // before the increment.
  std::size_t write_count = 0;

 private:
  // Records the call, marked when it failed, and returns ok unchanged so each override can return
  // it directly.
  bool log(std::string call, bool ok) {
    calls.push_back(ok ? call : call + " failed");
    return ok;
  }
};

// Two hit-grid rows; with their header they make the second sheet's three rows, selected as range
// 0,0:2,2.
const std::vector<HitGridRow> kGrid = {{u"论语", 2}, {u"孟子", 1}};

TEST(SpreadsheetExport, RefusalsComeBeforeAnythingElse) {
  RecordingSpreadsheet none;
  // An empty list is refused with NoResultsToExport before create_application, so the fake records
  // no call at all.
  auto result = export_to_spreadsheet(none, ResultList{}, {});
  EXPECT_EQ(result.message, Message::NoResultsToExport);
  EXPECT_TRUE(none.calls.empty());

  RecordingSpreadsheet missing;
  missing.fail_create = true;
  result = export_to_spreadsheet(missing, testing::sample_search_results(), kGrid);
  EXPECT_EQ(result.message, Message::SpreadsheetAppFailed);
  EXPECT_FALSE(result.complete);
  // Even a failed creation is followed by release, and by nothing else.
  EXPECT_EQ(missing.calls, (std::vector<std::string>{"create failed", "release"}));

  // Either sheet one row longer than a worksheet holds under its header: nothing is started.
  ResultList fitting = testing::sample_search_results();
  // kMaxSheetRows - 1 items plus the header row fill a worksheet exactly, so workbook_holds
  // accepts this list, and adding one more item tips it over.
  fitting.items.assign(kMaxSheetRows - 1, fitting.items[0]);
  EXPECT_TRUE(workbook_holds(fitting, kGrid));
  ResultList many = fitting;
  many.items.push_back(many.items[0]);
  // kMaxSheetRows grid rows plus the grid's header is one row too many for the second sheet alone.
  const std::vector<HitGridRow> long_grid(kMaxSheetRows);
  // Each pair makes exactly one sheet too long, so the size check must cover both sheets before
  // any call is made.
  for (const auto& [list, grid] : {std::pair(&many, &kGrid), std::pair(&fitting, &long_grid)}) {
    RecordingSpreadsheet sheet;
    result = export_to_spreadsheet(sheet, *list, *grid);
    EXPECT_EQ(result.message, Message::ResultsExceedSheet);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(sheet.calls.empty());
  }
}

TEST(SpreadsheetExport, StepsInOrderWithBothSheets) {
  RecordingSpreadsheet sheet;
  std::vector<SpreadsheetProgress> progress;
  auto result = export_to_spreadsheet(sheet, testing::sample_search_results(), kGrid,
                                      [&](const SpreadsheetProgress& p) { progress.push_back(p); });
  EXPECT_FALSE(result.message);
  EXPECT_TRUE(result.complete);
  // Ranges read first_row,first_column:last_row,last_column, counting from zero. The results sheet
  // has five columns (0..4) and three results under the header (rows 1..3). The whole block
  // 0,0:3,4 is selected once for framing and again for fitting.
  EXPECT_EQ(sheet.calls, (std::vector<std::string>{"create",
                                                   "show",
                                                   "workbook",
                                                   "sheet 0 检索结果",
                                                   "range 0,0:0,4",
                                                   "write",
                                                   "range 1,0:3,4",
                                                   "write",
                                                   "range 0,0:3,4",
                                                   "frame",
                                                   "range 0,0:3,4",
                                                   "fit",
                                                   "sheet 1 命中统计",
                                                   "range 0,0:0,2",
                                                   "write",
                                                   "range 1,0:2,2",
                                                   "write",
                                                   "range 0,0:2,2",
                                                   "frame",
                                                   "range 0,0:2,2",
                                                   "fit",
                                                   "release"}));
  // One header write and one block write per sheet, because three results and two grid rows each
  // fit in a single block.
  ASSERT_EQ(sheet.writes.size(), 4u);
  // Third row of the first results block: the row number is written as the number 3.0, followed by
  // left context, keyword, right context and source.
  EXPECT_EQ(sheet.writes[1][2], (std::vector<CellValue>{3.0, u"孟子见梁惠王。", u"王曰",
                                                        u"：叟不远千里而来。", u"孟子"}));
  EXPECT_EQ(sheet.writes[3][0], (std::vector<CellValue>{1.0, u"论语", 2.0}));

  // Rows count up to all of them (two headers included), the steps up to the last.
  ASSERT_FALSE(progress.empty());
  // 7 = results header + 3 results + grid header + 2 grid rows.
  EXPECT_EQ(progress.back().rows_written, 7u);
  EXPECT_EQ(progress.back().rows_total, 7u);
  EXPECT_EQ(progress.back().step, kSpreadsheetSteps);
  for (std::size_t i = 1; i < progress.size(); ++i) {
    EXPECT_GE(progress[i].rows_written, progress[i - 1].rows_written);
    EXPECT_GE(progress[i].step, progress[i - 1].step);
  }
}

TEST(SpreadsheetExport, LongListsAreWrittenInBlocksAndAFailedWriteEndsOnlyThatStep) {
  ResultList many = testing::sample_search_results();
  // 2 * kRowsPerWrite + 5 items split into blocks of kRowsPerWrite, kRowsPerWrite and 5.
  many.items.assign(2 * kRowsPerWrite + 5, many.items[0]);

  RecordingSpreadsheet full;
  EXPECT_TRUE(export_to_spreadsheet(full, many, kGrid).complete);
  // One header and three blocks on the results sheet, then a header and one block on the grid
  // sheet.
  ASSERT_EQ(full.writes.size(), 1u + 3u + 2u);
  EXPECT_EQ(full.writes[3].size(), 5u);
  // The row number in the last row of the last block is the item's one-based position, 2 *
  // kRowsPerWrite + 5.
  EXPECT_EQ(std::get<double>(full.writes[3][4][0]), 2.0 * kRowsPerWrite + 5);
  EXPECT_EQ(full.frames[0],
            (CellRange{0, 0, static_cast<std::uint32_t>(2 * kRowsPerWrite + 5), 4}));

  // The second block fails: the block written so far is framed, the hit grid still follows,
  // no message is given, and the export is not complete.
  RecordingSpreadsheet broken;
  // Write index 2 is the second results block: the header and the first block succeed.
  broken.fail_write = 2;
  auto result = export_to_spreadsheet(broken, many, kGrid);
  EXPECT_FALSE(result.message);
  EXPECT_FALSE(result.complete);
  // The frame stops at row kRowsPerWrite, covering the header and the first block only.
  EXPECT_EQ(broken.frames[0], (CellRange{0, 0, static_cast<std::uint32_t>(kRowsPerWrite), 4}));
  EXPECT_EQ(broken.frames.size(), 2u);
  EXPECT_EQ(broken.calls.back(), "release");
  // An incomplete export calls keep_replaced_file just before release; the complete export above
  // never calls it.
  EXPECT_EQ(broken.calls.end()[-2], "keep replaced file");
  EXPECT_EQ(std::count(full.calls.begin(), full.calls.end(), "keep replaced file"), 0);
}

TEST(SpreadsheetExport, AWorkbookThatCannotBeAddedIsTidiedAway) {
  RecordingSpreadsheet sheet;
  sheet.fail_workbook = true;
  auto result = export_to_spreadsheet(sheet, testing::sample_search_results(), kGrid);
  EXPECT_FALSE(result.message);
  EXPECT_FALSE(result.complete);
  // When the workbook cannot be added after the application is shown, the export closes workbooks
  // and quits before releasing.
  EXPECT_EQ(sheet.calls, (std::vector<std::string>{"create", "show", "workbook failed", "close",
                                                   "quit", "release"}));
}

TEST(SpreadsheetExport, SentencesHaveTheirOwnColumns) {
  RecordingSpreadsheet sheet;
  export_to_spreadsheet(sheet, testing::sample_sentences(), {});
  ASSERT_GE(sheet.writes.size(), 2u);
  // Sentence lists get three columns (number, sentence, source) instead of the five used for
  // search results.
  EXPECT_EQ(sheet.writes[0][0], (std::vector<CellValue>{u"序号", u"语句", u"出处"}));
  EXPECT_EQ(sheet.writes[1][1], (std::vector<CellValue>{2.0, u"太史公曰。", u"史记"}));
  // An empty hit grid still gets its header, framed.
  EXPECT_EQ(sheet.frames.back(), (CellRange{0, 0, 0, 2}));
}

TEST(DisplayWidth, WideCharactersCountTwo) {
  EXPECT_EQ(display_width(u"abc"), 3u);
  EXPECT_EQ(display_width(u"左侧上下文"), 10u);
  // All six characters count two here, the curly quotes and the full-width letters included.
  EXPECT_EQ(display_width(u"“王”，ＡＢ"), 12u);
  // The surrogate pair counts as one wide character, width 2, and x adds 1.
  EXPECT_EQ(display_width(u"\U00020BB7x"), 3u);  // one character beyond the basic plane
  // Whole numbers are written without a decimal point, even at the largest values shown.
  EXPECT_EQ(general_number_text(12), u"12");
  EXPECT_EQ(general_number_text(1048575), u"1048575");
  EXPECT_EQ(general_number_text(0.5), u"0.5");
}

// --- The workbook file, read back by an independent reader. ---

class XlsxExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped when the external reader is unavailable, since every check in this fixture reads the
    // written file back.
    if (!testing::python_available()) GTEST_SKIP() << "python3 is needed to read the workbook";
  }
  // Options aimed at the fixture's temporary folder, with the handler check, opening and clock
  // replaced by lambdas the tests can steer through the fields below.
  XlsxSpreadsheetOptions options() {
    XlsxSpreadsheetOptions o;
    o.folder = folder.path();
    // Clearing registered makes has_handler report that no program handles the file.
    o.has_handler = [this] { return registered; };
    // Records each file the export asks to open and returns open_works, so a test can make opening
    // fail.
    o.open = [this](const std::filesystem::path& file) {
      opened.push_back(file);
      return open_works;
    };
    // 2026-12-09 08:30:12 local time.
    o.clock = [] {
      std::tm t{};
      t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 9, t.tm_hour = 8, t.tm_min = 30, t.tm_sec = 12;
      // -1 lets mktime decide whether daylight saving applies to this local time.
      t.tm_isdst = -1;
      return std::chrono::system_clock::from_time_t(std::mktime(&t));
    };
    return o;
  }
  TempFolder folder;
  bool registered = true;
  bool open_works = true;
  std::vector<std::filesystem::path> opened;
};

TEST_F(XlsxExport, SearchResultsAndHitGridReadBackCellByCell) {
  XlsxSpreadsheet sheet(options());
  auto result = export_to_spreadsheet(sheet, testing::sample_search_results(), kGrid);
  ASSERT_TRUE(result.complete);
  // The name is built from the prefix, the first sheet's name and the clock's time.
  const auto file = folder / "lantaro-检索结果-20261209-083012.xlsx";
  EXPECT_EQ(opened, std::vector<std::filesystem::path>{file});
  EXPECT_EQ(folder.names(), std::vector<std::string>{"lantaro-检索结果-20261209-083012.xlsx"});

  auto book = testing::read_workbook(file);
  ASSERT_TRUE(book.ok) << book.error;
  EXPECT_EQ(book.sheets, (std::vector<std::string>{"检索结果", "命中统计"}));

  const std::vector<std::vector<std::string>> expected = {
      {"序号", "左侧上下文", "关键词", "右侧上下文", "出处"},
      {"1", "学而时习之。", "子曰", "：不亦说乎？", "论语"},
      {"2", "", "子曰", "：温故而知新。", "论语"},
      {"3", "孟子见梁惠王。", "王曰", "：叟不远千里而来。", "孟子"}};
  const std::string columns = "ABCDE";
  for (std::size_t r = 0; r < expected.size(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      std::string ref = columns.substr(c, 1) + std::to_string(r + 1);
      SCOPED_TRACE(ref);
      // Cells are keyed by reference such as A1. Row r of expected is sheet row r + 1.
      const auto found = book.cells[0].find(ref);
      // An empty cell inside the block is simply absent.
      const auto cell = found != book.cells[0].end()
                            ? found->second
                            : testing::ReadCell{"blank", "", "-", "General"};
      // Row numbers in column A are stored as numbers, not text.
      if (r > 0 && c == 0) {
        EXPECT_EQ(cell.type, "n");
      }
      EXPECT_EQ(cell.value, expected[r][c]);
      EXPECT_EQ(cell.format, "General");
      // The frame: outer edges of the block only.
      std::string edges;
      // Border letters are expected in the order t, b, l, r, with "-" meaning no border.
      if (r == 0) edges += "t";
      if (r == expected.size() - 1) edges += "b";
      if (c == 0) edges += "l";
      if (c == columns.size() - 1) edges += "r";
      EXPECT_EQ(cell.borders, edges.empty() ? "-" : edges);
    }
  }
  // 4 rows by 5 columns is 20 cells, minus the empty left context of the second result (B3), which
  // is absent.
  EXPECT_EQ(book.cells[0].size(), 19u);

  // Fitted: widest content in units (a CJK character is two) plus two; the file stores a
  // column's width with the cell padding added (less than one unit).
  const std::map<int, double> fitted{{1, 6}, {2, 16}, {3, 8}, {4, 20}, {5, 6}};
  ASSERT_EQ(book.widths[0].size(), fitted.size());
  for (const auto& [column, width] : fitted)
    EXPECT_NEAR(book.widths[0].at(column), width + 0.71, 0.01);

  EXPECT_EQ(book.cells[1].at("A1").value, "序号");
  EXPECT_EQ(book.cells[1].at("B1").value, "文献");
  EXPECT_EQ(book.cells[1].at("C1").value, "命中次数");
  EXPECT_EQ(book.cells[1].at("B2").value, "论语");
  EXPECT_EQ(book.cells[1].at("C2").value, "2");
  EXPECT_EQ(book.cells[1].at("C2").type, "n");
  EXPECT_EQ(book.cells[1].at("C3").value, "1");
  // C3 is the bottom-right cell of the grid block, so it carries only the bottom and right edges.
  EXPECT_EQ(book.cells[1].at("C3").borders, "br");
  // Three rows of three columns, with no empty cell.
  EXPECT_EQ(book.cells[1].size(), 9u);
}

TEST_F(XlsxExport, NoRegisteredProgramMeansNoApplicationAndNoFile) {
  // With no registered program, creation fails before any file is written or opened.
  registered = false;
  XlsxSpreadsheet sheet(options());
  auto result = export_to_spreadsheet(sheet, testing::sample_search_results(), kGrid);
  EXPECT_EQ(result.message, Message::SpreadsheetAppFailed);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(folder.names().empty());

  // Nor when the temporary folder cannot take a file.
  registered = true;
  auto o = options();
  // A folder that does not exist cannot take the file, so creation fails there too.
  o.folder = folder / "gone";
  XlsxSpreadsheet nowhere(o);
  EXPECT_EQ(export_to_spreadsheet(nowhere, testing::sample_search_results(), kGrid).message,
            Message::SpreadsheetAppFailed);
}

TEST_F(XlsxExport, AFreshFileNeverOverwritesAndAFailedOpenLeavesNothing) {
  // A file already holds the name the clock would give, so the export must choose another name.
  testing::write_bytes(folder / "lantaro-检索结果-20261209-083012.xlsx", "mine");
  {
    XlsxSpreadsheet sheet(options());
    ASSERT_TRUE(export_to_spreadsheet(sheet, testing::sample_sentences(), {}).complete);
  }
  EXPECT_EQ(testing::read_bytes(folder / "lantaro-检索结果-20261209-083012.xlsx"), "mine");
  ASSERT_EQ(opened.size(), 1u);
  // The free name gets a -2 suffix, as from unused_file_name.
  EXPECT_EQ(opened[0], folder / "lantaro-检索结果-20261209-083012-2.xlsx");
  auto book = testing::read_workbook(opened[0]);
  ASSERT_TRUE(book.ok) << book.error;
  EXPECT_EQ(book.cells[0].at("B2").value, "“王侯将相宁有种乎！”");
  EXPECT_EQ(book.cells[0].at("C3").value, "史记");
  // The quoted sentence has eleven wide characters: 22 + 2 = 24, plus the 0.71 padding.
  EXPECT_NEAR(book.widths[0].at(2), 24.71, 0.01);

  // With opening refused and the earlier export's file removed, the new workbook must not stay
  // behind either.
  open_works = false;
  std::filesystem::remove(opened[0]);
  XlsxSpreadsheet sheet(options());
  auto result = export_to_spreadsheet(sheet, testing::sample_sentences(), {});
  // A failed open gives no message but leaves the export incomplete.
  EXPECT_FALSE(result.message);
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"lantaro-检索结果-20261209-083012.xlsx"});
}

TEST_F(XlsxExport, ATargetFileIsReplacedOnlyByACompleteWorkbook) {
  const auto target = folder / "导出.xlsx";
  testing::write_bytes(target, "old");
  // Options that write to a named target instead of a timestamped file in a folder.
  XlsxSpreadsheet sheet(file_spreadsheet_options(target));
  ASSERT_TRUE(export_to_spreadsheet(sheet, testing::sample_search_results(), kGrid).complete);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"导出.xlsx"});
  auto book = testing::read_workbook(target);
  ASSERT_TRUE(book.ok) << book.error;
  EXPECT_EQ(book.cells[0].at("E4").value, "孟子");

  // Abandoned half-way (no release): the old file stays, the temporary one goes.
  testing::write_bytes(target, "old");
  {
    // Created and given a workbook, then destroyed without release.
    XlsxSpreadsheet abandoned(file_spreadsheet_options(target));
    ASSERT_TRUE(abandoned.create_application());
    ASSERT_TRUE(abandoned.new_workbook());
    // The target plus a temporary file beside it.
    EXPECT_EQ(folder.names().size(), 2u);
  }
  EXPECT_EQ(testing::read_bytes(target), "old");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"导出.xlsx"});

  // An export that could not write every row: released all the same, but the old file stays.
  XlsxSpreadsheet incomplete(file_spreadsheet_options(target));
  ASSERT_TRUE(incomplete.create_application());
  ASSERT_TRUE(incomplete.new_workbook());
  // keep_replaced_file before release leaves the old target in place and removes the temporary
  // file.
  incomplete.keep_replaced_file();
  incomplete.release();
  EXPECT_EQ(testing::read_bytes(target), "old");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"导出.xlsx"});

  // An owner-read-only target makes create_application fail at once, and its content stays.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read);
  XlsxSpreadsheet locked(file_spreadsheet_options(target));
  EXPECT_FALSE(locked.create_application());
  EXPECT_EQ(testing::read_bytes(target), "old");
}

TEST_F(XlsxExport, AwkwardTextStaysReadableAndLongSheetsAreStreamed) {
  ResultList list = testing::sample_sentences();
  // A control character, markup characters, a double quote and a character beyond the basic plane,
  // all in one cell.
  std::u16string awkward =
      u"a\x01"
      u"b<&>\"\U00020BB7";
  // Longer than the 32767 characters a cell can hold.
  std::u16string long_text(40000, u'长');
  list.texts = {std::make_shared<const std::u16string>(awkward + long_text)};
  // Two items over the single text: one covers the awkward part, the other the long run after it.
  list.items = {ResultItem{0, 0, awkward.size(), 0, awkward.size()},
                ResultItem{0, awkward.size(), long_text.size(), awkward.size(), long_text.size()}};
  auto o = options();
  o.streaming_rows = 1;  // every sheet streamed: strings are written inline
  XlsxSpreadsheet sheet(o);
  ASSERT_TRUE(export_to_spreadsheet(sheet, list, kGrid).complete);
  auto book = testing::read_workbook(opened.at(0));
  ASSERT_TRUE(book.ok) << book.error;
  // The control character reads back as a space; the markup characters and the quote read back as
  // written.
  EXPECT_EQ(book.cells[0].at("B2").value, "a b<&>\"\xF0\xA0\xAE\xB7");
  // A cell holds at most 32767 characters; the column stops at a readable width.
  EXPECT_EQ(utf8_to_utf16(book.cells[0].at("B3").value), std::u16string(32767, u'长'));
  // The column fitted to the cut text is held at kMaxColumnWidth.
  EXPECT_NEAR(book.widths[0].at(2), kMaxColumnWidth + 0.71, 0.01);
  // With only two items, row 3 is the last results row, so column B there has only its bottom
  // edge.
  EXPECT_EQ(book.cells[0].at("B3").borders, "b");
  // The hit grid is still written after the long streamed sheet.
  EXPECT_EQ(book.cells[1].at("B3").value, "孟子");
}

}  // namespace
}  // namespace lantaro
