/*
 * Turns parsed log lines back into CallRun records and holds the texts a report shows for
 * warnings, reasons and verdicts. take() decides where a run starts and ends, apply() matches each
 * message of the open run against fixed texts and stores the facts in current_, and complete()
 * derives the reason from those facts, moves the run to done_ and starts a blank one. Lines must
 * arrive in log order, since several matches depend on what earlier lines left in current_. done_
 * holds one run at a time, so a caller has to read it before the next run completes.
 */
#include "report/call_run.h"

#include <array>

#include "driver/run_sequence.h"
#include "core/verdict.h"
#include "output/batch_file.h"
#include "text/text.h"
#include "users/user_file.h"

namespace vantry {
namespace {

// The message a warning is known by: the start of its text, level
// character included.
struct WarningLine {
  std::string_view start;
  RunWarning warning;
};

// Named apart from the table because apply() uses it twice: through the table for the warning bit,
// and directly for ListOutcome::Unreadable.
constexpr std::string_view PHONE_LIST_WARNING = "*WARNING: Could not access phonelist";

// apply() stops at the first entry that matches. No start here is a prefix of another, so the
// order is free. Two entries may share one warning: the CID timestamp line counts at level '*' and
// at level ':'.
constexpr std::array<WarningLine, 19> WARNING_LINES = {{
    {"*WARNING: Mailer timestamp (", WarnMailerTime},
    {"*WARNING: CID timestamp (", WarnCidTime},
    {":WARNING: CID timestamp (", WarnCidTime},
    {"*WARNING: CID data more than ", WarnCidPosition},
    {"*ERROR: No CID data found", WarnNoCid},
    {"!ERROR: Could not access mailer logfile", WarnMailerLog},
    {PHONE_LIST_WARNING, WarnPhoneList},
    {"!ERROR: Could not access BBS userfile", WarnUserFile},
    {"*SysOp or AsstSysOp security level", WarnSysopLevel},
    {"*Lastcall ", WarnLastCall},
    {"*WARNING: User name cannot be typed safely", WarnNameWithheld},
    {"*WARNING: Password is stored as a digest", WarnPasswordDigest},
    {"*WARNING: Password cannot be typed safely", WarnPasswordWithheld},
    {"*WARNING: Could not set system time", WarnClockNotSet},
    {"!ERROR: Could not modify CID datafile", WarnDataFile},
    {"!ERROR: BBS batch file ", WarnBatchFile},
    {"!ERROR: Could not create flagfile", WarnFlagFile},
    {"!ERROR: Could not access BBSNumberfile", WarnVerifyInput},
    {"!ERROR: Could not access CID DataFile", WarnVerifyInput},
}};

// Indexed by RunWarning, so the entries must keep the order of that enum: WarnCidTime is 1 and
// finds "cid_time". A missing entry would still compile and leave empty texts at the end.
constexpr std::array<WarningInfo, WARNING_COUNT> WARNING_INFO = {{
    {"mailer_time", "mailer timestamp out of range (stale Caller ID)",
     "the system clock, or MAILER_DIF"},
    {"cid_time", "Caller ID timestamp out of range (stale Caller ID)",
     "the modem's clock, or CID_DIF_LOW and CID_DIF_HIGH"},
    {"cid_position", "Caller ID block too far from the end of the mailer log",
     "MAX_BACK, or whether MAILERLOGFILE is the log the mailer writes now"},
    {"no_cid", "no Caller ID block found",
     "MAILERLOGFILE and READFROM, and that the modem reports Caller ID"},
    {"mailer_log", "mailer log could not be read", "MAILERLOGFILE"},
    {"phone_list", "phone list could not be read", "PHONELIST"},
    {"user_file", "user file could not be read", "USER_BBS"},
    {"sysop_level", "SysOp security level (no auto-password)", "NOSYSOPLOGIN"},
    {"last_call", "last call too long ago (no auto-password)", "LASTCALL_AGE"},
    {"name_withheld", "user name cannot be typed safely: keystrokes withheld",
     "the account's name"},
    {"password_digest", "password stored as a digest: keystrokes withheld",
     "the user file's password form"},
    {"password_withheld", "password cannot be typed safely: keystrokes withheld",
     "the account's password"},
    {"clock_not_set", "system time could not be set", "AUTOSETTIME and the right to set the clock"},
    {"data_file", "Caller ID data file could not be written", "OUTPUT"},
    {"batch_file", "BBS batch file could not be written", "BATCH"},
    {"flag_file", "flag file could not be created", "OK_VALIDATION"},
    {"verify_input", "verification input could not be read", "BBSNUMBER and OUTPUT"},
    {"other", "other error or warning", "the log around the run"},
}};

// Indexed by Reason, in the order of that enum. A reason added in the middle needs its label at
// the same place, or each later reason gets its neighbour's text.
constexpr std::array<std::string_view, static_cast<std::size_t>(Reason::REASON_COUNT)>
    REASON_LABELS = {
        "no outcome line in the log",
        "identified, every check passed",
        "mailer timestamp out of range",
        "Caller ID timestamp out of range",
        "Caller ID block too far from the end of the mailer log",
        "several accounts have the number",
        "SysOp security level",
        "last call too long ago",
        "password stored as a digest",
        "password cannot be typed safely",
        "AUTOPASSWORD off (or the cause is below LOGLEVEL)",
        "user name cannot be typed safely",
        "AUTOLOGIN off",
        "mailer log could not be read",
        "no Caller ID block found",
        "no literal number",
        "no user file configured",
        "user file could not be read",
        "no account has the number",
        "not identified (the cause is below LOGLEVEL)",
        "twit in the phone list",
        "not in the phone list (FORCELIST)",
        "private number",
        "no account (FORCEUSERBBS)",
        "hung up (the cause is below LOGLEVEL)",
};

// What each level did to the caller, in the words of the manual's table of
// exit codes.
constexpr std::array<std::string_view, VERDICT_MAX + 1> VERDICT_NAMES = {
    "not logged",
    "identified: name and password",
    "identified: name only",
    "AUTOLOGIN off: started plainly",
    "unknown: started plainly",
    "rejected: hung up",
};

// Texts of the run's own messages that the report reads facts from.
constexpr std::string_view SCANNED = " Scanned phone number is ";
// A run answering a call on a named port (vcid answer, vcid screen).
constexpr std::string_view PORT_LINE = "+Port ";
constexpr std::size_t PORT_NAME_MAX = 32;  // longer names are cut
constexpr std::string_view ALIAS_START = ":[";
constexpr std::string_view ALIAS_MIDDLE = "] alias matched to [";
constexpr std::string_view SUMMARY_START = ":(";
// ":(nnnn) " fills columns 0 to 7, so the name starts at 8 and, with its width of 33, the number
// starts at column 41 of the message.
constexpr std::size_t SUMMARY_NAME_FROM = 8;   // after ":(nnnn) "
constexpr std::size_t SUMMARY_NAME_WIDTH = 33;
// The leading blank is the level character, which parseLogLine() puts in front of the text;
// without it the comparison would fail.
constexpr std::string_view NOT_LISTED = " Caller not in phonelist";
constexpr std::string_view NO_LITERAL = " Caller has no literal phone number";
constexpr std::string_view DUPLICATES = " Duplicate accounts found";
constexpr std::string_view NO_USER_FILE = "#No MAXIMUS user bbsfile to read";
constexpr std::string_view READING_USER_FILE = "#Reading BBS userfile ";
constexpr std::string_view DROP_NOT_LISTED =
    "*Dropping carrier on caller not in phonelist";
constexpr std::string_view DROP_TWIT = "*Dropping carrier on twit caller";
constexpr std::string_view DROP_PRIVATE = "*Dropping carrier on private caller";
constexpr std::string_view DROP_NO_ACCOUNT =
    "*Dropping carrier on caller not in BBS userfile";
// The common start of the four drop messages above. It keeps any drop line, even one with an
// unfamiliar ending, from being counted as WarnOther.
constexpr std::string_view DROP_START = "*Dropping carrier on ";
constexpr std::string_view IGNORING = "*Ignoring time/date/position restrictions";
constexpr std::string_view PRIVATE_NUMBER = "Private";
// Texts the scanned-number line carries in place of a number. Like "Private" they are compared
// whole, so a longer text that merely starts this way counts as literal.
constexpr std::array<std::string_view, 2> NO_NUMBER = {"Out-Of-Area", "Error"};
// One of these marks the whole run as a verification run. The last two are also in WARNING_LINES,
// so such a line sets both the kind and WarnVerifyInput.
constexpr std::array<std::string_view, 7> VERIFICATION_STARTS = {
    "+Comparing user ",           "+Validation SUCCESSFUL",
    "#Reading BBSNumberfile ",    "#Reading CID DataFile ",
    "#Writing flagfile ",         "!ERROR: Could not access BBSNumberfile",
    "!ERROR: Could not access CID DataFile",
};

// substr() clamps to the length of the text, so a text shorter than the start compares unequal
// rather than being read past its end.
bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         text.substr(text.size() - end.size()) == end;
}

// Only narrows the view: the result still points into the caller's characters. All-white text
// gives an empty view.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
  return text;
}

