/*
 * Checks the port name rules, the text of the Caller ID block, and the whole command against
 * fakes. The block tests call answerBlock directly with a fixed time. The command tests build a
 * board of real files in a temporary directory, set the call's environment on a fake process, and
 * then look at three results: the command the process was to be replaced with, the files left on
 * the board, and the text in the system log. The caller's line is a string stream, so a test can
 * demand that it stayed empty.
 */
#include "vcid/answer_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

#include "support/fake_platform.h"
#include "support/fake_process.h"
#include "support/temp_dir.h"
#include "support/test_board.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::FakeProcessServices;
using testing::ScopedTimeZone;
using testing::TestBoard;

// The refused names cover each rule: empty, a leading dot, a path separator, a space, a control
// byte and shell characters. "ttyUSB_0-1.2" shows that a dot is accepted when it is not first.
TEST(PortName, LettersDigitsDotUnderscoreDashAndNoLeadingDot) {
  struct Case {
    const char* port;
    bool valid;
  } cases[] = {
      {"ttyS0", true},       {"ttyUSB_0-1.2", true}, {"", false},
      {".ttyS0", false},     {"..", false},          {"pts/3", false},
      {"../etc/x", false},   {"tty S0", false},      {"tty\x1b", false},
      {"tty;rm", false},     {"tty$0", false},
  };
  for (const Case& c : cases) EXPECT_EQ(validPortName(c.port), c.valid) << c.port;
}

// 17 December 2026, 23:05:09: tm_year counts from 1900 and tm_mon from 0. The one-digit minute
// makes the clock fallback "2305" depend on the zero padding.
std::tm callTime() {
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 17;
  local.tm_hour = 23;
  local.tm_min = 5;
  local.tm_sec = 9;
  return local;
}

// The call says 1216 and 2259 while the clock says 1217 and 2305, so the expected text shows which
// source each part uses: the stamps take the clock, DATE and TIME the call.
TEST(AnswerBlockText, TheLinesOfAFullCall) {
  const AnswerBlock block = answerBlock(
      {"9055559999", "JOHN DOE", "1216", "2259", "33600/ARQ"}, callTime());
  EXPECT_EQ(block.text,
            "+ 17 Dec 23:05:09 MGTY RING\r\n"
            ": 17 Dec 23:05:09 MGTY DATE = 1216\r\n"
            ": 17 Dec 23:05:09 MGTY TIME = 2259\r\n"
            ": 17 Dec 23:05:09 MGTY NMBR = 9055559999\r\n"
            ": 17 Dec 23:05:09 MGTY NAME = JOHN DOE\r\n"
            "+ 17 Dec 23:05:09 MGTY CONNECT 33600/ARQ\r\n");
  EXPECT_TRUE(block.leftOut.empty());
}

