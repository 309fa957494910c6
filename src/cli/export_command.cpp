#include "cli/export_command.h"

#include <filesystem>
#include <optional>
#include <ostream>

#include "cli/command_line.h"
#include "cli/extract_command.h"
#include "cli/search_options.h"
#include "engine/common/messages.h"
#include "engine/common/text.h"
#include "engine/export/replacing_file.h"
#include "engine/export/spreadsheet_export.h"
#include "engine/export/text_export.h"
#include "engine/export/xlsx_spreadsheet.h"
#include "engine/extraction/extractor.h"

namespace lantaro {
namespace {

CommandLineSyntax export_syntax(const SearchOptionParser& search_options) {
  CommandLineSyntax syntax;
  search_options.add_to(syntax);
  syntax.options.insert({"--txt", "--xlsx", "--extract", "--threads", "--sort", "--collate"});
  syntax.flags.insert("--corner-quotes");
  syntax.file_options = {"--txt", "--xlsx"};
  return syntax;
}

// What the export asks for, its options checked.
struct ExportRequest {
  std::optional<std::string> txt, xlsx;
  std::optional<ExtractionMode> mode;
  ExtractionOptions extraction;
  ResultOrder order = ResultOrder::Document;
  Collation collation = Collation::CodePoint;
};

// The options checked in their order; none, with the message on err and exit_code 2, when one is
// off.
std::optional<ExportRequest> export_request(const CommandLine& line,
                                            const SearchOptionParser& search_options,
                                            CliContext& context, int& exit_code) {
  const auto fail = [&](std::string_view what) -> std::optional<ExportRequest> {
    exit_code = bad_arguments(context, what);
    return std::nullopt;
  };
  ExportRequest request;
  request.txt = line.option("--txt");
  request.xlsx = line.option("--xlsx");
  if (request.txt.has_value() == request.xlsx.has_value())
    return fail("须给出 --txt 文件 或 --xlsx 文件 两者之一");
  if ((request.txt && request.txt->empty()) || (request.xlsx && request.xlsx->empty()))
    return fail("导出文件名不能为空");
  if (auto name = line.option("--extract")) {
    request.mode = extraction_mode_from_name(*name);
    if (!request.mode) return fail("选项 --extract 的取值须为 dialogue、narrative 或 all");
  }
  request.extraction.threads = 0;
  if (auto text = line.option("--threads")) {
    if (!request.mode) return fail("选项 --threads 须与 --extract 一起使用");
    std::optional<unsigned> n = thread_count_from_text(*text);
    if (!n) return fail(kBadThreadCount);
    request.extraction.threads = *n;
  }
  request.extraction.corner_quotes = line.has_flag("--corner-quotes");
  if (request.extraction.corner_quotes && !request.mode)
    return fail("选项 --corner-quotes 须与 --extract 一起使用");
  const std::optional<ResultOrder> order = cli_result_order(line, context);
  exit_code = 2;
  if (!order) return std::nullopt;
  request.order = *order;
  if (request.mode && line.option("--sort")) return fail("选项 --sort 不能与 --extract 一起使用");
  const std::optional<Collation> collation = cli_collation(line, context);
  if (!collation) return std::nullopt;
  request.collation = *collation;
  if (request.mode && !SearchOptionParser::searching(line)) {
    if (auto misplaced = search_options.without_keyword(line)) return fail(*misplaced);
  }
  exit_code = 0;
  return request;
}

// Writes the list shown to the file asked for; the exit code, given the one so far.
int save_shown(const ExportRequest& request, Session& session, CliContext& context, int exit_code) {
  bool saved = false;
  if (request.txt) {
    const Message message = session.save_text(path_from_utf8(*request.txt));
    if (message == Message::NoResultsToExtract || message == Message::NothingToSave)
      return refuse(context, message);
    saved = message == Message::SaveSucceeded;
  } else {
    XlsxSpreadsheet spreadsheet(file_spreadsheet_options(path_from_utf8(*request.xlsx)));
    SpreadsheetExportResult result = session.export_workbook(spreadsheet);
    if (result.message == Message::NoResultsToExport ||
        result.message == Message::ResultsExceedSheet)
      return refuse(context, *result.message);
    // Here "creating the application" is creating the file: a failure is a failed save.
    saved = result.complete;
  }
  if (!saved) return refuse(context, Message::SaveFailed);
  context.out << message_text(Message::SaveSucceeded) << "\n";
  return exit_code;
}

// A TXT export of a search in document order: the items go to the file as they are found, so no
// list of them is held (for a frequent character in a large library, gigabytes). The messages
// and exit codes are those of save_shown() after the search.
int save_found(const ExportRequest& request, const CliSearch& search, Session& session,
               CliContext& context) {
  ReplacingFile file(path_from_utf8(*request.txt));
  TextExportSink sink(file);
  int exit_code = 0;
  if (!run_cli_search({search.form, search.paths, &sink}, session, context, exit_code))
    return exit_code;
  if (auto shown = session.text_export_list(); !shown) return refuse(context, shown.refusal());
  if (!file.ok() || !file.commit()) return refuse(context, Message::SaveFailed);
  context.out << message_text(Message::SaveSucceeded) << "\n";
  return exit_code;
}

// The sentences of `source` become the list to save; documents that could not be read again are
// named, and the exit code says not everything was exported.
void show_extracted(Session& session, const ResultList& source, ExtractionMode mode,
                    const ExportRequest& request, CliContext& context, int& exit_code) {
  ExtractionResult result = session.extract(source, mode, request.extraction);
  if (!result.unreadable.empty()) {
    context.err << unreadable_documents_text(result.unreadable, true) << "\n";
    exit_code = 1;
  }
  session.show_sentences(std::move(result.list));
}

}  // namespace

int run_export_command(const std::vector<std::string>& args, CliContext& context) {
  const SearchOptionParser search_options;
  ParsedCommandLine parsed = parse_command_line(args, export_syntax(search_options));
  if (!parsed) return bad_arguments(context, parsed.refusal());
  const CommandLine& line = *parsed;
  int exit_code = 0;
  const std::optional<ExportRequest> request =
      export_request(line, search_options, context, exit_code);
  if (!request) return exit_code;
  const std::optional<ExtractionMode>& mode = request->mode;
  Session& session = library_session(context);
  // A file written there would replace a document with its own results, or join the library.
  if (session.would_change_library(path_from_utf8(request->txt ? *request->txt : *request->xlsx)))
    return refuse(context, Message::ExportIntoLibrary);
  if (SearchOptionParser::searching(line) || !mode) {
    const CliSearch search{search_options.form(line), line.positionals};
    if (request->txt && !mode && request->order == ResultOrder::Document)
      return save_found(*request, search, session, context);
    if (!run_cli_search(search, session, context, exit_code)) return exit_code;
    if (mode) {
      // As in the window: sentences come from the documents the search hit.
      Outcome<ResultList> source = session.extraction_source();
      if (!source) return refuse(context, source.refusal());
      show_extracted(session, *source, *mode, *request, context, exit_code);
    } else {
      session.sort_shown(request->order, request->collation);
    }
  } else {
    std::optional<ResultList> source =
        read_cli_documents(line.positionals, session, context, exit_code);
    if (!source) return exit_code;
    show_extracted(session, *source, *mode, *request, context, exit_code);
  }
  return save_shown(*request, session, context, exit_code);
}

}  // namespace lantaro
