#include "vcid/report_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "vcid/vcid.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::ScopedTimeZone;
using testing::TempDir;

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

class ReportCommandTest : public ::testing::Test {
 protected:
  Result report(std::vector<std::string> args) {
    args.insert(args.begin(), "report");
    std::ostringstream out;
    std::ostringstream err;
    Result result;
    result.code = runVcid(args, out, err, platform_);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

  // A log of three calls on 1 and 2 April 2026 and a verification.
  std::string writeLog(const std::string& extra = {}) {
    return dir_.write(
        "vantry.log",
        "+ 01 Apr 20:10:00 VCID John Smith - AUTO-LOGIN/AUTO-PASSWORD\r\n\r\n"
        "* 01 Apr 20:15:00 VCID Dropping carrier on twit caller\r\n"
        "+ 01 Apr 20:15:00 VCID Unknown User - HANGING-UP ON CALLER\r\n\r\n"
        "+ 02 Apr 09:00:00 VCID Comparing user \"1\" with CID \"1\"\r\n"
        "+ 02 Apr 09:00:00 VCID Validation SUCCESSFUL\r\n\r\n"
        "+ 02 Apr 21:00:00 VCID Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD\r\n"
        "\r\n" + extra);
  }

  ScopedTimeZone tz_{"UTC0"};
  FakePlatform platform_{testing::localCalendarTime(2026, 4, 3, 8, 0, 0)};
  TempDir dir_;
};

// The line of `text` that starts with `start` (after its indent), or "".
std::string lineStarting(const std::string& text, const std::string& start) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t from = line.find_first_not_of(' ');
    if (from != std::string::npos && line.compare(from, start.size(), start) == 0) {
      return line.substr(from);
    }
  }
  return {};
}

