#include "vcid/ring_command.h"

#include <sstream>

#include "config/settings.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "vcid/command_line.h"

namespace vantry {
namespace {

constexpr char RING_HELP[] =
    "Usage: vcid ring NUMBER [--name TEXT] [--mdmf] [-C FILE]\n"
    "       vcid ring --private | --out-of-area [--name TEXT] [-C FILE]\n"
    "\n"
    "Appends to the configured mailer log (MAILERLOGFILE) a Caller ID block\n"
    "stamped with the current local time, as the modem and the mailer log an\n"
    "incoming call: a RING line, DATE, TIME, NMBR and NAME lines and a CONNECT\n"
    "line. Run vantryp right after it to screen the call.\n"
    "\n"
    "  --name TEXT     the caller's name (NAME line; empty without it)\n"
    "  --private       the caller withholds the number (NMBR = P)\n"
    "  --out-of-area   the network gives no number (NMBR = O)\n"
    "  --mdmf          send the number as a hex-coded MESG = 03 parameter\n"
    "  -C FILE         configuration file (default Vantry.CFG)\n";

constexpr OptionSpec RING_OPTIONS[] = {
    {"--name", true},
    {"--private", false},
    {"--out-of-area", false},
    {"--mdmf", false},
};

// Level characters of the mailer's lines.
constexpr char EVENT_LEVEL = '+';
constexpr char MODEM_LEVEL = ':';

// Hex digits for the coded parameters.
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
constexpr char MDMF_NUMBER_TYPE[] = "03";
constexpr std::size_t MDMF_LENGTH_MAX = 255;  // one byte of length

void appendHexPair(std::string& out, unsigned value) {
  out.push_back(HEX_DIGITS[(value >> 4) & 0xF]);
  out.push_back(HEX_DIGITS[value & 0xF]);
}

std::string twoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

// Texts written into the log must stay on their line.
bool hasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
}

// One-line reason why `text` cannot go into the block, or "".
std::string checkText(std::string_view what, std::string_view text) {
  if (hasControlCharacter(text)) {
    return std::string(what) + " holds a control character";
  }
  if (text.size() > RING_TEXT_MAX) {
    return std::string(what) + " longer than " + std::to_string(RING_TEXT_MAX) +
           " characters";
  }
  return {};
}

// Builds the call from the command line; "" or a reason.
std::string callFromCommandLine(const CommandLine& line, RingCall& call) {
  const bool isPrivate = line.has("--private");
  const bool outOfArea = line.has("--out-of-area");
  call.mdmf = line.has("--mdmf");
  call.name = line.value("--name");
  if (isPrivate && outOfArea) {
    return "--private and --out-of-area exclude each other";
  }
  if (isPrivate || outOfArea) {
    if (!line.positional.empty()) {
      return "a call without a number takes no NUMBER";
    }
    if (call.mdmf) return "--mdmf sends a number; a call without one has none";
    call.form = isPrivate ? RingNumber::Private : RingNumber::OutOfArea;
  } else {
    if (line.positional.size() != 1) return "expects one NUMBER (see vcid ring --help)";
    call.number = line.positional[0];
    if (call.number.empty()) return "the NUMBER is empty";
    std::string reason = checkText("the NUMBER", call.number);
    if (!reason.empty()) return reason;
  }
  return checkText("the name", call.name);
}

}  // namespace

std::string mailerStamp(const std::tm& local, char level) {
  return std::string(1, level) + formatTime(local, " %d %b %H:%M:%S ") +
         RING_MAILER_TAG;
}

std::string mdmfNumberParameter(std::string_view number) {
  std::string value = MDMF_NUMBER_TYPE;
  appendHexPair(value, static_cast<unsigned>(number.size()));
  for (char c : number) appendHexPair(value, static_cast<unsigned char>(c));
  return value;
}

std::vector<std::string> callerIdBlock(const RingCall& call, const std::tm& local) {
  const std::string event = mailerStamp(local, EVENT_LEVEL) + " ";
  const std::string modem = mailerStamp(local, MODEM_LEVEL) + " ";
  std::string numberLine;
  switch (call.form) {
    case RingNumber::Private: numberLine = "NMBR = P"; break;
    case RingNumber::OutOfArea: numberLine = "NMBR = O"; break;
    case RingNumber::Literal:
      numberLine = call.mdmf ? "MESG = " + mdmfNumberParameter(call.number)
                             : "NMBR = " + call.number;
      break;
  }
  return {
      event + "RING",
      modem + "DATE = " + twoDigits(local.tm_mon + 1) + twoDigits(local.tm_mday),
      modem + "TIME = " + twoDigits(local.tm_hour) + twoDigits(local.tm_min),
      modem + numberLine,
      modem + "NAME = " + call.name,
      event + RING_CONNECT_TEXT,
  };
}

int ringCommand(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err, Platform& platform) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine(args, RING_OPTIONS, line, error)) {
    err << "vcid ring: " << error << '\n';
    return VCID_USAGE;
  }
  if (line.help) {
    out << RING_HELP;
    return VCID_OK;
  }
  RingCall call;
  error = callFromCommandLine(line, call);
  if (call.mdmf && error.empty() && call.number.size() > MDMF_LENGTH_MAX) {
    error = "the NUMBER is too long for a MESG = 03 parameter";
  }
  if (!error.empty()) {
    err << "vcid ring: " << error << '\n';
    return VCID_USAGE;
  }

  Settings settings;
  std::ostringstream warnings;
  if (!loadConfiguration(line.configFile, settings, warnings, error)) {
    err << "vcid ring: " << error << '\n';
    return VCID_FAILED;
  }
  const std::string& mailerLog = settings.mailerLogFile();
  if (mailerLog.empty()) {
    err << "vcid ring: \"" << line.configFile << "\" names no MAILERLOGFILE\n";
    return VCID_FAILED;
  }

  const std::vector<std::string> block =
      callerIdBlock(call, localTime(platform.now()));
  std::string text;
  for (const std::string& blockLine : block) text += blockLine + LINE_END;
  // Appended as the run's own log is: no link followed, no FIFO waited on,
  // and a last line the mailer left open ended first.
  std::string reason;
  if (!appendToFile(mailerLog, text, SHARED_FILE_MODE, true, &reason)) {
    err << "vcid ring: cannot append to mailer log \"" << mailerLog
        << "\": " << reason << "\n";
    return VCID_FAILED;
  }

  std::string report = "Appended to mailer log \"" + mailerLog + "\":\n";
  for (const std::string& blockLine : block) report += "  " + blockLine + "\n";
  out << report;
  return VCID_OK;
}

}  // namespace vantry
