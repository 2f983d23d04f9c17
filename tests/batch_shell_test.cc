// The batch file as a POSIX shell script (BATCH_SHELL SH), run the way a
// Linux mailer's event script runs it: the built program screens the call,
// then /bin/sh runs the batch file it wrote, and a stand-in BBS records the
// arguments it was started with. The keystroke argument must arrive as one
// argument, byte for byte as the user file holds the name and password,
// whatever blanks and shell characters they hold.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/test_board.h"
#include "support/user_record.h"

namespace vantry::testing {
namespace {

const std::string kProgram = VANTRYP_PATH;
constexpr char kShell[] = "/bin/sh";

// Records its argument count, then each argument between brackets on a
// line of its own, in args.out beside itself.
constexpr char kStandInBbs[] =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/args.out\"\n"
    "printf '%s\\n' \"$#\" > \"$out\"\n"
    "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out\"; done\n";

// The test board with the batch file in the shell form and LOAD_BBS
// starting the stand-in with two switches of its own.
class ShellBoard : public TestBoard {
 public:
  ShellBoard() {
    set("BATCH_SHELL", "SH");
    set("BATCH", path("LoadBBS.sh"));
    set("LOAD_BBS", path("bbs") + " -w -p1");
    dir().write("bbs", kStandInBbs);
  }

  // The board's user file with John Smith's name and password replaced.
  void user(const std::string& name, const std::string& password) const {
    dir().write("user.bbs", userFileBytes({{.name = name,
                                            .city = "Toronto",
                                            .phone = "1-416-555-1234",
                                            .password = password,
                                            .lastCallDate = dosDate(2026, 3, 20),
                                            .privilege = 20}}));
  }

  // Runs the batch file with /bin/sh (the stand-in is no executable: the
  // batch file starts it by name, so it is made one here).
  ProcessResult runBatch() const {
    runProcess("/bin/chmod", {"755", path("bbs")}, dir().path());
    return runProcess(kShell, {path("LoadBBS.sh")}, dir().path());
  }
};

std::string recorded(const std::string& keystrokes) {
  return "3\n[-w]\n[-p1]\n[" + keystrokes + "]\n";
}

TEST(BatchShellTest, TheShellStartsTheBbsWithTheKeystrokesAsOneArgument) {
  struct Case {
    const char* label;
    std::string name;
    std::string password;
    bool autoPassword;
    int verdict;
    std::string keystrokes;
  };
  // Characters a shell would split, glob, redirect or comment on, all
  // literal inside the single quotes.
  const std::string name = "John  *  Smith & Co (#1) <x> |?|";
  const std::string password = "*?[a]&|<>(!)~#{";  // the field's 15 characters
  const std::vector<Case> cases = {
      {"name and password", TestBoard::kUserName, TestBoard::kPassword, true, 1,
       std::string("-j") + TestBoard::kUserName + ";Y;" + TestBoard::kPassword + ";"},
      {"shell characters, level 1", name, password, true, 1,
       "-j" + name + ";Y;" + password + ";"},
      {"name only", name, password, false, 2, "-j" + name + ";"},
      {"single quotes, level 1", "Pat O'Brien", "it's'mine'", true, 1,
       "-jPat O'Brien;Y;it's'mine';"},
      {"single quotes, name only", "'Pat O''Brien'", "x", false, 2,
       "-j'Pat O''Brien';"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ShellBoard board;
    board.user(c.name, c.password);
    if (!c.autoPassword) board.unset("AUTOPASSWORD");
    const ProcessResult run = board.run(kProgram);
    ASSERT_EQ(run.code, c.verdict) << run.out << run.err;

    const ProcessResult shell = board.runBatch();
    EXPECT_EQ(shell.code, 0);
    EXPECT_EQ(shell.out, "");
    EXPECT_EQ(shell.err, "");  // no "not found", no syntax error
    EXPECT_EQ(board.dir().read("args.out"), recorded(c.keystrokes));
  }
}

TEST(BatchShellTest, AHangUpStartsNothingAndTellsTheCaller) {
  ShellBoard board;
  board.dir().write("mailer.log", TestBoard::mailerLog("4165556666"));  // a twit
  const ProcessResult run = board.run(kProgram);
  ASSERT_EQ(run.code, 5) << run.out << run.err;

  const ProcessResult shell = board.runBatch();
  EXPECT_EQ(shell.code, 0);
  EXPECT_EQ(shell.out, "\nHanging-up on private/rejected caller!\n");
  EXPECT_EQ(shell.err, "");
  EXPECT_FALSE(board.dir().exists("args.out"));
}

TEST(BatchShellTest, CallersWithoutKeystrokesStartTheBbsPlainly) {
  ShellBoard board;
  board.dir().write("mailer.log", TestBoard::mailerLog("9055550000"));  // unknown
  const ProcessResult run = board.run(kProgram);
  ASSERT_EQ(run.code, 4) << run.out << run.err;
  const ProcessResult shell = board.runBatch();
  EXPECT_EQ(shell.code, 0);
  EXPECT_EQ(shell.err, "");
  EXPECT_EQ(board.dir().read("args.out"), "2\n[-w]\n[-p1]\n");
}

// The same caller on the same board in both forms: a single quote in the
// name or the password is typed, as it is into the command file and written
// '\'' in the shell script, which the shell turns back into the quote.
TEST(BatchShellTest, SingleQuotesAreTypedInBothForms) {
  struct Case {
    std::string name;
    std::string password;
    bool shell;
    std::string commandEnd;  // what follows LOAD_BBS
  };
  const std::vector<Case> cases = {
      {"Pat O'Neil", "it's-mine", false, " \"-jPat O'Neil;Y;it's-mine;\"\r\n"},
      {"Pat O'Neil", "it's-mine", true, R"( '-jPat O'\''Neil;Y;it'\''s-mine;')" "\n"},
      {"Pat Smith", "'", true, R"( '-jPat Smith;Y;'\'';')" "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.password + (c.shell ? " SH" : " CMD"));
    ShellBoard board;
    if (!c.shell) {
      board.unset("BATCH_SHELL");
      board.set("BATCH", board.path("LoadBBS.CMD"));
    }
    board.user(c.name, c.password);
    const ProcessResult run = board.run(kProgram);
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_EQ(run.err.find("WARNING"), std::string::npos) << run.err;
    const std::string batch = board.dir().read(c.shell ? "LoadBBS.sh" : "LoadBBS.CMD");
    const std::string line3 = board.setting("LOAD_BBS") + c.commandEnd;
    ASSERT_GE(batch.size(), line3.size()) << batch;
    EXPECT_EQ(batch.substr(batch.size() - line3.size()), line3) << batch;
    if (c.shell) {
      const ProcessResult shell = board.runBatch();
      EXPECT_EQ(shell.err, "");
      EXPECT_EQ(board.dir().read("args.out"),
                recorded("-j" + c.name + ";Y;" + c.password + ";"));
    }
  }
}

}  // namespace
}  // namespace vantry::testing
