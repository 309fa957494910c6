#pragma once
// The search options every command that searches takes, read in one place, and the search they
// describe run through the session. A new search option goes here: its name in kSearchOptions and
// its box text in search_form().
//
//   --keyword TEXT [--mode TEXT] [--n N] [--left L] [--right R] [--fold 繁简|异体] [--regex]
//   [PATH...]
//
// --fold: keyword characters also find their simplified and traditional (繁简) or all variant
// (异体) forms. --regex: the keyword is one regular expression (not split at spaces; the mode
// and --n do not apply). The --json output then lists the texts the hits had as "forms".
//
// PATH: documents or directories below the corpus folder, "/"-separated, documents with or
// without ".txt"; none (or "/") means the whole library.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_context.h"
#include "cli/command_line.h"
#include "engine/retrieval/result_order.h"
#include "engine/retrieval/search_request.h"
#include "engine/retrieval/searcher.h"
#include "engine/session/session.h"

namespace lantaro {

// The search options of one command. `mode_name` is what the combination mode is called there:
// --mode, or --search-mode where the command's own --mode means something else.
class SearchOptionParser {
 public:
  explicit SearchOptionParser(std::string mode_name = "--mode")
      : mode_name_(std::move(mode_name)) {}

  // Adds the options (each takes a value) and the flag --regex to a command's syntax.
  void add_to(CommandLineSyntax& syntax) const;
  // Whether the line asks for a search at all (it gives --keyword).
  static bool searching(const CommandLine& line);
  // The search bar's texts as the options give them; those left out keep the bar's initial texts.
  SearchForm form(const CommandLine& line) const;
  // Options that shape a search mean nothing without one: the message naming the first such
  // option given without --keyword, or none.
  std::optional<std::string> without_keyword(const CommandLine& line) const;

 private:
  std::string mode_name_;
};

// A search as the command line asks for it.
struct CliSearch {
  SearchForm form;
  std::vector<std::string> paths;  // the PATH arguments
  ItemSink* sink = nullptr;        // see SearchOptions::sink
};

// The whole search through the session, whose last search it becomes. A refusal is on
// context.err (exit_code 1, or 2 for an unknown PATH, a combination mode that names neither mode or
// a count of --n, --left or --right that is not a whole number from 0 to 100000) and gives null.
// Documents that could not be read are named on context.err (the results are still returned;
// exit_code is then 1, otherwise 0). With a sink the items go there as they are found and the
// results hold none.
const SearchResults* run_cli_search(const CliSearch& search, Session& session, CliContext& context,
                                    int& exit_code);

// The ticks PATH arguments set, as the user ticks items in the tree (see
// Session::ticks_for_paths). A PATH that names nothing in the library -> a message naming it on
// context.err, exit_code 2.
std::optional<std::vector<unsigned char>> cli_ticks(const Session& session,
                                                    const std::vector<std::string>& paths,
                                                    CliContext& context, int& exit_code);

// The documents the PATHs name, read for a command that works on whole texts (extract, export
// without a search): `documents` and `texts` of the result, no items. The tick checks refuse as
// the search does; unreadable documents are named on err, left out, and set exit_code to 1 so
// that a partial run never passes as complete.
std::optional<ResultList> read_cli_documents(const std::vector<std::string>& paths,
                                             Session& session, CliContext& context, int& exit_code);

// The --sort option's order (document order when it is absent); empty, with the message on err,
// when its value is none of the three.
std::optional<ResultOrder> cli_result_order(const CommandLine& line, CliContext& context);

// The --collate option's collation (code points when it is absent); empty, with the message on
// err, when its value is none of the three or --sort does not sort by a context.
std::optional<Collation> cli_collation(const CommandLine& line, CliContext& context);

}  // namespace lantaro