// How much a number's source is trusted: the scanned number is the number
// rung from; the others are what the phone list made of it.
enum NumberSource { NoSource, SummarySource, AliasSource, ScannedSource };

}  // namespace

// The warning must be below WARNING_COUNT, as it is used directly as an index.
const WarningInfo& warningInfo(RunWarning warning) {
  return WARNING_INFO[static_cast<std::size_t>(warning)];
}

std::string_view reasonLabel(Reason reason) {
  return REASON_LABELS[static_cast<std::size_t>(reason)];
}

// Any number outside 0 to VERDICT_MAX gets the text of 0, so the index stays inside the table.
std::string_view verdictName(int verdict) {
  return verdict >= 0 && verdict <= VERDICT_MAX
             ? VERDICT_NAMES[static_cast<std::size_t>(verdict)]
             : VERDICT_NAMES[0];
}

namespace {

// The outcome line "+<name> - <mode text>": true with the Verdict and the
// name. The one mode text of levels 3 and 4 is told apart by the name: no
// account was selected for an unknown caller.
bool readOutcome(std::string_view message, int& verdict, std::string& name) {
  // The outputs are written only on a match, so the caller's values survive a line that is no
  // outcome.
  if (message.empty() || message.front() != '+') return false;
  for (Verdict level : {AutoLoginAutoPassword, AutoLoginNoPassword, HangUp,
                        UnknownCaller}) {
    const std::string_view mode = modeText(level);
    if (!endsWith(message, mode)) continue;
    // The name is what remains between the '+' and the mode text, so a name that itself holds " -
    // " is kept whole.
    name = std::string(message.substr(1, message.size() - 1 - mode.size()));
    verdict = level;
    // The name has to be compared before it is cleared below, since it alone separates the two
    // levels. The unknown caller's placeholder is then dropped, so that it never becomes an
    // account name.
    if (level == UnknownCaller && name != UNKNOWN_USER) verdict = NoAutoLogin;
    if (name == UNKNOWN_USER) name.clear();
    return true;
  }
  return false;
}

}  // namespace

