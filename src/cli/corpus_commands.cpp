#include "cli/corpus_commands.h"

#include <filesystem>
#include <optional>
#include <ostream>

#include "cli/command_line.h"
#include "engine/common/messages.h"
#include "engine/common/text.h"
#include "engine/corpus/library_edit.h"
#include "engine/corpus/library_tree.h"
#include "engine/session/session.h"

namespace lantaro {
namespace {

int report(CliContext& context, Message message, Message success) {
  std::ostream& stream = message == success ? context.out : context.err;
  stream << message_text(message) << "\n";
  return message == success ? 0 : 1;
}

// The folder a --to or --in argument names, as the search's paths are read ("a\\b/", "/a/b" and
// "./a" name "a/b" or "a"; "/" and "." the top level), or nothing after telling that the library
// holds no such folder: a mistyped location is a slip in the arguments, as a mistyped path is.
std::optional<std::string> location_argument(CliContext& context, const LibraryTree& library,
                                             const std::string& text) {
  const std::optional<std::string> location = normalised_library_path(text);
  if (location && location->empty()) return std::string();
  const std::optional<std::size_t> item = location ? library.find(*location) : std::nullopt;
  if (item && library[*item].is_directory) return library[*item].relative_path;
  context.err << (item ? "此路径是文献，不是目录：" : "语料库中没有此路径：") << text << "\n";
  return std::nullopt;
}

int bad_usage(CliContext& context, const std::string& what, const char* usage) {
  std::string text = what;
  text.append("\n用法：lantaro-cli ").append(usage);
  return bad_arguments(context, text);
}

}  // namespace

std::string format_library_listing(const LibraryTree& tree) {
  std::size_t width = std::to_string(tree.empty() ? 0 : tree.size() - 1).size();
  std::string text;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const LibraryItem& item = tree[i];
    std::string index = std::to_string(i);
    text.append(width - index.size(), ' ');
    text += index;
    text += "  ";
    text.append(item.depth * 2, ' ');
    text += utf16_to_utf8(item.label);
    if (item.is_directory) text += '/';
    text += '\n';
  }
  return text;
}

int run_list_command(const std::vector<std::string>& args, CliContext& context) {
  const char* usage = "list";
  ParsedCommandLine parsed = parse_command_line(args, {});
  if (!parsed) return bad_usage(context, parsed.refusal(), usage);
  if (!parsed->positionals.empty())
    return bad_usage(context, "多余的参数：" + parsed->positionals.front(), usage);
  if (corpus_folder_unusable(context.run_directory.corpus_path())) {
    context.err << corpus_folder_unusable_message(context.run_directory.corpus_folder()) << "\n";
    return 1;
  }
  context.out << format_library_listing(library_session(context).library());
  return 0;
}

int run_import_command(const std::vector<std::string>& args, CliContext& context) {
  const char* usage = "import 文件 --name 名称 [--to 目录] [--yes]";
  CommandLineSyntax syntax;
  syntax.options = {"--name", "--to"};
  syntax.flags = {"--yes"};
  syntax.file_positionals = true;  // the file to import
  ParsedCommandLine parsed = parse_command_line(args, syntax);
  if (!parsed) return bad_usage(context, parsed.refusal(), usage);
  const CommandLine& line = *parsed;
  if (line.positionals.size() > 1)
    return bad_usage(context, "多余的参数：" + line.positionals[1], usage);

  ImportRequest request;
  if (!line.positionals.empty()) {
    request.source_file = line.positionals.front();
    // A mistyped file is a slip in the arguments; the window's dialog only offers files.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_from_utf8(request.source_file), ec))
      return bad_arguments(context, "找不到要导入的文件：" + request.source_file);
  }
  request.display_name = line.option("--name").value_or("");
  // Not the command's library session: a folder elsewhere that cannot be listed is no failure of
  // an import.
  Session session(context.run_directory);
  // Without --to the document goes to the top level of the library.
  request.location =
      location_argument(context, session.library(), line.option("--to").value_or(""));
  if (!request.location) return 2;

  bool replace = line.has_flag("--yes");
  ImportOutcome outcome = session.import_document(request, [&](std::string_view name) {
    if (!replace)
      context.err << replace_document_question(name) << message_text(Message::ReplaceWithYes)
                  << "\n";
    return replace;
  });
  return report(context, outcome.message, Message::ImportSucceeded);
}

int run_mkdir_command(const std::vector<std::string>& args, CliContext& context) {
  const char* usage = "mkdir 名称 [--in 目录]";
  CommandLineSyntax syntax;
  syntax.options = {"--in"};
  ParsedCommandLine parsed = parse_command_line(args, syntax);
  if (!parsed) return bad_usage(context, parsed.refusal(), usage);
  const CommandLine& line = *parsed;
  if (line.positionals.size() > 1)
    return bad_usage(context, "多余的参数：" + line.positionals[1], usage);
  std::string name = line.positionals.empty() ? std::string() : line.positionals.front();
  Session session(context.run_directory);
  const std::optional<std::string> parent =
      location_argument(context, session.library(), line.option("--in").value_or(""));
  if (!parent) return 2;
  return report(context, session.create_directory(name, *parent), Message::DirectoryCreated);
}

}  // namespace lantaro
