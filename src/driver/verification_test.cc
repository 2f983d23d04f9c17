/*
 * Runs verify() on files in a temporary directory and looks at its return code, the echoed text
 * and whether the flag file is there afterwards. VerifyTest::run builds the settings from
 * configuration lines, puts an earlier flag in place and calls verify, so a test writes its number
 * files before it calls run. Both numbers pass through PhoneNumber with the same home codes, which
 * is why differently written numbers can agree.
 */
#include "driver/verification.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::TempDir;

struct VerifyOutcome {
  // Not a code that verify returns (0, 1 or 2), so it cannot be mistaken for a result.
  int code = -1;
  std::string out;
  std::string err;
  // Tells whether CID_OK.FLG exists after the run, even when the test configures another flag
  // name.
  bool flag = false;
};

// Verification on a temporary directory with the home codes 1 and 416. The
// flag file of an earlier call stands there before every run.
class VerifyTest : public ::testing::Test {
 protected:
  FakePlatform platform_;
  TempDir dir_;

  std::string bbsName() const { return dir_.file("BBSNUM.TXT"); }
  std::string dataName() const { return dir_.file("CID.DAT"); }
  std::string flagName() const { return dir_.file("CID_OK.FLG"); }

  VerifyOutcome run(const std::vector<std::string>& extra = {},
                    EchoMode debugEcho = EchoNone) {
    Settings s;
    std::vector<std::string> lines = {
        "COUNTRY_CODE 1", "AREA_CODE 416", "BBSNUMBER " + bbsName(),
        "OUTPUT " + dataName(), "OK_VALIDATION " + flagName()};
    // The test's own lines come last, and a repeated key takes its later value: this is how a test
    // replaces or empties a file name.
    lines.insert(lines.end(), extra.begin(), extra.end());
    for (const std::string& line : lines) EXPECT_EQ(s.applyConfigLine(line), 1) << line;

    // Because of this, a flag that is missing after the run was removed by verify.
    dir_.write("CID_OK.FLG", "");
    std::ostringstream out;
    std::ostringstream err;
    Console console(out, err);
    // The log has no file name here, so the tests see its lines only through the console echo.
    ActivityLog log("", s.logLevel(), "VCID", console, platform_);
    VerifyOutcome outcome;
    outcome.code = verify(s, log, debugEcho, platform_);
    outcome.out = out.str();
    outcome.err = err.str();
    outcome.flag = dir_.exists("CID_OK.FLG");
    return outcome;
  }
};

std::string comparing(const std::string& user, const std::string& cid) {
  // The leading blank is not in the text verify passes on; it belongs to the echoed form of a log
  // line.
  return " +Comparing user \"" + user + "\" with CID \"" + cid + "\"\n";
}

TEST_F(VerifyTest, AgreeingNumbersCreateTheFlag) {
  struct Case {
    std::string bbs;
    std::string cid;
    std::string userShown;
    std::string cidShown;
  };
  // A leading 1 is dropped and a missing area code becomes 416, so "1-416-555-1234" and "555 1234"
  // both end as 416-555-1234. In the last case 12 characters of number and 7 blanks make up the
  // 19, which leaves the 99 outside.
  const std::vector<Case> cases = {
      {"(416) 555-1234\r\n", "416-555-1234\r\n", "416-555-1234", "416-555-1234"},
      {"1-416-555-1234", "555 1234\n", "416-555-1234", "416-555-1234"},
      {"905.555.1234\r\nsecond line\r\n", "1 905 555 1234\r\n", "905-555-1234",
       "905-555-1234"},
      // Only the first 19 characters of a longer first line count.
      {"416-555-1234       99 more digits", "4165551234\r\n", "416-555-1234",
       "416-555-1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bbs);
    dir_.write("BBSNUM.TXT", c.bbs);
    dir_.write("CID.DAT", c.cid);
    std::filesystem::remove(flagName());
    const VerifyOutcome o = run();
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.flag);
    EXPECT_EQ(dir_.read("CID_OK.FLG"), "");
    EXPECT_EQ(o.out, comparing(c.userShown, c.cidShown) +
                         " +Validation SUCCESSFUL\n #Writing flagfile " + flagName() +
                         "\n");
    EXPECT_EQ(o.err, "");
  }
}

