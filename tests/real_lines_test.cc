// Calls through the built program on a board fed with what real modems and
// a real Maximus user file hold: the keystrokes vantryp types must be what
// Maximus reads and what no shell expands, and `vcid explain` must say the
// same as the run. The time checks are off (the test board's
// IGNORE_RESTRICTIONS), so the stamps of the lines do not matter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_board.h"
#include "support/user_record.h"

namespace vantry::testing {
namespace {

const std::string kVantryp = VANTRYP_PATH;
const std::string kVcid = VCID_PATH;

// The line of `text` that begins with `prefix`, without the prefix; "" if none.
std::string lineAfter(const std::string& text, const std::string& prefix) {
  std::size_t at = text.find(prefix);
  while (at != std::string::npos && at != 0 && text[at - 1] != '\n') {
    at = text.find(prefix, at + 1);
  }
  if (at == std::string::npos) return "";
  const std::size_t from = at + prefix.size();
  return text.substr(from, text.find('\n', from) - from);
}

// What `vcid explain NUMBER` predicts on the board as configured: the
// Verdict line after "Verdict ", e.g. "1: +John Smith - AUTO-LOGIN/...".
std::string explained(const TestBoard& board, const std::string& number) {
  const ProcessResult result =
      runProcess(kVcid, {"explain", number, "-C", board.configPath()},
                 board.dir().path());
  EXPECT_EQ(result.code, 0) << result.err;
  return lineAfter(result.out, "Verdict ");
}

// Callers chose their names and passwords. Maximus reads a name up to ";"
// and a password as one word; a POSIX shell running the batch file expands
// "$", backquotes and backslashes inside double quotes. Such keystrokes are
// never typed, and explain predicts that.
TEST(RealBoardTest, KeystrokesAreOnlyWhatMaximusReadsAndNoShellExpands) {
  struct Case {
    std::string name;
    std::string password;
    int verdict;
    std::string line3;  // after the command and its blank
  };
  const std::vector<Case> cases = {
      {"Pat Smith", "open sesame", 2, "\"-jPat Smith;\""},
      {"Pat Smith", "one,two", 2, "\"-jPat Smith;\""},
      {"Pat Smith", "pw;Y", 2, "\"-jPat Smith;\""},
      {"Pat Smith", "$(touch pwned)", 2, "\"-jPat Smith;\""},
      {"Pat Smith", "`touch pwned`", 2, "\"-jPat Smith;\""},
      {"Pat Smith", "pw\\n", 2, "\"-jPat Smith;\""},
      {"Pat;Smith", "sesame", 3, ""},
      {"$(touch pwned)", "sesame", 3, ""},
      {"Pat Smith", "Open-Sesame!", 1, "\"-jPat Smith;Y;Open-Sesame!;\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.password);
    TestBoard board;
    board.dir().write("user.bbs", userFileBytes({{.name = c.name,
                                                  .city = "Toronto",
                                                  .phone = "416-555-1234",
                                                  .password = c.password,
                                                  .privilege = 20}}));
    const ProcessResult run = board.run(kVantryp);
    EXPECT_EQ(run.code, c.verdict) << run.out << run.err;
    const std::string command = std::string("      ") + TestBoard::kLoadBbs;
    const std::string batch = batchWithoutStamp(board.dir().read("LoadBBS.CMD"));
    EXPECT_EQ(batch, "@ECHO off\r\n" + command +
                         (c.line3.empty() ? "" : " " + c.line3) + "\r\n");
    const std::string predicted = explained(board, "4165551234");
    EXPECT_EQ(predicted.substr(0, 3), std::to_string(c.verdict) + ": ");
    EXPECT_EQ(lineAfter(run.out, " +"), predicted.substr(4));
  }
}

}  // namespace
}  // namespace vantry::testing
