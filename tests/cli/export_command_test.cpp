/*
 * Tests the export command, which saves search items or extracted sentences as a text file in the
 * corpus code page (GBK here) or as an xlsx workbook. SetUp writes two GBK documents under 经部.
 * export_with clears the streams and runs the command over that run folder, and target names files
 * in a second temporary folder outside the library. The tests check file contents and exact
 * messages. They also check that every refusal or failure leaves existing files, the library and
 * its linked sources untouched.
 */
#include "cli/export_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/common/codepage.h"
#include "engine/common/messages.h"
#include "support/export_fixtures.h"

namespace lantaro {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// A run directory with a two-document library written in GBK.
class ExportCommand : public ::testing::Test {
 protected:
  // The documents are GBK so the expected text file can be built with encode_gbk and compared byte
  // for byte.
  void SetUp() override {
    std::filesystem::create_directories(run / "corpus/经部");
    write_bytes(run / "corpus/经部/论语.txt",
                encode_gbk(u"子曰：“学而时习之，不亦说乎？”\r\n有子曰：孝弟也者。"));
    write_bytes(run / "corpus/经部/孟子.txt", encode_gbk(u"孟子见梁惠王。王曰：“叟！”"));
  }
  int export_with(std::vector<std::string> args) {
    out.str({});
    err.str({});
    CliContext context{RunDirectory(path_to_utf8(run.path())), out, err, nullptr};
    return run_export_command(args, context);
  }
  std::string target(const std::string& name) { return path_to_utf8(files / name); }