// Each value that cannot stand in the block is left out with its reason;
// the rest of the block is still written, and no value makes a line.
TEST(AnswerBlockText, ValuesLeftOutAndClockFallbacks) {
  // A row names one text that has to appear and one that must not, so a row fails both when a bad
  // value slips in and when its removal takes a good line with it.
  struct Case {
    const char* what;
    CallEnvironment call;
    const char* mustHold;     // a line the block holds
    const char* mustNotHold;  // text the block never holds
    const char* reason;       // part of the reason kept, or "" for none
  } cases[] = {
      {"no date or time: the clock's", {"5551234", "", "", "", "33600"},
       "DATE = 1217\r\n", "NAME =", ""},
      {"a date that is not MMDD", {"5551234", "", "12-1", "7", "33600"},
       "TIME = 2305\r\n", "12-1", "CALL_DATE"},
      {"none is no number", {"none", "", "1216", "2259", "33600"},
       "CONNECT 33600\r\n", "NMBR", ""},
      {"no number at all", {"", "", "1216", "2259", "33600"},
       "CONNECT 33600\r\n", "NMBR", ""},
      {"ESC in the name", {"5551234", "EVIL\x1b[2J", "", "", "33600"},
       "NMBR = 5551234\r\n", "EVIL", "control character"},
      {"CR LF in the name", {"5551234", "X\r\n: 17 Dec 23:05:09 MGTY NMBR = 1", "", "", ""},
       "NMBR = 5551234\r\n", "NMBR = 1\r", "control character"},
      {"a key in the name", {"5551234", "A TIME = 0101", "", "", ""},
       "TIME = 2305\r\n", "0101", "TIME = "},
      {"a key in lower case", {"5551234", "a date = 0101", "", "", ""},
       "DATE = 1217\r\n", "0101", "DATE = "},
      {"a name longer than the reader takes",
       {"5551234", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE", "", "", ""},
       "NMBR = 5551234\r\n", "NAME", "longer than 30"},
      {"a number longer than the reader takes",
       {"12345678901234567890", "JO", "", "", ""}, "NAME = JO\r\n", "NMBR", "longer than 19"},
      {"a name of exactly 30", {"1", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", "", "", ""},
       "NAME = ABCDEFGHIJKLMNOPQRSTUVWXYZABCD\r\n", "left out", ""},
      {"no connect text", {"1", "", "", "", ""}, "MGTY CONNECT\r\n", "CONNECT ", ""},
      {"a bad connect text", {"1", "", "", "", "33600\x07"}, "MGTY CONNECT\r\n",
       "33600", "control character"},
  };
  // The row's name and the block are printed on a failure, since the rows share these checks.
  for (const Case& c : cases) {
    const AnswerBlock block = answerBlock(c.call, callTime());
    EXPECT_NE(block.text.find(c.mustHold), std::string::npos) << c.what << "\n" << block.text;
    EXPECT_EQ(block.text.find(c.mustNotHold), std::string::npos) << c.what << "\n" << block.text;
    std::string reasons;
    for (const std::string& r : block.leftOut) reasons += r + "\n";
    // An empty reason is a demand of its own: nothing may be reported. So "none" and an empty
    // number have to pass without a message, and so does a name of exactly 30 characters.
    if (*c.reason == '\0') {
      EXPECT_TRUE(block.leftOut.empty()) << c.what << ": " << reasons;
    } else {
      EXPECT_NE(reasons.find(c.reason), std::string::npos) << c.what << ": " << reasons;
    }
    // Every line is a stamped line of its own: six lines at most, each
    // beginning with a level character and the stamp.
    std::istringstream lines(block.text);
    // Counts the lines while reading them, for the limit checked after the loop.
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      // The 22 characters after the level character are the space, date, time and tag with the
      // spaces around them. A line forged by a line break inside a value would lack this stamp.
      EXPECT_EQ(line.substr(1, 22), " 17 Dec 23:05:09 MGTY ") << c.what << ": " << line;
      // getline removes the LF and leaves the CR, so this proves the CR LF ending.
      EXPECT_EQ(line.back(), '\r') << c.what;
      // Stops before the final CR, which is the one control byte a line may hold. Writing the
      // bound as i + 1 keeps an empty line from wrapping the unsigned size.
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        // Without the cast, a byte of 128 or more could be negative where char is signed and would
        // fail as if it were a control byte.
        EXPECT_GE(static_cast<unsigned char>(line[i]), 32) << c.what << ": " << line;
      }
    }
    // Six is the full set: RING, DATE, TIME, NMBR, NAME and CONNECT.
    EXPECT_LE(count, 6) << c.what;
  }
}

// A port's board: the test board's files, the configuration at
// DIR/ttyS0.cfg, a mailer log of the port's own and the batch file in the
// shell form.
class AnswerTest : public ::testing::Test {
 protected:
  // The fake clock shows the same minute as CALL_DATE and CALL_TIME below, so the call looks as if
  // it has just come in.
  AnswerTest() : platform_(testing::localCalendarTime(2026, 12, 17, 23, 5, 9)) {
    board_.set("MAILERLOGFILE", board_.path("ttyS0.mailer.log"));
    board_.set("BATCH", board_.path("ttyS0.sh"));
    board_.set("BATCH_SHELL", "SH");
    board_.set("LOGLEVEL", "2");
    process_.setEnvironment("DEVICE", "ttyS0");
    process_.setEnvironment("CALLER_ID", "4165551234");
    process_.setEnvironment("CALLER_NAME", "JOHN SMITH");
    process_.setEnvironment("CALL_DATE", "1217");
    process_.setEnvironment("CALL_TIME", "2305");
    process_.setEnvironment("CONNECT", "33600");
  }

  // Writes the board's settings as they stand at this moment, so a test has to make its board_.set
  // calls before answer().
  void writeConfig() { board_.dir().write("ttyS0.cfg", board_.configText()); }

  int answer() {
    writeConfig();
    return answerCommand({board_.dir().path()}, out_, err_, platform_, process_);
  }

