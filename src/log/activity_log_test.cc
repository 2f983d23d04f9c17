/*
 * Checks ActivityLog against real files in a temporary directory and string streams in place of
 * the console, with a fake clock held at a fixed instant. Most tests write through a log that
 * lives in an inner block, then compare the file's full text with the expected bytes once the
 * block has closed it. Level, tag, stamp and echo mode are varied one at a time, so a mismatch
 * points at one rule of `write`. The fixture gives each test its own directory and clock; loops
 * inside a test have to clear or rewrite the log themselves, because the log appends.
 */
#include "log/activity_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"
#include "support/system.h"
#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::ScopedTimeZone;
using testing::TempDir;
using testing::localCalendarTime;

class ActivityLogTest : public ::testing::Test {
 protected:
  // The stamp " 02 Apr 12:31:31 " of every file line below.
  ScopedTimeZone tz_{"UTC0"};
  // Members are initialised in the order they are declared, so the zone is already UTC when this
  // start time is worked out. Declared above `tz_`, the clock would start at an instant that
  // depends on the machine's zone.
  FakePlatform platform_{localCalendarTime(1996, 4, 2, 12, 31, 31)};
  TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
  // Declared after both streams, which have to exist before the console is given them.
  Console console_{out_, err_};

  // The same file name serves both helpers, so `logText` reads back what a log opened on `logPath`
  // wrote.
  std::string logPath() const { return dir_.file("vantry.log"); }
  std::string logText() const { return dir_.read("vantry.log"); }
};

// One message of every level character, a separator, and texts that begin
// with a letter or are empty.
const std::vector<std::string> kMessages = {
    "!ERROR: disk", "*WARNING: stale", "+Result line", ":Note line",
    "#Reading file", " Detail line",   "_",            "Letter first",
    "",             "+Second result"};

struct LevelCase {
  std::int16_t level;
  std::string_view passing;  // level characters that reach the file
};

// The file lines `kMessages` leave at a level that lets `passing` through.
std::string expectedFile(std::string_view passing) {
  // Follows the same rules as `write`, but takes the passing characters as given instead of
  // working them out from a level. A wrong threshold in the class therefore can't repeat itself
  // here.
  std::string expected;
  for (const std::string& message : kMessages) {
    // An empty message has no level character and leaves nothing in the file; it also has no front
    // character to read.
    if (message.empty()) continue;
    const char c = message.front();
    // The separator depends on no level: even at -32768 it leaves a bare line end, so no expected
    // file is empty.
    if (c == '_') {
      expected += "\r\n";
    } else if (passing.find(c) != std::string_view::npos) {
      // With '+' passing, "+Result line" becomes "+ 02 Apr 12:31:31 VCID Result line" and CR LF.
      // "Letter first" matches no passing character and adds nothing.
      expected += std::string(1, c) + " 02 Apr 12:31:31 VCID " +
                  message.substr(1) + "\r\n";
    }
  }
  return expected;
}

// Runs all the messages at every threshold from 1 to 5, at values below and above them, and at
// both ends of the 16-bit range, where a narrowing or unsigned comparison would show up.
TEST_F(ActivityLogTest, LevelDecidesWhichLinesReachTheFile) {
  const LevelCase cases[] = {
      {-32768, ""},      {-1, ""},          {0, ""},
      {1, "!*"},         {2, "!*+"},        {3, "!*+:"},
      {4, "!*+:#"},      {5, "!*+:# "},     {9, "!*+:# "},
      {32767, "!*+:# "},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "LOGLEVEL " << c.level);
    // The log appends, so without this the lines of the previous level would still be in the file.
    std::filesystem::remove(logPath());
    {
      // The inner block destroys the log, and so closes its file, before the text is read and
      // before the next round removes the file.
      ActivityLog log(logPath(), c.level, "VCID", console_, platform_);
      ASSERT_TRUE(log.isOpen());
      for (const std::string& message : kMessages) log.write(message, EchoNone);
    }
    EXPECT_EQ(logText(), expectedFile(c.passing));
  }
  // The streams are shared by all rounds, so this one check covers every level: EchoNone prints
  // nothing, whether or not the line reached the file.
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "");
}