TEST_F(ReportCommandTest, SumsUpTheLog) {
  const Result r = report({writeLog()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lineStarting(r.out, "Calls:"), "Calls:                     3");
  EXPECT_EQ(lineStarting(r.out, "Verifications:"),
            "Verifications:             1 (1 validated, 0 not validated, 0 "
            "without their files, 0 result not logged)");
  EXPECT_EQ(lineStarting(r.out, "Days "),
            "Days 2026-04-01 to 2026-04-02 (the log holds no years: they are "
            "reckoned back from 2026-04-03)");
  // Each level in the manual's words, not the program's names.
  EXPECT_EQ(r.out.find("AutoLogin"), std::string::npos);
  EXPECT_EQ(lineStarting(r.out, "1  identified: name and password"),
            "1  identified: name and password       1  33.3%");
  EXPECT_EQ(lineStarting(r.out, "5  rejected"),
            "5  rejected: hung up                   1  33.3%");
  EXPECT_EQ(lineStarting(r.out, "5  twit"), "5  twit in the phone list                            1");
  EXPECT_EQ(lineStarting(r.out, "2026-04-01"), "2026-04-01      2  1  0  0  0  1  0              0");
  EXPECT_EQ(lineStarting(r.out, "2026-04-02"), "2026-04-02      1  0  0  0  1  0  0              1");
  EXPECT_EQ(lineStarting(r.out, "20:00"), "20:00      2");
  EXPECT_EQ(lineStarting(r.out, "Unreadable lines:"), "Unreadable lines: 0");
  EXPECT_NE(r.out.find("no caller's number is in the log"), std::string::npos);
}

TEST_F(ReportCommandTest, WritesOneCsvRowPerRun) {
  const Result r = report({writeLog(), "--csv"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream in(r.out);
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0],
            "line,date,time,run,verdict,verdict_name,reason,number,number_form,"
            "phone_list,account,warnings,verification,end_line");
  EXPECT_EQ(rows[1], "1,2026-04-01,20:10:00,call,1,identified: name and password,"
                     "\"identified, every check passed\",,,,John Smith,,,");
  EXPECT_EQ(rows[2], "3,2026-04-01,20:15:00,call,5,rejected: hung up,twit in the phone list,"
                     ",,twit,,,,");
  EXPECT_EQ(rows[3], "6,2026-04-02,09:00:00,verification,,,,,,,,,validated,");
}

TEST_F(ReportCommandTest, ShowsLogTextHarmlessly) {
  // An account name with terminal escapes and a spreadsheet formula.
  dir_.write("vantry.log",
             "+ 01 Apr 20:10:00 VCID \x1b]0;owned\x07=cmd|' - AUTO-LOGIN/AUTO-PASSWORD\r\n"
             "  01 Apr 20:10:00 VCID Scanned phone number is 555-1234\x1b[2J [5551234]\r\n"
             "\r\n");
  const Result text = report({dir_.file("vantry.log")});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.out.find('\x07'), std::string::npos);
  EXPECT_NE(text.out.find("555-1234^[[2J"), std::string::npos);
  EXPECT_NE(text.out.find("^[]0;owned^G=cmd|'"), std::string::npos);

  const Result csv = report({dir_.file("vantry.log"), "--csv"});
  EXPECT_EQ(csv.out.find('\x1b'), std::string::npos);
  EXPECT_NE(csv.out.find(",^[]0;owned^G=cmd|',"), std::string::npos);

  dir_.write("formula.log",
             "+ 01 Apr 20:10:00 VCID =HYPERLINK(\"x\") - AUTO-LOGIN/AUTO-PASSWORD\r\n\r\n");
  const Result formula = report({dir_.file("formula.log"), "--csv"});
  EXPECT_NE(formula.out.find(",\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos)
      << formula.out;
}

TEST_F(ReportCommandTest, TakesTheConfiguredLogAndTheDates) {
  writeLog();
  dir_.write("Vantry.CFG", "VANTRYCIDLOG " + dir_.file("vantry.log") + "\r\n");
  const Result r = report({"-C", dir_.file("Vantry.CFG"), "--since", "2026-04-02",
                           "--until=2026-04-02"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(lineStarting(r.out, "Calls:"), "Calls:                     1");
  EXPECT_NE(r.out.find("Runs taken from 2026-04-02 to 2026-04-02; 2 runs outside"),
            std::string::npos);
}

TEST_F(ReportCommandTest, RefusesWhatItCannotReadWithOneLine) {
  writeLog();
  dir_.write("empty.cfg", "LOGLEVEL 5\r\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{dir_.file("missing.log")}, 1,
       "vcid report: cannot read activity log \"" + dir_.file("missing.log") + "\"\n"},
      {{dir_.path()}, 1,
       "vcid report: activity log \"" + dir_.path() + "\" is not a regular file\n"},
      {{"-C", dir_.file("empty.cfg")}, 1,
       "vcid report: \"" + dir_.file("empty.cfg") + "\" names no VANTRYCIDLOG\n"},
      {{"-C", dir_.file("none.cfg")}, 1,
       "vcid report: cannot read configuration file \"" + dir_.file("none.cfg") + "\"\n"},
      {{dir_.file("vantry.log"), "--since", "2026-02-30"}, 2,
       "vcid report: --since needs a date as YYYY-MM-DD, not \"2026-02-30\"\n"},
      {{dir_.file("vantry.log"), "--since", "2026-04-02", "--until", "2026-04-01"}, 2,
       "vcid report: --until lies before --since\n"},
      {{"a", "b"}, 2, "vcid report: expects at most one LOG (see vcid report --help)\n"},
      {{"--bogus"}, 2, "vcid report: unknown option --bogus\n"},
  };
  for (const Case& c : cases) {
    const Result r = report(c.args);
    EXPECT_EQ(r.code, c.code) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(ReportCommandTest, WritesOneSelfContainedPage) {
  writeLog("  02 Apr 22:00:00 VCID Scanned phone number is 555-1234 [5551234]\r\n"
           "+ 02 Apr 22:00:00 VCID <script>alert(1)</script>\x1b[2J - "
           "AUTO-LOGIN/AUTO-PASSWORD\r\n\r\n");
  const std::string page = dir_.file("report.html");
  const Result r = report({dir_.file("vantry.log"), "--html", page});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(lineStarting(r.out, "Calls:"), "Calls:                     4");
  const std::string html = dir_.read("report.html");
  ASSERT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  // Nothing fetched, nothing run, nothing from the log taken as markup.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "\x1b"}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;^[[2J"), std::string::npos);
  // The bars of the chart hold every call.
  long calls = 0;
  const std::string bar = "<rect class=\"bar\" data-verdict=\"";
  for (std::size_t at = html.find(bar); at != std::string::npos;
       at = html.find(bar, at + 1)) {
    const std::size_t n = html.find("data-calls=\"", at) + 12;
    calls += std::stol(html.substr(n, html.find('"', n) - n));
  }
  EXPECT_EQ(calls, 4);
  EXPECT_NE(html.find("<svg id=\"calls-per-day\""), std::string::npos);

  const Result unwritable = report({dir_.file("vantry.log"), "--html", dir_.path()});
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_EQ(unwritable.err,
            "vcid report: cannot write HTML page \"" + dir_.path() +
                "\": Is a directory\n");
}

TEST_F(ReportCommandTest, HelpNamesEveryOption) {
  const Result r = report({"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* option :
       {"--since DATE", "--until DATE", "--csv", "--html FILE", "-C FILE"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace vantry
