/*
 * Checks the capture phase at two levels: by calling capturePhase on a hand-built Call, and by
 * running the whole program with a configuration file. Both levels write a made-up mailer log into
 * a temporary directory and read time from a fake platform, so ages, messages and clock requests
 * can be compared exactly. Log times are offsets from the fake clock, which means a test that
 * moves the clock must do so before it builds its log. The direct tests look at the Verdict, the
 * messages and the console text, the whole runs at the exit code and the files left behind.
 */
#include "capture/capture_phase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/captured_log.h"
#include "users/user_file.h"
#include "support/fake_platform.h"
#include "support/mailer_log.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"
#include "support/user_record.h"

namespace vantry {
namespace {

using testing::CallerIdReport;
using testing::CapturedLog;
using testing::FakePlatform;
using testing::RunResult;
using testing::ScopedTimeZone;
using testing::TempDir;
using testing::callerIdBlock;
using testing::localCalendarTime;
using testing::mailerLine;
using testing::runProgram;

using Messages = std::vector<std::string>;

// Holds the fake clock, the directory and the log builders for one test. A test may call capture()
// several times; the clock, its recorded requests and the files then carry over from one call to
// the next.
class CapturePhaseTest : public ::testing::Test {
 protected:
  // Must stay ahead of platform_: members are built in order, and the local calendar time below is
  // worked out in this zone.
  ScopedTimeZone tz_{"UTC0"};
  FakePlatform platform_{localCalendarTime(2024, 6, 15, 12, 0, 0)};
  TempDir dir_;

  // Holds copies of the results, because the log, settings and CallerId they come from end with
  // capture(). The starting values are ones a successful phase has to change.
  struct Outcome {
    bool found = false;
    Verdict verdict = VerdictNone;
    Messages messages;
    std::string out;
    std::string err;
  };

  // Negative values lie in the past: with the clock at 12:00:00, at(-90) is 11:58:30.
  std::tm at(std::time_t seconds = 0) {
    return localTime(platform_.now() + seconds);
  }

  // Filler lines that hold no Caller ID data; they move the block away from the end of the log or
  // stand in for a log without one.
  std::string chatter(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += mailerLine(at(-90), "Ring", ':');
    return text;
  }

  // A block logged `loggedOffset` seconds from now with the Caller ID time
  // `sentOffset` seconds from now, two lines of chatter before and after.
  std::string mailerLog(std::time_t loggedOffset = -10,
                        std::time_t sentOffset = -60,
                        const std::string& number = "4165551234") {
    // By default this makes 8 lines, 2 of chatter, 4 of block and 2 of chatter, so the block is
    // found 6 lines from the end. The block is logged at 11:59:50 and its Caller ID time is 11:59,
    // as that time carries no seconds.
    CallerIdReport report;
    report.logged = at(loggedOffset);
    report.sent = at(sentOffset);
    report.number = number;
    return chatter(2) + callerIdBlock(report) + chatter(2);
  }

  // Runs the capture phase on `log` (none when null) with the settings in
  // `config` (configuration lines) and `debug` for -D.
  Outcome capture(const std::string* log, const std::vector<std::string>& config = {},
                  bool debug = false) {
    const std::string logFile = dir_.file("mailer.log");
    // With a null log nothing is written, but a file from an earlier call in the same test would
    // still be there.
    if (log) dir_.write("mailer.log", *log);
    Settings settings;
    const char* argv[] = {"vantryp", "-D"};
    std::ostringstream ignored;
    // The count alone switches debug mode: with 1 the parser is told of the program name only and
    // "-D" stays out of its reach.
    settings.parseCommandLine(debug ? 2 : 1, argv, ignored);
    EXPECT_EQ(settings.applyConfigLine("MAILERLOGFILE " + logFile), 1);
    EXPECT_EQ(settings.applyConfigLine("COUNTRY_CODE 1"), 1);
    EXPECT_EQ(settings.applyConfigLine("AREA_CODE 416"), 1);
    // Each extra line must be accepted as well, so a misspelt keyword fails here and does not
    // quietly leave a default in force.
    for (const std::string& line : config) {
      EXPECT_EQ(settings.applyConfigLine(line), 1) << line;
    }

    std::filesystem::remove(dir_.file("vantry.log"));  // one run's messages
    CapturedLog captured(dir_.file("vantry.log"), platform_);
    // Built only after the log file is written and its path configured, since capturePhase merely
    // asks isOpen() and does not open the log itself.
    CallerId callerId(settings.mailerLogFile(), platform_);
    Outcome outcome;
    // Fills the user file slot of the Call; the capture phase does not use it.
    UserFile noUsers("", "1", "416");
    // The Call works on outcome.verdict itself, so the value the phase leaves there is what the
    // test sees.
    Call call{settings, captured.log(), debug ? EchoOut : EchoNone, callerId,
              noUsers,  outcome.verdict, platform_, captured.console()};
    outcome.found = capturePhase(call);
    outcome.messages = captured.messages();
    outcome.out = captured.out();
    outcome.err = captured.err();
    return outcome;
  }