// The detail line starts with two blanks: the first is its level character, the second opens the
// stamp. The level character is moved in front of the stamp, not repeated before the text.
TEST_F(ActivityLogTest, LineCarriesLocalTimeTagAndTextAfterLevelChar) {
  {
    ActivityLog log(logPath(), 5, "VCID", console_, platform_);
    log.write("#Begin, Vantry-CID/2 Ver. 1.01", EchoNone);
    log.write("+Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD", EchoNone);
    log.write(" Caller not in phonelist", EchoNone);
    // The clock is moved while the log is open. Only the last line carries the new time, which
    // shows that the stamp is taken at each write and not once at opening.
    platform_.setNow(localCalendarTime(2026, 12, 31, 23, 59, 58));
    log.write("*Late", EchoNone);
  }
  EXPECT_EQ(logText(),
            "# 02 Apr 12:31:31 VCID Begin, Vantry-CID/2 Ver. 1.01\r\n"
            "+ 02 Apr 12:31:31 VCID Unknown User - NO AUTO-LOGIN/NO "
            "AUTO-PASSWORD\r\n"
            "  02 Apr 12:31:31 VCID Caller not in phonelist\r\n"
            "* 31 Dec 23:59:58 VCID Late\r\n");
}

TEST_F(ActivityLogTest, StampFollowsTheTimeZone) {
  SKIP_WITHOUT_POSIX("a POSIX TZ rule; the Windows C run-time takes the zone "
                     "from the system or TZ without rules");
  // 16:31:31 UTC is 12:31:31 in New York on a summer-time day.
  const std::time_t instant = localCalendarTime(1996, 7, 2, 16, 31, 31);
  // Has to come after `instant`, which is worked out while the fixture's UTC zone still holds. The
  // rule runs summer time from the first Sunday in April to the last Sunday in October, so July is
  // four hours behind UTC.
  ScopedTimeZone eastern("EST5EDT,M4.1.0,M10.5.0");
  platform_.setNow(instant);
  {
    ActivityLog log(logPath(), 2, "VCID", console_, platform_);
    log.write("+Result", EchoNone);
  }
  EXPECT_EQ(logText(), "+ 02 Jul 12:31:31 VCID Result\r\n");
}

TEST_F(ActivityLogTest, TagIsCutToFourCharacters) {
  const struct {
    std::string_view tag;
    std::string_view shown;
  } cases[] = {{"VANTRY", "VANT"}, {"VCID", "VCID"}, {"AB", "AB"}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    std::filesystem::remove(logPath());
    {
      ActivityLog log(logPath(), 2, c.tag, console_, platform_);
      log.write("+x", EchoNone);
    }
    // The blanks on both sides of the tag stay when the tag is empty, so that case expects two
    // blanks between the time and the "x".
    EXPECT_EQ(logText(), "+ 02 Apr 12:31:31 " + std::string(c.shown) + " x\r\n");
  }
}

