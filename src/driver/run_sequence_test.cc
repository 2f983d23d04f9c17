/*
 * Checks whole runs from the outside. The fixture writes a configuration into a temporary
 * directory, runs the program on a fake platform whose clock is set to a fixed time, and compares
 * the exit code, both output streams and the files left behind. Tests without the fixture call the
 * start-up writers and applyFinalRules directly. Expected text comes from those same writers where
 * it holds the build date, and is spelled out where it is fixed. Log stamps follow the fake clock,
 * so log lines can be compared byte for byte.
 */
#include "driver/run_sequence.h"
#include "driver/screening.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/startup_screen.h"
#include "support/fake_platform.h"
#include "support/run_harness.h"
#include "support/system.h"
#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::RunResult;
using testing::ScopedTimeZone;
using testing::TempDir;
using testing::localCalendarTime;
using testing::runProgram;

// Spelled out here, while aboutBox() and usageText() call the real writers: new banner wording has
// to be entered in writeBanner and here.
const std::string kBanner = "\nVantry-CID/2 - BBS-CID Interface Version 1.01\n";

// The box carries the build date, which changes between builds, so whole-run tests take its text
// from the writer instead of a literal.
std::string aboutBox() {
  std::ostringstream out;
  writeAboutBox(out);
  return out.str();
}

std::string usageText() {
  std::ostringstream out;
  writeUsage(out);
  return out.str();
}

// getline drops the line ends and adds no element for a final one: "a\n" gives one line, "a\n\n"
// gives two, the second empty.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Works in the current directory for the length of a test.
class ScopedCurrentDir {
 public:
  // old_ is set in the initialiser list, before the body changes directory; in the other order the
  // destructor would return to the wrong place.
  explicit ScopedCurrentDir(const std::string& dir)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // The current directory belongs to the whole process, so leaving it changed would affect the
  // tests that run afterwards.
  ~ScopedCurrentDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

class RunSequenceTest : public ::testing::Test {
 protected:
  // Members are built in the order declared, so UTC is in force when localCalendarTime works out
  // the fake clock's time. With the zone declared after the platform, the clock would depend on
  // the machine's own setting.
  ScopedTimeZone tz_{"UTC0"};
  FakePlatform platform_{localCalendarTime(2026, 12, 16, 17, 5, 30)};
  TempDir dir_;

  // A configuration file whose outputs all land in the temporary
  // directory, followed by `lines`.
  std::string writeConfig(const std::string& lines,
                          const std::string& name = "vantry.cfg") {
    // The caller's keys follow BATCH and OUTPUT, each on a line of its own. A normal run removes
    // both of these files before its phases start, so naming them here keeps that inside dir_.
    return dir_.write(name, "BATCH " + dir_.file("LoadBBS.CMD") +
                                "\nOUTPUT " + dir_.file("CID.DAT") + "\n" +
                                lines);
  }

  // The runs of one test share platform_, and with it the same clock.
  RunResult run(const std::vector<std::string>& args) {
    return runProgram(args, platform_);
  }
};

TEST(StartupScreenTest, AboutBoxIsFourLinesOf76CodePage437Columns) {
  // The 76 columns are 4 of margin, 2 for the frame and 70 inside it. splitLines finds five lines,
  // not four, because the box ends with an empty one.
  const std::string box = aboutBox();
  ASSERT_GE(box.size(), 2u);
  EXPECT_EQ(box.front(), '\n');
  EXPECT_EQ(box.substr(box.size() - 2), "\n\n");

  const std::vector<std::string> lines = splitLines(box.substr(1));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], "");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(lines[i].size(), ABOUT_BOX_WIDTH);
  }
  // A \x escape takes in every hex digit that follows it, so in these literals a blank or the
  // closing quote comes next; a letter such as B directly after one would be swallowed.
  EXPECT_EQ(lines[0], "    \xC9" + std::string(70, '\xCD') + "\xBB");
  EXPECT_EQ(lines[3], "    \xC8" + std::string(70, '\xCD') + "\xBC");
  // Title and version centred in their cells, the odd blank on the right.
  EXPECT_EQ(lines[1].substr(0, 45),
            "    \xBA      Vantry-CID/2       \xB3  Ver 1.01   \xB3");
  // 45 columns reach through the second separator: 4 margin, 1 frame, 25 title, 1 separator, 13
  // version or date, 1 separator. The free text behind it is not compared.
  EXPECT_EQ(lines[2].substr(0, 45),
            "    \xBA    BBS-CID Interface    \xB3 " + buildDate() + " \xB3");
  EXPECT_EQ(lines[1].back(), '\xBA');
  EXPECT_EQ(lines[2].back(), '\xBA');
}

