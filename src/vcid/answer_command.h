// vcid answer DIR: mgetty's login program for a port. It turns the Caller
// ID mgetty read (CALLER_ID, CALLER_NAME, CALL_DATE, CALL_TIME, CONNECT) into
// a Caller ID block in the port's own mailer log, screens the call the way
// vantryp does with DIR/<DEVICE>.cfg, and hands the caller's line to the
// batch file that run wrote (or, when it wrote none, to LOAD_BBS alone).
// Nothing but the BBS and the hang-up lines ever reaches the caller's line:
// every message of its own goes to the system log.
#ifndef VANTRY_VCID_ANSWER_COMMAND_H_
#define VANTRY_VCID_ANSWER_COMMAND_H_

#include <ctime>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace vantry {

// The tag behind the stamp of every line of the block.
inline constexpr char ANSWER_MAILER_TAG[] = "MGTY";
// The name the two commands give themselves in the system log.
inline constexpr char SYSTEM_LOG_IDENT[] = "vcid";

// A port name as mgetty hands it over (ttyS0): letters, digits, ".", "_"
// and "-", not beginning with "."; never empty.
bool validPortName(std::string_view port);

// The reason `port` is refused, or "".
std::string portNameProblem(std::string_view port);

// What mgetty tells the login program about the call.
struct CallEnvironment {
  std::string callerId;    // CALLER_ID: the number, "none" or empty
  std::string callerName;  // CALLER_NAME
  std::string callDate;    // CALL_DATE: MMDD
  std::string callTime;    // CALL_TIME: HHMM
  std::string connect;     // CONNECT: the text after the modem's CONNECT
};

struct AnswerBlock {
  std::string text;                   // the lines, each ending in CR LF
  std::vector<std::string> leftOut;   // why a value was left out, one each
};

// The Caller ID block for a call answered at local time `local`: a RING
// line, DATE and TIME (from the call when they are four digits, else from
// `local`), NMBR unless the number is empty or "none", NAME when there is
// one, and CONNECT. A value holding a control byte or a key of the block,
// or longer than the reader takes, is left out, and the reason kept.
AnswerBlock answerBlock(const CallEnvironment& call, const std::tm& local);

// The keys a configuration must set for a port, named in one text when
// some are missing ("" when none is): MAILERLOGFILE, BATCH with
// BATCH_SHELL SH, LOAD_BBS.
std::string missingPortKeys(const Settings& settings);

// Where the console of the port's run goes: beside the batch file.
std::string consoleFileName(const std::string& batchFile);

// The subcommand; `args` are the words after "answer".
int answerCommand(const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err, Platform& platform, ProcessServices& process);

}  // namespace vantry

#endif  // VANTRY_VCID_ANSWER_COMMAND_H_
