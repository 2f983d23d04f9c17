/*
 * Runs outputPhase as a whole and compares everything it leaves behind: the verdict, both files,
 * the two console streams and the log. The fixture builds settings from configuration lines, scans
 * a user file for one fixed caller and hands both to runWith, which makes the Call, runs the phase
 * and gathers the results into an Outcome. The clock is fixed, so the stamp in the batch file can
 * be compared as literal text. The cases cover both batch forms, keystrokes that must be withheld,
 * and outputs that cannot be opened or are cut off halfway.
 */
#include "output/output_phase.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "capture/caller_id.h"
#include "output/batch_file.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/user_record.h"
#include "users/user_file.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::ScopedTimeZone;
using testing::TempDir;
using testing::UserRecordFields;
using testing::localCalendarTime;
using testing::userFileBytes;

// The stamp line in the command file form, with the time the fixture's clock stands at; changing
// that clock means changing this text and the shell script's head further down.
constexpr char kStamp[] = " ECHO --- Vantry-CID/2 Ver 1.01, 02 Apr 96 at 12:31:31\r\n";
constexpr char kLoadBbs[] = "Max.EXE -w -pMax";
// Has to agree with the phone number in jane(), or the scan in run() selects nobody and the phase
// reports "Unknown User".
constexpr char kCallerKey[] = "5551234";  // local form of 416-555-1234

// A copy of what one run left behind, so it stays valid when the next run overwrites the files.
// The two file texts are empty both for an empty file and for a name where no regular file stands;
// a test that must tell these apart looks at the directory itself.
struct Outcome {
  Verdict verdict = VerdictNone;
  std::string batch;
  std::string data;
  std::string out;
  std::string err;
  std::string log;  // file lines without their stamps
  bool ours = false;  // outputPhase's result: no earlier call's file stands
};

