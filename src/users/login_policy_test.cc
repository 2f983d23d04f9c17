/*
 * Runs the user-file phase against real files in a temporary directory, with a fake clock and a
 * captured log and console. Each test hands config lines, user records and a starting verdict to
 * the fixture's run, which builds the call, runs the phase once and returns everything it changed
 * or printed. Expected texts are compared whole and in order, so a line too many fails a test just
 * as a missing one does. That is how the tests show that a check was skipped.
 */
#include "users/login_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/captured_log.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/user_record.h"

namespace vantry {
namespace {

using testing::CapturedLog;
using testing::dosDateDaysBefore;
using testing::FakePlatform;
using testing::ScopedTimeZone;
using testing::TempDir;
using testing::UserRecordFields;

constexpr char CALLER[] = "416-555-1234";
// The summary line pads the name to 33 columns: three for "Ann" and 30 spaces here. A shorter name
// brings its own padding, as "Cy " does below.
const std::string SUMMARY = std::string(33 - 3, ' ') + CALLER;  // after "Ann"
constexpr char READING[] = "#Reading BBS userfile \"%U\"";

// One user-file phase on a fresh directory: the settings lines, the records
// (none: no file), the Verdict before. "%U" stands for the user file path.
class UserFilePhase : public ::testing::Test {
 protected:
  // What one run leaves behind: messages holds the log texts, while out and err hold the console
  // output with its echo formatting.
  struct Outcome {
    Verdict verdict;
    bool autoPassword;
    std::vector<std::string> messages;
    std::string out;
    std::string err;
  };

  // The order of the steps matters: the records are written and the settings applied before the
  // UserFile is built, because its constructor opens the file and reads the first block.
  Outcome run(const std::vector<std::string>& config,
              const std::optional<std::vector<UserRecordFields>>& records,
              Verdict before = AutoLoginAutoPassword,
              EchoMode debugEcho = EchoOut) {
    TempDir dir;
    const std::string userPath = dir.file("user.bbs");
    // Without records no file is created, which differs from an empty list: that would still write
    // a file that opens.
    if (records) dir.write("user.bbs", testing::userFileBytes(*records));
    Settings settings;
    // The home codes let a stored "1 416 555 1234" and a plain "555-1234" match the same caller.
    settings.applyConfigLine("COUNTRY_CODE 1");
    settings.applyConfigLine("AREA_CODE 416");
    for (std::string line : config) {
      settings.applyConfigLine(substitute(line, "%U", userPath));
    }
    CapturedLog captured(dir.file("vantry.log"), platform_);
    UserFile userFile(settings.userBbs(), settings.countryCode(),
                      settings.areaCode());
    CallerId callerId(dir.file("no-mailer.log"), platform_);
    callerId.kind = KindLiteral;
    callerId.callerNumber.assign(CALLER, "1", "416");

    Outcome outcome{before, false, {}, {}, {}};
    // The call works on outcome.verdict itself, so what the phase raises is already in the outcome
    // when it is returned.
    Call call{settings, captured.log(), debugEcho, callerId,
              userFile, outcome.verdict, platform_, captured.console()};
    userFilePhase(call);
    outcome.autoPassword = settings.autoPassword();
    for (const std::string& message : captured.messages()) {
      // The temporary path is turned back into "%U" so that the expected texts can be constants.
      outcome.messages.push_back(substitute(message, userPath, "%U"));
    }
    outcome.out = substitute(captured.out(), userPath, "%U");
    outcome.err = substitute(captured.err(), userPath, "%U");
    return outcome;
  }

  static std::string substitute(std::string text, const std::string& from,
                                const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty, as an empty text is found at every position.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  }

  std::uint16_t daysAgo(int days) {
    return dosDateDaysBefore(platform_.now(), days);
  }