void RunAssembler::apply(const LogLine& line) {
  const std::string_view message = line.message;
  CallRun& run = current_;
  // The framing lines return before the kind is touched, so a run that logged nothing else stays
  // Blank.
  if (message == BEGIN_LINE) {
    run.begun = true;
    return;
  }
  if (message == END_LINE) {
    run.ended = true;
    return;
  }
  if (startsWith(message, PORT_LINE)) {
    run.port = std::string(message.substr(PORT_LINE.size(), PORT_NAME_MAX));
    // Only a Blank run becomes a Call here; a run already known as a verification keeps its kind.
    if (run.kind == RunKind::Blank) run.kind = RunKind::Call;
    return;
  }
  // This may turn a Call into a Verification when the telling line comes late. Nothing changes it
  // back, so the order of the messages does not matter for the final kind.
  for (std::string_view start : VERIFICATION_STARTS) {
    if (startsWith(message, start)) run.kind = RunKind::Verification;
  }
  if (run.kind == RunKind::Blank) run.kind = RunKind::Call;

  bool knownWarning = false;
  for (const WarningLine& known : WARNING_LINES) {
    if (startsWith(message, known.start)) {
      // A warning logged twice sets the same bit again, so the mask tells which warnings occurred,
      // not how often.
      run.warnings |= 1U << known.warning;
      knownWarning = true;
      break;
    }
  }

  // This chain must follow the warning loop: its last branch reads the WarnVerifyInput bit, which
  // the same line may just have set.
  if (message == "+Validation SUCCESSFUL") {
    run.verify = VerifyOutcome::Validated;
  } else if (startsWith(message, "+Comparing user ")) {
    // The first comparison presumes failure and a later success line overrides it. Once the run is
    // Validated, further comparisons do not lower it.
    if (run.verify == VerifyOutcome::NotLogged) {
      run.verify = VerifyOutcome::NotValidated;
    }
  } else if (run.has(WarnVerifyInput)) {
    run.verify = VerifyOutcome::InputMissing;
  }

  int verdict = 0;
  std::string name;
  // The first outcome line wins, and verification runs are left without a verdict. An unknown
  // caller comes back with an empty name, which leaves the account empty.
  if (run.kind == RunKind::Call && run.verdict == 0 &&
      readOutcome(message, verdict, name)) {
    run.verdict = verdict;
    if (!name.empty()) run.account = name;
  }

  NumberSource source = NoSource;
  std::string number;
  if (startsWith(message, SCANNED)) {
    std::string_view rest = message.substr(SCANNED.size());
    // The last " [" starts a bracketed suffix that is not part of the number: "555 1234 [5551234]"
    // gives "555 1234". Searching from the end keeps an earlier " [" inside the number.
    const std::size_t key = rest.rfind(" [");
    if (key != std::string_view::npos) rest = rest.substr(0, key);
    number = std::string(rest);
    source = ScannedSource;
    if (rest == PRIVATE_NUMBER) {
      run.form = NumberForm::Private;
    } else if (rest == NO_NUMBER[0] || rest == NO_NUMBER[1]) {
      run.form = NumberForm::NoLiteral;
    } else {
      run.form = NumberForm::Literal;
    }
  } else if (startsWith(message, ALIAS_START)) {
    // The number is the text in the first pair of brackets. Without the middle part the line says
    // nothing about the phone list, and the outcome stays as it was.
    const std::size_t middle = message.find(ALIAS_MIDDLE);
    if (middle != std::string_view::npos) {
      run.list = ListOutcome::Listed;
      number = std::string(message.substr(ALIAS_START.size(),
                                          middle - ALIAS_START.size()));
      source = AliasSource;
    }
  } else if (startsWith(message, SUMMARY_START) &&
             message.size() > SUMMARY_NAME_FROM && message[6] == ')') {
    // The checks above guarantee more than eight characters and the ')' in column 6, so these
    // fixed columns exist. Columns 2 to 5 hold the record, which is trimmed because it may be
    // padded.
    const std::string_view record = trimmed(message.substr(2, 4));
    const std::string_view rest = message.substr(SUMMARY_NAME_FROM);
    if (rest.size() > SUMMARY_NAME_WIDTH) {
      number = std::string(rest.substr(SUMMARY_NAME_WIDTH));
      source = SummarySource;
    }
    // A record other than 0 counts as proof that the user file was read, even when the line
    // announcing the reading was not logged. reasonOf() uses this for NoMatchingAccount.
    if (!record.empty() && record != "0") run.userFileRead = true;
  } else if (message == NOT_LISTED) {
    run.list = ListOutcome::NotListed;
  } else if (message == DROP_NOT_LISTED) {
    run.list = ListOutcome::NotListed;
    // Kept apart from the list outcome: being unlisted alone does not end a call, while this flag
    // lets complete() infer a hang-up.
    run.droppedNotListed = true;
  } else if (message == DROP_TWIT) {
    run.list = ListOutcome::Twit;
    run.droppedTwit = true;
  } else if (message == DROP_PRIVATE) {
    run.form = NumberForm::Private;
    run.droppedPrivate = true;
  } else if (message == DROP_NO_ACCOUNT) {
    run.droppedNoAccount = true;
  } else if (message == NO_LITERAL) {
    // Only fills a gap. A form already taken from the scanned number, such as Private, is more
    // precise and stays.
    if (run.form == NumberForm::NotLogged) run.form = NumberForm::NoLiteral;
  } else if (startsWith(message, DUPLICATES)) {
    run.duplicateAccounts = true;
  } else if (message == NO_USER_FILE) {
    run.noUserFile = true;
  } else if (startsWith(message, READING_USER_FILE)) {
    run.userFileRead = true;
  } else if (startsWith(message, PHONE_LIST_WARNING)) {
    run.list = ListOutcome::Unreadable;
  }

  if (source != NoSource && !number.empty()) {
    // Keep the best source seen so far.
    static_assert(ScannedSource > AliasSource && AliasSource > SummarySource);
    // A scanned number replaces whatever is held, while a summary number only fills an empty
    // field. An alias may also replace a text such as "Private", which is held while the form is
    // not Literal.
    if (run.number.empty() || source == ScannedSource ||
        (source == AliasSource && run.form != NumberForm::Literal)) {
      run.number = number;
    }
    // With no form logged yet, a number from an alias or summary line is itself the evidence for a
    // literal one. A form already set is kept.
    if (source != ScannedSource && run.form == NumberForm::NotLogged) {
      run.form = NumberForm::Literal;
    }
  }

  // Any other error or warning line still counts; the drops are outcomes
  // and the ignored restrictions a setting.
  const char level = message.empty() ? '\0' : message.front();
  if ((level == '!' || level == '*') && !knownWarning &&
      !startsWith(message, DROP_START) && message != IGNORING) {
    run.warnings |= 1U << WarnOther;
  }
}