// One output phase on a temporary directory: settings from configuration
// lines, a caller record set directly, the user file of the given records,
// the log at level 5 and a clock fixed at 02 Apr 1996 12:31:31.
class OutputPhaseTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared: the time zone has to come before the
  // platform, whose clock value is worked out from a local calendar time.
  ScopedTimeZone tz_{"UTC0"};
  FakePlatform platform_{localCalendarTime(1996, 4, 2, 12, 31, 31)};
  TempDir dir_;

  // The settings every case starts from; `extra` lines are applied after.
  Settings settings(const std::vector<std::string>& extra = {}) {
    // Extra lines come last, so they can override a base line: "OUTPUT /dev/full" replaces the
    // path in the temporary directory, and a bare "USER_BBS" or "LOAD_BBS" takes the base value
    // away. A refused line is reported with EXPECT, because ASSERT cannot be used in a function
    // that returns a value.
    Settings s;
    const std::vector<std::string> base = {
         "COUNTRY_CODE 1", "AREA_CODE 416", "LOGLEVEL 5",
          "VANTRYCIDLOG " + dir_.file("vantry.log"),
          "BATCH " + dir_.file("LoadBBS.CMD"), "OUTPUT " + dir_.file("CID.DAT"),
          "USER_BBS " + dir_.file("USER.BBS"), std::string("LOAD_BBS ") + kLoadBbs};
    for (const std::string& line : base) {
      EXPECT_EQ(s.applyConfigLine(line), 1) << line;
    }
    for (const std::string& line : extra) EXPECT_EQ(s.applyConfigLine(line), 1) << line;
    return s;
  }

  // Runs the phase from `start` for a literal caller 416-555-1234 and the
  // user file `records` (scanned for that caller, so a matching record is
  // the selected user).
  Outcome run(Verdict start, const std::vector<UserRecordFields>& records,
              const Settings& s) {
    // The user file has to be on disk before UserFile scans it. The loop body below is empty
    // because the scan itself selects the user; with no records nobody is selected. The starting
    // verdict is passed on as given and is not derived from the scan, so a test can pair any
    // verdict with any record.
    dir_.write("USER.BBS", userFileBytes(records));
    UserFile userFile(dir_.file("USER.BBS"), s.countryCode(), s.areaCode());
    while (userFile.readNextRecord(kCallerKey) == 1) {
    }
    CallerId callerId(dir_.file("no-mailer.log"), platform_);
    callerId.kind = KindLiteral;
    callerId.matchedNumber.assign("(416) 555-1234", s.countryCode(), s.areaCode());
    return runWith(start, userFile, callerId, s);
  }

  // Takes a caller and a user file that are already prepared, for tests that need a record run()
  // cannot build. The phase changes the verdict through the Call, and the change shows in
  // outcome.verdict, which therefore has to hold the starting value beforehand.
  Outcome runWith(Verdict start, UserFile& userFile, CallerId& callerId,
                  const Settings& s) {
    std::ostringstream out;
    std::ostringstream err;
    Console console(out, err);
    Outcome outcome;
    outcome.verdict = start;
    std::filesystem::remove(dir_.file("vantry.log"));  // this run's lines only
    {
      // The inner block ends the log's life before its file is read back below.
      ActivityLog log(s.logFile(), s.logLevel(), "VCID", console, platform_);
      // A working copy: the settings passed in are const, and a table of cases may use the same
      // object for several runs.
      Settings settings = s;
      Call call{settings, log,           EchoNone,  callerId,
                userFile, outcome.verdict, platform_, console};
      outcome.ours = outputPhase(call);
    }
    outcome.batch = regularFileText("LoadBBS.CMD");
    outcome.data = regularFileText("CID.DAT");
    outcome.out = out.str();
    outcome.err = err.str();
    std::istringstream lines(dir_.read("vantry.log"));
    for (std::string line; std::getline(lines, line);) {
      // "c 02 Apr 12:31:31 VCID text\r": keep the level character and text.
      outcome.log += line.substr(0, 1) + line.substr(23, line.size() - 24) + "\n";
    }
    return outcome;
  }

  // Checks the type first so that a directory put at an output path gives an empty text and is not
  // opened for reading. It looks only in the temporary directory, so a run whose outputs are set
  // to a device gives empty texts here as well.
  std::string regularFileText(const char* name) const {
    return std::filesystem::is_regular_file(dir_.file(name)) ? dir_.read(name) : "";
  }

  // One record whose phone number matches the fixed caller, so run() selects it. The defaults can
  // be typed in both batch forms; tests of the withholding rules replace the name or the password,
  // or mark the password as a digest.
  static std::vector<UserRecordFields> jane(std::string name = "Jane Q Doe",
                                            std::string password = "se-cret",
                                            bool digest = false) {
    UserRecordFields fields;
    fields.name = std::move(name);
    fields.phone = "416-555-1234";
    fields.password = std::move(password);
    fields.passwordIsDigest = digest;
    return {fields};
  }
};