TEST_F(VerifyTest, OnlyTheFirst19CharactersOfNonEmptyNumbersDecide) {
  struct Case {
    std::string label;
    std::string bbs;
    std::string cid;
    std::string userShown;
    std::string cidShown;
    bool agree;
  };
  // Over a million sevens in one line: verify reads at most 37 characters and keeps 19, so 19
  // sevens are what it shows and compares.
  const std::string megabyte(1 << 20, '7');
  // Two empty numbers are equal but do not agree, since verify also wants the user's number not to
  // be empty. The text with the NUL is given its length of 11, as a plain literal would end at the
  // NUL. In "416-555-12340000001" the last digit is the 19th character and still counts; the "1"
  // or "2" after the blank in the next case is the 21st and does not.
  const std::vector<Case> cases = {
      {"different numbers", "416-555-1234\r\n", "416-555-9999\r\n", "416-555-1234",
       "416-555-9999", false},
      {"both empty", "", "", "", "", false},
      {"no digits", "call me\r\n", "\r\n", "", "", false},
      {"private caller", "416-555-1234\r\n", "Private\r\n", "416-555-1234", "",
       false},
      {"no caller id", "416-555-1234\r\n", "Error\r\n", "416-555-1234", "", false},
      {"nul cuts the line", std::string("555\0-1234\r\n", 11), "555-1234\r\n", "555",
       "416-555-1234", false},
      {"first 19 differ", "416-555-12340000001", "416-555-12340000002",
       "55512340000001", "55512340000002", false},
      // What follows the 19th character never counts.
      {"differ past 19", "416-555-12340000000 1", "416-555-12340000000 2",
       "55512340000000", "55512340000000", true},
      {"megabyte line", megabyte, megabyte + "\r\n", "7777777777777777777",
       "7777777777777777777", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    dir_.write("BBSNUM.TXT", c.bbs);
    dir_.write("CID.DAT", c.cid);
    const VerifyOutcome o = run();
    EXPECT_EQ(o.code, c.agree ? 1 : 2);
    // The earlier flag stood there before the run, so false shows that a failed comparison took it
    // away.
    EXPECT_EQ(o.flag, c.agree);
    const std::string result =
        c.agree ? " +Validation SUCCESSFUL\n #Writing flagfile " + flagName() + "\n"
                : "";
    EXPECT_EQ(o.out, comparing(c.userShown, c.cidShown) + result);
    EXPECT_EQ(o.err, "");
  }
}

TEST_F(VerifyTest, MissingInputsGiveCodeZeroAndRemoveTheFlag) {
  dir_.write("CID.DAT", "416-555-1234\r\n");
  VerifyOutcome o = run();
  EXPECT_EQ(o.code, 0);
  EXPECT_FALSE(o.flag);
  EXPECT_EQ(o.err, "\a !ERROR: Could not access BBSNumberfile \"" + bbsName() + "\"\n");
  EXPECT_EQ(o.out, "");

  // A key without a value sets an empty file name, which cannot be opened and is reported as a
  // pair of quotes.
  o = run({"BBSNUMBER"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "\a !ERROR: Could not access BBSNumberfile \"\"\n");

  // The user's file is opened first, so it must exist before the missing data file can be noticed.
  // The "+Comparing" line comes after both opens, which leaves the output empty.
  dir_.write("BBSNUM.TXT", "416-555-1234\r\n");
  std::filesystem::remove(dataName());
  o = run();
  EXPECT_EQ(o.code, 0);
  EXPECT_FALSE(o.flag);
  EXPECT_EQ(o.err, "\a !ERROR: Could not access CID DataFile \"" + dataName() + "\"\n");
  EXPECT_EQ(o.out, "");
}

TEST_F(VerifyTest, DebugEchoShowsTheReadingLines) {
  dir_.write("BBSNUM.TXT", "416-555-1234\r\n");
  dir_.write("CID.DAT", "416-555-9999\r\n");
  // EchoOut puts the two reading lines on standard output in the order the files are opened; with
  // the default EchoNone they are not shown.
  const VerifyOutcome o = run({}, EchoOut);
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.out, " #Reading BBSNumberfile \"" + bbsName() + "\"\n" +
                       " #Reading CID DataFile \"" + dataName() + "\"\n" +
                       comparing("416-555-1234", "416-555-9999"));
}

TEST_F(VerifyTest, FlagThatCannotBeMadeIsReportedOnlyWhenNamed) {
  dir_.write("BBSNUM.TXT", "416-555-1234\r\n");
  dir_.write("CID.DAT", "416-555-1234\r\n");
  // The parent directory is missing, so the flag cannot be created. The code is still 1, as it
  // reports on the numbers and not on the flag.
  const std::string unmakeable = dir_.file("no-such-dir/CID_OK.FLG");
  VerifyOutcome o = run({"OK_VALIDATION " + unmakeable});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "\a !ERROR: Could not create flagfile " + unmakeable + "\n");

  o = run({"OK_VALIDATION"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(o.flag);  // an unnamed flag leaves other files alone
}

TEST_F(VerifyTest, FailedVerificationLeavesAFlagNamedDirectoryAlone) {
  dir_.write("BBSNUM.TXT", "416-555-1234\r\n");
  dir_.write("CID.DAT", "416-555-9999\r\n");
  const std::string directory = dir_.file("flagdir");
  // On POSIX a general remove call can delete an empty directory like this one, so the
  // isRegularFile test in removeFlag matters here.
  std::filesystem::create_directory(directory);
  const VerifyOutcome o = run({"OK_VALIDATION " + directory});
  EXPECT_EQ(o.code, 2);
  EXPECT_TRUE(std::filesystem::is_directory(directory));
}

}  // namespace
}  // namespace vantry
