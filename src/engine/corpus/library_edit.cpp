#include "engine/corpus/library_edit.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "engine/common/codepage.h"
#include "engine/common/text.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace lantaro {
namespace {

bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

bool refused_character(char16_t c) { return c < 0x20 || c == 0x7F || c == u'/' || c == u'\\'; }

bool refused_on_windows(char16_t c) {
  for (char16_t r : std::u16string_view(u"<>:\"|?*"))
    if (c == r) return true;
  return false;
}

// Windows opens the device instead of a file for these names, whatever the extension; it takes
// the superscript digits ¹²³ for ports too.
bool reserved_device_name(std::u16string_view name) {
  const std::string stem = ascii_lower(utf16_to_utf8(name.substr(0, name.find(u'.'))));
  static constexpr std::array<std::string_view, 6> kDevices = {"con", "prn",    "aux",
                                                               "nul", "conin$", "conout$"};
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
  if (!stem.starts_with("com") && !stem.starts_with("lpt")) return false;
  const std::string_view number = std::string_view(stem).substr(3);
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "¹" ||
         number == "²" || number == "³";
}

// Whether Windows can store an entry of this name (blanks already dropped): the rule for every
// name the program gives, on every system, so that a library moves to Windows whole.
bool windows_can_store(std::u16string_view name) {
  if (std::any_of(name.begin(), name.end(), refused_on_windows)) return false;
  // Windows drops trailing dots silently, which would store the item under another name.
  if (name.back() == u'.' || reserved_device_name(name)) return false;
  // A name holds at most 255 UTF-16 units there, ".txt" included; some file systems (and Wine)
  // would cut a longer one short instead of refusing it.
  return name.size() + 4 <= 255;
}

// The name for a new document or directory: usable, and one Windows can store.
std::optional<std::string> new_entry_name(std::string_view name) {
  std::optional<std::string> usable = usable_name(name);
  if (!usable || !windows_can_store(utf8_to_utf16(*usable))) return std::nullopt;
  return usable;
}

// The directory a location names, when every step of it is a real directory (not a link, so a
// location can never lead outside the library). The corpus folder itself need not exist yet.
std::optional<fs::path> location_directory(const fs::path& corpus, const std::string& location) {
  fs::path dir = corpus;
  if (location.empty()) return dir;
  std::error_code ec;
  if (!fs::is_directory(corpus, ec)) return std::nullopt;
  std::size_t i = 0;
  while (i <= location.size()) {
    std::size_t j = location.find('/', i);
    if (j == std::string::npos) j = location.size();
    std::string part = location.substr(i, j - i);
    std::optional<std::string> usable = usable_name(part);
    if (!usable || *usable != part) return std::nullopt;
    fs::path step = dir / path_from_utf8(part);
    // The tree shows a directory named in GB18030 bytes (copied from a Chinese Windows system)
    // decoded; on disk it keeps those bytes.
    if (!fs::is_directory(fs::symlink_status(step, ec))) {
      const std::string bytes = encode_gbk(utf8_to_utf16(part));
      if (bytes != part) step = dir / fs::path(bytes);
    }
    dir = std::move(step);
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return std::nullopt;
    i = j + 1;
  }
  return dir;
}

bool exists_at_all(const fs::path& p) {
  std::error_code ec;
  fs::file_status s = fs::symlink_status(p, ec);
  // When the status cannot be read, assume something is there: never write over the unknown.
  return ec ? ec != std::errc::no_such_file_or_directory : fs::exists(s);
}

// Windows' file systems compare names by upper-casing each UTF-16 unit through a fixed table, so
// names that differ only so cannot sit side by side there. This covers the scripts a Chinese
// library's names plausibly use: Latin (with pinyin's tone marks), Greek, Cyrillic and the
// full-width Latin letters.
char16_t windows_upper_case(char16_t c) {
  auto up = [](int delta, char16_t lower) { return static_cast<char16_t>(lower - delta); };
  if (c < 0x80) return c >= u'a' && c <= u'z' ? up(0x20, c) : c;
  if (c >= 0xE0 && c <= 0xFE) return c == 0xF7 ? c : up(0x20, c);  // à..þ, but not ÷
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs, capital first; from Ĺ to ň and from Ź to ž the pairs start on odd units.
    if (c == 0x131 || c == 0x149 || c == 0x17F) return c;  // ı, ŉ, ſ have no pair here
    const bool odd_capitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    return (c % 2 == 0) == odd_capitals ? up(1, c) : c;
  }
  if (c >= 0x1CD && c <= 0x1DC) return c % 2 == 0 ? up(1, c) : c;  // ǎ ǐ ǒ ǔ ǖ ǘ ǚ ǜ
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3C9)) return up(0x20, c);  // α..ω
  if (c >= 0x430 && c <= 0x44F) return up(0x20, c);                                  // а..я
  if (c >= 0x450 && c <= 0x45F) return up(0x50, c);                                  // ѐ..џ
  if (c >= 0xFF41 && c <= 0xFF5A) return up(0x20, c);                                // ａ..ｚ
  return c;
}