TEST_F(OutputPhaseTest, BatchFileAndOutcomeLineForEachVerdict) {
  const std::string start = std::string("@ECHO off\r\n") + kStamp;
  // The phase writes six blanks ahead of the configured command, whatever the verdict, unless it
  // hangs up.
  const std::string command = std::string("      ") + kLoadBbs;
  struct Case {
    Verdict verdict;
    std::string batch;
    std::string outcome;
  };
  // The record is the same in all five cases, so only the verdict decides what is typed: name and
  // password, name alone, or nothing. The outcome line names Jane even for UnknownCaller, since it
  // takes the name from the selected record and not from the verdict.
  const std::vector<Case> cases = {
      {AutoLoginAutoPassword, start + command + " \"-jJane Q Doe;Y;se-cret;\"\r\n",
       "+Jane Q Doe - AUTO-LOGIN/AUTO-PASSWORD"},
      {AutoLoginNoPassword, start + command + " \"-jJane Q Doe;\"\r\n",
       "+Jane Q Doe - AUTO-LOGIN/NO AUTO-PASSWORD"},
      {NoAutoLogin, start + command + "\r\n",
       "+Jane Q Doe - NO AUTO-LOGIN/NO AUTO-PASSWORD"},
      {UnknownCaller, start + command + "\r\n",
       "+Jane Q Doe - NO AUTO-LOGIN/NO AUTO-PASSWORD"},
      {HangUp,
       start + " ECHO.\r\n ECHO Hanging-up on private/rejected caller!\r\n",
       "+Jane Q Doe - HANGING-UP ON CALLER"},
  };
  // The cases share one directory, so from the second one on each run also has to replace the
  // files of the run before it. The hang-up text comes last, after longer and shorter files.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.verdict));
    const Outcome o = run(c.verdict, jane(), settings());
    EXPECT_EQ(o.verdict, c.verdict);
    EXPECT_EQ(o.batch, c.batch);
    EXPECT_EQ(o.data, "416-555-1234\r\n");
    // The console puts a blank ahead of the line, while the log file keeps the level character in
    // front of its stamp; hence the different expectations for the same message.
    EXPECT_EQ(o.out, " " + c.outcome + "\n");
    EXPECT_EQ(o.err, "");
    const std::string dataName = dir_.file("CID.DAT");
    const std::string batchName = dir_.file("LoadBBS.CMD");
    EXPECT_EQ(o.log, "#Writing CID datafile \"" + dataName + "\"\n" +
                         "#Writing BBS batch file \"" + batchName + "\"\n" +
                         c.outcome + "\n");
  }
}

