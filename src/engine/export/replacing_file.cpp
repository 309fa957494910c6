/*
 * Writes a user's file by filling a randomly named temporary file in the same folder and renaming
 * it over the target only on commit. The constructor resolves a link, refuses unsuitable targets
 * and creates the temporary file exclusively under a guard; write() appends to it, and commit()
 * closes it, copies the old permissions and replaces the target. discard() and the destructor
 * remove the temporary file. done_ lets only one commit or discard act.
 */
#include "engine/export/replacing_file.h"

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "engine/common/text.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace lantaro {
namespace {

std::string random_tag() {
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  // Two device draws are mixed with a process-wide counter, so tags made back to back differ even
  // if the device repeats itself.
  std::mt19937_64 engine((static_cast<std::uint64_t>(device()) << 32) ^ device() ^ counter++);
  char buffer[17];
  // Sixteen hex digits plus the terminator fill the 17-byte buffer.
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(engine()));
  return buffer;
}

bool exists_quietly(const fs::path& path) {
  std::error_code ec;
  // symlink_status counts a dangling link as taken; an error reports the name as free.
  return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

bool is_marked_read_only(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return false;
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

fs::path unused_file_name(const fs::path& folder, std::u16string_view stem,
                          std::u16string_view extension) {
  // Tries the bare name, then "-2" up to "-1000": with "report.xlsx" taken, "report-2.xlsx" is
  // next.
  for (int n = 1; n <= 1000; ++n) {
    std::u16string name(stem);
    if (n > 1) {
      // Digits appended one by one: GCC 12 at -O3 warns falsely (-Wrestrict) on "-" + string.
      name += u'-';
      for (char digit : std::to_string(n)) name += static_cast<char16_t>(digit);
    }
    name += extension;
    fs::path candidate = folder / path_from_utf8(utf16_to_utf8(name));
    if (!exists_quietly(candidate)) return candidate;
  }
  return {};
}

ReplacingFile::ReplacingFile(const fs::path& target) : target_(target) {
  std::error_code ec;
  // Writing "through" a link means replacing the file it points at, not the link itself.
  if (fs::is_symlink(fs::symlink_status(target_, ec))) {
    // Following the link puts the temporary file beside the real file, so the final rename stays
    // within one folder.
    fs::path resolved = fs::weakly_canonical(target_, ec);
    if (ec) return;
    target_ = resolved;
  }
  fs::file_status status = fs::status(target_, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) return;
  if (is_marked_read_only(target_)) return;
  if (target_.filename().empty()) return;
  fs::path folder = target_.parent_path();
  // A bare name such as "out.xlsx" uses the current directory.
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) return;

  // If all 16 random names are taken, ok_ stays false.
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path candidate = folder / path_from_utf8("~lantaro-" + random_tag() + ".tmp");
    if (exists_quietly(candidate)) continue;
    // Held before it exists, so that no interruption finds it unguarded.
    guard_.hold(candidate);
    stream_ = platform::create_new_file(candidate);
    if (!stream_) {
      guard_.release();
      return;
    }
    temporary_ = candidate;
    ok_ = true;
    return;
  }
}

ReplacingFile::~ReplacingFile() {
  if (!done_) discard();
}

bool ReplacingFile::write(std::string_view bytes) {
  // A failure is sticky: later writes fail too.
  if (!ok_ || !stream_) return ok_ = false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) ok_ = false;
  return ok_;
}

bool ReplacingFile::close_stream() {
  if (stream_) {
    if (std::fclose(stream_) != 0) ok_ = false;
    stream_ = nullptr;
  }
  return ok_;
}

bool ReplacingFile::commit() {
  // done_ makes a second commit, or a commit after discard, fail.
  if (done_ || !close_stream()) {
    discard();
    return false;
  }
  std::error_code ec;
  // The target may have been made read-only while we wrote.
  if (is_marked_read_only(target_)) {
    discard();
    return false;
  }
  fs::file_status old_status = fs::status(target_, ec);
  if (!ec && fs::is_regular_file(old_status)) {
    // A failure here is ignored: ec is cleared and the rename still goes ahead.
    fs::permissions(temporary_, old_status.permissions(), fs::perm_options::replace, ec);
  }
  ec.clear();
  platform::replace_file(temporary_, target_, ec);
  if (ec) {
    discard();
    return false;
  }
  guard_.release();
  done_ = true;
  return true;
}

void ReplacingFile::discard() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::error_code ec;
    fs::remove(temporary_, ec);
  }
  guard_.release();
  ok_ = false;
  done_ = true;
}

}  // namespace lantaro
