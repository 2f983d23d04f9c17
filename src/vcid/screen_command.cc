#include "vcid/screen_command.h"

#include <sstream>

#include "capture/caller_id.h"
#include "config/settings.h"
#include "core/verdict.h"
#include "driver/run_sequence.h"
#include "driver/screening.h"
#include "log/activity_log.h"
#include "output/batch_file.h"
#include "output/output_rules.h"
#include "platform/console.h"
#include "text/caret_text.h"
#include "text/text.h"
#include "users/user_file.h"
#include "vcid/answer_command.h"
#include "vcid/command_line.h"

namespace vantry {
namespace {

constexpr char SCREEN_HELP[] =
    "Usage: vcid screen DIR TTY NUMBER [NAME [RING-TYPE [CALLED]]]\n"
    "\n"
    "mgetty's cnd-program (mgetty.config: cnd-program /usr/bin/vcid screen\n"
    "/etc/vantry), run before the modem answers. Screens NUMBER with the\n"
    "port's configuration DIR/TTY.cfg the way vcid explain does (phone list,\n"
    "user file, final rules) and exits 1, so that mgetty does not answer,\n"
    "when the call would be hung up on: a barred caller, a private caller\n"
    "without ALLOW_PRIVATE, FORCELIST or FORCEUSERBBS. Otherwise it exits 0,\n"
    "also for \"none\", an unknown caller and any fault of its own, which goes\n"
    "to the system log. It creates no file; each refusal is appended to the\n"
    "activity log when that log exists.\n";

constexpr char CONFIG_SUFFIX[] = ".cfg";
constexpr char NO_NUMBER[] = "none";

void systemLog(ProcessServices& process, SystemLogLevel level, const std::string& port,
               const std::string& message) {
  const std::string where = port.empty() ? "" : " " + port;
  process.systemLog(level, SYSTEM_LOG_IDENT, "screen" + where + ": " + message);
}

}  // namespace

int screenCommand(const std::vector<std::string>& args, std::ostream& out,
                  std::ostream&, Platform& platform, ProcessServices& process) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "-?")) {
    out << SCREEN_HELP;
    return SCREEN_ANSWER;
  }
  // A fault here must never stop every call: it is logged and the call
  // answered.
  if (args.size() < 3 || args.size() > 6 || args[0].empty()) {
    systemLog(process, SystemLogLevel::Error, "",
              "expects DIR TTY NUMBER [NAME [RING-TYPE [CALLED]]]: call answered");
    return SCREEN_ANSWER;
  }
  const std::string& directory = args[0];
  const std::string& port = args[1];
  const std::string& number = args[2];
  const std::string portProblem = portNameProblem(port);
  if (!portProblem.empty()) {
    systemLog(process, SystemLogLevel::Error, "", portProblem + ": call answered");
    return SCREEN_ANSWER;
  }
  if (number.empty() || number == NO_NUMBER) return SCREEN_ANSWER;

  std::string error;
  if (!process.changeDirectory(directory, &error)) {
    systemLog(process, SystemLogLevel::Error, port,
              "cannot enter \"" + caretControls(directory) + "\": " + error +
                  ": call answered");
    return SCREEN_ANSWER;
  }
  Settings settings;
  std::ostringstream warnings;
  if (!loadConfiguration(port + CONFIG_SUFFIX, settings, warnings, error)) {
    systemLog(process, SystemLogLevel::Error, port, error + ": call answered");
    return SCREEN_ANSWER;
  }
  if (hasControls(number)) {
    systemLog(process, SystemLogLevel::Warning, port,
              "number \"" + caretControls(number) + "\" holds a control character: "
              "call answered");
    return SCREEN_ANSWER;
  }

  // The screening of vcid explain: a fresh NMBR report, the time checks
  // taken as passed, the messages kept for the log.
  std::stringbuf messages;
  std::ostream echoOut(&messages);
  std::ostream echoErr(&messages);
  Console console(echoOut, echoErr);
  console.alertPrefix.clear();
  ActivityLog quiet("", settings.logLevel(), LOG_TAG, console, platform);
  CallerId callerId("", platform);
  callerId.takeNumberLine(upperCopy(number), settings.countryCode(), settings.areaCode());
  Verdict verdict = AutoLoginAutoPassword;
  UserFile userFile(settings.userBbs(), settings.countryCode(), settings.areaCode(),
                    userRecordLayout(settings.userBbsRecord()));
  Call call{settings, quiet, EchoOut, callerId, userFile, verdict, platform, console};
  screenCall(call, true);
  withholdUntypableKeystrokes(quiet, userFile, verdict);
  applyForceUserBbs(settings, quiet, verdict);
  if (verdict != HangUp) return SCREEN_ANSWER;

  systemLog(process, SystemLogLevel::Info, port,
            "call from " + number + " refused before answering");
  // One paragraph in the activity log, as a run that hung up writes it,
  // only when the log is there: run as root, a log created here would
  // shut the BBS's own account out of it.
  std::ostringstream noOut;
  std::ostringstream noErr;
  Console none(noOut, noErr);
  ActivityLog log(settings.logFile(), settings.logLevel(), LOG_TAG, none, platform,
                  false);
  if (log.isOpen()) {
    log.write(BEGIN_LINE, EchoNone);
    log.write(std::string(PORT_LINE_PREFIX) + port, EchoNone);
    std::istringstream lines(messages.str());
    for (std::string line; std::getline(lines, line);) {
      // Each echo is a blank and the message.
      if (line.size() > 1 && line[0] == ' ') log.write(line.substr(1), EchoNone);
    }
    log.write("+" + userFile.userName() + std::string(modeText(verdict)), EchoNone);
    log.write(END_LINE, EchoNone);
    log.write("_", EchoNone);
  }
  return SCREEN_REFUSE;
}

}  // namespace vantry