namespace {

// The order of the tests is the order of precedence. With warnings 258, the bits of WarnCidTime
// (2) and WarnLastCall (256), a name-only login is put down to CidTime; the other bit stays
// visible in the mask.
Reason reasonOf(const CallRun& run) {
  switch (run.verdict) {
    case AutoLoginAutoPassword:
      return Reason::Identified;
    case AutoLoginNoPassword:
      if (run.has(WarnMailerTime)) return Reason::MailerTime;
      if (run.has(WarnCidTime)) return Reason::CidTime;
      if (run.has(WarnCidPosition)) return Reason::CidPosition;
      if (run.duplicateAccounts) return Reason::DuplicateAccounts;
      if (run.has(WarnSysopLevel)) return Reason::SysopLevel;
      if (run.has(WarnLastCall)) return Reason::LastCall;
      if (run.has(WarnPasswordDigest)) return Reason::PasswordDigest;
      if (run.has(WarnPasswordWithheld)) return Reason::PasswordWithheld;
      // No logged cause is left, so the setting is named; the label admits that the cause may have
      // been below LOGLEVEL.
      return Reason::AutoPasswordOff;
    case NoAutoLogin:
      return run.has(WarnNameWithheld) ? Reason::NameWithheld
                                       : Reason::AutoLoginOff;
    case UnknownCaller:
      // From here the tests follow the steps of an identification: the log, the Caller ID block,
      // the number, then the user file. An early failure explains the later ones, so it must be
      // tested first.
      if (run.has(WarnMailerLog)) return Reason::MailerLog;
      if (run.has(WarnNoCid)) return Reason::NoCid;
      if (run.form == NumberForm::Private || run.form == NumberForm::NoLiteral) {
        return Reason::NoLiteralNumber;
      }
      if (run.noUserFile) return Reason::NoUserFile;
      if (run.has(WarnUserFile)) return Reason::UserFileUnreadable;
      // Reached only when the file was not reported unreadable, so a read file means that the
      // number matched no account.
      if (run.userFileRead) return Reason::NoMatchingAccount;
      return Reason::Unidentified;
    case HangUp:
      if (run.droppedTwit) return Reason::Twit;
      if (run.droppedNotListed) return Reason::NotInPhoneList;
      if (run.droppedPrivate) return Reason::PrivateCaller;
      if (run.droppedNoAccount) return Reason::NotInUserFile;
      return Reason::HangUpOther;
    default:
      return Reason::NoOutcome;
  }
}

}  // namespace