  std::string readingLine() {
    return "#Reading mailer logfile \"" + dir_.file("mailer.log") + "\"";
  }
};

TEST_F(CapturePhaseTest, MissingMailerLogRaisesToUnknownCaller) {
  const Outcome o = capture(nullptr);
  EXPECT_FALSE(o.found);
  EXPECT_EQ(o.verdict, UnknownCaller);
  const std::string error =
      "!ERROR: Could not access mailer logfile \"" + dir_.file("mailer.log") + "\"";
  // The reading line is missing because it is logged only once the log is known to be open.
  EXPECT_EQ(o.messages, Messages{error});
  EXPECT_EQ(o.err, " " + error + "\n");
  EXPECT_EQ(o.out, "");
}

TEST_F(CapturePhaseTest, LogWithoutBlockRaisesToUnknownCaller) {
  const std::string log = chatter(5);
  const Outcome o = capture(&log);
  EXPECT_FALSE(o.found);
  EXPECT_EQ(o.verdict, UnknownCaller);
  // All 5 lines of chatter were searched, and that is the count the message gives.
  const std::string error = "*ERROR: No CID data found within 5 lines from end of log";
  EXPECT_EQ(o.messages, (Messages{readingLine(), error}));
  EXPECT_EQ(o.err, " " + error + "\n");
  EXPECT_EQ(o.out, "");
}

TEST_F(CapturePhaseTest, FreshBlockPassesEveryCheck) {
  const std::string log = mailerLog();
  const Outcome o = capture(&log);
  EXPECT_TRUE(o.found);
  EXPECT_EQ(o.verdict, AutoLoginAutoPassword);
  // The stamp is 10 seconds old and the two times are 50 seconds apart, so both show as 0 mins.
  // The limits of 2, 0 to 65 and 12 are the defaults, as capture() sets none of them.
  EXPECT_EQ(o.messages,
            (Messages{readingLine(),
                      " CID data found 6 lines from end, out of 8 lines read",
                      " Scanned phone number is 416-555-1234 [5551234]",
                      " Mailer timestamp (0 mins) within 2 mins range",
                      " CID timestamp (0 mins) within 0 - 65 mins range",
                      " CID data within 12 lines from end of log"}));
  EXPECT_EQ(o.out, "\n  Scanned phone number is 416-555-1234\n");
  EXPECT_EQ(o.err, "");
}

TEST_F(CapturePhaseTest, DebugModeEchoesAndPrintsTheFields) {
  const std::string log = mailerLog(-10, -60);
  const Outcome o = capture(&log, {}, true);
  // Each echoed message gains one blank in front of its level character, which is why lines with a
  // blank level start with two. The field lines come from parseBlock without passing through the
  // log. Months count from 0 in the LOG and CID parts, so June is 5.
  EXPECT_EQ(o.out,
            " " + readingLine() + "\n" +
                "  CID data found 6 lines from end, out of 8 lines read\n"
                "        Date: 0615 (15 JUN) LOG=5-15 CID=5-15\n"
                "        Time: 1159 (11:59:50) LOG=11-59-50 CID=11-59\n"
                "        Nmbr: 4165551234 [4165551234]\n"
                "        Name: JOHN Q PUBLIC\n"
                "  Scanned phone number is 416-555-1234 [5551234]\n"
                "  Mailer timestamp (0 mins) within 2 mins range\n"
                "  CID timestamp (0 mins) within 0 - 65 mins range\n"
                "  CID data within 12 lines from end of log\n");
  EXPECT_EQ(o.err, "");
}

TEST_F(CapturePhaseTest, ScannedWordIsShownRaw) {
  const std::string log = mailerLog(-10, -60, "P");
  const Outcome o = capture(&log);
  // The one-letter number "P" is shown as a word and leaves no local number, hence the empty
  // brackets.
  EXPECT_EQ(o.messages[2], " Scanned phone number is Private []");
  EXPECT_EQ(o.out, "\n  Scanned phone number is Private\n");
}

// Rows e to g: each failed check raises the Verdict to 2 with its own
// message and echo; the others still run.
TEST_F(CapturePhaseTest, FailedChecksWarnAndRaiseToNoPassword) {
  // Each row breaks one check and leaves the other two passing. The first is 121 seconds against a
  // limit of 120, the second 119 against 30. The Caller ID rows have gaps of 50 seconds against at
  // least 60, and of 66 minutes against at most 65. The last puts the block 6 lines from the end
  // where 5 are allowed.
  struct Case {
    const char* what;
    std::time_t logged;
    std::time_t sent;
    std::vector<std::string> config;
    std::string warning;  // the one message that differs from a pass
    // False only for the "too close" row, whose warning uses the debug echo and so stays off the
    // console here.
    bool alert;
  } cases[] = {
      {"mailer stamp a second too old", -121, -121, {},
       "*WARNING: Mailer timestamp (2 mins) out of 2 mins range", true},
      {"119 seconds show as 1 min", -119, -119, {"MAILER_DIF 0.5"},
       "*WARNING: Mailer timestamp (1 mins) out of 0.5 mins range", true},
      {"Caller ID time too close", -10, -10, {"CID_DIF_LOW 1"},
       ":WARNING: CID timestamp (0 mins) out of 1 - 65 mins range", false},
      {"Caller ID time too far", 0, -66 * 60, {},
       "*WARNING: CID timestamp (66 mins) out of 0 - 65 mins range", true},
      {"block too far from the end", -10, -60, {"MAX_BACK 5"},
       "*WARNING: CID data more than 5 lines from end of log", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = mailerLog(c.logged, c.sent);
    const Outcome o = capture(&log, c.config);
    EXPECT_TRUE(o.found);
    EXPECT_EQ(o.verdict, AutoLoginNoPassword);
    // The reading line, the found line, the number and one message for each of the three checks.
    ASSERT_EQ(o.messages.size(), 6u);
    EXPECT_EQ(std::count(o.messages.begin(), o.messages.end(), c.warning), 1);
    EXPECT_EQ(o.err, c.alert ? " " + c.warning + "\n" : "");
    // The checks' messages start at index 3. A blank as first character marks a check that passed,
    // so the other two must have run and passed.
    for (std::size_t i = 3; i < o.messages.size(); ++i) {
      if (o.messages[i] != c.warning) {
        EXPECT_EQ(o.messages[i][0], ' ');
      }
    }
  }
}

TEST_F(CapturePhaseTest, AllThreeChecksRunWhenEachFails) {
  // The block lies 26 lines from the end: its own 4, 2 of chatter and 20 more. It is logged 180
  // minutes ago and sent 120 minutes before that, so each check fails with a figure of its own.
  const std::string log = chatter(1) + mailerLog(-3 * 3600, -5 * 3600) + chatter(20);
  const Outcome o = capture(&log);
  EXPECT_EQ(o.verdict, AutoLoginNoPassword);
  const Messages warnings = {
      "*WARNING: Mailer timestamp (180 mins) out of 2 mins range",
      "*WARNING: CID timestamp (120 mins) out of 0 - 65 mins range",
      "*WARNING: CID data more than 12 lines from end of log"};
  EXPECT_EQ(Messages(o.messages.begin() + 3, o.messages.end()), warnings);
  // Alerts reach the error output even without debug mode, in the order the checks run.
  EXPECT_EQ(o.err, " " + warnings[0] + "\n " + warnings[1] + "\n " + warnings[2] + "\n");
}

TEST_F(CapturePhaseTest, IgnoringRestrictionsSkipsTheChecks) {
  const std::string log = chatter(1) + mailerLog(-3 * 3600, -5 * 3600) + chatter(20);
  const Outcome o = capture(&log, {"IGNORE_RESTRICTIONS"});
  EXPECT_EQ(o.verdict, AutoLoginAutoPassword);
  EXPECT_EQ(o.messages.back(), "*Ignoring time/date/position restrictions");
  // One line replaces the three check messages, giving 4 where a checked run has 6.
  EXPECT_EQ(o.messages.size(), 4u);
  EXPECT_EQ(o.err, "");
  // AUTOSETTIME was not given, and skipping the checks does not bring on a clock request by
  // itself.
  EXPECT_TRUE(platform_.setTimeRequests().empty());
}

TEST_F(CapturePhaseTest, ClockIsSetOnlyAfterEveryCheckPassed) {
  // Sent at 11:58:00, so the Caller ID time reads 11:58. The request below asks for 11:58:30, half
  // a minute into it.
  const std::string fresh = mailerLog(-10, -120);
  Outcome o = capture(&fresh, {"AUTOSETTIME"});
  EXPECT_EQ(o.messages.back(), ":System time set to CID time");
  ASSERT_EQ(platform_.setTimeRequests().size(), 1u);
  const std::tm& asked = platform_.setTimeRequests().front();
  EXPECT_EQ(asked.tm_hour, 11);
  EXPECT_EQ(asked.tm_min, 58);
  EXPECT_EQ(asked.tm_sec, 30);
  // The fake clock really moves when it is set, unlike a platform that only records the request.
  EXPECT_EQ(platform_.now(), localCalendarTime(2024, 6, 15, 11, 58, 30));

  // Put back to noon first, because the next log's offsets are taken from the current fake time.
  platform_.setNow(localCalendarTime(2024, 6, 15, 12, 0, 0));
  const std::string stale = mailerLog(-600, -600);
  o = capture(&stale, {"AUTOSETTIME"});
  EXPECT_EQ(o.verdict, AutoLoginNoPassword);
  EXPECT_EQ(o.messages.back(), ":System time not set to CID time");
  // Still the one request of the first capture: a stamp 10 minutes old fails the 2 mins limit and
  // blocks the clock.
  EXPECT_EQ(platform_.setTimeRequests().size(), 1u);
}

TEST_F(CapturePhaseTest, IgnoringRestrictionsSetsTheClockFromStaleData) {
  const std::string stale = mailerLog(-3 * 3600, -5 * 3600);
  const Outcome o = capture(&stale, {"IGNORE_RESTRICTIONS", "AUTOSETTIME"});
  EXPECT_EQ(o.messages.back(), ":System time set to CID time");
  ASSERT_EQ(platform_.setTimeRequests().size(), 1u);
  // Five hours before noon. Skipped checks count as passed for the clock, however old the block
  // is.
  EXPECT_EQ(platform_.setTimeRequests().front().tm_hour, 7);
}

TEST_F(CapturePhaseTest, RefusedClockIsAWarning) {
  platform_.refuseSetTime("Operation not permitted");
  const std::string fresh = mailerLog();
  const Outcome o = capture(&fresh, {"AUTOSETTIME"});
  const std::string warning =
      "*WARNING: Could not set system time to CID time (Operation not permitted)";
  EXPECT_EQ(o.messages.back(), warning);
  EXPECT_EQ(o.err, " " + warning + "\n");
  // The clock is tried after the checks, and its failure does not raise the Verdict.
  EXPECT_EQ(o.verdict, AutoLoginAutoPassword);
  EXPECT_EQ(platform_.setTimeRequests().size(), 1u);
}

TEST_F(CapturePhaseTest, NewYearBlockPassesAndSetsTheOldYear) {
  // The block shows a month and day but no year. Taking the year from the clock, now 2025, would
  // put 31 December almost a year ahead and fail the mailer check.
  platform_.setNow(localCalendarTime(2025, 1, 1, 0, 0, 40));
  const std::string log = mailerLog(-50, -100);  // 31 Dec 23:59:50, sent 23:59
  const Outcome o = capture(&log, {"AUTOSETTIME"});
  EXPECT_EQ(o.verdict, AutoLoginAutoPassword);
  EXPECT_EQ(o.messages[3], " Mailer timestamp (0 mins) within 2 mins range");
  ASSERT_EQ(platform_.setTimeRequests().size(), 1u);
  const std::tm& asked = platform_.setTimeRequests().front();
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 11 stand for December 2024.
  EXPECT_EQ(asked.tm_year, 124);
  EXPECT_EQ(asked.tm_mon, 11);
  EXPECT_EQ(asked.tm_mday, 31);
  EXPECT_EQ(asked.tm_hour, 23);
  EXPECT_EQ(asked.tm_min, 59);
}

// --- Whole runs --------------------------------------------------------------

// The messages of a log file written at LOGLEVEL 5: level character and text.
Messages logMessages(const std::string& path) {
  // The sum is 23: the level character at index 0 is kept and the next 22 characters are cut,
  // which gives back the message as it was handed to the log.
  constexpr std::size_t TEXT_START = 1 + 17 + 4 + 1;  // level, stamp, tag, blank
  Messages messages;
  std::istringstream in(testing::readFile(path));
  for (std::string line; std::getline(in, line);) {
    // getline removes only the '\n', so a line ending in CR LF would keep its '\r' and match no
    // expected message.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Shorter lines hold no message, and substr would throw for a start beyond the end of the
    // line.
    if (line.size() >= TEXT_START) {
      messages.push_back(line.substr(0, 1) + line.substr(TEXT_START));
    }
  }
  return messages;
}

// Runs the whole program on the fixture's directory and fake clock. A test writes its mailer log,
// and a user file if it needs one, before run(), then reads the exit code, output and log.
class CaptureRunTest : public CapturePhaseTest {
 protected:
  // extraConfig is appended as it stands, so each of its lines has to bring its own newline.
  RunResult run(const std::string& extraConfig, bool debug = false) {
    const std::string config = dir_.write(
        "vantry.cfg", "BATCH " + dir_.file("LoadBBS.CMD") + "\nOUTPUT " +
                          dir_.file("CID.DAT") + "\nVANTRYCIDLOG " +
                          dir_.file("vantry.log") + "\nLOGLEVEL 5\nMAILERLOGFILE " +
                          dir_.file("mailer.log") + "\nCOUNTRY_CODE 1\nAREA_CODE 416\n" +
                          extraConfig);
    // The path follows "-C" directly, as one argument.
    std::vector<std::string> args = {"-C" + config};
    if (debug) args.push_back("-D");
    return runProgram(args, platform_);
  }
  // Reads the file again on each call, so it is of use only after run().
  Messages logged() { return logMessages(dir_.file("vantry.log")); }
  bool logHas(const std::string& message) {
    const Messages all = logged();
    return std::find(all.begin(), all.end(), message) != all.end();
  }
  // For messages whose tail cannot be fixed beforehand, such as a count of lines read.
  bool logHasPrefix(const std::string& prefix) {
    for (const std::string& message : logged()) {
      if (message.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }
};

TEST_F(CaptureRunTest, MissingMailerLogEndsAsUnknownCaller) {
  const RunResult r = run("");
  EXPECT_EQ(r.code, UnknownCaller);
  const std::string error =
      "!ERROR: Could not access mailer logfile \"" + dir_.file("mailer.log") + "\"";
  // Whole runs put a bell character before an alert on the error output; the phase tests above
  // expect the same text without it.
  EXPECT_NE(r.err.find("\a " + error + "\n"), std::string::npos);
  EXPECT_TRUE(logHas(error));
  EXPECT_FALSE(logHas(readingLine()));
  // The output file is still written when no number could be read, with this word in place of the
  // number.
  EXPECT_EQ(dir_.read("CID.DAT"), "Error\r\n");
}

TEST_F(CaptureRunTest, LogWithoutBlockEndsAsUnknownCaller) {
  dir_.write("mailer.log", chatter(3));
  const RunResult r = run("");
  EXPECT_EQ(r.code, UnknownCaller);
  EXPECT_TRUE(logHas("*ERROR: No CID data found within 3 lines from end of log"));
  EXPECT_NE(r.err.find("\a *ERROR: No CID data found within 3 lines"), std::string::npos);
}

// A known caller ringing from the number of their own account is logged in
// with name and password.
TEST_F(CaptureRunTest, IdentifiedCallerGetsAutoLoginAndPassword) {
  dir_.write("mailer.log", mailerLog());
  testing::UserRecordFields user;
  user.name = "John Public";
  // Punctuated differently from the 4165551234 in the log, so the match cannot rest on equal text.
  user.phone = "(416) 555-1234";
  user.password = "SECRET";
  dir_.write("user.bbs", testing::userFileBytes({user}));
  const RunResult r = run("AUTOLOGIN\nAUTOPASSWORD\nAPW_KEYTOGGLE 1\nUSER_BBS " +
                          dir_.file("user.bbs") + "\n");
  // The exit code is the Verdict; if it differs, the error output and the log are printed with the
  // failure.
  EXPECT_EQ(r.code, AutoLoginAutoPassword) << r.err << dir_.read("vantry.log");
  EXPECT_TRUE(logHas(" CID data found 6 lines from end, out of 8 lines read"));
  EXPECT_TRUE(logHas(" Scanned phone number is 416-555-1234 [5551234]"));
  EXPECT_TRUE(logHas(" CID data within 12 lines from end of log"));
  EXPECT_NE(r.out.find("\n  Scanned phone number is 416-555-1234\n"), std::string::npos);
  EXPECT_EQ(dir_.read("CID.DAT"), "416-555-1234\r\n");
}

TEST_F(CaptureRunTest, StaleBlockWithholdsThePassword) {
  // Logged 600 seconds ago, which is 10 minutes against the default limit of 2.
  dir_.write("mailer.log", mailerLog(-600, -600));
  testing::UserRecordFields user;
  user.name = "John Public";
  user.phone = "416-555-1234";
  user.password = "SECRET";
  dir_.write("user.bbs", testing::userFileBytes({user}));
  const RunResult r =
      run("AUTOLOGIN\nAUTOPASSWORD\nAUTOSETTIME\nUSER_BBS " + dir_.file("user.bbs") + "\n");
  // The caller has an account with a password, yet the raise made during capture still holds at
  // the end of the run.
  EXPECT_EQ(r.code, AutoLoginNoPassword);
  EXPECT_NE(r.err.find("\a *WARNING: Mailer timestamp (10 mins) out of 2 mins range\n"),
            std::string::npos);
  EXPECT_TRUE(logHas(":System time not set to CID time"));
  EXPECT_TRUE(platform_.setTimeRequests().empty());
}

TEST_F(CaptureRunTest, RefusedClockIsReportedInTheRun) {
  dir_.write("mailer.log", mailerLog());
  platform_.refuseSetTime("Operation not permitted");
  // No user file is set up, so this test looks at the clock warning and leaves the exit code
  // alone.
  const RunResult r = run("AUTOSETTIME\n");
  const std::string warning =
      "*WARNING: Could not set system time to CID time (Operation not permitted)";
  EXPECT_NE(r.err.find("\a " + warning + "\n"), std::string::npos);
  EXPECT_TRUE(logHas(warning));
  EXPECT_FALSE(logHas(":System time set to CID time"));
}

// Bytes this process has read from files so far (Linux task accounting).
long long bytesReadSoFar() {
  // The file holds pairs of a name and a number. rchar counts bytes returned by read calls, even
  // those served from the page cache, so a scan of the big file could not hide there.
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  // Reached when the file is absent or has no such entry; the caller then skips its comparison.
  return -1;
}

TEST_F(CaptureRunTest, HugeMailerLogCostsOnlyItsTail) {
  // 3 GiB of NUL bytes would end the scan as one endless line: the run
  // finds the block only because it starts reading near the end.
  const std::string path = dir_.file("mailer.log");
  { std::ofstream create(path, std::ios::binary); }
  {
    std::error_code error;  // 64-bit on every system, unlike truncate()
    // The LL matters: 3 << 30 is 3221225472, too large for a 32-bit int.
    std::filesystem::resize_file(path, 3LL << 30, error);
    ASSERT_FALSE(error) << error.message();
  }
  {
    std::ofstream append(path, std::ios::binary | std::ios::app);
    // The line break ends the run of NUL bytes, so the 60 lines of chatter and the 8 of the
    // block's log stand as lines of their own.
    append << "\r\n" << chatter(60) << mailerLog();
  }
  // Taken after the log is built and again before it is checked, so that mostly the run's own
  // reading falls between the two.
  const long long before = bytesReadSoFar();
  // Debug mode is on because the Nmbr line checked below is printed only then.
  const RunResult r = run("", true);
  const long long after = bytesReadSoFar();
  // The number of lines read depends on where in the file reading starts, so only the text before
  // it is compared.
  EXPECT_TRUE(logHasPrefix(" CID data found 6 lines from end, out of "));
  EXPECT_TRUE(logHas(" Scanned phone number is 416-555-1234 [5551234]"));
  EXPECT_TRUE(logHas(" Mailer timestamp (0 mins) within 2 mins range"));
  EXPECT_NE(r.out.find("        Nmbr: 4165551234 [4165551234]\n"), std::string::npos);
  if (before >= 0 && after >= 0) {
    // The limit of 262144 bytes leaves room for the configuration and other small files, but is
    // far below the 3 GiB a full scan would read.
    EXPECT_LT(after - before, 256 * 1024);
  }
}

}  // namespace
}  // namespace vantry
