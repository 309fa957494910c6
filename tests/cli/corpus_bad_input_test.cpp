// The library against odd files, odd names and a corpus folder that is not what it should be:
// scanning lists what it can, import and directory creation refuse with their message, and
// nothing is ever written outside the corpus folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/corpus_commands.h"
#include "engine/common/codepage.h"
#include "engine/common/messages.h"
#include "engine/corpus/library_edit.h"
#include "engine/corpus/library_tree.h"
#include "support/odd_names.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using lantaro::Message;
using lantaro::message_text;
using lantaro::testing::read_bytes;
using lantaro::testing::snapshot;
using lantaro::testing::TempFolder;

namespace {

// Appends piece the given number of times; zero gives an empty string. The tests use it for long
// names: each 长 is three UTF-8 bytes, so 80 of them are 240 bytes and 300 are 900.
std::string repeated(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// The exact stderr or stdout text of one message: its text and a single newline, so comparisons
// also prove no second message was written.
std::string line(Message m) { return std::string(message_text(m)) + "\n"; }

// Fixture whose run directory is temp/run and whose corpus is temp/run/corpus. Each test puts what
// it needs at those paths (or a file in their place), then calls the library directly or through a
// CLI command.
class BadLibraryInput : public ::testing::Test {
 protected:
  fs::path run_path() const { return temp.path() / "run"; }
  fs::path corpus() const { return run_path() / "corpus"; }
  // Clears both streams before the call so every check sees only this command's output. It then
  // runs the command in a fresh context over temp/run.
  int run(lantaro::CliCommand command, std::vector<std::string> args) {
    out.str("");
    err.str("");
    lantaro::CliContext context{lantaro::RunDirectory(lantaro::path_to_utf8(run_path())), out, err,
                                nullptr};
    return command(args, context);
  }
  // Imports straight through the library, with a callback that answers yes to any replace
  // question. Any failure seen then comes from the input or the file system, never from a declined
  // replacement.
  lantaro::ImportOutcome import(const std::string& source, const std::string& name,
                                const std::string& location = "") {
    return lantaro::import_document(corpus(), {source, name, location},
                                    [](std::string_view) { return true; });
  }

  TempFolder temp;
  std::ostringstream out, err;
};

// Documents are the .txt files whatever their content (empty, binary) and whatever the case of the
// extension. A directory named 目录.txt is listed as a folder with its full name, while the .md file
// and the dangling link are left out. The expected order puts the folder first, then documents by
// code point: 一 U+4E00, 二 U+4E8C, 全 U+5168, 带 U+5E26, 引 U+5F15, 空 U+7A7A, 长 U+957F.
TEST_F(BadLibraryInput, ScanListsOddDocumentsAndSkipsWhatIsNoDocument) {
  const std::string long_name = repeated("长", 80);  // 244 bytes with ".txt"
  temp.file("run/corpus/空.txt");
  temp.file("run/corpus/一.txt", "a");
  temp.file("run/corpus/二进制.txt", std::string("\0\xFF\x81\x00\x7F", 5));
  temp.file("run/corpus/带 空 格.txt", "x");
  temp.file("run/corpus/引" LANTARO_NAME_QUOTE "号'.txt", "x");
  temp.file("run/corpus/全角　名（一）.TXT", "x");
  temp.file("run/corpus/" + long_name + ".txt", "x");
  temp.file("run/corpus/说明.md", "x");
  temp.dir("run/corpus/目录.txt");
  // Where no link can be made (Wine; Windows without the right), the name stays absent,
  // which every check below also allows.
  std::error_code link_error;
  // Link 悬空.txt points at 没有.txt, which does not exist. The error_code overload keeps a refused
  // link from throwing.
  fs::create_symlink(corpus() / u8"没有.txt", corpus() / u8"悬空.txt", link_error);

  lantaro::LibraryTree tree = lantaro::scan_library(corpus());
  std::vector<std::u16string> labels;
  for (const lantaro::LibraryItem& item : tree.items()) labels.push_back(item.label);
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"目录.txt", u"一", u"二进制", u"全角　名（一）",
                                                 u"带 空 格", u"引" LANTARO_NAME_QUOTE "号'", u"空",
                                                 lantaro::utf8_to_utf16(long_name)}));
  // A lookup spelled with lower-case .txt finds the document stored as .TXT. A label with quotes
  // maps back to the exact path on disk.
  ASSERT_TRUE(tree.find("全角　名（一）.txt"));
  EXPECT_EQ(tree.document(*tree.find("引" LANTARO_NAME_QUOTE "号'")).path,
            corpus() / u8"引" LANTARO_NAME_QUOTE "号'.txt");

  // The list command must print the spaced name and the 240-byte name whole, each ending its own
  // line.
  ASSERT_EQ(run(lantaro::run_list_command, {}), 0);
  EXPECT_NE(out.str().find("带 空 格\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(long_name + "\n"), std::string::npos);
}

// Each import must leave a corpus copy byte-identical to its source: empty, a single byte,
// arbitrary binary bytes and a leading byte-order mark alike. So import does no decoding or
// line-ending change.
TEST_F(BadLibraryInput, OddSourceFilesAreCopiedByteForByte) {
  const std::string binary("\0\x01\xFF\xFE\x81\x30\x0D\x0A\x00", 9);
  const std::vector<std::pair<std::string, std::string>> sources = {
      {"空", ""},
      {"一字节", "\xD7"},
      {"二进制", binary},
      {"四字节", "\x90\x30\x81\x30"},
      {"有BOM", "\xEF\xBB\xBF\xE5\xAD\x90"},
      {"截断", "\xD1\xA7\xB6"}};
  temp.dir("run/corpus");
  for (const auto& [name, bytes] : sources) {
    // The source's own file name holds spaces and quote characters, so the source path also passes
    // through path_to_utf8 unchanged.
    fs::path source =
        temp.file("in/" + name + " 源 " LANTARO_NAME_QUOTE "文件" LANTARO_NAME_QUOTE ".txt", bytes);
    lantaro::ImportOutcome outcome = import(lantaro::path_to_utf8(source), name);
    EXPECT_EQ(outcome.message, Message::ImportSucceeded) << name;
    // The copy is named after the display name plus ".txt", at the corpus top because the location
    // is empty.
    EXPECT_EQ(read_bytes(corpus() / lantaro::path_from_utf8(name + ".txt")), bytes) << name;
  }
  // Names with spaces inside, quotes and full-width characters are kept as typed (the ASCII double
  // quote, which Windows cannot store, is refused on every system).
  fs::path source = temp.file("in/s.txt", "x");
  for (const std::string& name :
       std::vector<std::string>{"带 空 格", "引＂号'", "全角　名（一）", repeated("长", 80)}) {
    EXPECT_EQ(import(lantaro::path_to_utf8(source), name).message, Message::ImportSucceeded);
    EXPECT_TRUE(fs::is_regular_file(corpus() / lantaro::path_from_utf8(name + ".txt"))) << name;
  }
  // Six sources plus four names give ten distinct documents, so no import overwrote another.
  EXPECT_EQ(lantaro::scan_library(corpus()).document_count(), sources.size() + 4);
}

// A folder, a dangling link and a missing path are no file to copy and fail as ImportFailed. A
// 900-byte name is refused as NameNotUsable by import and by directory creation alike. The
// snapshots show that no partial file or folder was left behind.
TEST_F(BadLibraryInput, SourcesThatAreNoFileAndNamesTooLongFailWithNothingWritten) {
  temp.file("run/corpus/旧.txt", "old");
  fs::path folder = temp.dir("in/文件夹.txt");
  fs::path dangling = temp.path() / "in" / u8"悬空.txt";
  // Where no link can be made (Wine; Windows without the right), the name stays absent,
  // which every check below also allows.
  std::error_code link_error;
  fs::create_symlink(temp.path() / "in" / u8"没有.txt", dangling, link_error);
  fs::path good = temp.file("in/好.txt", "x");
  // Taken after all setup, so anything created later by the calls counts as a write.
  const auto before = snapshot(temp.path());

  for (const fs::path& p : {folder, dangling, temp.path() / "in" / u8"没有.txt"})
    EXPECT_EQ(import(lantaro::path_to_utf8(p), "新").message, Message::ImportFailed) << p;
  // 300 characters are 900 bytes: more than any file name may have.
  EXPECT_EQ(import(lantaro::path_to_utf8(good), repeated("长", 300)).message,
            Message::NameNotUsable);
  EXPECT_EQ(lantaro::create_library_directory(corpus(), repeated("长", 300), ""),
            Message::NameNotUsable);
  EXPECT_EQ(snapshot(temp.path()), before);

  // The CLI gives the same message with exit 1 and writes it once to stderr.
  EXPECT_EQ(run(lantaro::run_import_command,
                {lantaro::path_to_utf8(good), "--name", repeated("长", 300)}),
            1);
  EXPECT_EQ(err.str(), line(Message::NameNotUsable));
  EXPECT_EQ(run(lantaro::run_mkdir_command, {repeated("长", 300)}), 1);
  EXPECT_EQ(err.str(), line(Message::NameNotUsable));
  EXPECT_EQ(snapshot(temp.path()), before);
}

// Every change fails with its own message, the scan is empty and the file named corpus keeps its
// content. Only listing exits 1, with a reason that mentions the path is not a folder.
TEST_F(BadLibraryInput, CorpusFolderThatIsAFileIsLeftAloneAndEveryChangeFails) {
  temp.file("run/corpus", "not a folder");
  fs::path source = temp.file("in/书.txt", "x");
  const auto before = snapshot(temp.path());

  EXPECT_EQ(import(lantaro::path_to_utf8(source), "书").message, Message::ImportFailed);
  EXPECT_EQ(import(lantaro::path_to_utf8(source), "书", "经部").message, Message::ImportFailed);
  EXPECT_EQ(lantaro::create_library_directory(corpus(), "经部", ""), Message::DirectoryFailed);
  EXPECT_EQ(lantaro::create_library_directory(corpus(), "经部", "甲"), Message::DirectoryFailed);
  EXPECT_TRUE(lantaro::scan_library(corpus()).empty());

  EXPECT_EQ(run(lantaro::run_import_command, {lantaro::path_to_utf8(source), "--name", "书"}), 1);
  EXPECT_EQ(err.str(), line(Message::ImportFailed));
  EXPECT_EQ(run(lantaro::run_mkdir_command, {"经部"}), 1);
  EXPECT_EQ(err.str(), line(Message::DirectoryFailed));
  // Listing says why there is nothing to list.
  EXPECT_EQ(run(lantaro::run_list_command, {}), 1);
  EXPECT_NE(err.str().find("不是文件夹"), std::string::npos);
  EXPECT_EQ(snapshot(temp.path()), before);
}

// Unlike the corpus being a file, listing here exits 0 and prints nothing. Import and mkdir still
// fail and create no folders on the way.
TEST_F(BadLibraryInput, RunFolderThatIsAFileMakesNoCorpusFolderAnywhere) {
  // The corpus folder cannot be created: its parent is a regular file.
  temp.file("run", "not a folder");
  fs::path source = temp.file("in/书.txt", "x");
  const auto before = snapshot(temp.path());
  EXPECT_EQ(import(lantaro::path_to_utf8(source), "书").message, Message::ImportFailed);
  EXPECT_EQ(lantaro::create_library_directory(corpus(), "经部", ""), Message::DirectoryFailed);
  EXPECT_EQ(run(lantaro::run_import_command, {lantaro::path_to_utf8(source), "--name", "书"}), 1);
  EXPECT_EQ(err.str(), line(Message::ImportFailed));
  EXPECT_EQ(run(lantaro::run_mkdir_command, {"经部"}), 1);
  EXPECT_EQ(err.str(), line(Message::DirectoryFailed));
  EXPECT_EQ(run(lantaro::run_list_command, {}), 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(snapshot(temp.path()), before);
}

// A real read-only file system: a small memory file system mounted, filled, then remounted
// read-only. Needs the right to mount; otherwise skipped.
class ReadOnlyCorpus : public BadLibraryInput {
 protected:
  // Mounts a 1 MiB tmpfs at temp/ro with shell errors hidden, so a refusal only shows as a nonzero
  // status and a skip. mounted is set before filling, so TearDown unmounts even when the remount
  // fails and the test is skipped. The mount then holds one document, 经部/论语.txt with "old", plus
  // an empty run folder, before going read-only.
  void SetUp() override {
    mount_point = temp.dir("ro");
    const std::string at = "'" + lantaro::path_to_utf8(mount_point) + "'";
    if (std::system(("mount -t tmpfs -o size=1m tmpfs " + at + " 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "no right to mount a file system here";
    mounted = true;
    fs::create_directories(mount_point / u8"run/corpus/经部");
    std::ofstream(mount_point / u8"run/corpus/经部/论语.txt", std::ios::binary) << "old";
    fs::create_directories(mount_point / "empty-run");
    if (std::system(("mount -o remount,ro " + at + " 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "the file system cannot be made read-only";
  }
  // Unmounts only what SetUp mounted. The expectation reports a mount left behind.
  void TearDown() override {
    if (mounted) {
      EXPECT_EQ(std::system(("umount '" + lantaro::path_to_utf8(mount_point) + "'").c_str()), 0);
    }
  }
  fs::path mount_point;
  bool mounted = false;
};

TEST_F(ReadOnlyCorpus, ImportAndDirectoryCreationFailAndChangeNothing) {
  const fs::path ro_corpus = mount_point / "run/corpus";
  fs::path source = temp.file("in/书.txt", "new");
  const auto before = snapshot(temp.path());
  // Always allows replacing, so the import over the existing 论语 fails because of the file system,
  // not a declined question.
  auto replace = [](std::string_view) { return true; };

  EXPECT_EQ(lantaro::import_document(ro_corpus, {lantaro::path_to_utf8(source), "书", ""}, replace)
                .message,
            Message::ImportFailed);
  EXPECT_EQ(
      lantaro::import_document(ro_corpus, {lantaro::path_to_utf8(source), "论语", "经部"}, replace)
          .message,
      Message::ImportFailed);
  EXPECT_EQ(lantaro::create_library_directory(ro_corpus, "史部", ""), Message::DirectoryFailed);
  EXPECT_EQ(lantaro::create_library_directory(ro_corpus, "注", "经部"), Message::DirectoryFailed);
  // A run folder on the read-only system without a corpus folder yet.
  EXPECT_EQ(lantaro::import_document(mount_point / "empty-run/corpus",
                                     {lantaro::path_to_utf8(source), "书", ""}, replace)
                .message,
            Message::ImportFailed);

  // Own streams over the run folder on the mount, so both commands' messages accumulate in call
  // order: exactly two lines on stderr, nothing on stdout.
  std::ostringstream o, e;
  lantaro::CliContext context{lantaro::RunDirectory(lantaro::path_to_utf8(mount_point / "run")), o,
                              e, nullptr};
  EXPECT_EQ(
      lantaro::run_import_command(
          {lantaro::path_to_utf8(source), "--name", "论语", "--to", "经部", "--yes"}, context),
      1);
  EXPECT_EQ(lantaro::run_mkdir_command({"史部"}, context), 1);
  EXPECT_EQ(e.str(), line(Message::ImportFailed) + line(Message::DirectoryFailed));
  EXPECT_EQ(o.str(), "");

  EXPECT_EQ(read_bytes(ro_corpus / u8"经部/论语.txt"), "old");
  // Two items: the folder 经部 and its one document, so nothing was added.
  EXPECT_EQ(lantaro::scan_library(ro_corpus).size(), 2u);
  // Importing into the empty run folder did not even create the corpus folder.
  EXPECT_FALSE(fs::exists(mount_point / "empty-run/corpus"));
  // The temporary parent holds the mount point; the mounted system itself is unchanged above.
  EXPECT_EQ(snapshot(temp.path()), before);
}

}  // namespace