  TempFolder run;
  TempFolder files;
  std::ostringstream out;
  std::ostringstream err;
};

// With left 2 and right 3, "。王曰：“叟" is "。王", the keyword and "：“叟", then the citation. 孟子's item
// comes before 论语's two, which keep text order. Items are joined by CR LF with none after the
// last.
TEST_F(ExportCommand, TextFileHoldsTheSearchItemsInTheCorpusCodePage) {
  ASSERT_EQ(
      export_with({"--txt", target("结果.txt"), "--keyword", "曰", "--left", "2", "--right", "3"}),
      0)
      << err.str();
  EXPECT_EQ(out.str(), "保存成功！\n");
  EXPECT_EQ(read_bytes(files / "结果.txt"), encode_gbk(u"。王曰：“叟  （出处：孟子)\r\n"
                                                       u"子曰：“学  （出处：论语)\r\n"
                                                       u"有子曰：孝弟  （出处：论语)"));
}

// The existing "old" file is replaced. Items start on row 2: B is the left context, C the keyword,
// D the right context and E the document. The second sheet lists each document with its hit count
// (孟子 1, 论语 2). Only the workbook remains in the folder, so no temporary file is left over.
TEST_F(ExportCommand, WorkbookHoldsItemsAndHitGridAndReplacesTheFile) {
  if (!testing::python_available()) GTEST_SKIP() << "python3 is needed to read the workbook";
  write_bytes(files / "结果.xlsx", "old");
  ASSERT_EQ(export_with(
                {"--xlsx", target("结果.xlsx"), "--keyword", "曰", "--left", "2", "--right", "3"}),
            0)
      << err.str();
  EXPECT_EQ(out.str(), "保存成功！\n");
  auto book = testing::read_workbook(files / "结果.xlsx");
  ASSERT_TRUE(book.ok) << book.error;
  EXPECT_EQ(book.sheets, (std::vector<std::string>{"检索结果", "命中统计"}));
  // Documents in tree order: 孟子 before 论语.
  EXPECT_EQ(book.cells[0].at("B4").value, "有子");
  EXPECT_EQ(book.cells[0].at("C4").value, "曰");
  EXPECT_EQ(book.cells[0].at("D4").value, "：孝弟");
  EXPECT_EQ(book.cells[0].at("E2").value, "孟子");
  EXPECT_EQ(book.cells[0].at("E4").value, "论语");
  EXPECT_EQ(book.cells[1].at("B2").value, "孟子");
  EXPECT_EQ(book.cells[1].at("C2").value, "1");
  EXPECT_EQ(book.cells[1].at("B3").value, "论语");
  EXPECT_EQ(book.cells[1].at("C3").value, "2");
  EXPECT_EQ(files.names(), std::vector<std::string>{"结果.xlsx"});
}

// After a keyword search, dialogue extraction keeps the quoted speech of the hit. Naming 经部/论语
// without its extension and with no keyword extracts from that whole document. Its second line
// holds no quote, so one sentence remains.
TEST_F(ExportCommand, ExtractedSentencesAfterASearchOrFromNamedDocuments) {
  ASSERT_EQ(export_with({"--txt", target("a.txt"), "--extract", "dialogue", "--keyword", "王曰"}),
            0)
      << err.str();
  EXPECT_EQ(read_bytes(files / "a.txt"), encode_gbk(u"“叟！”  （出处：孟子)"));

  ASSERT_EQ(export_with(
                {"--txt", target("b.txt"), "--extract", "dialogue", "--threads", "1", "经部/论语"}),
            0)
      << err.str();
  EXPECT_EQ(read_bytes(files / "b.txt"), encode_gbk(u"“学而时习之，不亦说乎？”  （出处：论语)"));
}

// No hits gives a different refusal for each format, and keep.txt keeps "old". The one-entry count
// shows no other file was created. An extraction that finds nothing to keep is refused before any
// write. A missing folder fails as 保存失败 with nothing on stdout.
TEST_F(ExportCommand, RefusalsAndFailuresLeaveFilesAlone) {
  write_bytes(files / "keep.txt", "old");
  EXPECT_EQ(export_with({"--txt", target("keep.txt"), "--keyword", "无此词"}), 1);
  EXPECT_EQ(err.str(), "当前没有搜索结果可供提取！\n");
  EXPECT_EQ(export_with({"--xlsx", target("keep.txt"), "--keyword", "无此词"}), 1);
  EXPECT_EQ(err.str(), "当前没有搜索结果供导出！\n");
  EXPECT_EQ(read_bytes(files / "keep.txt"), "old");
  // Nor does the file the items would have gone to stay behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), {}), 1);
  // An extraction that finds no sentence leaves nothing to save: no failure to write.
  write_bytes(run / "corpus/诗.txt", encode_gbk(u"床前明月光。"));
  EXPECT_EQ(
      export_with({"--txt", target("keep.txt"), "--extract", "dialogue", "--keyword", "明月"}), 1);
  EXPECT_EQ(err.str(), "当前没有内容可保存！\n");
  EXPECT_EQ(read_bytes(files / "keep.txt"), "old");

  EXPECT_EQ(export_with({"--txt", target("无此目录/a.txt"), "--keyword", "曰"}), 1);
  EXPECT_EQ(err.str(), "保存失败！\n");
  EXPECT_EQ(export_with({"--xlsx", target("无此目录/a.xlsx"), "--keyword", "曰"}), 1);
  EXPECT_EQ(err.str(), "保存失败！\n");
  EXPECT_TRUE(out.str().empty());

  // Nothing is written into the library: not over a document (not even through another spelling
  // of its folder), not beside one.
  const std::string document = read_bytes(run / "corpus/经部/论语.txt");
  for (const char* inside :
       {"corpus/经部/论语.txt", "corpus/经部/../经部/新.txt", "corpus/新.xlsx"}) {
    // Picks the flag that matches the extension of the target.
    const bool xlsx = std::string_view(inside).ends_with(".xlsx");
    EXPECT_EQ(
        export_with({xlsx ? "--xlsx" : "--txt", path_to_utf8(run / inside), "--keyword", "曰"}), 1)
        << inside;
    EXPECT_EQ(err.str(), std::string(message_text(Message::ExportIntoLibrary)) + "\n");
  }
  // Nor through links from outside: to a document, to a folder, to a file not yet there.
  std::error_code to_file, to_folder, to_nothing;  // links need rights Windows may not give
  std::filesystem::create_symlink(run / "corpus/经部/论语.txt", files / "link.txt", to_file);
  std::filesystem::create_directory_symlink(run / "corpus/经部", files / "folder", to_folder);
  std::filesystem::create_symlink(run / "corpus/经部/新.txt", files / "new.txt", to_nothing);
  // Runs only when all three links could be made. They are removed afterwards so later checks and
  // files.names see only keep.txt.
  if (!to_file && !to_folder && !to_nothing) {
    for (const char* outside : {"link.txt", "folder/新.txt", "new.txt"}) {
      EXPECT_EQ(export_with({"--txt", target(outside), "--keyword", "曰"}), 1) << outside;
      EXPECT_EQ(err.str(), std::string(message_text(Message::ExportIntoLibrary)) + "\n");
    }
    for (const char* link : {"link.txt", "folder", "new.txt"})
      std::filesystem::remove(files / link);
  }
  // Nor over the file outside that a document of the library is a link to.
  write_bytes(files / "src.txt", "poems");
  std::error_code from_library;
  // A document 外.txt inside the library links to files/src.txt, so exporting to src.txt would
  // overwrite library content and must be refused.
  std::filesystem::create_symlink(files / "src.txt", run / "corpus/经部/外.txt", from_library);
  if (!from_library) {
    EXPECT_EQ(export_with({"--txt", target("src.txt"), "--keyword", "曰"}), 1);
    EXPECT_EQ(err.str(), std::string(message_text(Message::ExportIntoLibrary)) + "\n");
    EXPECT_EQ(read_bytes(files / "src.txt"), "poems");
    std::filesystem::remove(run / "corpus/经部/外.txt");
  }
  std::filesystem::remove(files / "src.txt");
  EXPECT_EQ(read_bytes(run / "corpus/经部/论语.txt"), document);
  EXPECT_FALSE(std::filesystem::exists(run / "corpus/经部/新.txt"));
  EXPECT_FALSE(std::filesystem::exists(run / "corpus/新.xlsx"));

  // Malformed or conflicting options exit 2. Afterwards keep.txt is the only file in the target
  // folder.
  EXPECT_EQ(export_with({"--keyword", "曰"}), 2);
  EXPECT_EQ(export_with({"--txt", target("a.txt"), "--xlsx", target("a.xlsx"), "--keyword", "曰"}),
            2);
  EXPECT_EQ(export_with({"--txt", target("a.txt"), "--extract", "poems", "--keyword", "曰"}), 2);
  EXPECT_EQ(export_with({"--txt", target("a.txt"), "--threads", "2", "--keyword", "曰"}), 2);
  EXPECT_EQ(export_with({"--txt", target("a.txt"), "--corner-quotes", "--keyword", "曰"}), 2);
  EXPECT_EQ(files.names(), std::vector<std::string>{"keep.txt"});
}

}  // namespace
}  // namespace lantaro