// BATCH_SHELL SH: the same run writes a POSIX shell script, LF line ends
// throughout, the keystrokes in single quotes; the outcome line and the log
// do not change.
TEST_F(OutputPhaseTest, ShellScriptForEachVerdict) {
  const std::string start =
      "#!/bin/sh\n# --- Vantry-CID/2 Ver 1.01, 02 Apr 96 at 12:31:31\n";
  const std::string command = std::string("      ") + kLoadBbs;
  struct Case {
    Verdict verdict;
    std::string batch;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {AutoLoginAutoPassword, start + command + " '-jJane Q Doe;Y;se-cret;'\n",
       "+Jane Q Doe - AUTO-LOGIN/AUTO-PASSWORD"},
      {AutoLoginNoPassword, start + command + " '-jJane Q Doe;'\n",
       "+Jane Q Doe - AUTO-LOGIN/NO AUTO-PASSWORD"},
      {NoAutoLogin, start + command + "\n",
       "+Jane Q Doe - NO AUTO-LOGIN/NO AUTO-PASSWORD"},
      {UnknownCaller, start + command + "\n",
       "+Jane Q Doe - NO AUTO-LOGIN/NO AUTO-PASSWORD"},
      {HangUp, start + "echo\necho 'Hanging-up on private/rejected caller!'\n",
       "+Jane Q Doe - HANGING-UP ON CALLER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.verdict));
    const Outcome o = run(c.verdict, jane(), settings({"BATCH_SHELL SH"}));
    EXPECT_EQ(o.verdict, c.verdict);
    EXPECT_EQ(o.batch, c.batch);
    EXPECT_EQ(o.data, "416-555-1234\r\n");
    EXPECT_EQ(o.out, " " + c.outcome + "\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.log, "#Writing CID datafile \"" + dir_.file("CID.DAT") + "\"\n" +
                         "#Writing BBS batch file \"" + dir_.file("LoadBBS.CMD") +
                         "\"\n" + c.outcome + "\n");
  }
  // FORCEUSERBBS turns an unknown caller into a hang-up in this form too.
  const Outcome dropped =
      run(UnknownCaller, {}, settings({"BATCH_SHELL sh", "FORCEUSERBBS"}));
  // The lower-case "sh" in this run's settings selects the same script form as "SH" above.
  EXPECT_EQ(dropped.verdict, HangUp);
  EXPECT_EQ(dropped.batch,
            start + "echo\necho 'Hanging-up on private/rejected caller!'\n");
}

// What vcid explain shows as the batch file is the text the output phase
// writes, in both forms and for every level.
TEST_F(OutputPhaseTest, BatchFileTextIsTheFileTheRunWrites) {
  const std::tm local = localTime(platform_.now());
  // Two forms times five verdicts make ten runs. The name from batchShellName goes back in through
  // a BATCH_SHELL line, so this also shows that the names it gives are accepted as configuration
  // values.
  for (BatchShell shell : {BatchShell::Cmd, BatchShell::Sh}) {
    for (Verdict verdict : {AutoLoginAutoPassword, AutoLoginNoPassword,
                            NoAutoLogin, UnknownCaller, HangUp}) {
      SCOPED_TRACE(std::string(batchShellName(shell)) + " " +
                   std::to_string(verdict));
      const Outcome o = run(verdict, jane(),
                            settings({"BATCH_SHELL " + std::string(batchShellName(shell))}));
      EXPECT_EQ(o.batch, batchFileText(shell, verdict, kLoadBbs, "Jane Q Doe",
                                       "se-cret", local));
    }
  }
}

TEST_F(OutputPhaseTest, NoSelectedUserIsUnknownUserWithoutKeystrokes) {
  const Outcome o = run(UnknownCaller, {}, settings({"LOAD_BBS"}));
  // With no command configured the line still holds its indent and its line end, so the batch file
  // keeps its three lines.
  EXPECT_EQ(o.batch, std::string("@ECHO off\r\n") + kStamp + "      \r\n");
  EXPECT_EQ(o.out, " +Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD\n");
}

TEST_F(OutputPhaseTest, ForceUserBbsHangsUpOnlyOnUnknownCallersWithAUserFile) {
  struct Case {
    Verdict start;
    std::vector<std::string> extra;
    Verdict end;
  };
  // A hang-up needs all three conditions: the FORCEUSERBBS line, a configured user file and an
  // unknown caller. Each of the later cases takes away one of them and expects the starting
  // verdict back. In the second one the bare USER_BBS removes the path set by the base lines.
  const std::vector<Case> cases = {
      {UnknownCaller, {"FORCEUSERBBS"}, HangUp},
      {UnknownCaller, {"FORCEUSERBBS", "USER_BBS"}, UnknownCaller},
      {NoAutoLogin, {"FORCEUSERBBS"}, NoAutoLogin},
      {UnknownCaller, {}, UnknownCaller},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.size());
    const Outcome o = run(c.start, {}, settings(c.extra));
    EXPECT_EQ(o.verdict, c.end);
    const bool dropped = c.end == HangUp;
    // The alert goes to the error stream with a bell in front; where nothing is dropped, that
    // stream has to stay empty.
    EXPECT_EQ(o.err, dropped ? "\a *Dropping carrier on caller not in BBS userfile\n" : "");
    EXPECT_EQ(o.batch.find("Hanging-up") != std::string::npos, dropped);
    EXPECT_EQ(o.out, dropped ? " +Unknown User - HANGING-UP ON CALLER\n"
                             : " +Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD\n");
  }
  // The drop comes after both open messages and before the outcome line.
  const Outcome o = run(UnknownCaller, {}, settings({"FORCEUSERBBS"}));
  EXPECT_EQ(o.log, "#Writing CID datafile \"" + dir_.file("CID.DAT") + "\"\n" +
                       "#Writing BBS batch file \"" + dir_.file("LoadBBS.CMD") +
                       "\"\n*Dropping carrier on caller not in BBS userfile\n" +
                       "+Unknown User - HANGING-UP ON CALLER\n");
}