// True when `text` has the shape of `form`: "A" an upper-case letter, "a" a
// lower-case one, "9" a digit, any other character itself.
bool hasForm(const std::string& text, const std::string& form) {
  // Equal lengths make text[i] valid for every i in the loop.
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = text[i];
    const bool ok = form[i] == 'A'   ? (c >= 'A' && c <= 'Z')
                    : form[i] == 'a' ? (c >= 'a' && c <= 'z')
                    : form[i] == '9' ? (c >= '0' && c <= '9')
                                     : c == form[i];
    if (!ok) return false;
  }
  return true;
}

TEST(StartupScreenTest, BuildStampsHaveTheirFixedForms) {
  EXPECT_TRUE(hasForm(buildDate(), "Aaa 99 9999")) << buildDate();
  EXPECT_TRUE(hasForm(buildTime(), "99:99:99")) << buildTime();
  // __DATE__ pads a one-digit day with a blank where the form wants a digit, so this is the text
  // buildDate() would give without its replacement.
  EXPECT_FALSE(hasForm("Dec  6 2026", "Aaa 99 9999"));
}

TEST(StartupScreenTest, UsageTextNamesTheBuildAndTheSwitches) {
  const std::vector<std::string> lines = splitLines(usageText());
  ASSERT_EQ(lines.size(), 5u);
  const std::string stamp = "VCID v.1.01 compiled on " + buildDate() + " at " +
                            buildTime() + " under ";
  // The compiler's name and version differ between builds, so the line is compared up to " under "
  // and after that only has to go on.
  EXPECT_EQ(lines[0].substr(0, stamp.size()), stamp);
  EXPECT_GT(lines[0].size(), stamp.size());  // the tool chain's name
  EXPECT_EQ(lines[1], "");
  // Two blanks follow the colon: one belongs to the label, the other comes from right-aligning the
  // 7 letters of VANTRYP in 8 columns.
  EXPECT_EQ(lines[2],
            "Usage:  VANTRYP [-Cconfigfile] (BBS-CID Interface Config)");
  EXPECT_EQ(lines[3], "                [-V]           (Verify mode)");
  EXPECT_EQ(lines[4], "                [-D]           (Debug mode)");
}

TEST_F(RunSequenceTest, HelpOrUnknownSwitchShowsUsageAndTouchesNoLog) {
  const std::string config = writeConfig(
      "VANTRYCIDLOG " + dir_.file("vantry.log") + "\nLOGLEVEL 5\n");
  const struct {
    std::vector<std::string> args;
    std::string before;  // what the command-line scan writes first
  } cases[] = {
      {{"-?"}, ""},
      {{"/h"}, ""},
      {{"-C" + config, "-H"}, ""},
      {{"-C" + config, "-x"}, "What?!?\n\n"},
      {{"/Q", "-C" + config}, "What?!?\n\n"},
  };
  // parseCommandLine ends each of these runs, wherever the switch stands relative to -C; only an
  // unknown switch adds a line before the usage text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult result = run(c.args);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.err, kBanner);
    EXPECT_EQ(result.out, aboutBox() + c.before + usageText());
  }
  // The run returns before it opens the configuration, so the log named there is not made even
  // with LOGLEVEL 5.
  EXPECT_FALSE(dir_.exists("vantry.log"));
  EXPECT_FALSE(dir_.exists("LoadBBS.CMD"));
  EXPECT_FALSE(dir_.exists("CID.DAT"));
}