  // Declared ahead of platform_ on purpose: members are initialized in this order, and the
  // constructor's local calendar time needs the zone to be set already.
  ScopedTimeZone tz_{"UTC"};
  TestBoard board_;
  FakePlatform platform_;
  FakeProcessServices process_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(AnswerTest, AKnownCallerGoesToTheBatchFileThisRunWrote) {
  EXPECT_EQ(answer(), 0);
  const std::string batch = board_.path("ttyS0.sh");
  // The replacement is recorded by the fake instead of happening, which lets the test go on and
  // read the files.
  EXPECT_EQ(process_.replacedWith(), (std::vector<std::string>{"/bin/sh", batch}));
  // The environment says "JOHN SMITH" and the batch file "John Smith", so the name here is not a
  // copy of CALLER_NAME.
  EXPECT_NE(board_.dir().read("ttyS0.sh").find("'-jJohn Smith;Y;Zq8-Wobbegong-41;'"),
            std::string::npos);
  EXPECT_NE(board_.dir().read("ttyS0.mailer.log")
                .find(": 17 Dec 23:05:09 MGTY NMBR = 4165551234\r\n"),
            std::string::npos);
  // Nothing on the caller's line, the run's console beside the batch file,
  // and the port named in the run's paragraph.
  EXPECT_EQ(out_.str(), "");
  // The run's console goes into a buffer and from there to the file checked below; neither stream
  // of the command sees it.
  EXPECT_EQ(err_.str(), "");
  EXPECT_NE(board_.dir().read("ttyS0.sh.out").find("AUTO-LOGIN/AUTO-PASSWORD"),
            std::string::npos);
  const std::string log = board_.dir().read("vantry.log");
  EXPECT_NE(log.find("VCID Port ttyS0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("VCID John Smith - AUTO-LOGIN/AUTO-PASSWORD"), std::string::npos);
  // Also shows that the ordinary path gives no warnings: no value left out, the console file
  // written and the batch file recognized as new.
  EXPECT_EQ(process_.systemLogText(), "");
  EXPECT_EQ(process_.directory(), board_.dir().path());
}

TEST_F(AnswerTest, RelativeNamesResolveUnderDir) {
  board_.set("MAILERLOGFILE", "ttyS0.mailer.log");
  board_.set("BATCH", "ttyS0.sh");
  EXPECT_EQ(answer(), 0);
  // The name is handed to the shell as configured, without the directory. That works because the
  // command has already entered DIR, and the two files below are found there.
  EXPECT_EQ(process_.replacedWith(), (std::vector<std::string>{"/bin/sh", "ttyS0.sh"}));
  EXPECT_TRUE(board_.dir().exists("ttyS0.mailer.log"));
  EXPECT_TRUE(board_.dir().exists("ttyS0.sh.out"));
}

TEST_F(AnswerTest, APrivateCallerGetsTheHangUpLinesOfTheBatchFile) {
  // "P" is neither empty nor "none", so it reaches the mailer log as a number and the run decides
  // on it.
  process_.setEnvironment("CALLER_ID", "P");
  EXPECT_EQ(answer(), 0);
  EXPECT_EQ(process_.replacedWith(),
            (std::vector<std::string>{"/bin/sh", board_.path("ttyS0.sh")}));
  const std::string batch = board_.dir().read("ttyS0.sh");
  EXPECT_NE(batch.find("Hanging-up"), std::string::npos);
  // The batch file must not start the BBS for this caller; the hang-up text alone would not prove
  // that.
  EXPECT_EQ(batch.find(TestBoard::kLoadBbs), std::string::npos);
}

// No batch file can be written (a directory stands at its name): the BBS
// starts without keystrokes, and a caller to hang up on gets the lines
// from vcid itself.
TEST_F(AnswerTest, NoBatchFileWrittenMeansLoadBbsAloneOrTheHangUpLines) {
  // The directory is there before the run and after it, so the command sees no new batch file
  // whatever the verdict.
  ASSERT_EQ(::mkdir(board_.path("ttyS0.sh").c_str(), 0700), 0);
  EXPECT_EQ(answer(), 0);
  EXPECT_EQ(process_.replacedWith(),
            (std::vector<std::string>{"/bin/sh", "-c", TestBoard::kLoadBbs}));
  EXPECT_NE(process_.systemLogText().find("wrote no batch file"), std::string::npos);

  // A fresh process, because the first one already holds a recorded replacement. The configuration
  // written by answer() and the directory at the batch name are still in place for this second
  // call.
  FakeProcessServices second;
  second.setEnvironment("DEVICE", "ttyS0");
  second.setEnvironment("CALLER_ID", "P");
  std::ostringstream out;
  EXPECT_EQ(answerCommand({board_.dir().path()}, out, err_, platform_, second), 0);
  // After a hang-up without a batch file nothing is started, and the call still returns 0.
  EXPECT_TRUE(second.replacedWith().empty());
  EXPECT_EQ(out.str(), "\nHanging-up on private/rejected caller!\n");
}

// Refusals: nothing reaches the caller's line, the reason goes to the
// system log, and the process is not replaced.
TEST_F(AnswerTest, RefusedCallsTellOnlyTheSystemLog) {
  // Each row breaks one condition, in the order the command checks them: the port name, the
  // configuration file, then the required keys.
  struct Case {
    const char* what;
    const char* device;       // nullptr: unset
    const char* removeKey;    // a key the configuration loses, or ""
    bool writeConfig;
    const char* reason;
  } cases[] = {
      {"no DEVICE", nullptr, "", true, "no port name"},
      {"a DEVICE with a slash", "pts/3", "", true, "holds a character"},
      {"a DEVICE with a dot first", ".cfg", "", true, "begins with"},
      {"no configuration for the port", "ttyS1", "", true, "ttyS1.cfg"},
      {"no LOAD_BBS", "ttyS0", "LOAD_BBS", true, "does not set LOAD_BBS"},
      {"no BATCH_SHELL SH", "ttyS0", "BATCH_SHELL", true, "does not set BATCH_SHELL SH"},
      {"no MAILERLOGFILE", "ttyS0", "MAILERLOGFILE", true, "does not set MAILERLOGFILE"},
  };
  for (const Case& c : cases) {
    // A board and a process for each row, so that no file or log text from an earlier row can
    // satisfy or spoil a check.
    TestBoard board;
    board.set("MAILERLOGFILE", board.path("ttyS0.mailer.log"));
    board.set("BATCH", board.path("ttyS0.sh"));
    board.set("BATCH_SHELL", "SH");
    if (*c.removeKey) board.unset(c.removeKey);
    board.dir().write("ttyS0.cfg", board.configText());
    FakeProcessServices process;
    // Skipping the call leaves DEVICE unset, which has to be refused just like an empty one.
    if (c.device) process.setEnvironment("DEVICE", c.device);
    process.setEnvironment("CALLER_ID", "4165551234");
    std::ostringstream out, err;
    EXPECT_EQ(answerCommand({board.dir().path()}, out, err, platform_, process), 1) << c.what;
    EXPECT_EQ(out.str() + err.str(), "") << c.what;
    EXPECT_TRUE(process.replacedWith().empty()) << c.what;
    EXPECT_NE(process.systemLogText().find(c.reason), std::string::npos)
        << c.what << ": " << process.systemLogText();
    // Searching backwards from position 0 can match only at the start, so this tests that the log
    // text begins with the program and command name.
    EXPECT_EQ(process.systemLogText().rfind("vcid: answer", 0), 0u) << c.what;
    // A refused call must leave no trace in the mailer log; the append therefore has to stay
    // behind all of these checks.
    EXPECT_FALSE(board.dir().exists("ttyS0.mailer.log")) << c.what;
  }
}

TEST_F(AnswerTest, AControlByteFromTheEnvironmentReachesNoLog) {
  // Tries an escape sequence and a forged NMBR line in one value. The control character test
  // catches both, and the whole name is dropped, not cleaned up.
  process_.setEnvironment("CALLER_NAME", "EVIL\x1b[2J\r\nNMBR = 1");
  EXPECT_EQ(answer(), 0);
  const std::string mailer = board_.dir().read("ttyS0.mailer.log");
  EXPECT_EQ(mailer.find('\x1b'), std::string::npos);
  EXPECT_EQ(mailer.find("NMBR = 1\r"), std::string::npos);
  EXPECT_EQ(mailer.find("EVIL"), std::string::npos);
  // The reason does quote the name, but in caret form, so the raw escape byte is absent from the
  // system log as well.
  EXPECT_NE(process_.systemLogText().find("control character"), std::string::npos);
  EXPECT_EQ(process_.systemLogText().find('\x1b'), std::string::npos);
  EXPECT_EQ(board_.dir().read("vantry.log").find('\x1b'), std::string::npos);
  // The number still identifies the caller.
  EXPECT_NE(board_.dir().read("ttyS0.sh").find("-jJohn Smith;Y;"), std::string::npos);
}

TEST_F(AnswerTest, TheBlockStartsOnALineOfItsOwn) {
  // The existing text has no line end, as if the mailer had stopped in the middle of a line.
  board_.dir().write("ttyS0.mailer.log", "+ 17 Dec 23:00:00 MGTY half a line");
  EXPECT_EQ(answer(), 0);
  EXPECT_EQ(board_.dir().read("ttyS0.mailer.log").rfind("half a line\r\n+ 17 Dec", 0),
            std::string::npos);
  // The CR LF between the two texts is not part of the block, which begins with '+'; it is added
  // when the block is appended. Without it, RING would end up on the tail of the old line.
  EXPECT_NE(board_.dir().read("ttyS0.mailer.log").find("half a line\r\n+ 17 Dec 23:05:09 MGTY RING"),
            std::string::npos);
}

}  // namespace
}  // namespace vantry