TEST_F(OutputPhaseTest, DataFileHoldsTheDisplayNumberOfTheMatchedNumber) {
  const Settings s = settings();
  UserFile userFile("", s.countryCode(), s.areaCode());
  struct Case {
    NumberKind kind;
    std::string text;
    std::string line;
  };
  // The line depends on the kind as well as the text: a literal number is reformatted, so
  // "1-416-555-9876" loses its country code and "905 555 1234" gets hyphens, while the texts for
  // private and missing numbers pass through unchanged.
  const std::vector<Case> cases = {
      {KindLiteral, "1-416-555-9876", "416-555-9876\r\n"},
      {KindLiteral, "905 555 1234", "905-555-1234\r\n"},
      {KindPrivate, "Private", "Private\r\n"},
      {KindNoNumber, "Out-Of-Area", "Out-Of-Area\r\n"},
      // An unformattable literal number is cut to 19 characters.
      {KindLiteral, "01144207946000012345678", "0114420794600001234\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CallerId callerId(dir_.file("no-mailer.log"), platform_);
    callerId.kind = c.kind;
    callerId.matchedNumber.assign(c.text, s.countryCode(), s.areaCode());
    // A different number from the matched one, so that a data file written from the wrong field
    // would show up as a mismatch.
    callerId.callerNumber.assign("555-0000", s.countryCode(), s.areaCode());
    EXPECT_EQ(runWith(UnknownCaller, userFile, callerId, s).data, c.line);
  }
  // A run that never found a Caller ID block leaves the record as built.
  CallerId untouched(dir_.file("no-mailer.log"), platform_);
  EXPECT_EQ(runWith(UnknownCaller, userFile, untouched, s).data, "Error\r\n");
}

TEST_F(OutputPhaseTest, UntypableNamesAndPasswordsNeverReachTheBatchFile) {
  const char kName[] = "\a *WARNING: User name cannot be typed safely; auto-login withheld\n";
  const char kPassword[] =
      "\a *WARNING: Password cannot be typed safely; auto-password withheld\n";
  const char kDigest[] =
      "\a *WARNING: Password is stored as a digest; auto-password withheld\n";
  const std::string command = std::string("      ") + kLoadBbs;
  // The fields from label to digest set up the run and the others are what it has to give. line3
  // is the command line without its line end, which the comparison adds.
  struct Case {
    std::string label;
    Verdict start;
    std::string name;
    std::string password;
    bool digest;
    Verdict end;
    std::string err;
    std::string line3;
  };
  // The name is judged before the password, and a withheld name withholds the password with it.
  // "Ja\tne" with a digest password therefore gives the name warning alone, and the verdict goes
  // straight from AutoLoginAutoPassword to NoAutoLogin. A digest is withheld even when its bytes
  // could be typed, as with "abcdef", because it is not the password the caller would enter.
  const std::vector<Case> cases = {
      {"quote in password", AutoLoginAutoPassword, "Jane", "a\"& del *.*", false,
       AutoLoginNoPassword, kPassword, command + " \"-jJane;\""},
      {"percent in password", AutoLoginAutoPassword, "Jane", "%PATH%", false,
       AutoLoginNoPassword, kPassword, command + " \"-jJane;\""},
      {"control in password", AutoLoginAutoPassword, "Jane", "pw\x1b", false,
       AutoLoginNoPassword, kPassword, command + " \"-jJane;\""},
      {"delete in password", AutoLoginAutoPassword, "Jane", "pw\x7f", false,
       AutoLoginNoPassword, kPassword, command + " \"-jJane;\""},
      {"digest password", AutoLoginAutoPassword, "Jane", "\x93\x11\xAB", true,
       AutoLoginNoPassword, kDigest, command + " \"-jJane;\""},
      {"digest of typable text", AutoLoginAutoPassword, "Jane", "abcdef", true,
       AutoLoginNoPassword, kDigest, command + " \"-jJane;\""},
      {"quote in name", AutoLoginAutoPassword, "Ja\"ne", "secret", false,
       NoAutoLogin, kName, command},
      {"percent in name", AutoLoginNoPassword, "50% Jane", "secret", false,
       NoAutoLogin, kName, command},
      {"tab in name", AutoLoginAutoPassword, "Ja\tne", "%bad%", true, NoAutoLogin,
       kName, command},
      // Nothing is typed at level 2 or above 2, so nothing is checked.
      {"password not typed", AutoLoginNoPassword, "Jane", "%x\"", true,
       AutoLoginNoPassword, "", command + " \"-jJane;\""},
      {"nothing typed", NoAutoLogin, "Ja\"ne", "%x\"", true, NoAutoLogin, "", command},
      {"blanks and accents", AutoLoginAutoPassword, "Fran\x87ois O'Neil",
       "a&b|c^", false, AutoLoginAutoPassword, "",
       command + " \"-jFran\x87ois O'Neil;Y;a&b|c^;\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome o = run(c.start, jane(c.name, c.password, c.digest), settings());
    EXPECT_EQ(o.verdict, c.end);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.batch, std::string("@ECHO off\r\n") + kStamp + c.line3 + "\r\n");
    if (!c.err.empty()) {
      // The warning is logged ahead of every file message.
      EXPECT_EQ(o.log.substr(0, c.err.size() - 3), c.err.substr(2, c.err.size() - 3));
    }
  }
}

// Maximus reads a password from type-ahead as one word and a name up to its
// semicolon, parting its words at blanks and commas; a POSIX shell may run the batch file and expands "$", a
// backquote and a backslash inside double quotes. None of these is typed.
TEST_F(OutputPhaseTest, KeystrokesMaximusWouldMisreadOrAShellExpandAreWithheld) {
  const char kName[] = "\a *WARNING: User name cannot be typed safely; auto-login withheld\n";
  const char kPassword[] =
      "\a *WARNING: Password cannot be typed safely; auto-password withheld\n";
  const std::string command = std::string("      ") + kLoadBbs;
  // A withheld password still leaves the name to be typed, so the BBS gets the name and nothing
  // after its semicolon.
  const std::string nameOnly = command + " \"-jPat Smith;\"";
  struct Case {
    std::string name;
    std::string password;
    Verdict end;
    std::string err;
    std::string line3;
  };
  // Each run starts at AutoLoginAutoPassword and has a single fault, so the final verdict shows
  // which half was refused: AutoLoginNoPassword for the password, NoAutoLogin for the name. A
  // blank is refused in a password but allowed in a name, as "Pat Smith" shows. The settings leave
  // the command file form in place, so the characters a POSIX shell expands are refused there too.
  const std::vector<Case> cases = {
      {"Pat Smith", "open sesame", AutoLoginNoPassword, kPassword, nameOnly},
      {"Pat Smith", "one,two", AutoLoginNoPassword, kPassword, nameOnly},
      {"Pat Smith", "pw;Y", AutoLoginNoPassword, kPassword, nameOnly},
      {"Pat Smith", "$(touch pwned)", AutoLoginNoPassword, kPassword, nameOnly},
      {"Pat Smith", "`touch pwned`", AutoLoginNoPassword, kPassword, nameOnly},
      {"Pat Smith", "pw\\", AutoLoginNoPassword, kPassword, nameOnly},
      {"Pat;Smith", "secret", NoAutoLogin, kName, command},
      {"$(reboot)", "secret", NoAutoLogin, kName, command},
      {"Pat `id`", "secret", NoAutoLogin, kName, command},
      {"Pat\\Smith", "secret", NoAutoLogin, kName, command},
      // Maximus parts a name's words at a comma and drops it: "Smith, Pat"
      // would be looked up as "Smith Pat", so it is never typed.
      {"Smith, Pat", "secret", NoAutoLogin, kName, command},
      {"Smith,Pat", "secret", NoAutoLogin, kName, command},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.password);
    const Outcome o = run(AutoLoginAutoPassword, jane(c.name, c.password, false),
                          settings());
    EXPECT_EQ(o.verdict, c.end);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.batch, std::string("@ECHO off\r\n") + kStamp + c.line3 + "\r\n");
  }
}

