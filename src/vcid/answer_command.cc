/*
 * Runs one answered call from the login program's environment to the shell command that takes over
 * the line. The port name is checked first, because the configuration's file name is built from
 * it; then the directory is entered and the configuration read. The call's values become a stamped
 * text block appended to the mailer log, and only after that does the screening run in this same
 * process. Its verdict, together with whether the batch file changed identity during the run,
 * picks the final command. Refusals return before the mailer log is touched, and later file
 * failures are logged while the call goes on.
 */
#include "vcid/answer_command.h"

#include <sstream>

#include "capture/caller_id.h"
#include "core/phone_number.h"
#include "core/verdict.h"
#include "driver/run_sequence.h"
#include "output/batch_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "text/caret_text.h"
#include "text/text.h"
#include "vcid/command_line.h"

namespace vantry {
namespace {

constexpr char ANSWER_HELP[] =
    "Usage: vcid answer DIR\n"
    "\n"
    "mgetty's login program for a modem port (login.config:\n"
    "  *  bbs  -  /usr/bin/vcid answer /etc/vantry).\n"
    "The port is mgetty's DEVICE (ttyS0), its configuration DIR/ttyS0.cfg,\n"
    "read in DIR. The Caller ID mgetty read (CALLER_ID, CALLER_NAME,\n"
    "CALL_DATE, CALL_TIME, CONNECT) is appended as a Caller ID block to the\n"
    "port's MAILERLOGFILE, the call is screened as vantryp -CttyS0.cfg does,\n"
    "with the console of that run in the file BATCH.out, and the caller's\n"
    "line goes to /bin/sh BATCH when that run wrote BATCH, else to LOAD_BBS\n"
    "alone. A caller turned away gets the two hang-up lines. The port's\n"
    "configuration must name MAILERLOGFILE, BATCH with BATCH_SHELL SH, and\n"
    "LOAD_BBS. Every message goes to the system log, never to the caller.\n";

constexpr char HANG_UP_TEXT[] = "\nHanging-up on private/rejected caller!\n";
constexpr char SHELL_PATH[] = "/bin/sh";
constexpr char CONFIG_SUFFIX[] = ".cfg";
constexpr char CONSOLE_SUFFIX[] = ".out";

// The keys of the block; a value holding one would forge a line.
constexpr std::string_view BLOCK_KEYS[] = {"DATE = ", "TIME = ", "NMBR = ",
                                           "NAME = ", "MESG = "};

// RING and CONNECT lines carry the event character; DATE, TIME, NMBR and NAME lines carry the
// modem one.
constexpr char EVENT_LEVEL = '+';
constexpr char MODEM_LEVEL = ':';

// Plain ASCII ranges, so the locale cannot widen the set. A slash is not in it, which keeps a name
// built from the port inside the directory entered.
bool isPortCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// Only the form is tested: exactly four ASCII digits. "12-1" fails on the dash and "7" on its
// length, and either makes answerBlock fall back to the clock.
bool fourDigits(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Pads to two digits so that two calls joined give the four-digit form: month 12 and day 17 give
// "1217", hour 23 and minute 5 give "2305".
std::string twoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

// The level character comes first and the format itself begins with a space, so '+' gives "+ 17
// Dec 23:05:09 MGTY " with the trailing space that separates the text.
std::string stamp(const std::tm& local, char level) {
  return std::string(1, level) + formatTime(local, " %d %b %H:%M:%S ") +
         ANSWER_MAILER_TAG + " ";
}

// Why `value` cannot stand in the block after its key, or "".
std::string valueProblem(std::string_view what, std::string_view value,
                         std::size_t limit) {
  // This test comes first because the messages further down quote the value as it is; here it is
  // quoted in caret form, so no control byte gets into the reason.
  if (hasControls(value)) {
    return std::string(what) + " \"" + caretControls(value) +
           "\" holds a control character: left out";
  }
  // A value of exactly `limit` bytes passes.
  if (value.size() > limit) {
    return std::string(what) + " \"" + std::string(value) + "\" is longer than " +
           std::to_string(limit) + " characters: left out";
  }
  // The keys are upper case, so comparing an upper-case copy also catches "a date = 0101". The
  // value itself is written to the block in its own case.
  const std::string upper = upperCopy(value);
  for (std::string_view key : BLOCK_KEYS) {
    if (upper.find(key) != std::string::npos) {
      return std::string(what) + " \"" + std::string(value) + "\" holds \"" +
             std::string(key) + "\": left out";
    }
  }
  return {};
}

// The process's messages: each names the port, and goes to the system log.
class SystemLog {
 public:
  // The process is held by reference and must outlive this object. The port starts out empty and
  // is set once the name has passed its check, so a refused name never becomes part of the prefix.
  SystemLog(ProcessServices& process, std::string port)
      : process_(process), port_(std::move(port)) {}
  void setPort(std::string port) { port_ = std::move(port); }
  void write(SystemLogLevel level, const std::string& message) {
    // Before setPort a message begins "answer: ", after it "answer ttyS0: ".
    const std::string where = port_.empty() ? "" : " " + port_;
    process_.systemLog(level, SYSTEM_LOG_IDENT, "answer" + where + ": " + message);
  }

 private:
  ProcessServices& process_;
  std::string port_;
};

// Unset and empty become the same thing here, so the callers need to test only for empty.
std::string environmentValue(ProcessServices& process, const char* name) {
  return process.environment(name).value_or("");
}

}  // namespace

bool validPortName(std::string_view port) { return portNameProblem(port).empty(); }

std::string portNameProblem(std::string_view port) {
  if (port.empty()) return "no port name (DEVICE is empty or unset)";
  // Refusing a leading dot rules out "." and "..", which are otherwise made of permitted
  // characters, and names such as ".cfg".
  if (port.front() == '.') {
    return "port name \"" + caretControls(port) + "\" begins with \".\"";
  }
  // The first bad character ends the search; the whole name is quoted in caret form because it may
  // hold control bytes.
  for (char c : port) {
    if (!isPortCharacter(c)) {
      return "port name \"" + caretControls(port) +
             "\" holds a character other than letters, digits, \".\", \"_\", \"-\"";
    }
  }
  return {};
}

AnswerBlock answerBlock(const CallEnvironment& call, const std::tm& local) {
  AnswerBlock block;
  // Both stamps come from the same `local`, so the lines of one block carry one time even when
  // DATE and TIME hold the call's own values.
  const std::string event = stamp(local, EVENT_LEVEL);
  const std::string modem = stamp(local, MODEM_LEVEL);
  const std::string date = fourDigits(call.callDate)
                               ? call.callDate
                               : twoDigits(local.tm_mon + 1) + twoDigits(local.tm_mday);
  const std::string time = fourDigits(call.callTime)
                               ? call.callTime
                               : twoDigits(local.tm_hour) + twoDigits(local.tm_min);
  // An empty value falls back to the clock silently; a value that is present but malformed falls
  // back too, and leaves a reason. Date and time are judged separately, so one may come from the
  // call and the other from the clock.
  if (!call.callDate.empty() && !fourDigits(call.callDate)) {
    block.leftOut.push_back("CALL_DATE \"" + caretControls(call.callDate) +
                            "\" is not MMDD: the date taken from the clock");
  }
  if (!call.callTime.empty() && !fourDigits(call.callTime)) {
    block.leftOut.push_back("CALL_TIME \"" + caretControls(call.callTime) +
                            "\" is not HHMM: the time taken from the clock");
  }
  std::string text = event + "RING" + LINE_END;
  text += modem + "DATE = " + date + LINE_END;
  text += modem + "TIME = " + time + LINE_END;

  // The word "none" is matched exactly, in lower case. It and an empty number simply give no NMBR
  // line and no reason.
  if (!call.callerId.empty() && call.callerId != "none") {
    const std::string problem = valueProblem("CALLER_ID", call.callerId, PHONE_TEXT_MAX);
    if (problem.empty()) {
      text += modem + "NMBR = " + call.callerId + LINE_END;
    } else {
      block.leftOut.push_back(problem);
    }
  }
  if (!call.callerName.empty()) {
    const std::string problem =
        valueProblem("CALLER_NAME", call.callerName, CALLER_TEXT_MAX);
    if (problem.empty()) {
      text += modem + "NAME = " + call.callerName + LINE_END;
    } else {
      block.leftOut.push_back(problem);
    }
  }
  // The reader takes the 30 characters after "CONNECT" and its separator.
  const std::string problem = valueProblem("CONNECT", call.connect, CALLER_TEXT_MAX);
  // The CONNECT line is written in either case, since it closes the block: an empty or refused
  // text gives the bare word without a trailing space.
  if (problem.empty() && !call.connect.empty()) {
    text += event + "CONNECT " + call.connect + LINE_END;
  } else {
    if (!problem.empty()) block.leftOut.push_back(problem);
    text += event + "CONNECT" + LINE_END;
  }
  block.text = std::move(text);
  return block;
}

// Gathers the missing keys instead of stopping at the first, so one log message can read
// "MAILERLOGFILE, LOAD_BBS". A shell form other than Sh counts as missing, because the batch file
// is later handed to /bin/sh.
std::string missingPortKeys(const Settings& settings) {
  std::string missing;
  auto add = [&missing](const char* what) {
    missing += (missing.empty() ? "" : ", ") + std::string(what);
  };
  if (settings.mailerLogFile().empty()) add("MAILERLOGFILE");
  if (settings.batchFile().empty()) add("BATCH");
  if (settings.batchShell() != BatchShell::Sh) add("BATCH_SHELL SH");
  if (settings.loadBbs().empty()) add("LOAD_BBS");
  return missing;
}

// Appends to the whole name: "ttyS0.sh" gives "ttyS0.sh.out".
std::string consoleFileName(const std::string& batchFile) {
  return batchFile + CONSOLE_SUFFIX;
}

int answerCommand(const std::vector<std::string>& args, std::ostream& out,
                  std::ostream&, Platform& platform, ProcessServices& process) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "-?")) {
    out << ANSWER_HELP;
    return VCID_OK;
  }
  // Standard output and the error stream are the caller's line: every
  // message of this command goes to the system log.
  SystemLog log(process, "");
  if (args.size() != 1 || args[0].empty()) {
    log.write(SystemLogLevel::Error, "expects one DIR (vcid answer DIR)");
    return VCID_USAGE;
  }
  const std::string& directory = args[0];
  const std::string port = environmentValue(process, "DEVICE");
  const std::string portProblem = portNameProblem(port);
  if (!portProblem.empty()) {
    log.write(SystemLogLevel::Error, "call refused: " + portProblem);
    return VCID_FAILED;
  }
  log.setPort(port);

  std::string error;
  // Must come before the configuration is loaded: its name is relative, and so may be the mailer
  // log and batch names it holds.
  if (!process.changeDirectory(directory, &error)) {
    log.write(SystemLogLevel::Error, "call refused: cannot enter \"" +
                                         caretControls(directory) + "\": " + error);
    return VCID_FAILED;
  }
  const std::string configName = port + CONFIG_SUFFIX;
  Settings settings;
  std::ostringstream warnings;
  if (!loadConfiguration(configName, settings, warnings, error)) {
    log.write(SystemLogLevel::Error, "call refused: " + error + " in \"" +
                                         caretControls(directory) + "\"");
    return VCID_FAILED;
  }
  const std::string missing = missingPortKeys(settings);
  if (!missing.empty()) {
    log.write(SystemLogLevel::Error,
              "call refused: " + configName + " does not set " + missing);
    return VCID_FAILED;
  }

  // The Caller ID block, in one write to the port's own mailer log.
  CallEnvironment call;
  call.callerId = environmentValue(process, "CALLER_ID");
  call.callerName = environmentValue(process, "CALLER_NAME");
  call.callDate = environmentValue(process, "CALL_DATE");
  call.callTime = environmentValue(process, "CALL_TIME");
  call.connect = environmentValue(process, "CONNECT");
  // The clock is read once, so the stamps and any fallback date and time agree, even around
  // midnight.
  const AnswerBlock block = answerBlock(call, localTime(platform.now()));
  // A value left out costs the call nothing but that value: the rest of the block is still
  // appended and screened.
  for (const std::string& reason : block.leftOut) {
    log.write(SystemLogLevel::Warning, reason);
  }
  const std::string& mailerLog = settings.mailerLogFile();
  // The file layer ends a last line the mailer left open.
  if (!appendToFile(mailerLog, block.text, SHARED_FILE_MODE)) {
    // The call goes on without the block; a log that cannot be written does not turn the caller
    // away.
    log.write(SystemLogLevel::Error, "cannot append to mailer log \"" +
                                         caretControls(mailerLog) + "\"");
  }

  // The screening, as vantryp -C<port>.cfg runs it, its console kept in a
  // file beside the batch file. The batch file left by an earlier call goes
  // first; the identity of whatever still stands at the name tells a file
  // this run wrote from one it did not.
  const std::string& batchFile = settings.batchFile();
  // The result of the removal is not needed. If the old file goes, `before` does not exist and a
  // new file differs from it; if it stays untouched, `before` and `after` are equal and it is not
  // run.
  platform.removeFileOrLink(batchFile);
  const FileIdentity before = process.fileIdentity(batchFile);
  // Both console streams into one buffer, so the lines keep their order.
  std::stringbuf consoleText;
  std::ostream consoleOut(&consoleText);
  std::ostream consoleErr(&consoleText);
  Console console(consoleOut, consoleErr);
  // Needs a name of its own: runArgs keeps a pointer into this string, which must live until
  // runSequence returns.
  const std::string configArgument = "-C" + configName;
  const char* const runArgs[] = {"vantryp", configArgument.c_str(), nullptr};
  // The run is given the configuration name and the port but no Caller ID, which is why the block
  // has to be in the mailer log by now.
  const int verdict = runSequence(2, runArgs, console, platform, port);
  // A failed open skips the write and the commit. The comma discards what write returns, and
  // commit alone decides whether the warning is logged.
  ReplacementFile consoleFile;
  if (!consoleFile.open(consoleFileName(batchFile), PRIVATE_FILE_MODE) ||
      (consoleFile.write(consoleText.str()), !consoleFile.commit())) {
    log.write(SystemLogLevel::Warning, "cannot write the run's console to \"" +
                                           caretControls(consoleFileName(batchFile)) +
                                           "\"");
  }
  const FileIdentity after = process.fileIdentity(batchFile);
  // Existence is not enough: the file must also differ from what stood at the name before the run.
  const bool batchWritten = after.exists && after != before;

  // Both ends of the range are valid verdicts; anything outside it starts neither the batch file
  // nor the BBS.
  if (verdict < VerdictNone || verdict > HangUp) {
    log.write(SystemLogLevel::Error, "the screening of the call ended without a level");
    return VCID_FAILED;
  }
  std::vector<std::string> command;
  if (verdict == VerdictNone) {
    // The configuration was read above, so a run that ends with exit code 0
    // found an earlier call's output it could neither replace nor remove:
    // the BBS starts plainly, and whatever stands at the batch file's name
    // is never run.
    log.write(SystemLogLevel::Warning,
              "the run ended with exit code 0 (an earlier output stands): "
              "starting LOAD_BBS alone");
    command = {SHELL_PATH, "-c", settings.loadBbs()};
  } else if (verdict == HangUp) {
    // A batch file written for a hang-up verdict is run like any other and deals with the caller
    // itself. Without one, LOAD_BBS must not start, so the lines are sent from here and the
    // process ends normally.
    if (!batchWritten) {
      log.write(SystemLogLevel::Warning,
                "the run wrote no batch file: hanging up on the caller");
      out << HANG_UP_TEXT << std::flush;
      return VCID_OK;
    }
    command = {SHELL_PATH, batchFile};
  } else if (batchWritten) {
    command = {SHELL_PATH, batchFile};
  } else {
    log.write(SystemLogLevel::Warning, "the run wrote no batch file \"" +
                                           caretControls(batchFile) +
                                           "\": starting LOAD_BBS alone");
    // LOAD_BBS is a command text, hence "-c"; the batch file above is passed as a script name.
    command = {SHELL_PATH, "-c", settings.loadBbs()};
  }
  // Text still in the stream's buffer would be lost when the process is replaced.
  out.flush();
  if (!process.replaceProcess(command, &error)) {
    log.write(SystemLogLevel::Error, "cannot start " + std::string(SHELL_PATH) + ": " + error);
    return VCID_FAILED;
  }
  return VCID_OK;
}

}  // namespace vantry
