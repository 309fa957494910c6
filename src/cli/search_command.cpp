#include "cli/search_command.h"

#include <optional>

namespace lantaro {

int run_search_command(const std::vector<std::string>& args, CliContext& context) {
  const SearchOptionParser search_options;
  CommandLineSyntax syntax;
  search_options.add_to(syntax);
  syntax.options.insert({"--sort", "--collate"});
  syntax.flags.insert("--json");
  ParsedCommandLine parsed = parse_command_line(args, syntax);
  if (!parsed) return bad_arguments(context, parsed.refusal());
  const std::optional<ResultOrder> order = cli_result_order(*parsed, context);
  if (!order) return 2;
  const std::optional<Collation> collation = cli_collation(*parsed, context);
  if (!collation) return 2;
  const bool json = parsed->has_flag("--json");
  int exit_code = 0;
  Session& session = library_session(context);
  // In document order the items are printed while the search goes on, never held; another order
  // needs them all first. A refusal comes before any item, so it still prints nothing on out.
  Printer out(context.out);
  SearchItemPrinter items(out, json);
  const bool streamed = *order == ResultOrder::Document;
  const CliSearch search{search_options.form(*parsed), parsed->positionals,
                         streamed ? &items : nullptr};
  const SearchResults* results = run_cli_search(search, session, context, exit_code);
  if (!results) return exit_code;
  items.begin();
  if (!streamed) {
    session.sort_shown(*order, *collation);
    print_search_items(out, session.shown(), json);
  }
  print_search_tail(out, *results, json);
  out.flush();
  context.out.flush();
  return exit_code;
}

}  // namespace lantaro