  // Declared before platform_ because members are initialized in that order, and the local time
  // given to platform_ depends on the zone. With UTC dates an account last seen 30 days ago would
  // count as 31 and fail a limit of 30.
  ScopedTimeZone tz_{"EST5EDT"};
  // Late on the day the clocks went forward: already the next day in UTC,
  // so only local time gives the right ages.
  FakePlatform platform_{testing::localCalendarTime(2024, 3, 10, 23, 30, 0)};
};

TEST_F(UserFilePhase, BeforeTheScan) {
  {
    SCOPED_TRACE("no user file named");
    const Outcome o = run({}, std::nullopt);
    EXPECT_EQ(o.verdict, UnknownCaller);
    EXPECT_EQ(o.messages,
              std::vector<std::string>{"#No MAXIMUS user bbsfile to read"});
    // Only lines logged with EchoAlert reach err; this one follows the debug echo.
    EXPECT_EQ(o.err, "");
  }
  {
    SCOPED_TRACE("caller already dropped: nothing is read or said");
    // The named file does not exist, so the lack of an error message shows that the phase returned
    // before looking at the file.
    const Outcome o = run({"USER_BBS %U"}, std::nullopt, HangUp);
    EXPECT_EQ(o.verdict, HangUp);
    EXPECT_EQ(o.messages, std::vector<std::string>{});
    EXPECT_EQ(o.out + o.err, "");
  }
  {
    SCOPED_TRACE("no user file named beats the dropped caller");
    // The phase raises UnknownCaller here, yet HangUp ranks higher and stays.
    const Outcome o = run({}, std::nullopt, HangUp);
    EXPECT_EQ(o.verdict, HangUp);
    EXPECT_EQ(o.messages,
              std::vector<std::string>{"#No MAXIMUS user bbsfile to read"});
  }
  {
    SCOPED_TRACE("user file missing");
    const Outcome o = run({"USER_BBS %U"}, std::nullopt, AutoLoginNoPassword);
    EXPECT_EQ(o.verdict, UnknownCaller);
    EXPECT_EQ(o.messages, std::vector<std::string>{
                              "!ERROR: Could not access BBS userfile \"%U\""});
    EXPECT_EQ(o.err, " !ERROR: Could not access BBS userfile \"%U\"\n");
  }
}

TEST_F(UserFilePhase, MatchCounts) {
  {
    SCOPED_TRACE("no match");
    const Outcome o = run({"USER_BBS %U"}, {{{.name = "Bob", .phone = "555-9999"}}});
    EXPECT_EQ(o.verdict, UnknownCaller);
    EXPECT_EQ(o.messages, std::vector<std::string>{READING});
  }
  {
    SCOPED_TRACE("duplicates: no key, level or age checks");
    // Ann would fail both the level and the age check, so the missing lines show that neither ran.
    // Cy's digits 14165551234 lose the 1 and then the 416, which leaves the same 5551234 as Ann's.
    const Outcome o = run(
        {"USER_BBS %U", "NOSYSOPLOGIN", "LASTCALL_AGE 1"},
        {{{.name = "Ann", .phone = "555-1234", .lastCallDate = daysAgo(50),
           .privilege = 100},
          {.name = "Bob", .phone = "555-0000"},
          {.name = "Cy", .phone = "1 416 555 1234", .lastCallDate = daysAgo(60)}}});
    EXPECT_EQ(o.verdict, AutoLoginNoPassword);
    EXPECT_EQ(o.messages,
              (std::vector<std::string>{
                  READING, ":(   1) Ann" + SUMMARY,
                  ":(   3) Cy " + SUMMARY,
                  " Duplicate accounts found for this phone number"}));
    // AUTOPASSWORD is off by default, and the empty toggle would have turned it on; still being
    // off shows that the key toggle was skipped too.
    EXPECT_TRUE(o.autoPassword == false);
    EXPECT_EQ(o.err, "");
  }
}

TEST_F(UserFilePhase, ConsoleMatchLinesOnlyWithoutDebug) {
  const std::vector<UserRecordFields> users = {
      {.name = "Bob", .city = "Hamilton", .phone = "555-0000"},
      {.name = "Ann Smith", .city = "Toronto, ON", .phone = "555-1234"},
      {.name = "Cy", .phone = "5551234"}};
  // With EchoNone the log lines stay off the console and the short match lines take their place.
  // An empty city still prints its brackets.
  const Outcome quiet = run({"USER_BBS %U"}, users, AutoLoginAutoPassword, EchoNone);
  EXPECT_EQ(quiet.out,
            " :Match with Ann Smith #2 (Toronto, ON)\n"
            " :Match with Cy #3 ()\n");
  const Outcome debug = run({"USER_BBS %U"}, users, AutoLoginAutoPassword, EchoOut);
  // The echo puts a space before each message, so the duplicate line, which starts with a space of
  // its own, shows two. "Ann Smith" has nine characters, which leaves 24 of the 33 columns to
  // fill.
  EXPECT_EQ(debug.out, " " + std::string(READING) + "\n" +
                           " :(   2) Ann Smith" + std::string(33 - 9, ' ') +
                           CALLER + "\n" + " :(   3) Cy " + SUMMARY + "\n" +
                           "  Duplicate accounts found for this phone number\n");
}

// One account's key bits with the toggle setting, and the two log lines and AUTOPASSWORD state
// that must follow.
struct ToggleCase {
  std::uint32_t keys;
  const char* toggleLine;  // nullptr: APW_KEYTOGGLE not configured
  bool autoPassword;       // as configured
  const char* keyLine;
  const char* toggleResult;
  bool autoPasswordAfter;
};

TEST_F(UserFilePhase, KeyToggle) {
  // Letters are listed from the highest bit down: 0x80000101 gives X, A and 1. A lower-case toggle
  // is matched as upper case, and the order of its keys is free, so "3A" is held by "A3". One
  // missing key is enough to fail "AB". The last two cases have no toggle configured, which counts
  // as held even by an account without keys.
  const ToggleCase cases[] = {
      {0x80000101, "APW_KEYTOGGLE X", true,
       " User's keys \"XA1\" match toggle key \"X\"",
       ":  (Auto-password toggled OFF)", false},
      {0x80000101, "APW_KEYTOGGLE x", false,
       " User's keys \"XA1\" match toggle key \"X\"",
       ":  (Auto-password toggled ON)", true},
      {0x100, "APW_KEYTOGGLE AB", true,
       " User's key \"A\" do not match toggle keys \"AB\"",
       "   (Default auto-password action NOT toggled)", true},
      {0x104, "APW_KEYTOGGLE 3A", false,
       " User's keys \"A3\" match toggle keys \"3A\"",
       ":  (Auto-password toggled ON)", true},
      {0, nullptr, true, " User's keys \"\" match toggle keys \"\"",
       ":  (Auto-password toggled OFF)", false},
      {0x1, nullptr, false, " User's key \"1\" match toggle keys \"\"",
       ":  (Auto-password toggled ON)", true},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.keyLine);
    std::vector<std::string> config = {"USER_BBS %U"};
    if (c.toggleLine) config.push_back(c.toggleLine);
    if (c.autoPassword) config.push_back("AUTOPASSWORD");
    const Outcome o =
        run(config, {{{.name = "Ann", .phone = "555-1234", .keys = c.keys}}});
    // No level or age check is configured in these cases, so a single match leaves the verdict as
    // it was.
    EXPECT_EQ(o.verdict, AutoLoginAutoPassword);
    EXPECT_EQ(o.messages, (std::vector<std::string>{READING, ":(   1) Ann" + SUMMARY,
                                                    c.keyLine, c.toggleResult}));
    EXPECT_EQ(o.autoPassword, c.autoPasswordAfter);
  }
}

// One account with its level and last call, and the verdict, log lines and alert output that must
// follow.
struct CheckCase {
  const char* name;
  std::vector<std::string> config;
  std::uint16_t privilege;
  int daysAgo;  // -1: never stamped
  Verdict after;
  std::vector<std::string> checkLines;  // after the key lines
  std::string err;
};

TEST_F(UserFilePhase, SecurityLevelAndLastCallAge) {
  const std::string toggle = "APW_KEYTOGGLE Q";  // never held: no toggle
  // The cases sit on both sides of each bound: levels 89 and 90, ages 30 and 31 against a limit of
  // 30. Levels 32768 and 65535 would turn negative if read as signed and pass as normal. The last
  // case configures the age limit first, yet the level line comes first, since the phase fixes the
  // order.
  const CheckCase cases[] = {
      {"no checks configured", {}, 100, 400, AutoLoginAutoPassword, {}, ""},
      {"sysop", {"NOSYSOPLOGIN"}, 100, 0, AutoLoginNoPassword,
       {"*SysOp or AsstSysOp security level"},
       " *SysOp or AsstSysOp security level\n"},
      {"asst sysop", {"NOSYSOPLOGIN"}, 90, 0, AutoLoginNoPassword,
       {"*SysOp or AsstSysOp security level"},
       " *SysOp or AsstSysOp security level\n"},
      {"top level is not negative", {"NOSYSOPLOGIN"}, 65535, 0,
       AutoLoginNoPassword, {"*SysOp or AsstSysOp security level"},
       " *SysOp or AsstSysOp security level\n"},
      {"level 32768", {"NOSYSOPLOGIN"}, 32768, 0, AutoLoginNoPassword,
       {"*SysOp or AsstSysOp security level"},
       " *SysOp or AsstSysOp security level\n"},
      {"normal", {"NOSYSOPLOGIN"}, 89, 0, AutoLoginAutoPassword,
       {" Normal security level"}, ""},
      {"age at the limit", {"LASTCALL_AGE 30"}, 0, 30, AutoLoginAutoPassword,
       {" Lastcall 30 days ago < 30 days limit"}, ""},
      {"age beyond the limit", {"LASTCALL_AGE 30"}, 0, 31, AutoLoginNoPassword,
       {"*Lastcall 31 days ago > 30 days limit"},
       " *Lastcall 31 days ago > 30 days limit\n"},
      {"called today", {"LASTCALL_AGE 1"}, 0, 0, AutoLoginAutoPassword,
       {" Lastcall 0 days ago < 1 days limit"}, ""},
      {"never stamped", {"LASTCALL_AGE 32767"}, 0, -1, AutoLoginNoPassword,
       {"*Lastcall 65535 days ago > 32767 days limit"},
       " *Lastcall 65535 days ago > 32767 days limit\n"},
      {"both, in order", {"LASTCALL_AGE 5", "NOSYSOPLOGIN"}, 100, 6,
       AutoLoginNoPassword,
       {"*SysOp or AsstSysOp security level",
        "*Lastcall 6 days ago > 5 days limit"},
       " *SysOp or AsstSysOp security level\n"
       " *Lastcall 6 days ago > 5 days limit\n"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> config = c.config;
    config.push_back("USER_BBS %U");
    config.push_back(toggle);
    // A stored date of zero is not a valid date, so its age becomes 65535 and exceeds even the
    // largest limit, 32767.
    const std::uint16_t lastCall = c.daysAgo < 0 ? 0 : daysAgo(c.daysAgo);
    const Outcome o = run(config, {{{.name = "Ann", .phone = "555-1234",
                                     .lastCallDate = lastCall,
                                     .privilege = c.privilege}}});
    EXPECT_EQ(o.verdict, c.after);
    // These lines come before the check results in each case, because the key toggle runs first
    // and without a condition.
    std::vector<std::string> expected = {
        READING, ":(   1) Ann" + SUMMARY,
        " User's keys \"\" do not match toggle key \"Q\"",
        "   (Default auto-password action NOT toggled)"};
    expected.insert(expected.end(), c.checkLines.begin(), c.checkLines.end());
    EXPECT_EQ(o.messages, expected);
    EXPECT_EQ(o.err, c.err);
  }
}

TEST_F(UserFilePhase, ChecksOnlyRaiseTheVerdict) {
  // UnknownCaller is below HangUp, so the scan still runs and finds Ann. Her level of 100 then
  // raises AutoLoginNoPassword, which ranks lower and must not replace the verdict.
  const Outcome o = run({"USER_BBS %U", "NOSYSOPLOGIN"},
                        {{{.name = "Ann", .phone = "555-1234", .privilege = 100}}},
                        UnknownCaller);
  EXPECT_EQ(o.verdict, UnknownCaller);
}

}  // namespace
}  // namespace vantry
