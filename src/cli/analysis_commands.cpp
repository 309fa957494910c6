#include "cli/analysis_commands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "cli/command_line.h"
#include "cli/printer.h"
#include "cli/search_options.h"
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

// One cell as the printer writes table cells: text as UTF-8 or as a JSON string.
void append_cell(std::string& out, const CellValue& value, bool json) {
  if (const auto* n = std::get_if<double>(&value)) {
    append_double(out, *n);
    return;
  }
  const auto* text = std::get_if<std::u16string>(&value);
  const std::u16string_view view = text ? std::u16string_view(*text) : std::u16string_view();
  if (!json) {
    const std::size_t at = out.size();
    append_utf8(out, view);
    blank_row_breaks(out, at);
    return;
  }
  out += '"';
  append_json_escaped(out, view);
  out += '"';
}

// The table as the command line asked for it: JSON with the counts `head` (each "name":value)
// before its "items", or text under a header row. The JSON names head the text output too, so
// that scripts read one set of names. Each row goes straight into the printer's block, with no
// cells of its own: a frequency list of millions of n-grams spends its time counting, not
// printing.
void print_rows(const CommandLine& line, CliContext& context,
                std::initializer_list<std::string> head, const AnalysisRows& rows) {
  Printer out(context.out);
  const bool json = line.has_flag("--json");
  const std::span<const AnalysisColumn> columns = rows.columns();
  std::string& block = out.block();
  if (json) {
    block += '{';
    bool first = true;
    for (const std::string& field : head) {
      if (!first) block += ',';
      block += field;
      first = false;
    }
    block += ",\"items\":[";
  } else {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c) block += '\t';
      block += columns[c].key;
    }
    block += '\n';
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (json) block += r ? ",\n{" : "\n{";
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (json) {
        if (c) block += ',';
        block += '"';
        block += columns[c].key;
        block += "\":";
      } else if (c) {
        block += '\t';
      }
      append_cell(block, rows.cell(r, c), json);
    }
    block += json ? "}" : "\n";
    if (out.full()) out.flush();
  }
  if (json) block += "]}\n";
  out.flush();
  context.out.flush();
}

std::string count_field(const char* name, unsigned long long value) {
  return std::string("\"") + name + "\":" + std::to_string(value);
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
  CountingSink(Counter& counter, bool offsets) : counter_(counter), offsets_(offsets) {}
  void format(const Document&, std::span<const ResultItem> items,
              std::span<const std::u16string_view> spans, std::string&) const override {
    counter_.add(items, spans);
  }
  void write(std::string_view) override {}
  bool wants_offsets() const override { return offsets_; }
  bool wants_documents() const override {
    if constexpr (requires { counter_.counts_documents(); })
      return counter_.counts_documents();
    else
      return false;
  }
  void read(std::u16string_view text) const override {
    if constexpr (requires { counter_.counts_documents(); }) counter_.add_document(text);
  }

 private:
  Counter& counter_;
  bool offsets_;
};

CommandLineSyntax analysis_syntax(const SearchOptionParser* search,
                                  std::initializer_list<const char*> options) {
  CommandLineSyntax syntax;
  if (search) search->add_to(syntax);
  for (const char* option : options) syntax.options.insert(option);
  syntax.flags.insert("--json");  // beside the search's own flags
  return syntax;
}

}  // namespace

