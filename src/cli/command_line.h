#pragma once
// Arguments of lantaro-cli: options ("--name value", "--name=value"), flags ("--json") and
// positional arguments; "--" ends the options. Each command states which options it takes.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/common/outcome.h"

namespace lantaro {

struct CommandLineSyntax {
  std::set<std::string> options;  // take a value, e.g. "--keyword"
  std::set<std::string> flags;    // take none, e.g. "--json"
  // Options whose values, and whether the positional arguments, name files outside the library:
  // any other argument is text, which must be UTF-8.
  std::set<std::string> file_options;
  bool file_positionals = false;
};

struct CommandLine {
  std::vector<std::string> positionals;
  std::map<std::string, std::string> options;
  std::set<std::string> flags;

  bool has_flag(const std::string& name) const { return flags.count(name) > 0; }
  std::optional<std::string> option(const std::string& name) const;
};

// The line, or what is wrong with the arguments, in Chinese (UTF-8).
using ParsedCommandLine = Outcome<CommandLine, std::string>;

// An option given twice, an unknown option, a missing value or text that is not UTF-8 (typed in a
// terminal of another code page) is an error.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args,
                                     const CommandLineSyntax& syntax);

}  // namespace lantaro
