/*
 * Runs the frequency, collocate and cluster commands against a small GBK corpus in a temporary run
 * directory, and compares their captured table or JSON output and exit codes with expected values.
 * Each test calls run, which clears both streams first, so each expectation sees only the latest
 * command's output.
 */
#include "cli/analysis_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/common/messages.h"
#include "support/test_support.h"

namespace lantaro {
namespace {

using testing::TempFolder;
using testing::write_bytes;

// Every test starts from two documents under 经部; tests that add files do so before their first
// run.
class AnalysisCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write("经部/甲.txt", u"甲之乙，丙丁");
    write("经部/乙.txt", u"乙乙之甲");
  }
  void write(std::string_view relative, std::u16string_view text) {
    // Documents are stored as GBK bytes under corpus/.
    write_bytes(root_ / ("corpus/" + std::string(relative)), encode_gbk(text));
  }
  int run(CliCommand command, std::vector<std::string> args) {
    out_.str({});
    err_.str({});
    CliContext context{RunDirectory(path_to_utf8(root_.path())), out_, err_, nullptr};
    return command(args, context);
  }

  TempFolder root_;
  std::ostringstream out_, err_;
};

TEST_F(AnalysisCommandsTest, FrequencyListAsTableAndJson) {
  EXPECT_EQ(run(run_freq_command, {"--length", "2", "--min", "2"}), 0);
  EXPECT_EQ(out_.str(), "text\tfreq\tper_million\trange\tdp\n");  // no bigram occurs twice
  // 乙乙之甲 gives the bigrams 乙乙, 乙之 and 之甲, so total is 3, each occurs once, and per_million is 1/3
  // of a million.
  EXPECT_EQ(run(run_freq_command, {"--json", "--length=2", "经部/乙"}), 0);
  EXPECT_EQ(
      out_.str(),
      "{\"length\":2,\"documents\":1,\"total\":3,\"types\":3,\"items\":[\n"
      "{\"text\":\"之甲\",\"freq\":1,\"per_million\":333333.3333333333,\"range\":1,\"dp\":0},\n"
      "{\"text\":\"乙之\",\"freq\":1,\"per_million\":333333.3333333333,\"range\":1,\"dp\":0},\n"
      "{\"text\":\"乙乙\",\"freq\":1,\"per_million\":333333.3333333333,\"range\":1,\"dp\":0}]}\n");
}

TEST_F(AnalysisCommandsTest, CollocatesAndClustersJson) {
  // Total 9 counts 甲之乙丙丁 and 乙乙之甲 without the comma; window 4 is 2 hits times one place on each
  // side; 甲 is left of 之 once and right of it once.
  EXPECT_EQ(run(run_collocates_command,
                {"--keyword", "之", "--left", "1", "--right", "1", "--sort", "ll", "--json"}),
            0);
  EXPECT_TRUE(out_.str().starts_with(
      "{\"length\":1,\"hits\":2,\"total\":9,\"window\":4,\"items\":[\n"
      "{\"text\":\"甲\",\"left\":1,\"right\":1,\"freq\":2,\"collocate_freq\":2,\"expected\":"))
      << out_.str();
  EXPECT_NE(out_.str().find("\"ll\":3.9895341385582"), std::string::npos) << out_.str();
  // The right-hand neighbours of 之 are 乙 in one document and 甲 in the other, so each has half the
  // hits.
  EXPECT_EQ(run(run_clusters_command, {"--keyword", "之", "--side", "right", "--length", "1"}), 0);
  EXPECT_EQ(out_.str(), "text\tfreq\tshare\n乙\t1\t0.5\n甲\t1\t0.5\n");
  // With side hit the matched text itself is counted, so 之 takes every hit.
  EXPECT_EQ(run(run_clusters_command, {"--keyword", "之", "--side", "hit", "--json"}), 0);
  EXPECT_EQ(out_.str(),
            "{\"side\":\"hit\",\"length\":2,\"hits\":2,\"counted\":2,\"items\":[\n"
            "{\"text\":\"之\",\"freq\":2,\"share\":1}]}\n");
}

