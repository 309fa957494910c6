/*
 * Tests the list, import and mkdir commands against a run directory whose corpus holds two folders
 * and three documents. Each test calls a command with argument words and a CliContext, then checks
 * the exit code and the exact stdout and stderr text. The tests expect 0 when the command did its
 * work, 1 when the library refused a value with one of its messages, and 2 for malformed arguments
 * or a path the corpus does not hold. Snapshots of the temporary folder, taken before and after a
 * refused command, prove that the refusal wrote nothing.
 */
#include "cli/corpus_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/common/messages.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using lantaro::Message;
using lantaro::message_text;
using lantaro::testing::read_bytes;
using lantaro::testing::snapshot;
using lantaro::testing::TempFolder;

namespace {

class CorpusCommands : public ::testing::Test {
 protected:
  // Builds the library: 经部/论语 holds "old" so a replace is visible, 蒙学 is a second folder and 序 is
  // a top-level document. The source sits outside the corpus and holds two non-ASCII bytes, so
  // imports can be checked byte for byte.
  void SetUp() override {
    temp.file("run/corpus/经部/论语.txt", "old");
    temp.file("run/corpus/蒙学/三字经.txt", "sz");
    temp.file("run/corpus/序.txt", "xu");
    source = temp.file("in/书.txt", "\xCA\xE9");
  }
  // Clears both streams first so each check sees only this call's output, then builds a fresh
  // context over temp/run for the command.
  int run(lantaro::CliCommand command, std::vector<std::string> args) {
    out.str("");
    err.str("");
    lantaro::CliContext context{lantaro::RunDirectory(lantaro::path_to_utf8(temp.path() / "run")),
                                out, err, nullptr};
    return command(args, context);
  }
  // The exact text a command writes for one message: its text plus a single newline.
  static std::string line(Message m) { return std::string(message_text(m)) + "\n"; }

  TempFolder temp;
  fs::path source;
  std::ostringstream out, err;
};

}  // namespace

// Folders come before documents, and folders sort by code point (经 U+7ECF before 蒙 U+8499), so 序
// (U+5E8F) is still last. Indexes count every item depth-first, nested items get two more spaces,
// and folders end in "/". An extra word exits 2, and a missing corpus folder lists nothing with
// exit 0.
TEST_F(CorpusCommands, ListPrintsAnIndentedTreeWithItemIndexes) {
  EXPECT_EQ(run(lantaro::run_list_command, {}), 0);
  EXPECT_EQ(out.str(),
            "0  经部/\n"
            "1    论语\n"
            "2  蒙学/\n"
            "3    三字经\n"
            "4  序\n");
  EXPECT_EQ(run(lantaro::run_list_command, {"extra"}), 2);
  fs::remove_all(temp.path() / "run" / "corpus");
  EXPECT_EQ(run(lantaro::run_list_command, {}), 0);
  EXPECT_EQ(out.str(), "");
}

// Ten more documents in a new folder d give 16 items (indexes 0 to 15), so every index is
// right-aligned to two columns. The folder d sorts before the Chinese folder names, and 序 stays
// last.
TEST_F(CorpusCommands, ListPadsIndexesToOneWidth) {
  for (int i = 0; i < 10; ++i) temp.file("run/corpus/d/" + std::to_string(i) + ".txt", "");
  ASSERT_EQ(run(lantaro::run_list_command, {}), 0);
  std::istringstream lines(out.str());
  std::string first, last, l;
  std::getline(lines, first);
  while (std::getline(lines, l)) last = l;
  EXPECT_EQ(first, " 0  d/");
  EXPECT_EQ(last, "15  序");
}