int run_freq_command(const std::vector<std::string>& args, CliContext& context) {
  ParsedCommandLine parsed =
      parse_command_line(args, analysis_syntax(nullptr, {"--length", "--min", "--fold"}));
  if (!parsed) return bad_arguments(context, parsed.refusal());
  const CommandLine& line = *parsed;
  const std::optional<FoldLevel> fold =
      fold_level_from_name(utf8_to_utf16(line.option("--fold").value_or("")));
  if (!fold) return bad_arguments(context, message_text(Message::UnknownFoldLevel));
  const auto length = number_option(line, "--length", 1, 1, kMaxGramLength);
  if (!length) return refuse(context, Message::FrequencyLengthOutOfRange);
  const auto minimum = number_option(line, "--min", 1, 1, INT64_MAX);
  if (!minimum) return refuse(context, Message::MinimumOutOfRange);

  Session& session = library_session(context);
  int exit_code = 0;
  const auto ticks = cli_ticks(session, line.positionals, context, exit_code);
  if (!ticks) return exit_code;
  Outcome<std::vector<Document>> documents = session.ticked(*ticks);
  if (!documents) return refuse(context, documents.refusal());
  const FrequencyRequest request{static_cast<int>(*length), static_cast<std::uint64_t>(*minimum),
                                 *fold};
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
  const SearchOptionParser search_options;
  ParsedCommandLine parsed =
      parse_command_line(args, analysis_syntax(&search_options, {"--length", "--min", "--sort"}));
  if (!parsed) return bad_arguments(context, parsed.refusal());
  const CommandLine& line = *parsed;
  CollocateRequest request;
  if (const auto sort = line.option("--sort")) {
    static constexpr std::pair<const char*, CollocateSort> kSorts[] = {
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

  Session& session = library_session(context);
  int exit_code = 0;
  CollocateCounter counter(length ? static_cast<int>(*length) : 1);
  // A window position shared by two hits is told by its place in the document.
  CountingSink sink(counter, true);
  // The search's own checks (the keyword first) come before the analysis's.
  const SearchResults* results = run_cli_search(
      {search_options.form(line), line.positionals, &sink}, session, context, exit_code);
  if (!results) return exit_code;
  if (!length) return refuse(context, Message::CollocateLengthOutOfRange);
  if (!minimum) return refuse(context, Message::CoOccurrenceMinimumOutOfRange);
  request.length = static_cast<int>(*length);
  request.min_freq = static_cast<std::uint64_t>(*minimum);
  request.fold = results->request.fold;
  // The frequencies count over every document searched, with hits or not: as the search read
  // them, or read again.
  std::shared_ptr<const CollocateTable> table;
  if (counter.counts_documents()) {
    table = std::make_shared<const CollocateTable>(counter.finish(request));
  } else {
    const auto ticks = cli_ticks(session, line.positionals, context, exit_code);
    Outcome<std::vector<Document>> searched = session.ticked(*ticks);
    table = std::make_shared<const CollocateTable>(counter.finish(*searched, request));
  }
  if (table->end.refusal) return pass_end(table->end, context);
  print_rows(line, context,
             {count_field("length", static_cast<unsigned long long>(table->length)),
              count_field("hits", table->hits), count_field("total", table->total),
              count_field("window", table->window)},
             *collocate_rows(table));
  return std::max(exit_code, pass_end(table->end, context));
}

int run_clusters_command(const std::vector<std::string>& args, CliContext& context) {
  const SearchOptionParser search_options;
  CommandLineSyntax syntax = analysis_syntax(&search_options, {"--length", "--side"});
  // The display counts would be taken and then ignored: a cluster's reach is its length.
  syntax.options.erase("--left");
  syntax.options.erase("--right");
  ParsedCommandLine parsed = parse_command_line(args, syntax);
  if (!parsed) return bad_arguments(context, parsed.refusal());
  const CommandLine& line = *parsed;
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
  SearchForm form = search_options.form(line);
  form.left_text = form.right_text =
      utf8_to_utf16(std::to_string(request.side == ClusterSide::Hit ? 0 : 2 * request.length));

  // A fold level the search refuses never reaches the counting.
  request.fold = fold_level_from_name(form.fold_text).value_or(FoldLevel::None);
  Session& session = library_session(context);
  int exit_code = 0;
  ClusterCounter counter(request);
  // Clusters read only the items' own characters, never their places.
  CountingSink sink(counter, false);
  const SearchResults* results =
      run_cli_search({form, line.positionals, &sink}, session, context, exit_code);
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