// The values 7 and -9 name no mode: `write` looks only at the sign, so any positive value goes to
// standard output and any negative one to the error stream.
TEST_F(ActivityLogTest, EchoGoesWhereTheModeSays) {
  const struct {
    EchoMode echo;
    std::string alertPrefix;
    std::string out;
    std::string err;
  } cases[] = {
      {EchoNone, "\a", "", ""},
      {EchoOut, "\a", " *Text\n", ""},
      {static_cast<EchoMode>(7), "\a", " *Text\n", ""},
      {EchoAlert, "\a", "", "\a *Text\n"},
      {static_cast<EchoMode>(-9), "\a", "", "\a *Text\n"},
      {EchoAlert, "", "", " *Text\n"},  // NOSOUND
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "echo " << c.echo);
    // New streams for each case, since text from an earlier case would otherwise be part of the
    // comparison.
    std::ostringstream out;
    std::ostringstream err;
    Console console(out, err);
    console.alertPrefix = c.alertPrefix;
    // Level 0 and no file: the echo depends on neither.
    ActivityLog log("", 0, "VCID", console, platform_);
    log.write("*Text", c.echo);
    // The echo keeps the level character, puts one blank before it and ends in LF alone, unlike
    // the file line with its CR LF.
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST_F(ActivityLogTest, EchoDoesNotChangeTheFileLine) {
  {
    ActivityLog log(logPath(), 5, "VCID", console_, platform_);
    log.write("!Same", EchoNone);
    log.write("!Same", EchoOut);
    log.write("!Same", EchoAlert);
    // 'L' is no level character, so this message reaches the console but adds no fourth line to
    // the file.
    log.write("Letters only echo", EchoOut);
  }
  const std::string line = "! 02 Apr 12:31:31 VCID Same\r\n";
  EXPECT_EQ(logText(), line + line + line);
  EXPECT_EQ(out_.str(), " !Same\n Letters only echo\n");
  EXPECT_EQ(err_.str(), "\a !Same\n");
}

TEST_F(ActivityLogTest, ExistingContentIsKept) {
  // The old text ends in a line end, so nothing may be inserted between it and the new line.
  dir_.write("vantry.log", "+ 01 Apr 10:00:00 VCID Earlier run\r\n\r\n");
  {
    ActivityLog log(logPath(), 2, "VCID", console_, platform_);
    log.write("+Later run", EchoNone);
    log.write("_", EchoNone);
  }
  EXPECT_EQ(logText(),
            "+ 01 Apr 10:00:00 VCID Earlier run\r\n\r\n"
            "+ 02 Apr 12:31:31 VCID Later run\r\n\r\n");
}

// A log torn inside a line (a full disk, a killed writer): the first line
// of the next run starts on a line of its own; a log that ends with a line
// end, or is empty, gets nothing extra.
TEST_F(ActivityLogTest, TornLastLineIsEndedBeforeTheFirstLine) {
  // `after` is the old content as it must stand once the new run has written, without the new
  // run's own lines. A final CR still counts as an open line and gets a full CR LF, giving CR CR
  // LF; a final LF alone counts as ended.
  const struct {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"torn", "+ 01 Apr 10:00:00 VCID Be", "+ 01 Apr 10:00:00 VCID Be\r\n"},
      {"torn after its CR", "+ 01 Apr 10:00:00 VCID Begin\r",
       "+ 01 Apr 10:00:00 VCID Begin\r\r\n"},
      {"whole", "+ 01 Apr 10:00:00 VCID Begin\r\n",
       "+ 01 Apr 10:00:00 VCID Begin\r\n"},
      {"LF alone", "+ 01 Apr 10:00:00 VCID Begin\n", "+ 01 Apr 10:00:00 VCID Begin\n"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.write("vantry.log", c.before);
    {
      ActivityLog log(logPath(), 2, "VCID", console_, platform_);
      log.write("+Later run", EchoNone);
      // A second write shows that the extra line end comes once: the flag is cleared after the
      // first line.
      log.write("_", EchoNone);
    }
    EXPECT_EQ(logText(), c.after + "+ 02 Apr 12:31:31 VCID Later run\r\n\r\n");
  }
}

TEST_F(ActivityLogTest, TwoRunsAtOnceLoseNoLine) {
  // Two nodes of a board open the same log and write in turn: every line
  // lands at the end, none overwrites the other run's.
  ActivityLog first(logPath(), 2, "VCID", console_, platform_);
  // A different tag tells the two writers' lines apart in the shared file.
  ActivityLog second(logPath(), 2, "NODE", console_, platform_);
  first.write("+one", EchoNone);
  second.write("+two", EchoNone);
  first.write("+three", EchoNone);
  // Writers that kept their own offsets would fail here: "three" would start where "one" ended and
  // overwrite "two".
  EXPECT_EQ(logText(),
            "+ 02 Apr 12:31:31 VCID one\r\n"
            "+ 02 Apr 12:31:31 NODE two\r\n"
            "+ 02 Apr 12:31:31 VCID three\r\n");
}

TEST_F(ActivityLogTest, EachLineIsInTheFileAsSoonAsWritten) {
  ActivityLog log(logPath(), 2, "VCID", console_, platform_);
  log.write("*First", EchoNone);
  // Read while the log is still open, so the line can't be waiting in a buffer for the destructor
  // to flush.
  EXPECT_EQ(logText(), "* 02 Apr 12:31:31 VCID First\r\n");
  log.write("_", EchoNone);
  EXPECT_EQ(logText(), "* 02 Apr 12:31:31 VCID First\r\n\r\n");
}

TEST_F(ActivityLogTest, FailedOpenOnlyEchoes) {
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"empty name", ""},
      {"missing directory", dir_.file("no-such-dir/vantry.log")},
      {"a directory", dir_.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    std::ostringstream err;
    Console console(out, err);
    ActivityLog log(c.name, 5, "VCID", console, platform_);
    EXPECT_FALSE(log.isOpen());
    // Level 5 lets '!' through, so only the lack of a file keeps this line from being written.
    log.write("!Not in any file", EchoOut);
    log.write("_", EchoAlert);
    EXPECT_EQ(out.str(), " !Not in any file\n");
    EXPECT_EQ(err.str(), "\a _\n");
  }
  // Nothing was created by the empty name or beside the missing directory.
  EXPECT_FALSE(dir_.exists("no-such-dir"));
  // The last case passes the directory itself as the log name, so this also shows that the failed
  // open left nothing inside it.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(ActivityLogTest, WriteErrorLeavesTheFileFailedAndEchoesGoOn) {
  // On Linux this device can be opened but fails each write as if the disk were full, which gives
  // a write error without filling a real one.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ActivityLog log("/dev/full", 5, "VCID", console_, platform_);
  ASSERT_TRUE(log.isOpen());
  // The level has to let this line through, or no write would be tried and the log would stay
  // open.
  log.write("!Lost", EchoNone);
  EXPECT_FALSE(log.isOpen());
  // The echo comes before the check for a usable file, so a failed log still prints.
  log.write("*Still echoed", EchoOut);
  EXPECT_EQ(out_.str(), " *Still echoed\n");
}

}  // namespace
}  // namespace vantry
