#include "cli/cli_program.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "cli/analysis_commands.h"
#include "cli/cli_context.h"
#include "cli/corpus_commands.h"
#include "cli/export_command.h"
#include "cli/extract_command.h"
#include "cli/search_command.h"
#include "cli/settings_command.h"
#include "engine/common/text.h"
#include "engine/corpus/library_tree.h"

namespace lantaro {
namespace {

struct CommandEntry {
  const char* name;
  CliCommand run;
  const char* summary;  // what it does, or how it is called
  const char* usage;    // how it is called, when the summary does not say
  // Whether the command only reads the library: import and mkdir make the corpus folder.
  bool reads_library;
};

const std::vector<CommandEntry>& commands() {
  static const std::vector<CommandEntry> table = {
      {"settings", run_settings_command, "打印 ini/sys.ini 中的上下文取字数", "settings", false},
      {"list", run_list_command, "以缩进树形列出语料库及条目序号", "list", true},
      {"import", run_import_command, "import 文件 --name 名称 [--to 目录] [--yes]", nullptr, false},
      {"mkdir", run_mkdir_command, "mkdir 名称 [--in 目录]", nullptr, false},
      {"search", run_search_command,
       "search --keyword 关键词 [--mode 模式] [--n N] [--left L] [--right R] "
       "[--fold 繁简|异体] [--regex] [--sort document|left|right [--collate "
       "codepoint|pinyin|strokes]] [--json] [路径...]",
       nullptr, true},
      {"extract", run_extract_command,
       "extract --mode dialogue|narrative|all [--corner-quotes] [--threads N] [--json] "
       "[--keyword 关键词 "
       "[--search-mode 模式] [--n N] [--left L] [--right R] [--fold 繁简|异体] [--regex]] "
       "[路径...]",
       nullptr, true},
      {"export", run_export_command,
       "export --txt 文件 | --xlsx 文件 [--extract 方式 [--corner-quotes] [--threads N]] "
       "[--keyword 关键词 "
       "[--mode 模式] [--n N] [--left L] [--right R] [--fold 繁简|异体] [--regex]] "
       "[--sort document|left|right "
       "[--collate codepoint|pinyin|strokes]] [路径...]",
       nullptr, true},
      {"freq", run_freq_command,
       "freq [--length N] [--min F] [--fold 繁简|异体] [--json] [路径...]", nullptr, true},
      {"collocates", run_collocates_command,
       "collocates --keyword 关键词 [--mode 模式] [--n N] [--left L] [--right R] "
       "[--fold 繁简|异体] [--regex] [--length N] [--min O] [--sort freq|mi|t|ll|logdice] [--json] "
       "[路径...]",
       nullptr, true},
      {"clusters", run_clusters_command,
       "clusters --keyword 关键词 [--mode 模式] [--n N] [--fold 繁简|异体] [--regex] "
       "--side left|right|hit [--length K] [--json] [路径...]",
       nullptr, true},
  };
  return table;
}

// The two values of a search's 模式, which no usage line has room for.
constexpr const char* kModeValues =
    "模式：两关键词间隔字符数（默认）或 第二词在字符数范围（extract 中写作 --search-mode）\n";

void print_usage(std::ostream& out) {
  out << "用法：lantaro-cli [--root 运行目录] 命令 [参数...]\n"
         "      lantaro-cli --version\n\n命令：\n";
  for (const auto& c : commands()) out << "  " << c.name << "\t" << c.summary << "\n";
  out << "\n" << kModeValues << "退出码：0 成功，1 被拒绝或失败，2 参数有误\n";
}

// Takes --root and its value out of the arguments (it may stand anywhere before "--"): its value,
// or nothing; a refusal when the value is missing.
Outcome<std::optional<std::string>, std::string> take_root(std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    const auto at = args.begin() + static_cast<std::ptrdiff_t>(i);
    if (args[i] == "--root") {
      if (i + 1 >= args.size()) return std::string("选项 --root 缺少取值");
      std::string value = args[i + 1];
      args.erase(at, at + 2);
      return std::optional<std::string>(std::move(value));
    }
    if (args[i].rfind("--root=", 0) == 0) {
      std::string value = args[i].substr(7);
      args.erase(at);
      return std::optional<std::string>(std::move(value));
    }
  }
  return std::optional<std::string>();
}

bool asks_for_help(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

bool is_folder(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// Output lost on the way (a full disk, a closed pipe) is a failure a script must be told of.
int with_output_checked(CliStreams& streams, int exit_code) {
  streams.out.flush();
  if (streams.out) return exit_code;
  streams.err << "输出写入失败：结果没有全部写出（磁盘已满或输出已关闭）\n";
  return std::max(exit_code, 1);
}

// Documents in folders the library's reading could not list were left out of the command's work:
// said last, and the command fails, as it does for documents it could not read.
int with_unlisted_folders_told(CliContext& context, int exit_code) {
  if (!context.session) return exit_code;
  const std::string text = context.session->unlisted_folders_text();
  if (text.empty()) return exit_code;
  context.err << text << "\n";
  return std::max(exit_code, 1);
}

int run_arguments(std::vector<std::string> args, const RunDirectory& own, CliStreams streams) {
  const auto root = take_root(args);
  if (!root) {
    streams.err << root.refusal() << "\n";
    return 2;
  }
  // A mistyped run directory would otherwise read as an empty library.
  const RunDirectory run_directory = *root ? RunDirectory(**root) : own;
  if (*root && !is_folder(path_from_utf8(**root))) {
    streams.err << "运行目录不存在或不是文件夹：" << **root << "\n";
    return 2;
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    print_usage(args.empty() ? streams.err : streams.out);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    streams.out << "lantaro-cli V1.0\n";
    return 0;
  }
  for (const auto& c : commands()) {
    if (args[0] != c.name) continue;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (asks_for_help(rest)) {
      const std::string_view usage = c.usage ? c.usage : c.summary;
      streams.out << "用法：lantaro-cli [--root 运行目录] " << usage << "\n";
      if (usage.find("模式]") != std::string_view::npos) streams.out << kModeValues;
      return 0;
    }
    // Only a missing one: a corpus folder that is a file has the commands' own message.
    if (c.reads_library && corpus_folder_missing(run_directory.corpus_path())) {
      streams.err << "运行目录中没有语料文件夹：" << run_directory.corpus_folder() << "\n";
      return 1;
    }
    CliContext context{run_directory, streams.out, streams.err, streams.in};
    return with_unlisted_folders_told(context, c.run(rest, context));
  }
  streams.err << "未知命令：" << args[0] << "\n";
  print_usage(streams.err);
  return 2;
}

}  // namespace

int run_cli(std::vector<std::string> args, const RunDirectory& own, CliStreams streams) {
  return with_output_checked(streams, run_arguments(std::move(args), own, streams));
}

}  // namespace lantaro
