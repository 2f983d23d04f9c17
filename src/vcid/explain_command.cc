/*
 * Replays the screening of one caller's number and prints what came of it, taking the number from
 * the command line instead of a modem. explainCommand loads the settings, fills a CallerId, runs
 * screenCall and then the two output rules, and the helpers above it turn each stage's result into
 * a section of text. The stages share one Verdict, changed in place, and one message buffer that
 * is emptied between screening and output rules, so the sections have to be built in the order in
 * which the stages run. The report is gathered in a string and printed at the end.
 */
#include "vcid/explain_command.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "capture/caller_id.h"
#include "config/settings.h"
#include "driver/run_sequence.h"
#include "driver/screening.h"
#include "core/verdict.h"
#include "log/activity_log.h"
#include "output/batch_file.h"
#include "output/output_rules.h"
#include "phone/phone_list_phase.h"
#include "platform/console.h"
#include "platform/files.h"
#include "text/caret_text.h"
#include "text/text.h"
#include "users/user_file.h"
#include "vcid/command_line.h"
#include "vcid/users_command.h"

namespace vantry {
namespace {

constexpr char EXPLAIN_HELP[] =
    "Usage: vcid explain NUMBER [-C FILE]\n"
    "\n"
    "Shows what vantryp would do with a fresh call from NUMBER, written as the\n"
    "modem reports it after \"NMBR = \" (P for a private caller, O for out of\n"
    "area), and why: the number's raw, local and formatted forms, the phone\n"
    "list line it hits, every user record that matches, each rule and check\n"
    "of the screening in order with the level it raised the Verdict to, the\n"
    "messages of each check of the login policy, and the Verdict with its\n"
    "mode text. The time checks are taken as passed, as for a call that\n"
    "vcid ring has just logged. Last comes the batch file the run would\n"
    "write, in the form BATCH_SHELL selects, with the password shown as\n"
    "asterisks. Nothing is written: no batch file, no data file, no log\n"
    "line. Passwords are never shown.\n"
    "\n"
    "  -C FILE   configuration file (default Vantry.CFG)\n";

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
// Puts a visible word where a form of the number is empty, so the column does not look cut off.
std::string shown(const std::string& text) { return text.empty() ? "(empty)" : text; }

std::string kindText(NumberKind kind) {
  switch (kind) {
    case KindLiteral: return "a literal number";
    case KindPrivate: return "a private caller";
    // Takes in each kind other than literal and private, so a kind added later would be described
    // as no literal number until it gets its own case.
    default: return "no literal number";
  }
}

// The messages a stretch of the run logged, one to a line, indented.
std::string indented(const std::string& messages) {
  std::istringstream lines(messages);
  std::string text;
  // getline drops the line end and the loop puts it back, so "a\nb\n" becomes two indented lines
  // with no blank third one. A blank line between messages stays, as two spaces.
  for (std::string line; std::getline(lines, line);) text += "  " + line + "\n";
  return text.empty() ? "  (none)\n" : text;
}

// The line that ends the list early, if one does.
std::string phoneListStop(const std::string& fileName) {
  const std::int32_t stop = phoneListStopLine(fileName);
  if (stop == 0) return "";
  return "  line " + std::to_string(stop) + " is longer than " +
         std::to_string(PHONE_LIST_LINE_MAX) +
         " characters and ends the list: no entry from it on counts\n";
}

// Words the outcome that screenCall left in `callerId` and `record`; the list entry is not
// searched for again here. It therefore has to be called after the screening. The early returns go
// from the least known to the most: no list, list not consulted, list unreadable, number not
// found, and then the entry itself.
std::string phoneListReport(const Settings& settings, const CallerId& callerId,
                            const ScreeningRecord& record) {
  const std::string& fileName = settings.phoneList();
  std::string text = "Phone list " + quoted(fileName) + "\n";
  if (fileName.empty()) return "Phone list: none configured\n";
  // Tested before listStatus, because a status says nothing about a list that was not consulted
  // for this call.
  if (!record.listConsulted) return text + "  not read: the call has no literal number\n";
  text += phoneListStop(fileName);
  switch (callerId.listStatus) {
    case Unreadable:
      return text + "  cannot be read\n";
    case NotListed:
      return text + "  no entry names the number\n";
    default:
      break;
  }
  // Reached only when an entry was found, so listLine and listLineText describe a real line. The
  // text comes from a file, hence caretControls before it goes to the terminal.
  text += "  line " + std::to_string(callerId.listLine) + ": " +
          caretControls(record.listLineText) + "\n";
  if (callerId.listStatus == Twit) return text + "  a barred caller (twit)\n";
  text += callerId.listAlias ? "  a listed caller's alias" : "  a listed caller";
  return text + ": the user file is searched for " +
         displayNumber(callerId.callerNumber, callerId.kind) + " (local " +
         callerId.callerNumber.local + ")\n";
}

// Lists the records that the screening itself collected in record.matches, so the table cannot
// disagree with the Verdict by searching the user file a second time. `today` is handed on to
// userRowOf for each row.
std::string matchingUsers(const Settings& settings, const CallerId& callerId,
                          const ScreeningRecord& record, const std::tm& today) {
  const std::string& key = callerId.callerNumber.local;
  std::vector<UserRow> rows;
  // Gathered over all the matches, so each note below the table appears once however many rows it
  // applies to.
  bool deleted = false;
  bool digest = false;
  // A deleted account with the number is shown too, marked: it is passed over.
  for (const UserFile::Match& match : record.matches) {
    rows.push_back(userRowOf(match.record, match.fields, match.key, today));
    deleted = deleted || match.fields.deleted;
    digest = digest || match.fields.passwordIsDigest;
  }
  std::string text =
      "User file " + quoted(settings.userBbs()) + ", records matching " + key + "\n";
  if (rows.empty()) return text + "  none\n";
  std::istringstream table(alignedUserTable(rows));
  for (std::string line; std::getline(table, line);) text += "  " + line + "\n";
  if (deleted) {
    text += "  deleted: Maximus has deleted the account; it is passed over\n";
  }
  if (digest) {
    text += "  digest: the password is stored as a digest; it is never typed\n";
  }
  return text;
}

// Each rule and check the screening met, in order, with what it found and
// the level it raised the Verdict to.
std::string trailReport(const std::vector<RuleOutcome>& trail) {
  // The first pass finds the longest rule name, the second pads to it. With a longest name of 12
  // characters, a name of 5 gets 12 + 2 - 5 = 9 spaces, and both outcomes start 14 characters
  // after the indent. As no name is longer than `width`, the unsigned subtraction cannot wrap
  // round.
  std::size_t width = 0;
  for (const RuleOutcome& step : trail) width = std::max(width, step.rule.size());
  std::string text = "Rules and checks, in order\n";
  for (const RuleOutcome& step : trail) {
    text += "  " + step.rule + std::string(width + 2 - step.rule.size(), ' ') +
            caretControls(step.outcome);
    // A step that left the level alone shows its outcome only, so the lines that mention a level
    // are the ones that decided the Verdict.
    if (step.after != step.before) {
      text += ": level " + std::to_string(step.before) + " becomes " +
              std::to_string(step.after);
    }
    text += "\n";
  }
  return text;
}

// Says in words what the batch file does for a Verdict. Verdicts without a case of their own share
// the default, a start without keystrokes; a new one that behaves otherwise needs its own case
// here.
std::string batchEffect(Verdict verdict) {
  switch (verdict) {
    case AutoLoginAutoPassword:
      return "the batch file starts the BBS and types the user name and the password";
    case AutoLoginNoPassword:
      return "the batch file starts the BBS and types the user name only";
    case HangUp:
      return "the batch file hangs up: the BBS is not started";
    default:
      return "the batch file starts the BBS without keystrokes";
  }
}

// Stands for the password in the batch file shown: always the same
// length, so that not even the password's length is shown.
constexpr char PASSWORD_SHOWN[] = "********";

// The batch file the run would write, one line to a line, indented, with
// the line ends of the form left out.
std::string batchReport(const Settings& settings, Verdict verdict,
                        const UserFile& userFile, const std::tm& local) {
  const BatchShell shell = settings.batchShell();
  std::string text = "Batch file " + quoted(settings.batchFile()) + " (BATCH_SHELL " +
                     std::string(batchShellName(shell)) +
                     ") as the run would write it, the password as asterisks\n";
  // The text comes from batchFileText, with PASSWORD_SHOWN in the password's place. The real
  // password is not fetched from `userFile` here, so it cannot reach the output by this path.
  const std::string file =
      batchFileText(shell, verdict, settings.loadBbs(), userFile.userName(),
                    PASSWORD_SHOWN, local);
  const std::string_view end = batchLineEnd(shell);
  // Cuts the text at each line end. With "\r\n" as the end, "A\r\nB\r\n" gives A at 0, moves to 3,
  // gives B and stops at 6. A last line without an end runs to the end of the text. The step
  // relies on `end` not being empty, or `at` would stand still.
  for (std::size_t at = 0; at < file.size();) {
    std::size_t next = file.find(end, at);
    if (next == std::string::npos) next = file.size();
    text += "  " + file.substr(at, next - at) + "\n";
    at = next + end.size();
  }
  return text;
}

}  // namespace

// Returns VCID_USAGE for a bad command line and VCID_FAILED when the configuration cannot be
// loaded, both with one line on `err` and nothing on `out`. Once the screening has run the result
// is VCID_OK whatever the Verdict, so a caller that would be hung up on is not a failure of the
// command.
int explainCommand(const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err, Platform& platform) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine(args, {}, line, error)) {
    err << "vcid explain: " << error << '\n';
    return VCID_USAGE;
  }
  if (line.help) {
    out << EXPLAIN_HELP;
    return VCID_OK;
  }
  if (line.positional.size() != 1) {
    err << "vcid explain: expects one NUMBER (see vcid explain --help)\n";
    return VCID_USAGE;
  }
  Settings settings;
  // Collects what loadConfiguration warns about, apart from the report; only an outright failure
  // is printed, through `error`.
  std::ostringstream warnings;
  if (!loadConfiguration(line.configFile, settings, warnings, error)) {
    err << "vcid explain: " << error << '\n';
    return VCID_FAILED;
  }
  const std::string& countryCode = settings.countryCode();
  const std::string& areaCode = settings.areaCode();

  // The messages of the phases, echoed as under -D, both console streams
  // into one buffer so they keep their order: the log has no file, and
  // alerts lose their bell.
  std::stringbuf messages;
  std::ostream echoOut(&messages);
  std::ostream echoErr(&messages);
  Console console(echoOut, echoErr);
  console.alertPrefix.clear();
  ActivityLog log("", settings.logLevel(), LOG_TAG, console, platform);

  // The caller as the capture phase leaves a fresh block: the number
  // classified and assigned the way the NMBR line is read (the scanner
  // upper-cases each line), the timestamps within their windows.
  CallerId callerId("", platform);
  const std::string value = upperCopy(line.positional[0]);
  const bool numberReported = callerId.takeNumberLine(value, countryCode, areaCode);
  // The value the screening starts from. It is changed through `call` and again by the output
  // rules, so its meaning depends on where below it is read.
  Verdict verdict = AutoLoginAutoPassword;

  std::string text = "A fresh call from " + quoted(line.positional[0]) +
                     ", as vantryp would screen it now (configuration " +
                     quoted(line.configFile) + "; nothing is written)\n\n";
  text += "Number\n";
  if (!numberReported) {
    text += "  a NMBR value beginning with L is no number report: the line is "
            "passed over\n";
  }
  text += "  raw        " + shown(callerId.callerNumber.raw) + "\n";
  text += "  local      " + shown(callerId.callerNumber.local) +
          "  (the comparison key, without the home codes " + quoted(countryCode) +
          " and " + quoted(areaCode) + ")\n";
  text += "  formatted  " + shown(callerId.callerNumber.formatted) + "\n";
  text += "  kind       " + kindText(callerId.kind) + "; shown as " +
          displayNumber(callerId.callerNumber, callerId.kind) + "\n\n";

  // Built with the same country and area code that classified the number, so that stored phone
  // numbers and the caller's are reduced to comparable keys.
  UserFile userFile(settings.userBbs(), countryCode, areaCode,
                    userRecordLayout(settings.userBbsRecord()));
  Call call{settings, log, EchoOut, callerId, userFile, verdict, platform, console};
  // Fills `record`, `callerId`, `userFile`, `verdict` and `messages` together; the sections that
  // follow only read them.
  const ScreeningRecord record = screenCall(call, true);
  text += phoneListReport(settings, callerId, record) + "\n";
  if (record.userFileScanned) {
    text += matchingUsers(settings, callerId, record, localTime(platform.now())) + "\n";
  }
  text += trailReport(record.trail) + "\n";
  text += "Screening, as vantryp logs it\n" + indented(messages.str()) + "\n";

  // Empties the buffer once the screening messages are in the report, so that "Output rules" shows
  // just what the two calls below log.
  messages.str("");
  const Verdict beforeFinal = record.beforeFinal;
  // Compares the level before the final rules with the current one: 1 and then 2 reads "level 1
  // becomes 2", two equal levels read "level 1 stays". This must come before the output rules,
  // which may change `verdict` again and would have their change credited to the final rules.
  text += "Final rules (AUTOPASSWORD " +
          std::string(settings.autoPassword() ? "on" : "off") + ", AUTOLOGIN " +
          (settings.autoLogin() ? "on" : "off") + "): level " +
          std::to_string(beforeFinal) +
          (verdict == beforeFinal ? " stays" : " becomes " + std::to_string(verdict)) +
          "\n\n";

  withholdUntypableKeystrokes(log, userFile, verdict);
  applyForceUserBbs(settings, log, verdict);
  text += "Output rules\n" + indented(messages.str()) + "\n";

  // From here on `verdict` is final, with the output rules applied, so this line and the batch
  // file below agree with each other.
  text += "Verdict " + std::to_string(verdict) + ": +" +
          caretControls(userFile.userName()) +
          std::string(modeText(verdict)) + "\n  " + batchEffect(verdict) + "\n\n";
  text += batchReport(settings, verdict, userFile, localTime(platform.now()));
  out << text;
  return VCID_OK;
}

}  // namespace vantry