// Missing values the window would ask for (the file, the display name, a usable name) exit 1 with
// the window's message. Unparseable or unknown arguments exit 2. The "../外" name must not create a
// file outside the corpus.
TEST_F(CorpusCommands, ImportRunsTheSameChecksAndReportsOnTheRightStream) {
  std::string file = lantaro::path_to_utf8(source);
  EXPECT_EQ(run(lantaro::run_import_command, {}), 1);
  EXPECT_EQ(err.str(), line(Message::ChooseTxtFile));
  EXPECT_EQ(run(lantaro::run_import_command, {file}), 1);
  EXPECT_EQ(err.str(), line(Message::EnterDisplayName));
  EXPECT_EQ(run(lantaro::run_import_command, {file, "--name", "../外"}), 1);
  EXPECT_EQ(err.str(), line(Message::NameNotUsable));
  EXPECT_FALSE(fs::exists(temp.path() / "run" / u8"外.txt"));
  // A location the library does not hold is a slip in the arguments, as a search path is.
  EXPECT_EQ(run(lantaro::run_import_command, {file, "--name", "书", "--to", "没有"}), 2);
  EXPECT_EQ(err.str(), "语料库中没有此路径：没有\n");
  EXPECT_EQ(run(lantaro::run_import_command, {file, file, "--name", "书"}), 2);
  EXPECT_EQ(run(lantaro::run_import_command, {file + "x", "--name", "书"}), 2);
  EXPECT_EQ(err.str(), "找不到要导入的文件：" + file + "x\n");
  EXPECT_EQ(run(lantaro::run_import_command, {file, "--name"}), 2);

  // A trailing slash on --to names the same folder. The --name=书 form works too, and with no --to
  // the copy lands at the corpus top.
  EXPECT_EQ(run(lantaro::run_import_command, {file, "--name", "书", "--to", "蒙学/"}), 0);
  EXPECT_EQ(out.str(), line(Message::ImportSucceeded));
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(read_bytes(temp.path() / "run" / "corpus" / u8"蒙学" / u8"书.txt"), "\xCA\xE9");
  EXPECT_EQ(run(lantaro::run_import_command, {file, "--name=书"}), 0);
  EXPECT_EQ(read_bytes(temp.path() / "run" / "corpus" / u8"书.txt"), "\xCA\xE9");
}

// Without --yes, stderr gets the replace question, the hint to add --yes and the import failure,
// in that order. The library stays unchanged. With --yes, the source's bytes replace "old".
TEST_F(CorpusCommands, ImportReplacesOnlyWithYes) {
  std::string file = lantaro::path_to_utf8(source);
  auto before = snapshot(temp.path());
  EXPECT_EQ(run(lantaro::run_import_command, {file, "--name", "论语", "--to", "经部"}), 1);
  EXPECT_EQ(err.str(), lantaro::replace_document_question("论语") +
                           std::string(lantaro::message_text(Message::ReplaceWithYes)) + "\n" +
                           line(Message::ImportFailed));
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(snapshot(temp.path()), before);

  EXPECT_EQ(run(lantaro::run_import_command, {file, "--name", "论语", "--to", "经部", "--yes"}), 0);
  EXPECT_EQ(read_bytes(temp.path() / "run" / "corpus" / u8"经部" / u8"论语.txt"), "\xCA\xE9");
}

// Creating an existing folder or ".." fails with exit 1. An --in naming nothing, or naming a
// document, exits 2 with the path. "." and "./经部/" resolve to the top and to 经部. Two names exit 2.
TEST_F(CorpusCommands, MkdirAtTopLevelOrInsideADirectory) {
  EXPECT_EQ(run(lantaro::run_mkdir_command, {}), 1);
  EXPECT_EQ(err.str(), line(Message::EnterDirectoryName));
  EXPECT_EQ(run(lantaro::run_mkdir_command, {"经部"}), 1);
  EXPECT_EQ(err.str(), line(Message::DirectoryFailed));
  EXPECT_EQ(run(lantaro::run_mkdir_command, {".."}), 1);
  EXPECT_EQ(run(lantaro::run_mkdir_command, {"新", "--in", "没有"}), 2);
  EXPECT_EQ(err.str(), "语料库中没有此路径：没有\n");
  EXPECT_EQ(run(lantaro::run_mkdir_command, {"新", "--in", "序"}), 2);
  EXPECT_EQ(err.str(), "此路径是文献，不是目录：序\n");

  EXPECT_EQ(run(lantaro::run_mkdir_command, {"史部", "--in", "."}), 0);
  EXPECT_EQ(out.str(), line(Message::DirectoryCreated));
  EXPECT_EQ(run(lantaro::run_mkdir_command, {"注疏", "--in", "./经部/"}), 0);
  EXPECT_TRUE(fs::is_directory(temp.path() / "run" / "corpus" / u8"史部"));
  EXPECT_TRUE(fs::is_directory(temp.path() / "run" / "corpus" / u8"经部" / u8"注疏"));
  EXPECT_EQ(run(lantaro::run_mkdir_command, {"a", "b"}), 2);
}
