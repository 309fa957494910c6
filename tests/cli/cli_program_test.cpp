// The program's own arguments: the run directory, help, and text that is not UTF-8.

#include "cli/cli_program.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/common/text.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using lantaro::path_to_utf8;
using lantaro::testing::TempFolder;

class CliProgram : public ::testing::Test {
 protected:
  void SetUp() override { temp.file("run/corpus/山.txt", "\xC9\xBD\xB4\xA8\r\n"); }  // 山川
  int run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return lantaro::run_cli(std::move(args),
                            lantaro::RunDirectory(path_to_utf8(temp.path() / "run")),
                            {out, err, nullptr});
  }
  std::string root(const std::string& relative) const {
    return path_to_utf8(temp.path() / lantaro::path_from_utf8(relative));
  }

  TempFolder temp;
  std::ostringstream out, err;
};

TEST_F(CliProgram, AMistypedRunDirectoryIsNamedNotReadAsAnEmptyLibrary) {
  ASSERT_EQ(run({"search", "--keyword", "山"}), 0);
  EXPECT_NE(out.str().find("山川"), std::string::npos);
  for (const std::string& wrong : {root("nowhere"), root("run/corpus/山.txt")}) {
    EXPECT_EQ(run({"--root", wrong, "search", "--keyword", "山"}), 2) << wrong;
    EXPECT_EQ(err.str(), "运行目录不存在或不是文件夹：" + wrong + "\n");
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_EQ(run({"list", "--root"}), 2);
  EXPECT_EQ(err.str(), "选项 --root 缺少取值\n");
  // The corpus folder itself given as the run directory: the library would look empty.
  for (const char* command : {"list", "freq"}) {
    EXPECT_EQ(run({"--root=" + root("run/corpus"), command}), 1) << command;
    EXPECT_EQ(err.str(), "运行目录中没有语料文件夹：" + root("run/corpus") +
                             std::string(lantaro::kCorpusFolderConstant) + "\n");
  }
  // A corpus folder that is a file keeps the commands' own message.
  temp.file("filed/corpus", "");
  EXPECT_EQ(run({"list", "--root", root("filed")}), 1);
  EXPECT_NE(err.str().find("不是文件夹，无法读取语料"), std::string::npos) << err.str();
  // Importing and making folders start a library where there is none.
  temp.file("new/a.txt", "\xC9\xBD");
  EXPECT_EQ(run({"mkdir", "甲", "--root", root("new")}), 0) << err.str();
  EXPECT_TRUE(fs::is_directory(temp.path() / "new" / "corpus" / lantaro::path_from_utf8("甲")));
  EXPECT_EQ(run({"settings", "--root", root("new/corpus/甲")}), 0);
}

TEST_F(CliProgram, FoldersThatCannotBeListedAreNamedAndTheCommandFails) {
  temp.file("run/corpus/锁/内/水.txt", "\xC9\xBD");  // 山
  const fs::path locked = temp.path() / "run" / "corpus" / lantaro::path_from_utf8("锁");
  fs::permissions(locked, fs::perms::none);
  std::error_code ec;
  if (fs::directory_iterator(locked, ec); !ec) {
    fs::permissions(locked, fs::perms::owner_all);
    GTEST_SKIP() << "permissions do not stop this user (root) from reading";
  }
  const std::string named = "以下文件夹无法打开，其中的文献未列入文献库：锁\n";
  EXPECT_EQ(run({"search", "--keyword", "山"}), 1);
  EXPECT_NE(out.str().find("山川"), std::string::npos);  // the rest is still searched
  EXPECT_EQ(err.str(), named);
  EXPECT_EQ(run({"list"}), 1);
  EXPECT_EQ(err.str(), named);
  EXPECT_EQ(run({"search", "--keyword", "山", "没有"}), 2);  // bad arguments stay so
  EXPECT_EQ(err.str(), "语料库中没有此路径：没有\n" + named);
  fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(CliProgram, TextFromATerminalOfAnotherCodePageIsRefused) {
  // 山 as GBK bytes, and a byte no UTF-8 text holds.
  for (const std::string keyword : {"\xC9\xBD\xB4\xA8", "\xFF"}) {
    EXPECT_EQ(run({"search", "--keyword", keyword}), 2);
    EXPECT_EQ(err.str(), "选项 --keyword 的取值不是 UTF-8 文本（请把终端的编码设为 UTF-8）\n");
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_EQ(run({"mkdir", "\xD0\xC2"}), 2);
  EXPECT_EQ(err.str().rfind("参数不是 UTF-8 文本（请把终端的编码设为 UTF-8）\n", 0), 0u);
  EXPECT_FALSE(fs::exists(temp.path() / "run" / "corpus" / "\xD0\xC2"));
#ifndef _WIN32
  // A file outside the library may have a name in any bytes.
  const std::string target = path_to_utf8(temp.path()) + "/\xBD\xE1\xB9\xFB.txt";
  EXPECT_EQ(run({"export", "--txt", target, "--keyword", "山"}), 0) << err.str();
  EXPECT_TRUE(fs::is_regular_file(target));
#endif
}

TEST_F(CliProgram, HelpAfterACommandShowsThatCommandsUsage) {
  EXPECT_EQ(run({"search", "--keyword", "山", "--help"}), 0);
  EXPECT_EQ(out.str().rfind("用法：lantaro-cli [--root 运行目录] search --keyword 关键词", 0), 0u);
  EXPECT_EQ(run({"list", "-h"}), 0);
  EXPECT_EQ(out.str(), "用法：lantaro-cli [--root 运行目录] list\n");
  EXPECT_EQ(run({"search", "--keyword", "--", "--help"}), 2);  // a keyword, not a request for help
}

TEST_F(CliProgram, OutputThatCannotBeWrittenIsAFailure) {
  std::ostream lost(nullptr);  // every write fails, as on a full disk
  const lantaro::RunDirectory run_directory(path_to_utf8(temp.path() / "run"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"search", "--keyword", "山"}, {"--version"}}) {
    err.str("");
    EXPECT_EQ(lantaro::run_cli(args, run_directory, {lost, err, nullptr}), 1) << args[0];
    EXPECT_EQ(err.str().rfind("输出写入失败", 0), 0u) << err.str();
  }
  // A refusal keeps its own exit code.
  EXPECT_EQ(lantaro::run_cli({"search", "--keyword", "山", "--n", "x", "--left", "x"},
                             run_directory, {lost, err, nullptr}),
            2);
}

}  // namespace
