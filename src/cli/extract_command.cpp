/*
 * Runs the extract command. It parses the arguments with the search's --mode renamed and checks
 * the extraction mode and thread count. The input is either the documents a search hit (when the
 * line searches) or the named documents. The Session extracts their sentences, which are printed
 * as text lines or as one JSON object with the report. Steps that fail set exit_code, and it is
 * returned as soon as there is no input.
 */
#include "cli/extract_command.h"

#include <charconv>
#include <optional>
#include <ostream>

#include "cli/command_line.h"
#include "cli/printer.h"
#include "cli/search_options.h"
#include "engine/common/messages.h"
#include "engine/common/text.h"
#include "engine/extraction/extractor.h"

namespace lantaro {
namespace {

// The largest value thread_count_from_text accepts.
constexpr unsigned kMaxThreads = 1024;

// The search's own --mode would clash with the extraction mode: here it is --search-mode.
const SearchOptionParser& search_options() {
  // Built on the first call and shared by extract_syntax and the later form and without_keyword
  // calls, so every step sees the same option names.
  static const SearchOptionParser parser("--search-mode");
  return parser;
}

CommandLineSyntax extract_syntax() {
  CommandLineSyntax syntax;
  search_options().add_to(syntax);
  syntax.options.insert({"--mode", "--threads"});
  syntax.flags.insert({"--json", "--corner-quotes"});
  return syntax;
}

// The documents to extract from, with their texts.
using Input = ResultList;

// The documents a search hit, with the texts it read.
std::optional<Input> searched_input(const CommandLine& line, Session& session, CliContext& context,
                                    int& exit_code) {
  const CliSearch search{search_options().form(line), line.positionals};
  if (!run_cli_search(search, session, context, exit_code)) return std::nullopt;
  // Taken after the search has run: the documents it hit.
  Outcome<ResultList> source = session.extraction_source();
  if (!source) {
    exit_code = refuse(context, source.refusal());
    return std::nullopt;
  }
  return std::move(*source);
}

// The named documents themselves; those that cannot be read are named on err and left out.
std::optional<Input> named_input(const CommandLine& line, Session& session, CliContext& context,
                                 int& exit_code) {
  return read_cli_documents(line.positionals, session, context, exit_code);
}

void write_text(Printer& out, const ExtractionResult& result) {
  const ResultList& list = result.list;
  for (std::size_t i = 0; i < list.size(); ++i) out << list.item_text(i) << "\n";
  out << std::u16string_view(result.report) << "\n";
}

void write_json(Printer& out, const ExtractionResult& result) {
  const ResultList& list = result.list;
  // Indexed like list.documents, so an item's document index picks its escaped path.
  std::vector<std::string> paths;  // escaped once per document, not once per item
  for (const Document& d : list.documents) paths.push_back(json_string(d.relative_path));
  out << "{\"items\":[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Only the first item goes without a leading comma, so the array stays valid JSON; an empty
    // list prints "[]" followed by the report.
    out << (i ? ",\n" : "\n") << "{\"document\":" << std::string_view(paths[list.items[i].document])
        << ",\"text\":" << std::string_view(json_string(list.item_text(i))) << "}";
  }
  out << "],\n\"report\":" << std::string_view(json_string(result.report)) << "}\n";
}

}  // namespace

int run_extract_command(const std::vector<std::string>& args, CliContext& context) {
  ParsedCommandLine parsed = parse_command_line(args, extract_syntax());
  if (!parsed) return bad_arguments(context, parsed.refusal());
  const CommandLine& line = *parsed;

  const std::optional<std::string> mode_name = line.option("--mode");
  if (!mode_name) return bad_arguments(context, "缺少选项 --mode（dialogue、narrative 或 all）");
  const std::optional<ExtractionMode> mode = extraction_mode_from_name(*mode_name);
  if (!mode) return bad_arguments(context, "选项 --mode 的取值须为 dialogue、narrative 或 all");

  ExtractionOptions options;
  // Stays 0 unless --threads gives a count.
  options.threads = 0;
  options.corner_quotes = line.has_flag("--corner-quotes");
  if (auto text = line.option("--threads")) {
    const std::optional<unsigned> n = thread_count_from_text(*text);
    if (!n) return bad_arguments(context, kBadThreadCount);
    options.threads = *n;
  }

  const bool searching = SearchOptionParser::searching(line);
  // Checked before any search or read, so misplaced search options fail as bad arguments without
  // touching the library.
  if (auto misplaced = search_options().without_keyword(line))
    return bad_arguments(context, *misplaced);

  int exit_code = 0;
  Session& session = library_session(context);
  std::optional<Input> input = searching ? searched_input(line, session, context, exit_code)
                                         : named_input(line, session, context, exit_code);
  if (!input) return exit_code;

  const ExtractionResult result = session.extract(*input, *mode, options);
  // Unreadable documents do not stop the output: what was extracted is still printed, but the exit
  // code becomes 1.
  if (!result.unreadable.empty()) {
    context.err << unreadable_documents_text(result.unreadable, true) << "\n";
    exit_code = 1;  // the user must know that not everything was extracted from
  }
  {
    Printer out(context.out);
    if (line.has_flag("--json"))
      write_json(out, result);
    else
      write_text(out, result);
  }
  context.out.flush();
  return exit_code;
}

// The names accepted by --mode here and by export's --extract; any other name, including an empty
// one, gives none.
std::optional<ExtractionMode> extraction_mode_from_name(const std::string& name) {
  if (name == "dialogue") return ExtractionMode::Dialogue;
  if (name == "narrative") return ExtractionMode::Narrative;
  if (name == "all") return ExtractionMode::AllSentences;
  return std::nullopt;
}

std::optional<unsigned> thread_count_from_text(const std::string& text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars refuses signs, leading spaces and numbers too large for unsigned. ptr != end
  // refuses trailing text. For example, "8" gives 8, while "0", "1025" and "4x" give none.
  if (ec != std::errc() || ptr != end || value < 1 || value > kMaxThreads) return std::nullopt;
  return value;
}

}  // namespace lantaro
