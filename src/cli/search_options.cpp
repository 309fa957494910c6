/*
 * Reads a command line's search options into a SearchForm and runs the search they describe
 * through the session, reporting each refusal on context.err together with an exit code.
 * kSearchOptions maps each option to a SearchForm box, and add_to, form and without_keyword all
 * walk it, putting the parser's own mode name in place of "--mode", so a command's syntax, parsing
 * and checks stay in step. run_cli_search and read_cli_documents both begin with cli_ticks, which
 * turns PATH arguments into ticks. cli_result_order and cli_collation read --sort and --collate,
 * and cli_collation also looks at --sort.
 */
#include "cli/search_options.h"

#include <array>

#include "engine/common/messages.h"
#include "engine/common/text.h"

namespace lantaro {
namespace {

// Each option and the box of the search bar it fills; the combination mode's name is the
// command's own.
constexpr std::string_view kModeOption = "--mode";
// box points to a std::u16string member of SearchForm, so form() fills any option's box through
// form.*option.box with no switch per option.
struct FormOption {
  std::string_view name;
  std::u16string SearchForm::*box;
};
// The order matters to without_keyword: of the options given without --keyword, the first in this
// array is the one its message names.
constexpr std::array<FormOption, 6> kSearchOptions = {{
    {"--keyword", &SearchForm::keyword_text},
    {kModeOption, &SearchForm::mode_text},
    {"--n", &SearchForm::n_text},
    {"--left", &SearchForm::left_text},
    {"--right", &SearchForm::right_text},
    {"--fold", &SearchForm::fold_text},
}};
// The search bar's 正则 box.
constexpr std::string_view kPatternFlag = "--regex";

}  // namespace

void SearchOptionParser::add_to(CommandLineSyntax& syntax) const {
  for (const FormOption& option : kSearchOptions)
    syntax.options.insert(option.name == kModeOption ? mode_name_ : std::string(option.name));
  syntax.flags.insert(std::string(kPatternFlag));
}

bool SearchOptionParser::searching(const CommandLine& line) {
  // Only --keyword decides whether there is a search; other search options given alone are caught
  // by without_keyword.
  return line.option("--keyword").has_value();
}

SearchForm SearchOptionParser::form(const CommandLine& line) const {
  SearchForm form;
  for (const FormOption& option : kSearchOptions) {
    const std::string name = option.name == kModeOption ? mode_name_ : std::string(option.name);
    // An option that is left out leaves its box untouched, so the SearchForm's initial text stays;
    // a given value is converted from UTF-8 to UTF-16.
    if (const std::optional<std::string> value = line.option(name))
      form.*option.box = utf8_to_utf16(*value);
  }
  form.pattern = line.has_flag(std::string(kPatternFlag));
  return form;
}

std::optional<std::string> SearchOptionParser::without_keyword(const CommandLine& line) const {
  // With --keyword present nothing is refused here, whatever else is given.
  if (searching(line)) return std::nullopt;
  for (const FormOption& option : kSearchOptions) {
    const std::string name = option.name == kModeOption ? mode_name_ : std::string(option.name);
    // Example: "--n 3 --left 5" without --keyword gives "选项 --n 须与 --keyword 一起使用", because --n
    // comes before --left in kSearchOptions.
    if (line.option(name)) return "选项 " + name + " 须与 --keyword 一起使用";
  }
  if (line.has_flag(std::string(kPatternFlag)))
    return "选项 " + std::string(kPatternFlag) + " 须与 --keyword 一起使用";
  return std::nullopt;
}

std::optional<std::vector<unsigned char>> cli_ticks(const Session& session,
                                                    const std::vector<std::string>& paths,
                                                    CliContext& context, int& exit_code) {
  std::string unknown;
  std::optional<std::vector<unsigned char>> ticks = session.ticks_for_paths(paths, &unknown);
  if (!ticks) {
    // ticks_for_paths fills unknown with the PATH that named nothing; the caller must still check
    // the empty result, since exit_code alone does not stop it.
    context.err << "语料库中没有此路径：" << unknown << "\n";
    exit_code = 2;
  }
  return ticks;
}

const SearchResults* run_cli_search(const CliSearch& search, Session& session, CliContext& context,
                                    int& exit_code) {
  // The window's box takes any text, and all but the second mode's name mean the first mode; an
  // option naming neither is a slip that would silently search the other way.
  const std::u16string_view mode = trim_blanks(search.form.mode_text);
  // The mode is compared after trimming blanks, so surrounding spaces are accepted; any other text
  // gives bad_arguments' exit code and no search.
  if (mode != kExactGapModeText && mode != kWithinRangeModeText) {
    exit_code = bad_arguments(context, "组合模式只能是“" + utf16_to_utf8(kExactGapModeText) +
                                           "”或“" + utf16_to_utf8(kWithinRangeModeText) + "”");
    return nullptr;
  }
  std::optional<std::vector<unsigned char>> ticks =
      cli_ticks(session, search.paths, context, exit_code);
  if (!ticks) return nullptr;
  SearchOptions options;
  options.kept_document_bytes = 0;  // texts are only ever read again (extraction), never shown
  options.sink = search.sink;
  Outcome<const SearchResults*> results = session.search(*ticks, search.form, options);
  if (!results) {
    exit_code = refuse(context, results.refusal_text());
    // The numbers and the fold level come from options here, not from boxes: a bad one is a bad
    // argument.
    if (results.refusal() == Message::CountOutOfRange ||
        results.refusal() == Message::UnknownFoldLevel)
      exit_code = 2;
    return nullptr;
  }
  // Set on success so that a value the caller passed in never outlives a completed search.
  exit_code = 0;
  if (!(*results)->unreadable.empty()) {
    context.err << unreadable_documents_text((*results)->unreadable) << "\n";
    exit_code = 1;  // the user must know that not everything was searched
  }
  return *results;
}

std::optional<ResultList> read_cli_documents(const std::vector<std::string>& paths,
                                             Session& session, CliContext& context,
                                             int& exit_code) {
  std::optional<std::vector<unsigned char>> ticks = cli_ticks(session, paths, context, exit_code);
  if (!ticks) return std::nullopt;
  Outcome<std::vector<Document>> documents = session.ticked(*ticks);
  if (!documents) {
    exit_code = refuse(context, documents.refusal());
    return std::nullopt;
  }
  // Documents that cannot be read are left out of read.list, and only their names reach err.
  ReadDocuments read = session.read_documents(std::move(*documents));
  exit_code = 0;
  if (!read.unreadable.empty()) {
    context.err << unreadable_documents_text(read.unreadable) << "\n";
    exit_code = 1;
  }
  return std::move(read.list);
}

std::optional<ResultOrder> cli_result_order(const CommandLine& line, CliContext& context) {
  const std::optional<std::string> name = line.option("--sort");
  // An absent --sort is no error: document order, with no message.
  if (!name) return ResultOrder::Document;
  std::optional<ResultOrder> order = result_order_from_name(*name);
  if (!order) context.err << "选项 --sort 的取值须为 document、left 或 right\n";
  return order;
}

std::optional<Collation> cli_collation(const CommandLine& line, CliContext& context) {
  const std::optional<std::string> name = line.option("--collate");
  // An absent --collate is accepted whatever --sort says.
  if (!name) return Collation::CodePoint;
  std::optional<Collation> collation = collation_from_name(*name);
  if (!collation) {
    context.err << "选项 --collate 的取值须为 codepoint、pinyin 或 strokes\n";
    return std::nullopt;
  }
  const std::optional<std::string> sort = line.option("--sort");
  // Example: "--sort left --collate pinyin" passes; "--collate pinyin" alone or with "--sort
  // document" is refused. A --sort value that is none of the three passes here, because
  // cli_result_order rejects it first in the search command.
  if (!sort || *sort == "document") {
    // Document order compares no characters: the option would silently do nothing.
    context.err << "选项 --collate 须与 --sort left 或 --sort right 一起使用\n";
    return std::nullopt;
  }
  return collation;
}

}  // namespace lantaro