// The verdict has to be settled before reasonOf() runs, which switches on it. Verification and
// Blank runs keep Reason::NoOutcome.
void RunAssembler::complete() {
  CallRun& run = current_;
  // A call whose outcome line is below LOGLEVEL, or cut off, but that was
  // seen dropping the caller: nothing lowers a hang-up.
  if (run.kind == RunKind::Call && run.verdict == 0 &&
      (run.droppedTwit || run.droppedNotListed || run.droppedPrivate ||
       run.droppedNoAccount)) {
    run.verdict = HangUp;
  }
  if (run.kind == RunKind::Call) run.reason = reasonOf(run);
  done_ = std::move(current_);
  // A moved-from run has unspecified strings and its old flags, so a fresh one is assigned to keep
  // facts from leaking into the next run.
  current_ = CallRun();
  open_ = false;
}

bool RunAssembler::take(const LogLine& line, int year,
                        std::uint64_t lineNumber) {
  // An unreadable line neither opens a run nor adds to one, so foreign text in the log leaves the
  // state untouched.
  if (line.kind == LogLineKind::Unreadable) return false;
  bool completed = false;
  // This must come before the line is applied: the "#Begin" belongs to the new run, which opens
  // just below with this line's number. The completed flag carries the news of the old run to the
  // end.
  if (line.kind == LogLineKind::Message && line.message == BEGIN_LINE && open_) {
    // A run that never reached its separator: the next one began.
    current_.cut = true;
    complete();
    completed = true;
  }
  if (!open_) {
    current_.firstLine = lineNumber;
    open_ = true;
  }
  // A separator with no run open still yields a Blank run, one without a time. Since a "#Begin" is
  // a message and not an empty line, one line never completes two runs.
  if (line.kind == LogLineKind::Empty) {
    complete();
    return true;
  }
  // Only the first message line dates the run, so a run that passes midnight belongs to the day it
  // began.
  if (!current_.hasTime) {
    current_.hasTime = true;
    current_.stamp = line.stamp;
    current_.date = LogDate{year, line.stamp.month, line.stamp.day};
  }
  apply(line);
  return completed;
}

// A second call returns false, because complete() has closed the run. The run is not marked as
// cut; its missing "#End" is what shows in `ended`.
bool RunAssembler::finish() {
  if (!open_) return false;
  complete();
  return true;
}

}  // namespace vantry
