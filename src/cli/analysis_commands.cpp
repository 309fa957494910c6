#include "cli/analysis_commands.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "cli/command_line.h"
#include "cli/search_command.h"
#include "engine/analysis/analysis_rows.h"
#include "engine/common/text.h"
#include "engine/session/session.h"

namespace lantaro {
namespace {

// A whole number option within [low, high]: `fallback` when absent, nothing when off.
std::optional<long long> number_option(const CommandLine& line, const std::string& name,
                                       long long fallback, long long low, long long high) {
  const std::optional<std::string> text = line.option(name);
  if (!text) return fallback;
  long long value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || value < low || value > high)
    return std::nullopt;
  return value;
}

std::string cell_output(const CellValue& cell, bool json) {
  if (const auto* n = std::get_if<double>(&cell)) return number_text(*n);
  const auto* text = std::get_if<std::u16string>(&cell);
  if (!text) return json ? "null" : "";
  return json ? json_string(*text) : utf16_to_utf8(*text);
}

// The rows as text: the header of JSON names, then one tab-separated line per row.
void write_rows(std::ostream& out, const AnalysisRows& rows) {
  std::string buffer;
  const auto columns = rows.columns();
  for (std::size_t c = 0; c < columns.size(); ++c) (buffer += c ? "\t" : "") += columns[c].key;
  buffer += '\n';
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c)
      (buffer += c ? "\t" : "") += cell_output(rows.cell(r, c), false);
    buffer += '\n';
    if (buffer.size() > (1u << 20)) {
      out << buffer;
      buffer.clear();
    }
  }
  out << buffer;
}

// `head` holds the object's counts ("\"length\":1,..."); the rows follow as "items".
void write_rows_json(std::ostream& out, const std::string& head, const AnalysisRows& rows) {
  std::string buffer = "{" + head + ",\"items\":[";
  const auto columns = rows.columns();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    buffer += r ? ",\n{" : "\n{";
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c) buffer += ',';
      ((buffer += '"') += columns[c].key) += "\":";
      buffer += cell_output(rows.cell(r, c), true);
    }
    buffer += '}';
    if (buffer.size() > (1u << 20)) {
      out << buffer;
      buffer.clear();
    }
  }
  out << buffer << "]}\n";
}

std::string count_field(const char* name, unsigned long long value) {
  return std::string("\"") + name + "\":" + std::to_string(value);
}

// The table as the command line asked for it: JSON with the counts `head` (each "name":value),
// or text.
void print_rows(const CommandLine& line, CliContext& context,
                std::initializer_list<std::string> head, const AnalysisRows& rows) {
  if (line.has_flag("--json")) {
    std::string fields;
    for (const std::string& field : head) (fields += fields.empty() ? "" : ",") += field;
    write_rows_json(context.out, fields, rows);
  } else {
    write_rows(context.out, rows);
  }
  context.out.flush();
}

// Reports what a pass could not do: a refusal (1), or unreadable documents (named, 1).
int pass_end(const AnalysisEnd& end, CliContext& context) {
  if (end.refusal) return refuse(context, *end.refusal);
  if (!end.unreadable.empty()) {
    context.err << unreadable_documents_text(end.unreadable) << "\n";
    return 1;
  }
  return 0;
}

// Counts each document's items on the search's workers as they are found; nothing is printed
// while the search runs, and no item is held.
template <class Counter>
class CountingSink final : public ItemSink {
 public:
  explicit CountingSink(Counter& counter) : counter_(counter) {}
  void format(const Document&, std::span<const ResultItem> items,
              std::span<const std::u16string_view> spans, std::string&) const override {
    counter_.add(items, spans);
  }
  void write(std::string_view) override {}

 private:
  Counter& counter_;
};

CommandLineSyntax analysis_syntax(bool searches, std::initializer_list<const char*> options) {
  CommandLineSyntax syntax;
  if (searches) syntax.options = search_option_names();
  for (const char* option : options) syntax.options.insert(option);
  syntax.flags = {"--json"};
  return syntax;
}

}  // namespace

int run_freq_command(const std::vector<std::string>& args, CliContext& context) {
  ParsedCommandLine parsed =
      parse_command_line(args, analysis_syntax(false, {"--length", "--min"}));
  if (!parsed.line) return bad_arguments(context, parsed.error);
  const CommandLine& line = *parsed.line;
  const auto length = number_option(line, "--length", 1, 1, kMaxGramLength);
  if (!length) return refuse(context, Message::FrequencyLengthOutOfRange);
  const auto minimum = number_option(line, "--min", 1, 1, INT64_MAX);
  if (!minimum) return refuse(context, Message::MinimumOutOfRange);

  Session session(context.run_directory);
  int exit_code = 0;
  const auto ticks = cli_ticks(session, line.positionals, context, exit_code);
  if (!ticks) return exit_code;
  Outcome<std::vector<Document>> documents = session.ticked(*ticks);
  if (!documents) return refuse(context, documents.refusal());
  const FrequencyRequest request{static_cast<int>(*length), static_cast<std::uint64_t>(*minimum)};
  auto table = std::make_shared<const FrequencyTable>(count_frequencies(*documents, request));
  if (table->end.refusal) return pass_end(table->end, context);
  print_rows(line, context,
             {count_field("length", static_cast<unsigned long long>(table->length)),
              count_field("documents", table->documents), count_field("total", table->total),
              count_field("types", table->types)},
             *frequency_rows(table));
  return pass_end(table->end, context);
}