TEST_F(RunSequenceTest, MissingConfigFileEndsTheRunWithABell) {
  const std::string missing = dir_.file("Missing.CFG");
  // The "#Reading configfile" line is written only after a successful open, so -D makes no
  // difference here and standard output ends with the about box.
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "-D" : "no -D");
    std::vector<std::string> args = {"-C" + missing};
    if (debug) args.push_back("-D");
    const RunResult result = run(args);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.err,
              kBanner + "\n\a !ERROR: Could not access configfile \"" +
                  missing + "\"\n");
    EXPECT_EQ(result.out, aboutBox());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(RunSequenceTest, NoArgumentsReadVantryCfgInTheCurrentDirectory) {
  ScopedCurrentDir here(dir_.path());
  RunResult result = run({});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.err,
            kBanner + "\n\a !ERROR: Could not access configfile \"Vantry.CFG\"\n");

  // run.log is a relative name and lands in the current directory, which is dir_ here. At LOGLEVEL
  // 0 its whole content is the empty line left by the closing write("_").
  writeConfig("LOGLEVEL 0\nVANTRYCIDLOG run.log\n", "Vantry.CFG");
  result = run({});
  EXPECT_EQ(result.code, UnknownCaller);  // no mailer log named
  EXPECT_EQ(dir_.read("run.log"), "\r\n");
}

TEST_F(RunSequenceTest, ConfigFileNameKeepsItsCase) {
  SKIP_WITHOUT_POSIX("file names that differ in case only; Windows takes "
                     "LOWER.CFG and lower.cfg for one file");
  const std::string config = writeConfig("", "lower.cfg");
  const std::string upper = dir_.file("LOWER.CFG");
  // Makes sure that the two names mean two files. Where case is ignored, the run would find the
  // file under either name and the test would show nothing.
  ASSERT_FALSE(std::filesystem::exists(upper));
  const RunResult result = run({"-c" + config, "-d"});
  EXPECT_NE(result.out.find(" #Reading configfile \"" + config + "\"\n"),
            std::string::npos);
  EXPECT_EQ(result.err.find("Could not access configfile"), std::string::npos);
}

TEST_F(RunSequenceTest, DebugSwitchAnnouncesTheConfigFile) {
  const std::string config = writeConfig("");
  RunResult result = run({"-D", "-C" + config});
  EXPECT_EQ(result.out.substr(0, aboutBox().size()), aboutBox());
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  EXPECT_EQ(result.out.substr(aboutBox().size()).rfind(
                "\n #Reading configfile \"" + config + "\"\n", 0),
            0u)
      << result.out;

  // Without -D a single empty line follows the configuration file instead.
  result = run({"-C" + config});
  EXPECT_EQ(result.out.substr(0, aboutBox().size() + 1), aboutBox() + "\n");
  EXPECT_EQ(result.out.find("#Reading configfile"), std::string::npos);
}