std::u16string windows_name_key(std::u16string_view name) {
  std::u16string key(name);
  for (char16_t& c : key) c = windows_upper_case(c);
  return key;
}

// The entry of `dir` that Windows would take for one named `name`, as it is spelt there: the name
// itself, else the name in other letter cases or (on POSIX) in GB18030 bytes, as a library copied
// from a Chinese Windows system holds it; the tree shows such a name decoded, so it is the same
// name to the user too. An empty path when there is none; nothing when `dir` cannot be read, since
// what it holds is then unknown.
std::optional<fs::path> entry_of_same_name(const fs::path& dir, std::string_view name) {
  const fs::path exact = path_from_utf8(name);
  if (!exists_at_all(dir)) return fs::path();  // a corpus folder not created yet
  std::vector<platform::FolderEntry> entries;
  if (!platform::list_folder(dir.native(), entries)) return std::nullopt;
  // The listing, not a query by name: Windows would answer one in the name's own spelling.
  for (const platform::FolderEntry& entry : entries)
    if (entry.name == exact.native()) return exact;
  const std::u16string key = windows_name_key(utf8_to_utf16(name));
  for (platform::FolderEntry& entry : entries) {
    fs::path listed(std::move(entry.name));
    if (windows_name_key(utf8_to_utf16(readable_path(listed))) == key) return listed;
  }
  if (exists_at_all(dir / exact)) return exact;
  return fs::path();
}

enum class EntryKind { Folder, Document };

// Whether `dir` holds an entry Windows would take for `name` that the tree shows as a folder (a
// directory, not a link) or a document (a file, links followed); nothing when `dir` cannot be read.
std::optional<bool> has_entry_of_kind(const fs::path& dir, std::string_view name, EntryKind kind) {
  const std::optional<fs::path> existing = entry_of_same_name(dir, name);
  if (!existing) return std::nullopt;
  if (existing->empty()) return false;
  std::error_code ec;
  return kind == EntryKind::Folder ? fs::is_directory(fs::symlink_status(dir / *existing, ec))
                                   : fs::is_regular_file(fs::status(dir / *existing, ec));
}

// Creates the corpus folder when a change to the top level finds it missing; remembers doing so
// so a failed change can take it back.
class CorpusFolderGuard {
 public:
  explicit CorpusFolderGuard(fs::path corpus) : corpus_(std::move(corpus)) {}
  bool ensure() {
    std::error_code ec;
    if (fs::is_directory(corpus_, ec)) return true;
    if (exists_at_all(corpus_)) return false;
    created_ = fs::create_directory(corpus_, ec) && !ec;
    return created_;
  }
  void undo() {
    std::error_code ec;
    if (created_) fs::remove(corpus_, ec);  // only removes it while empty
    created_ = false;
  }

 private:
  fs::path corpus_;
  bool created_ = false;
};

fs::path unused_temporary_name(const fs::path& dir) {
  static std::mt19937_64 generator{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".lantaro-import-%016llx.tmp",
                  static_cast<unsigned long long>(generator()));
    fs::path candidate = dir / name;
    if (!exists_at_all(candidate)) return candidate;
  }
  return {};
}

// Byte-for-byte copy; false when anything went wrong, including a source that changed size
// under us (the copy would not be the file the user chose).
bool copy_bytes(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  std::uintmax_t expected = fs::file_size(source, ec);
  if (ec) return false;
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::vector<char> buffer(1 << 20);
  std::uintmax_t copied = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (!out.write(buffer.data(), got)) return false;
    copied += static_cast<std::uintmax_t>(got);
  }
  if (in.bad() || !in.eof()) return false;
  out.close();
  return !out.fail() && copied == expected;
}

}  // namespace

