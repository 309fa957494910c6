#pragma once
// lantaro-cli as a whole: picks the run directory and the command from the arguments and runs it.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/common/run_directory.h"

namespace lantaro {

struct CliStreams {
  std::ostream& out;
  std::ostream& err;
  std::istream* in = nullptr;
};

// The process exit code for the arguments (UTF-8, without the program's name). `own` is the run
// directory used unless --root names another.
int run_cli(std::vector<std::string> args, const RunDirectory& own, CliStreams streams);

}  // namespace lantaro
