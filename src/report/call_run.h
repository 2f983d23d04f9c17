// One run of the program as its activity log lines tell it: found by the
// framing lines ("#Begin" starts a run, the empty separator line ends one),
// and filled from the messages the run left at its LOGLEVEL. A run logged
// at a low level still counts, with what is there. Only fields the program
// itself writes are kept: the account name from the outcome line, never a
// password or a keystroke argument, never a whole line.
#ifndef VANTRY_REPORT_CALL_RUN_H_
#define VANTRY_REPORT_CALL_RUN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "report/log_lines.h"

namespace vantry {

enum class RunKind : std::uint8_t {
  Call,          // a normal run
  Verification,  // a run with -V
  Blank,         // nothing but framing lines reached the log
};

enum class ListOutcome : std::uint8_t { NotLogged, NotListed, Listed, Twit, Unreadable };

enum class NumberForm : std::uint8_t { NotLogged, Literal, Private, NoLiteral };

enum class VerifyOutcome : std::uint8_t {
  NotLogged,     // a verification run at a LOGLEVEL below 2
  Validated,     // exit code 1
  NotValidated,  // exit code 2
  InputMissing,  // exit code 0
};
inline constexpr std::size_t VERIFY_OUTCOME_COUNT = 4;

// The warnings a run can raise, one bit each in RunRecord::warnings.
enum RunWarning : std::uint8_t {
  WarnMailerTime,
  WarnCidTime,
  WarnCidPosition,
  WarnNoCid,
  WarnMailerLog,
  WarnPhoneList,
  WarnUserFile,
  WarnSysopLevel,
  WarnLastCall,
  WarnNameWithheld,
  WarnPasswordDigest,
  WarnPasswordWithheld,
  WarnClockNotSet,
  WarnDataFile,
  WarnBatchFile,
  WarnFlagFile,
  WarnVerifyInput,
  WarnOther,  // an error or warning line of no known kind
  WARNING_COUNT
};

struct WarningInfo {
  std::string_view key;    // a short name for scripts: "cid_time"
  std::string_view label;  // what happened
  std::string_view hint;   // what a sysop should check when it recurs
};
const WarningInfo& warningInfo(RunWarning warning);

// Why a call ended at its Verdict: the first cause the log shows.
enum class Reason : std::uint8_t {
  NoOutcome,
  Identified,
  MailerTime,
  CidTime,
  CidPosition,
  DuplicateAccounts,
  SysopLevel,
  LastCall,
  PasswordDigest,
  PasswordWithheld,
  AutoPasswordOff,
  NameWithheld,
  AutoLoginOff,
  MailerLog,
  NoCid,
  NoLiteralNumber,
  NoUserFile,
  UserFileUnreadable,
  NoMatchingAccount,
  Unidentified,
  Twit,
  NotInPhoneList,
  PrivateCaller,
  NotInUserFile,
  HangUpOther,
  REASON_COUNT
};
std::string_view reasonLabel(Reason reason);

// What a Verdict level did to the caller ("rejected: hung up" for 5);
// "not logged" for 0.
std::string_view verdictName(int verdict);
inline constexpr int VERDICT_MAX = 5;

struct CallRun {
  std::uint64_t firstLine = 0;  // the line number of its first line
  bool hasTime = false;         // false when no message line reached the log
  LogDate date;                 // of its first message line
  LogStamp stamp;
  RunKind kind = RunKind::Blank;
  bool begun = false;  // its "#Begin" line is in the log
  bool ended = false;  // its "#End" line is in the log
  bool cut = false;    // a "#Begin" came before its end: it was cut off

  std::string port;    // the line the call came in on ("+Port ttyS0"); "" when none
  std::string number;  // the caller's number as logged; "" when not logged
  NumberForm form = NumberForm::NotLogged;
  ListOutcome list = ListOutcome::NotLogged;
  std::string account;  // the identified account's name; "" when none
  int verdict = 0;      // 0: no outcome line
  Reason reason = Reason::NoOutcome;
  std::uint32_t warnings = 0;  // bit (1 << RunWarning)
  VerifyOutcome verify = VerifyOutcome::NotLogged;

  bool has(RunWarning warning) const { return (warnings >> warning) & 1U; }

  // Facts that decide the reason.
  bool droppedTwit = false;
  bool droppedNotListed = false;
  bool droppedPrivate = false;
  bool droppedNoAccount = false;
  bool duplicateAccounts = false;
  bool noUserFile = false;
  bool userFileRead = false;
};

// Builds runs from the lines of a log, in order.
class RunAssembler {
 public:
  // Takes the next line (`year` is the year of its stamp). Returns true
  // when this line completed a run, which done() then holds until the next
  // call.
  bool take(const LogLine& line, int year, std::uint64_t lineNumber);
  // Ends the input: true when a run was still open (a run in progress, or
  // cut off by the end of the log); done() then holds it.
  bool finish();
  const CallRun& done() const { return done_; }

 private:
  void complete();
  void apply(const LogLine& line);

  CallRun current_;
  CallRun done_;
  bool open_ = false;  // current_ has lines
};

}  // namespace vantry

#endif  // VANTRY_REPORT_CALL_RUN_H_