TEST_F(RunSequenceTest, UnusableLogFileIsWarnedAboutAndTheRunGoesOn) {
  // The parent directory does not exist, so the log cannot be opened whatever rights the test runs
  // with.
  const std::string badLog = dir_.file("no-such-dir/vantry.log");
  const struct {
    std::string extra;
    std::string prefix;
  } cases[] = {{"", "\a"}, {"NOSOUND\n", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    const std::string config =
        writeConfig(c.extra + "VANTRYCIDLOG " + badLog + "\n");
    const RunResult result = run({"-C" + config});
    // Only the start of the error text is compared, as later phases may write there too.
    EXPECT_EQ(result.err.rfind(kBanner + c.prefix +
                                   " *WARNING: Could not access VANTRYP "
                                   "logfile " +
                                   badLog + "\n",
                               0),
              0u)
        << result.err;
    EXPECT_EQ(result.code, UnknownCaller);
  }
}

TEST_F(RunSequenceTest, NoLogFileNamedGivesNoWarning) {
  const std::string config = writeConfig("LOGLEVEL 5\n");
  const RunResult result = run({"-C" + config});
  // A level alone asks for no log: runSequence warns only when a file name is set and the log is
  // not open.
  EXPECT_EQ(result.err.find("VANTRYP logfile"), std::string::npos);
  EXPECT_EQ(result.code, UnknownCaller);
}

TEST_F(RunSequenceTest, EveryRunIsFramedInTheLog) {
  // 17:05:30 on 16 December, as the fake clock stands.
  const std::string begin =
      "# 16 Dec 17:05:30 VCID Begin, Vantry-CID/2 Ver. 1.01\r\n";
  const std::string end =
      "# 16 Dec 17:05:30 VCID End, Vantry-CID/2 Ver. 1.01\r\n\r\n";
  const std::string logName = dir_.file("vantry.log");
  for (const char* mode : {"", "-V"}) {
    SCOPED_TRACE(mode);
    // The log is appended to, so without this the second mode's file would begin with the first
    // mode's lines and hold two pairs.
    std::filesystem::remove(logName);
    const std::string config =
        writeConfig("LOGLEVEL 4\nVANTRYCIDLOG " + logName + "\n");
    std::vector<std::string> args = {"-C" + config};
    if (*mode) args.push_back(mode);
    run(args);
    const std::string text = dir_.read("vantry.log");
    // Guards the subtraction below: sizes are unsigned and would wrap round if the text were
    // shorter than the end lines.
    ASSERT_GE(text.size(), begin.size() + end.size());
    EXPECT_EQ(text.substr(0, begin.size()), begin);
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // Exactly one pair of framing lines.
    EXPECT_EQ(text.find("Begin,", begin.size()), std::string::npos);
    // "End," stands 23 characters into its line: 2 for the mark and a blank, 7 for "16 Dec ", 9
    // for "17:05:30 " and 5 for "VCID ". The first match lying there rules out an earlier one.
    EXPECT_EQ(text.find("End,"), text.size() - end.size() + 23);
  }
}

TEST_F(RunSequenceTest, LogLevelZeroLeavesOneEmptyLinePerRun) {
  dir_.write("vantry.log", "* 15 Dec 09:00:00 VCID Earlier\r\n\r\n");
  const std::string config =
      writeConfig("LOGLEVEL 0\nVANTRYCIDLOG " + dir_.file("vantry.log") + "\n");
  run({"-C" + config});
  run({"-C" + config});
  // The earlier text ends with an empty line and each run adds one more: level 0 holds back the
  // framing lines, but write("_") still leaves its line end.
  EXPECT_EQ(dir_.read("vantry.log"),
            "* 15 Dec 09:00:00 VCID Earlier\r\n\r\n\r\n\r\n");
}

TEST_F(RunSequenceTest, MissingMailerLogEndsAtUnknownCallerWhateverTheLogin) {
  const std::string missing =
      "MAILERLOGFILE " + dir_.file("no-mailer.log") + "\n";
  const struct {
    std::string keys;
  } cases[] = {
      {""},
      {"AUTOLOGIN\n"},
      {"AUTOPASSWORD\n"},
      {"AUTOLOGIN\nAUTOPASSWORD\n"},
      {"AUTOLOGIN\nAUTOPASSWORD\nFORCELIST\nALLOW_PRIVATE\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // UnknownCaller already lies past the levels the final rules raise to, so neither switch can
    // change the result.
    const std::string config = writeConfig(missing + c.keys);
    EXPECT_EQ(run({"-C" + config}).code, UnknownCaller);
    EXPECT_EQ(run({"-D", "-C" + config}).code, UnknownCaller);
  }
}

// The two rules run in turn and can only raise. With both switches off, AutoLoginAutoPassword goes
// to AutoLoginNoPassword and then to NoAutoLogin; UnknownCaller and HangUp lie beyond both and
// stay.
TEST(FinalRulesTest, LoginSwitchesCapTheVerdict) {
  const struct {
    Verdict before;
    bool autoLogin;
    bool autoPassword;
    Verdict after;
  } cases[] = {
      {AutoLoginAutoPassword, true, true, AutoLoginAutoPassword},
      {AutoLoginAutoPassword, true, false, AutoLoginNoPassword},
      {AutoLoginAutoPassword, false, true, NoAutoLogin},
      {AutoLoginAutoPassword, false, false, NoAutoLogin},
      {AutoLoginNoPassword, true, true, AutoLoginNoPassword},
      {AutoLoginNoPassword, true, false, AutoLoginNoPassword},
      {AutoLoginNoPassword, false, true, NoAutoLogin},
      {NoAutoLogin, true, true, NoAutoLogin},
      {UnknownCaller, false, false, UnknownCaller},
      {UnknownCaller, true, true, UnknownCaller},
      {HangUp, false, false, HangUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "verdict " << int(c.before) << " AUTOLOGIN "
                 << c.autoLogin << " AUTOPASSWORD " << c.autoPassword);
    Settings settings;
    // Both switches are set in every case, so the defaults of Settings play no part.
    settings.setAutoLogin(c.autoLogin);
    settings.setAutoPassword(c.autoPassword);
    Verdict verdict = c.before;
    applyFinalRules(settings, verdict);
    EXPECT_EQ(verdict, c.after);
  }
}

}  // namespace
}  // namespace vantry