int run_collocates_command(const std::vector<std::string>& args, CliContext& context) {
  ParsedCommandLine parsed =
      parse_command_line(args, analysis_syntax(true, {"--length", "--min", "--sort"}));
  if (!parsed.line) return bad_arguments(context, parsed.error);
  const CommandLine& line = *parsed.line;
  CollocateRequest request;
  if (const auto sort = line.option("--sort")) {
    static const std::pair<const char*, CollocateSort> kSorts[] = {
        {"freq", CollocateSort::Freq},
        {"mi", CollocateSort::Mi},
        {"t", CollocateSort::T},
        {"ll", CollocateSort::Ll},
        {"logdice", CollocateSort::LogDice}};
    const auto found = std::find_if(std::begin(kSorts), std::end(kSorts),
                                    [&](const auto& s) { return *sort == s.first; });
    if (found == std::end(kSorts))
      return bad_arguments(context, "选项 --sort 的取值须为 freq、mi、t、ll 或 logdice");
    request.sort = found->second;
  }
  const auto length = number_option(line, "--length", 1, 1, kMaxCollocateLength);
  const auto minimum = number_option(line, "--min", 1, 1, INT64_MAX);

  Session session(context.run_directory);
  int exit_code = 0;
  CollocateCounter counter(length ? static_cast<int>(*length) : 1);
  CountingSink sink(counter);
  // The search's own checks (the keyword first) come before the analysis's.
  const SearchResults* results = run_cli_search(line, session, context, exit_code, &sink);
  if (!results) return exit_code;
  if (!length) return refuse(context, Message::CollocateLengthOutOfRange);
  if (!minimum) return refuse(context, Message::MinimumOutOfRange);
  request.length = static_cast<int>(*length);
  request.min_freq = static_cast<std::uint64_t>(*minimum);
  // The frequencies count over every document searched, with hits or not.
  const auto ticks = cli_ticks(session, line.positionals, context, exit_code);
  Outcome<std::vector<Document>> searched = session.ticked(*ticks);
  auto table = std::make_shared<const CollocateTable>(counter.finish(*searched, request));
  if (table->end.refusal) return pass_end(table->end, context);
  print_rows(line, context,
             {count_field("length", static_cast<unsigned long long>(table->length)),
              count_field("hits", table->hits), count_field("total", table->total),
              count_field("window", table->window)},
             *collocate_rows(table));
  return std::max(exit_code, pass_end(table->end, context));
}

int run_clusters_command(const std::vector<std::string>& args, CliContext& context) {
  ParsedCommandLine parsed =
      parse_command_line(args, analysis_syntax(true, {"--length", "--side"}));
  if (!parsed.line) return bad_arguments(context, parsed.error);
  CommandLine line = *parsed.line;
  ClusterRequest request;
  const std::optional<std::string> side = line.option("--side");
  if (!side || (*side != "left" && *side != "right" && *side != "hit"))
    return bad_arguments(context, "选项 --side 须为 left、right 或 hit");
  request.side = *side == "left"  ? ClusterSide::Left
                 : *side == "hit" ? ClusterSide::Hit
                                  : ClusterSide::Right;
  const auto length = number_option(line, "--length", 2, 1, kMaxClusterLength);
  if (length) request.length = static_cast<int>(*length);
  // The items' windows must reach k characters on the side counted (a character outside the
  // basic plane takes two), whatever the display counts given.
  const std::string reach =
      std::to_string(request.side == ClusterSide::Hit ? 0 : 2 * request.length);
  line.options["--left"] = line.options["--right"] = reach;

  Session session(context.run_directory);
  int exit_code = 0;
  ClusterCounter counter(request);
  CountingSink sink(counter);
  const SearchResults* results = run_cli_search(line, session, context, exit_code, &sink);
  if (!results) return exit_code;
  if (!length && request.side != ClusterSide::Hit)
    return refuse(context, Message::ClusterLengthOutOfRange);
  auto table = std::make_shared<const ClusterTable>(counter.finish());
  print_rows(line, context,
             {"\"side\":" + json_string(std::string_view(*side)),
              count_field("length", static_cast<unsigned long long>(table->length)),
              count_field("hits", table->hits), count_field("counted", table->counted)},
             *cluster_rows(table));
  return exit_code;
}

}  // namespace lantaro