std::optional<std::string> usable_name(std::string_view name) {
  if (!is_valid_utf8(name)) return std::nullopt;
  std::u16string wide = utf8_to_utf16(name);
  std::u16string_view t = wide;
  while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_blank(t.back())) t.remove_suffix(1);
  if (t.empty() || t == u"." || t == u"..") return std::nullopt;
  for (char16_t c : t)
    if (refused_character(c)) return std::nullopt;
#ifdef _WIN32
  if (!windows_can_store(t)) return std::nullopt;
#endif
  return utf16_to_utf8(t);
}

ImportOutcome import_document(const fs::path& corpus, const ImportRequest& request,
                              const ConfirmReplace& confirm_replace) {
  ImportOutcome outcome;
  if (request.source_file.empty()) return {Message::ChooseTxtFile, false, {}};
  if (request.display_name.empty()) return {Message::EnterDisplayName, false, {}};
  if (!request.location) return {Message::ChooseTargetLocation, false, {}};

  std::optional<std::string> name = new_entry_name(request.display_name);
  if (!name) return {Message::NameNotUsable, false, {}};
  std::optional<fs::path> dir = location_directory(corpus, *request.location);
  if (!dir) return outcome;
  fs::path source = path_from_utf8(request.source_file);
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return outcome;

  // The tree shows a document without its ".txt": beside a folder of that name it would be two
  // items of one name, and the path naming both would reach only the folder.
  if (has_entry_of_kind(*dir, *name, EntryKind::Folder).value_or(true)) return outcome;
  std::string file_name = *name + ".txt";
  std::optional<fs::path> existing = entry_of_same_name(*dir, file_name);
  if (!existing) return outcome;
  fs::path target = *dir / (existing->empty() ? path_from_utf8(file_name) : *existing);
  if (!existing->empty()) {
    if (!fs::is_regular_file(target, ec)) return outcome;  // a directory or a dangling link
    // The new text goes into the existing file, which keeps its name: whatever refers to the
    // document by that name still finds it, and a name in GB18030 bytes is written over rather
    // than joined by a second document the tree would show under the same name.
    file_name = readable_path(*existing);
    const std::string_view shown_name(file_name.data(), file_name.size() - 4);  // ".txt", any case
    if (!confirm_replace || !confirm_replace(shown_name)) {
      outcome.declined = true;
      return outcome;
    }
  }

  CorpusFolderGuard corpus_folder(corpus);
  if (request.location->empty() && !corpus_folder.ensure()) return outcome;
  fs::path temporary = unused_temporary_name(*dir);
  bool done = !temporary.empty() && copy_bytes(source, temporary);
  if (done) {
    // Rename replaces the old document in one step: readers see the old or the new, never half.
    platform::replace_file(temporary, target, ec);
    done = !ec;
  }
  if (!done) {
    if (!temporary.empty()) fs::remove(temporary, ec);
    corpus_folder.undo();
    return outcome;
  }
  outcome.message = Message::ImportSucceeded;
  outcome.relative_path =
      request.location->empty() ? file_name : *request.location + "/" + file_name;
  return outcome;
}

Message create_library_directory(const fs::path& corpus, std::string_view name,
                                 const std::optional<std::string>& parent) {
  if (name.empty()) return Message::EnterDirectoryName;
  if (!parent) return Message::ChooseParentDirectory;
  std::optional<std::string> usable = new_entry_name(name);
  if (!usable) return Message::NameNotUsable;
  std::optional<fs::path> dir = location_directory(corpus, *parent);
  if (!dir) return Message::DirectoryFailed;
  std::optional<fs::path> existing = entry_of_same_name(*dir, *usable);
  if (!existing || !existing->empty()) return Message::DirectoryFailed;
  if (has_entry_of_kind(*dir, *usable + ".txt", EntryKind::Document).value_or(true))
    return Message::DirectoryFailed;
  fs::path target = *dir / path_from_utf8(*usable);

  CorpusFolderGuard corpus_folder(corpus);
  if (parent->empty() && !corpus_folder.ensure()) return Message::DirectoryFailed;
  std::error_code ec;
  // create_directory reports false for a directory that appeared meanwhile: not ours, a failure.
  if (!fs::create_directory(target, ec) || ec) {
    corpus_folder.undo();
    return Message::DirectoryFailed;
  }
  return Message::DirectoryCreated;
}

}  // namespace lantaro
