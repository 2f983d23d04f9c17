/*
 * Runs the phase on tables of callers, settings and lists, and compares the Verdict, the return
 * value, the logged messages and both console streams. Each case gets its own directory, settings,
 * log and caller record, so the cases cannot affect one another and may stand in any order.
 * Because the directory's path differs from run to run, "%L" stands for the list's path in the
 * tables: it is filled in on the way into the settings and put back in what comes out.
 */
#include "phone/phone_list_phase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/caller_id.h"
#include "support/captured_log.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "users/user_file.h"

namespace vantry {
namespace {

using testing::CapturedLog;
using testing::FakePlatform;
using testing::ScopedTimeZone;
using testing::TempDir;

// The start of the summary line for a caller with no user record: counter 0 in four columns, then
// the name filled to 33 columns (12 letters and blank, 21 blanks). The number follows directly.
const std::string NOBODY = ":(   0) Unknown User" + std::string(21, ' ');

// One run of the phase: what goes in, then what must come out. The fields are filled by position
// in the tables, so a new field goes at the end or every row changes.
struct PhaseCase {
  const char* name;
  std::vector<std::string> config;  // "%L" stands for the phone list path
  const char* list;                 // nullptr: no list file is written
  const char* caller;
  NumberKind kind;
  Verdict before;
  Verdict after;
  bool userFileFollows;
  std::vector<std::string> messages;  // "%L" as above
  std::string err;
};

// Fills in the first "%L" only; text without one comes back as it was.
std::string withPath(std::string text, const std::string& path) {
  const std::size_t at = text.find("%L");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

// The reverse of withPath, but for every occurrence: a message and the console text may hold the
// path more than once. The search resumes where the "%L" was put.
std::string withoutPath(std::string text, const std::string& path) {
  for (std::size_t at = text.find(path); at != std::string::npos;
       at = text.find(path, at)) {
    text.replace(at, path.size(), "%L");
  }
  return text;
}

class PhoneListPhase : public ::testing::Test {
 protected:
  // Outlives the Call built in run(), which works on the verdict in here.
  struct Outcome {
    Verdict verdict;
    bool userFileFollows;
    std::vector<std::string> messages;
    std::string out;
    std::string err;
  };

  // Runs the phase once, in a fresh directory, with `debugEcho`.
  Outcome run(const PhaseCase& c, EchoMode debugEcho) {
    TempDir dir;
    const std::string listPath = dir.file("phone.lst");
    if (c.list != nullptr) dir.write("phone.lst", c.list);
    Settings settings;
    // The same home codes are handed to the caller's number and the user file below. Local forms
    // compare equal only when all sides drop the same codes: 1-416-555-1234 and 555-1234 both
    // become 5551234.
    settings.applyConfigLine("COUNTRY_CODE 1");
    settings.applyConfigLine("AREA_CODE 416");
    for (const std::string& line : c.config) {
      settings.applyConfigLine(withPath(line, listPath));
    }
    CapturedLog captured(dir.file("vantry.log"), platform_);
    CallerId callerId(dir.file("no-mailer.log"), platform_);
    // Kind and number are set by hand, in place of a capture.
    callerId.kind = c.kind;
    callerId.callerNumber.assign(c.caller, "1", "416");
    // No case names a user file, so the summary lines show record 0 and "Unknown User".
    UserFile userFile(settings.userBbs(), "1", "416");
    Outcome outcome{c.before, false, {}, {}, {}};
    // The phase raises outcome.verdict through the Call, starting from c.before; no copy back is
    // needed.
    Call call{settings, captured.log(), debugEcho, callerId,
              userFile, outcome.verdict, platform_, captured.console()};
    outcome.userFileFollows = phoneListPhase(call);
    // The temporary path reads back as "%L".
    outcome.messages = captured.messages();
    for (std::string& message : outcome.messages) {
      message = withoutPath(message, listPath);
    }
    outcome.out = withoutPath(captured.out(), listPath);
    outcome.err = withoutPath(captured.err(), listPath);
    return outcome;
  }

  // Declared before platform_ because members are initialized in this order and the local calendar
  // time below is to be worked out in this zone.
  ScopedTimeZone tz_{"UTC0"};
  FakePlatform platform_{testing::localCalendarTime(2024, 3, 15, 10, 0, 0)};
};

TEST_F(PhoneListPhase, OutcomesOfTheScreening) {
  // The alias keeps its area code in the local form, since 905 is not the home area code; the twit
  // entry is matched by 416-555-6666 as well.
  const char* family = "+ 416-555-1234 905-555-9999\n- 555-6666\n";
  // A "#Reading" line appears just where the list was opened, so its absence in the private and
  // Out-Of-Area cases shows that the match was skipped though a list is named. The two FORCELIST
  // cases without a readable list differ on purpose: a missing file lets the caller pass, no named
  // file hangs up.
  const PhaseCase cases[] = {
      {"not listed", {"PHONELIST %L"}, family, "555-7777", KindLiteral,
       AutoLoginAutoPassword, AutoLoginAutoPassword, true,
       {"#Reading phonelist \"%L\"", " Caller not in phonelist"}, ""},
      {"not listed under FORCELIST", {"PHONELIST %L", "FORCELIST"}, family,
       "555-7777", KindLiteral, AutoLoginAutoPassword, HangUp, true,
       {"#Reading phonelist \"%L\"", NOBODY + "416-555-7777",
        "*Dropping carrier on caller not in phonelist"},
       " *Dropping carrier on caller not in phonelist\n"},
      {"twit", {"PHONELIST %L"}, family, "416-555-6666", KindLiteral,
       AutoLoginNoPassword, HangUp, true,
       {"#Reading phonelist \"%L\"", NOBODY + "416-555-6666",
        "*Dropping carrier on twit caller"},
       " *Dropping carrier on twit caller\n"},
      {"alias", {"PHONELIST %L", "FORCELIST"}, family, "905-555-9999",
       KindLiteral, AutoLoginAutoPassword, AutoLoginAutoPassword, true,
       {"#Reading phonelist \"%L\"",
        ":[905-555-9999] alias matched to [416-555-1234]"},
       ""},
      {"first number", {"PHONELIST %L"}, family, "1-416-555-1234", KindLiteral,
       AutoLoginAutoPassword, AutoLoginAutoPassword, true,
       {"#Reading phonelist \"%L\"",
        ":[416-555-1234] alias matched to [416-555-1234]"},
       ""},
      {"missing list under FORCELIST", {"PHONELIST %L", "FORCELIST"}, nullptr,
       "555-7777", KindLiteral, AutoLoginAutoPassword, AutoLoginAutoPassword,
       true, {"*WARNING: Could not access phonelist \"%L\""},
       " *WARNING: Could not access phonelist \"%L\"\n"},
      {"no list named under FORCELIST", {"FORCELIST"}, nullptr, "555-7777",
       KindLiteral, NoAutoLogin, HangUp, true,
       {NOBODY + "416-555-7777", "*Dropping carrier on caller not in phonelist"},
       " *Dropping carrier on caller not in phonelist\n"},
      {"no list named", {}, nullptr, "555-7777", KindLiteral,
       AutoLoginNoPassword, AutoLoginNoPassword, true,
       {" Caller not in phonelist"}, ""},
      {"private", {"PHONELIST %L"}, family, "Private", KindPrivate,
       AutoLoginAutoPassword, HangUp, false,
       {" Caller not in phonelist", "*Dropping carrier on private caller"},
       " *Dropping carrier on private caller\n"},
      {"private allowed", {"PHONELIST %L", "ALLOW_PRIVATE"}, family, "Private",
       KindPrivate, AutoLoginAutoPassword, UnknownCaller, false,
       {" Caller not in phonelist", " Caller has no literal phone number"}, ""},
      {"private allowed under FORCELIST",
       {"PHONELIST %L", "ALLOW_PRIVATE", "FORCELIST"}, family, "Private",
       KindPrivate, AutoLoginAutoPassword, HangUp, false,
       {NOBODY + "Private", "*Dropping carrier on caller not in phonelist",
        " Caller has no literal phone number"},
       " *Dropping carrier on caller not in phonelist\n"},
      {"no literal number", {"PHONELIST %L"}, family, "Out-Of-Area",
       KindNoNumber, AutoLoginAutoPassword, UnknownCaller, false,
       {" Caller not in phonelist", " Caller has no literal phone number"}, ""},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c, EchoOut);
    EXPECT_EQ(outcome.verdict, c.after);
    EXPECT_EQ(outcome.userFileFollows, c.userFileFollows);
    EXPECT_EQ(outcome.messages, c.messages);
    // The debug echo shows every message that is not an alert.
    std::string shown;
    for (const std::string& message : c.messages) {
      // Alerts, which begin with "*", are expected in err instead. An echoed line has a blank in
      // front.
      if (message[0] != '*') shown += " " + message + "\n";
    }
    std::string out = outcome.out;
    const std::string matchLine = "Match with userbbs number\n";
    // matchPhoneList writes this line straight to the console before the phase logs anything, so
    // it can stand only at the very front. The log never holds it, hence its removal before the
    // comparison.
    if (out.rfind(matchLine, 0) == 0) out.erase(0, matchLine.size());
    EXPECT_EQ(out, shown);
    EXPECT_EQ(outcome.err, c.err);
  }
}

// With the echo off, out holds nothing but the match line, while alerts still reach err. A twit
// matched by first number gets the match line too.
TEST_F(PhoneListPhase, AlertsAndTheMatchLineWithoutDebug) {
  struct ConsoleCase {
    const char* name;
    // Its messages stay empty because this test does not compare them.
    PhaseCase phase;
    std::string out;
  };
  const char* list = "+ 555-1234\n- 555-6666\n";
  const ConsoleCase cases[] = {
      {"twit",
       {"twit", {"PHONELIST %L"}, list, "555-6666", KindLiteral,
        AutoLoginAutoPassword, HangUp, true, {},
        " *Dropping carrier on twit caller\n"},
       "Match with userbbs number\n"},
      {"listed",
       {"listed", {"PHONELIST %L"}, list, "555-1234", KindLiteral,
        AutoLoginAutoPassword, AutoLoginAutoPassword, true, {}, ""},
       "Match with userbbs number\n"},
      {"not listed",
       {"not listed", {"PHONELIST %L"}, list, "555-0000", KindLiteral,
        AutoLoginAutoPassword, AutoLoginAutoPassword, true, {}, ""},
       ""},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.phase, EchoNone);
    EXPECT_EQ(outcome.verdict, c.phase.after);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.phase.err);
  }
}

