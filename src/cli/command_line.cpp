/*
 * Splits lantaro-cli arguments into positionals, flags and valued options against a
 * CommandLineSyntax, stopping at the first error with a Chinese message. Text arguments must be
 * valid UTF-8; those the syntax marks as file names are exempt.
 */
#include "cli/command_line.h"

#include "engine/common/text.h"

namespace lantaro {
namespace {

// Not echoed: bytes of another code page would only print as garbage.
constexpr const char* kNotUtf8 = "不是 UTF-8 文本（请把终端的编码设为 UTF-8）";

}  // namespace

std::optional<std::string> CommandLine::option(const std::string& name) const {
  auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

ParsedCommandLine parse_command_line(const std::vector<std::string>& args,
                                     const CommandLineSyntax& syntax) {
  CommandLine line;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--", every argument is positional, even a later "--". So are "-", "-x" and any other
    // argument not starting with two dashes.
    if (options_ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (!syntax.file_positionals && !is_valid_utf8(arg)) return std::string("参数") + kNotUtf8;
      line.positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // The split is at the first '=': "--a=b=c" gives the name "--a" and the value "b=c", and
    // "--a=" gives an empty value.
    if (auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (syntax.flags.count(name)) {
      if (value) return "选项 " + name + " 不带取值";
      line.flags.insert(name);
      continue;
    }
    if (!syntax.options.count(name)) return "未知选项：" + name;
    if (!value) {
      if (i + 1 >= args.size()) return "选项 " + name + " 缺少取值";
      // The next argument is taken as the value even if it starts with "--".
      value = args[++i];
    }
    if (!syntax.file_options.count(name) && !is_valid_utf8(*value))
      return "选项 " + name + " 的取值" + kNotUtf8;
    // A repeated option is refused even when both values are the same.
    if (!line.options.emplace(name, *value).second) return "选项 " + name + " 重复出现";
  }
  return line;
}

}  // namespace lantaro
