/*
 * Runs screenCommand in-process against a scratch board directory and judges it by its exit code,
 * the system log and the activity log. screen() writes the port's configuration, calls the command
 * with fakes and a fixed clock, and gathers what it left in a ScreenRun for the tests to compare.
 * Each test sets its time zone before it calls screen(), because the clock is built from a local
 * calendar time.
 */
#include "vcid/screen_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/fake_platform.h"
#include "support/fake_process.h"
#include "support/test_board.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::FakeProcessServices;
using testing::ScopedTimeZone;
using testing::TestBoard;

// What one run left behind, copied out so that it outlives the fakes. logExists is kept apart from
// activityLog because an empty text alone does not show whether the log was created.
struct ScreenRun {
  int code;
  std::string systemLog;
  std::string activityLog;
  bool logExists;
  std::string console;
};

ScreenRun screen(TestBoard& board, const std::vector<std::string>& extraKeys,
                 const std::vector<std::string>& args, bool logExists = true) {
  // The keys go in before configText() is written out: the command takes its settings from that
  // file, not from the board object.
  board.set("LOGLEVEL", "2");
  for (const std::string& key : extraKeys) board.set(key);
  board.dir().write("ttyS0.cfg", board.configText());
  if (logExists) board.dir().write("vantry.log", "");
  FakePlatform platform(testing::localCalendarTime(2026, 12, 17, 23, 5, 9));
  ScreenRun run;
  std::ostringstream out, err;
  {
    FakeProcessServices process;
    run.code = screenCommand(args, out, err, platform, process);
    // Fetched inside the block, since `process` is destroyed at its end.
    run.systemLog = process.systemLogText();
  }
  run.activityLog = board.dir().read("vantry.log");
  run.logExists = board.dir().exists("vantry.log");
  run.console = out.str() + err.str();
  return run;
}

// mgetty appends: tty 'number' 'name' ring-type 'called'.
TEST(ScreenCommand, RefusesOnlyTheCallsThatWouldBeHungUpOn) {
  ScopedTimeZone tz("UTC");
  // Cases with the same number isolate one key: 5557777 gives 0 by itself and 1 with FORCELIST.
  // The two cases without a number carry FORCELIST too; without it, a 0 could just as well come
  // from the rule that answers unknown callers.
  struct Case {
    const char* what;
    const char* number;
    std::vector<std::string> keys;
    int code;
  } cases[] = {
      {"a barred caller", "555-6666", {}, 1},
      {"a private caller", "P", {}, 1},
      {"a private caller the board allows", "P", {"ALLOW_PRIVATE"}, 0},
      {"a known caller", "4165551234", {}, 0},
      {"an alias of a known caller", "9055559999", {}, 0},
      {"an unknown caller", "5557777", {}, 0},
      {"an unknown caller under FORCELIST", "5557777", {"FORCELIST"}, 1},
      {"an unknown caller under FORCEUSERBBS", "5557777",
       {"FORCEUSERBBS"}, 1},
      {"no number", "none", {"FORCELIST"}, 0},
      {"an empty number", "", {"FORCELIST"}, 0},
  };
  for (const Case& c : cases) {
    // A new board for each case keeps the keys of one from reaching the next.
    TestBoard board;
    const ScreenRun run =
        screen(board, c.keys, {board.dir().path(), "ttyS0", c.number, "", "0", ""});
    EXPECT_EQ(run.code, c.code) << c.what << "\n" << run.systemLog;
    EXPECT_EQ(run.console, "") << c.what;
    if (c.code == 1) {
      // One paragraph, counted as a hang-up, naming the port.
      EXPECT_NE(run.activityLog.find("VCID Port ttyS0\r\n"), std::string::npos) << c.what;
      EXPECT_NE(run.activityLog.find(" - HANGING-UP ON CALLER\r\n"), std::string::npos)
          << c.what << "\n" << run.activityLog;
      EXPECT_EQ(run.activityLog.substr(run.activityLog.size() - 2), "\r\n") << c.what;
      EXPECT_NE(run.systemLog.find("refused before answering"), std::string::npos) << c.what;
    } else {
      // Still the empty file that screen() put there.
      EXPECT_EQ(run.activityLog, "") << c.what;
    }
  }
}

TEST(ScreenCommand, CreatesNoActivityLog) {
  ScopedTimeZone tz("UTC");
  TestBoard board;
  const ScreenRun run =
      screen(board, {}, {board.dir().path(), "ttyS0", "555-6666", "", "0", ""}, false);
  // The refusal has to stand, or the absent log would prove nothing.
  EXPECT_EQ(run.code, 1);
  EXPECT_FALSE(run.logExists);
}

// A fault of its own answers the call and tells the system log.
TEST(ScreenCommand, ItsOwnFaultsAnswerTheCall) {
  ScopedTimeZone tz("UTC");
  // Where a number is complete it is the barred 555-6666, so a 0 can come only from the fault. The
  // literal with the escape byte is split in two because a hex escape would otherwise swallow the
  // digits 6666 as well.
  struct Case {
    const char* what;
    std::vector<std::string> args;  // DIR is put first
    const char* reason;
  } cases[] = {
      {"a port with no configuration", {"ttyS9", "555-6666", "", "0", ""}, "ttyS9.cfg"},
      {"a port name with a slash", {"../ttyS0", "555-6666"}, "port name"},
      {"too few arguments", {"ttyS0"}, "expects DIR TTY NUMBER"},
      {"a number with a control byte", {"ttyS0", "555\x1b" "6666"}, "control character"},
  };
  for (const Case& c : cases) {
    TestBoard board;
    std::vector<std::string> args = {board.dir().path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ScreenRun run = screen(board, {}, args);
    EXPECT_EQ(run.code, 0) << c.what;
    EXPECT_NE(run.systemLog.find(c.reason), std::string::npos) << c.what << ": " << run.systemLog;
    // The message may describe the number but must not pass its raw escape byte on to the log.
    EXPECT_EQ(run.systemLog.find('\x1b'), std::string::npos) << c.what;
    EXPECT_EQ(run.activityLog, "") << c.what;
  }
  TestBoard board;
  const ScreenRun run = screen(board, {}, {board.path("nowhere"), "ttyS0", "555-6666"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.systemLog.find("cannot enter"), std::string::npos);
}

}  // namespace
}  // namespace vantry