TEST(CallerSummaryLine, ColumnsOfTheLine) {
  FakePlatform platform;
  TempDir dir;
  CallerId callerId(dir.file("no-mailer.log"), platform);
  callerId.kind = KindLiteral;
  callerId.callerNumber.assign("905-555-1234", "1", "416");
  EXPECT_EQ(callerSummaryLine(0, UNKNOWN_USER, callerId),
            ":(   0) Unknown User                     905-555-1234");
  // A name that fills all 33 columns leaves no blank before the number.
  EXPECT_EQ(callerSummaryLine(12, std::string(33, 'N'), callerId),
            ":(  12) " + std::string(33, 'N') + "905-555-1234");
  // A longer name and a wider number are written whole.
  EXPECT_EQ(callerSummaryLine(123456, std::string(36, 'N'), callerId),
            ":(123456) " + std::string(36, 'N') + "905-555-1234");
  // Without a literal number the text as reported is shown.
  callerId.kind = KindPrivate;
  callerId.callerNumber.assign("Private", "1", "416");
  // Three letters and 30 blanks make the 33 columns.
  EXPECT_EQ(callerSummaryLine(3, "Ann", callerId),
            ":(   3) Ann" + std::string(30, ' ') + "Private");
}

}  // namespace
}  // namespace vantry
