#pragma once
// lantaro-cli search.
//
//   search --keyword TEXT [--mode TEXT] [--n N] [--left L] [--right R]
//          [--sort document|left|right [--collate codepoint|pinyin|strokes]] [--json] [PATH...]
//
// The search options and PATHs are read as every searching command reads them
// (search_options.h), and the output is printed by the one printer (printer.h). --sort: the
// result list's orders (result_order.h); document order when left out. --collate: how a sort by
// context compares characters (collation.h); by code point when left out. Exit codes: 0 done, 1
// a refusal (its message on err) or documents that could not be read, 2 arguments that are off
// (an unknown PATH and a count that is not a whole number from 0 to 100000 included).

#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "cli/printer.h"
#include "cli/search_options.h"

namespace lantaro {

int run_search_command(const std::vector<std::string>& args, CliContext& context);

}  // namespace lantaro
