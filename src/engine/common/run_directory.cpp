#include "engine/common/run_directory.h"

#include <optional>

#include "engine/common/text.h"
#include "platform/platform.h"

namespace lantaro {

RunDirectory::RunDirectory(std::string path_utf8) : path_(std::move(path_utf8)) {
  // Held without a trailing separator, whatever the caller passed.
  while (!path_.empty() && (path_.back() == '/' || path_.back() == '\\')) path_.pop_back();
}

RunDirectory RunDirectory::from_executable_path(std::string_view executable_utf8) {
#ifdef _WIN32
  constexpr std::string_view kSeparators = "\\/";
#else
  constexpr std::string_view kSeparators = "/";
#endif
  std::size_t cut = executable_utf8.find_last_of(kSeparators);
  if (cut == std::string_view::npos) return RunDirectory(".");
  return RunDirectory(std::string(executable_utf8.substr(0, cut)));
}

RunDirectory RunDirectory::of_running_program() {
  std::string exe = platform::executable_path();
  if (exe.empty()) return RunDirectory(path_to_utf8(std::filesystem::current_path()));
  return from_executable_path(exe);
}

namespace {

namespace fs = std::filesystem;

// Where a write to `file` (absolute) lands: a save replaces the file a link at the end points at,
// and the folders on the way may be links too.
fs::path written_path(fs::path file) {
  std::error_code ec;
  constexpr int kMostHops = 40;  // a loop of links resolves to nothing
  for (int hop = 0; hop < kMostHops && fs::is_symlink(fs::symlink_status(file, ec)); ++hop) {
    const fs::path target = fs::read_symlink(file, ec);
    if (ec) break;
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  fs::path real = fs::weakly_canonical(file, ec);
  return ec ? file : real;
}

bool lies_below(const fs::path& file, const platform::FolderId& folder) {
  for (fs::path at = file.parent_path(); !at.empty(); at = at.parent_path()) {
    if (platform::identity_of(at) == folder) return true;
    if (at == at.root_path()) break;
  }
  return false;
}

}  // namespace

bool RunDirectory::holds_in_corpus(const std::filesystem::path& file) const {
  const std::optional<platform::FolderId> corpus = platform::identity_of(corpus_path());
  if (!corpus) return false;
  std::error_code ec;
  const fs::path named = fs::absolute(file, ec);
  if (ec) return false;
  return lies_below(named, *corpus) || lies_below(written_path(named), *corpus);
}

std::filesystem::path RunDirectory::corpus_path() const { return path_from_utf8(corpus_folder()); }
std::filesystem::path RunDirectory::settings_path() const {
  return path_from_utf8(settings_file());
}
std::filesystem::path RunDirectory::help_path() const { return path_from_utf8(help_file()); }

}  // namespace lantaro
