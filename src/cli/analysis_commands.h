#pragma once
// lantaro-cli freq, collocates and clusters: the analysis window's tables on the command line,
// the same rows and numbers (engine/analysis/analysis_rows.h).
//
//   freq [--length N] [--min F] [--fold 繁简|异体] [--json] [PATH...]
//   collocates --keyword K [search options] [--length N] [--min O]
//              [--sort freq|mi|t|ll|logdice] [--json] [PATH...]
//   clusters --keyword K [search options] --side left|right|hit [--length K] [--json] [PATH...]
//
// Text output: a tab-separated table under a header row of the JSON names. --json: one object
// with the counts and "items". A request that cannot be computed (no keyword, a length out of
// range, a table too large for memory) gets its message and exit code 1, as the search does.

#include <string>
#include <vector>

#include "cli/cli_context.h"

namespace lantaro {

int run_freq_command(const std::vector<std::string>& args, CliContext& context);
int run_collocates_command(const std::vector<std::string>& args, CliContext& context);
int run_clusters_command(const std::vector<std::string>& args, CliContext& context);

}  // namespace lantaro