TEST_F(AnalysisCommandsTest, CollocateFrequenciesCountDocumentsWithoutHitsToo) {
  // This document holds no 之, yet its characters must still enter the collocate totals.
  write("史部/丙.txt", u"甲甲丙\r\n");
  for (const char* length : {"1", "2"}) {
    EXPECT_EQ(run(run_collocates_command, {"--keyword", "之", "--left", "1", "--right", "2",
                                           "--length", length, "--sort", "freq", "--json"}),
              0);
    const std::string collocates = out_.str();
    EXPECT_EQ(run(run_freq_command, {"--length", length, "--json"}), 0);
    // Cuts the freq output down to its "total":N pair, which the collocate output must contain for
    // the same length.
    const std::string total = out_.str().substr(out_.str().find("\"total\":"));
    EXPECT_NE(collocates.find(total.substr(0, total.find(','))), std::string::npos)
        << collocates << out_.str();
  }
  // 甲 now occurs twice in each of two documents, so its corpus frequency rises from 2 to 4.
  EXPECT_EQ(run(run_collocates_command, {"--keyword", "之", "--json"}), 0);
  EXPECT_NE(out_.str().find("{\"text\":\"甲\",\"left\":1,\"right\":1,\"freq\":2,"
                            "\"collocate_freq\":4,"),
            std::string::npos)
      << out_.str();
}

TEST_F(AnalysisCommandsTest, PatternSearchesAsTheSearchCommandTakesThem) {
  // [甲乙]之 matches 甲之 in one document and 乙之 in the other.
  EXPECT_EQ(run(run_clusters_command, {"--keyword", "[甲乙]之", "--regex", "--side", "hit"}), 0)
      << err_.str();
  EXPECT_EQ(out_.str(), "text\tfreq\tshare\n乙之\t1\t0.5\n甲之\t1\t0.5\n");
  EXPECT_EQ(run(run_collocates_command, {"--keyword", "之.", "--regex", "--json"}), 0)
      << err_.str();
  EXPECT_TRUE(out_.str().starts_with("{\"length\":1,\"hits\":2,")) << out_.str();
}

TEST_F(AnalysisCommandsTest, RefusalsExitWithOne) {
  EXPECT_EQ(run(run_collocates_command, {}), 1);
  EXPECT_EQ(err_.str(), std::string(message_text(Message::EnterKeyword)) + "\n");
  EXPECT_EQ(run(run_freq_command, {"--length", "7"}), 1);
  EXPECT_EQ(err_.str(), std::string(message_text(Message::FrequencyLengthOutOfRange)) + "\n");
  EXPECT_EQ(run(run_collocates_command, {"--keyword", "之", "--length", "5"}), 1);
  // Each box's own name: the collocates' minimum counts co-occurrences, not frequencies.
  EXPECT_EQ(run(run_collocates_command, {"--keyword", "之", "--min", "0"}), 1);
  EXPECT_EQ(err_.str(), "最低共现必须是正整数！\n");
  // Malformed or conflicting options exit with 2, while refused values above exit with 1.
  EXPECT_EQ(run(run_clusters_command, {"--keyword", "之", "--side", "up"}), 2);
  EXPECT_EQ(run(run_clusters_command, {"--keyword", "之", "--side", "left", "--left", "0"}), 2);
  EXPECT_EQ(run(run_freq_command, {"--fold", "简体"}), 2);
  EXPECT_EQ(err_.str(), std::string(message_text(Message::UnknownFoldLevel)) + "\n");
}

TEST_F(AnalysisCommandsTest, FoldedFrequencyListJoinsTheFormsOfAWord) {
  // The fold joins 時 and 时 into one entry; with only three characters, its 3 occurrences make a
  // full million per million.
  write("经部/丙.txt", u"時时時");
  EXPECT_EQ(run(run_freq_command, {"--fold", "繁简", "--min", "3", "经部/丙"}), 0);
  EXPECT_EQ(out_.str(), "text\tfreq\tper_million\trange\tdp\n時/时\t3\t1000000\t1\t0\n");
}

}  // namespace
}  // namespace lantaro
