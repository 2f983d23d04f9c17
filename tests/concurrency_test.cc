// Many runs of the built program at the same moment, as on a board with
// many lines: each run has its own mailer log, batch file and data file,
// and all of them append to one activity log at the highest LOGLEVEL.
#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_board.h"
#include "support/user_record.h"

namespace vantry::testing {
namespace {

using ::testing::HasSubstr;

const std::string kProgram = VANTRYP_PATH;
constexpr int kRuns = 32;

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));  // an unterminated last line
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Each run is a caller of its own: 416-555-10NN, user "Caller NN".
struct Node {
  TestBoard board;
  std::string number;     // as the modem reports it
  std::string formatted;  // as the log shows it
  std::string name;
  std::string password;
};

void prepare(Node& node, int index, const std::string& sharedLog) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02d", index);
  node.number = std::string("41655510") + digits;
  node.formatted = std::string("416-555-10") + digits;
  node.name = std::string("Caller ") + digits;
  node.password = std::string("Pw-") + digits + "-secret";
  node.board.dir().write("mailer.log", TestBoard::mailerLog(node.number));
  node.board.dir().write(
      "user.bbs", userFileBytes({{.name = node.name,
                                  .city = "Toronto",
                                  .phone = node.formatted,
                                  .password = node.password,
                                  .lastCallDate = dosDate(2026, 3, 20),
                                  .privilege = 20}}));
  node.board.unset("PHONELIST");
  node.board.set("VANTRYCIDLOG", sharedLog);
}

int countLines(const std::vector<std::string>& lines, const std::string& tail) {
  return static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() >= tail.size() &&
               line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
      }));
}

TEST(ConcurrentRunTest, EveryRunsLinesReachTheSharedLogWhole) {
  TempDir shared;
  // One run alone first, to know how many lines a run writes.
  Node solo;
  prepare(solo, 99, shared.file("solo.log"));
  ProcessResult alone = solo.board.run(kProgram);
  ASSERT_EQ(alone.code, 1) << alone.err;
  const std::size_t linesPerRun = splitLines(shared.read("solo.log")).size();
  ASSERT_GT(linesPerRun, 10u);

  const std::string sharedLog = shared.file("vantry.log");
  std::vector<Node> nodes(kRuns);
  ChildGroup group;
  for (int i = 0; i < kRuns; ++i) {
    prepare(nodes[i], i, sharedLog);
    nodes[i].board.addRun(group, kProgram);
  }
  group.release();
  std::vector<ProcessResult> results = group.wait();

  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE(nodes[i].name);
    EXPECT_EQ(results[i].code, 1) << results[i].err;
    EXPECT_THAT(results[i].out,
                HasSubstr(" +" + nodes[i].name + " - AUTO-LOGIN/AUTO-PASSWORD\n"));
    EXPECT_EQ(batchWithoutStamp(nodes[i].board.dir().read("LoadBBS.CMD")),
              "@ECHO off\r\n      " + std::string(TestBoard::kLoadBbs) +
                  " \"-j" + nodes[i].name + ";Y;" + nodes[i].password + ";\"\r\n");
    EXPECT_EQ(nodes[i].board.dir().read("CID.DAT"), nodes[i].formatted + "\r\n");
  }

  const std::string text = shared.read("vantry.log");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the last line is cut";
  const std::vector<std::string> lines = splitLines(text);
  EXPECT_EQ(lines.size(), linesPerRun * kRuns) << "lines lost or split";

  // Every line is whole: an empty separator, or the level character, the
  // stamp, the tag and a text without a stray line end inside.
  const std::regex whole(R"([!*+:# ] \d\d [A-Z][a-z]{2} \d\d:\d\d:\d\d VCID [^\r\n]*)");
  int separators = 0;
  for (const std::string& line : lines) {
    if (line.empty()) {
      ++separators;
      continue;
    }
    EXPECT_TRUE(std::regex_match(line, whole)) << "broken line: " << line;
  }
  EXPECT_EQ(separators, kRuns);
  EXPECT_EQ(countLines(lines, "VCID Begin, Vantry-CID/2 Ver. 1.01"), kRuns);
  EXPECT_EQ(countLines(lines, "VCID End, Vantry-CID/2 Ver. 1.01"), kRuns);

  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE(nodes[i].name);
    const TestBoard& board = nodes[i].board;
    EXPECT_EQ(countLines(lines, "VCID Reading mailer logfile \"" +
                                    board.path("mailer.log") + "\""), 1);
    EXPECT_EQ(countLines(lines, "VCID Scanned phone number is " +
                                    nodes[i].formatted + " [" +
                                    nodes[i].number.substr(3) + "]"), 1);
    EXPECT_EQ(countLines(lines, "VCID Writing BBS batch file \"" +
                                    board.path("LoadBBS.CMD") + "\""), 1);
    EXPECT_EQ(countLines(lines, "VCID " + nodes[i].name +
                                    " - AUTO-LOGIN/AUTO-PASSWORD"), 1);
  }
}

}  // namespace
}  // namespace vantry::testing