// A single quote is typed in both forms: as it is in the command file,
// written '\'' inside the shell script's single-quoted keystrokes.
TEST_F(OutputPhaseTest, SingleQuotesAreTypedInBothForms) {
  const char kName[] = "\a *WARNING: User name cannot be typed safely; auto-login withheld\n";
  const char kPassword[] =
      "\a *WARNING: Password cannot be typed safely; auto-password withheld\n";
  const std::string command = std::string("      ") + kLoadBbs;
  // Here line3 includes its line end, because the two forms differ in it: CR LF in the command
  // file, LF in the script.
  struct Case {
    std::string name;
    std::string password;
    BatchShell shell;
    Verdict end;
    std::string err;
    std::string line3;
  };
  // Nothing can be escaped inside single quotes in a POSIX shell, so O'\''Neil closes the string
  // after the O, adds one escaped quote and opens a new string for the rest; the shell joins them
  // to O'Neil. In "it's mine" it is the blank that gets the password withheld, not the quote, and
  // the name before it is still typed with its own quote.
  const std::vector<Case> cases = {
      {"Pat O'Neil", "it's", BatchShell::Cmd, AutoLoginAutoPassword, "",
       command + " \"-jPat O'Neil;Y;it's;\"\r\n"},
      {"Pat O'Neil", "secret", BatchShell::Sh, AutoLoginAutoPassword, "",
       command + R"( '-jPat O'\''Neil;Y;secret;')" + "\n"},
      {"Pat Smith", "it's", BatchShell::Sh, AutoLoginAutoPassword, "",
       command + R"( '-jPat Smith;Y;it'\''s;')" + "\n"},
      {"Pat O'Neil", "it's mine", BatchShell::Sh, AutoLoginNoPassword, kPassword,
       command + R"( '-jPat O'\''Neil;')" + "\n"},
      {"Pat;O'Neil", "secret", BatchShell::Sh, NoAutoLogin, kName, command + "\n"},
      {"Pat Smith", "secret", BatchShell::Sh, AutoLoginAutoPassword, "",
       command + " '-jPat Smith;Y;secret;'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.password);
    const Outcome o =
        run(AutoLoginAutoPassword, jane(c.name, c.password, false),
            settings({"BATCH_SHELL " + std::string(batchShellName(c.shell))}));
    EXPECT_EQ(o.verdict, c.end);
    EXPECT_EQ(o.err, c.err);
    const std::tm local = localTime(platform_.now());
    EXPECT_EQ(o.batch, batchHead(c.shell, local) + c.line3);
  }
}

TEST_F(OutputPhaseTest, CreatedBatchFileIsReadableByItsOwnerOnly) {
  const Outcome o = run(AutoLoginAutoPassword, jane(), settings());
  // An empty text would mean the file is missing or blank, and the mode checks below would then
  // say nothing about a real batch file.
  ASSERT_NE(o.batch, "");
  struct stat info {};
  ASSERT_EQ(stat(dir_.file("LoadBBS.CMD").c_str(), &info), 0);
  // A umask can only take bits away, so group and others have none of theirs under any mask; the
  // owner's read and write bits are checked apart.
  EXPECT_EQ(info.st_mode & 0077, 0u);
  EXPECT_EQ(info.st_mode & 0600, 0600u);
}

TEST_F(OutputPhaseTest, UnopenableOutputsAreReportedAndTheRunGoesOn) {
  // Directories stand at both paths: reported, left in place.
  std::filesystem::create_directory(dir_.file("CID.DAT"));
  // Both paths are blocked at once, which shows that the failure of the data file does not keep
  // the phase from trying the batch file.
  std::filesystem::create_directory(dir_.file("LoadBBS.CMD"));
  const Outcome o = run(AutoLoginAutoPassword, jane(), settings());
  EXPECT_EQ(o.verdict, AutoLoginAutoPassword);
  // The exact text also shows that no third alert follows: a directory does not count as a file of
  // an earlier call, so earlierFileStands says nothing.
  EXPECT_EQ(o.err, "\a !ERROR: Could not modify CID datafile \"" + dir_.file("CID.DAT") +
                       "\"\n\a !ERROR: BBS batch file \"" + dir_.file("LoadBBS.CMD") +
                       "\" could not be modified\n");
  // The outcome line keeps the full auto-login text although no batch file was written: a failed
  // output does not change the verdict.
  EXPECT_EQ(o.out, " +Jane Q Doe - AUTO-LOGIN/AUTO-PASSWORD\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file("CID.DAT")));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file("LoadBBS.CMD")));
}

TEST_F(OutputPhaseTest, DeviceIsReportedAtTheOpenAndNotRemoved) {
  const Outcome o = run(NoAutoLogin, jane(),
                        settings({"OUTPUT /dev/full", "BATCH /dev/full"}));
  EXPECT_EQ(o.verdict, NoAutoLogin);
  EXPECT_EQ(o.err,
            "\a !ERROR: Could not modify CID datafile \"/dev/full\"\n"
            "\a !ERROR: BBS batch file \"/dev/full\" could not be modified\n");
  // Opening /dev/full for writing normally succeeds on Linux and only the writes fail. The missing
  // "#Writing" lines therefore show that the device was turned away at the open and not after a
  // failed write.
  EXPECT_EQ(o.log,
            "!ERROR: Could not modify CID datafile \"/dev/full\"\n"
            "!ERROR: BBS batch file \"/dev/full\" could not be modified\n"
            "+Jane Q Doe - NO AUTO-LOGIN/NO AUTO-PASSWORD\n");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// Lets no regular file grow beyond `bytes` while it lives; a write past
// the limit then fails instead of stopping the process.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. It has to be ignored before the limit is lowered, so
    // that a write past the limit returns an error to the code under test.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the destructor
    // raise the soft one again without special rights.
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~ScopedFileSizeLimit() {
    // Undone in the reverse order: the limit is lifted first, so the signal is never back at its
    // old handling while the small limit still holds.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  // False when the limit could not be set; the outputs would then be written in full, so a test
  // has to check this before it relies on failing writes.
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool ok_ = false;
};

TEST_F(OutputPhaseTest, HalfWrittenOutputsAreRemoved) {
  // An earlier call's files stand at both paths; this call's writes stop
  // after 8 bytes, as on a full disk. Neither file may survive, or the
  // mailer would log this caller in with the earlier caller's password.
  dir_.write("CID.DAT", "416-555-0000\r\n");
  dir_.write("LoadBBS.CMD", "@ECHO off\r\n      max \"-jEarlier;Y;pw;\"\r\n");
  // Everything longer than 8 bytes has to be written before the limit starts, since it holds for
  // the whole process and not just for the two outputs.
  dir_.write("USER.BBS", userFileBytes(jane()));
  const Settings s = settings({"VANTRYCIDLOG"});  // no log file to fill
  UserFile userFile(dir_.file("USER.BBS"), s.countryCode(), s.areaCode());
  while (userFile.readNextRecord(kCallerKey) == 1) {
  }
  CallerId callerId(dir_.file("no-mailer.log"), platform_);
  callerId.kind = KindLiteral;
  callerId.matchedNumber.assign("416-555-1234", s.countryCode(), s.areaCode());
  Outcome o;
  {
    // The data line alone takes 14 bytes, "416-555-1234" and its line end, and the batch text is
    // longer, so neither fits in 8. The block lifts the limit again before the checks, which may
    // themselves have to write to a file.
    ScopedFileSizeLimit limit(8);
    ASSERT_TRUE(limit.ok());
    o = runWith(AutoLoginAutoPassword, userFile, callerId, s);
  }
  EXPECT_EQ(o.err, "\a !ERROR: Could not modify CID datafile \"" + dir_.file("CID.DAT") +
                       "\"\n\a !ERROR: BBS batch file \"" + dir_.file("LoadBBS.CMD") +
                       "\" could not be modified\n");
  // A failed close leaves the name as it was, with the earlier call's file still there. It is the
  // removal in reportFailedOutput that clears it, and because that works here, no alert about an
  // earlier call's file appears in the error text above.
  EXPECT_FALSE(dir_.exists("CID.DAT"));
  EXPECT_FALSE(dir_.exists("LoadBBS.CMD"));
  EXPECT_EQ(o.out, " +Jane Q Doe - AUTO-LOGIN/AUTO-PASSWORD\n");
}

}  // namespace
}  // namespace vantry
