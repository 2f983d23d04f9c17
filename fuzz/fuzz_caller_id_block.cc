// One Caller ID block scan and parse over an arbitrary mailer log tail: the
// whole capture phase (findBlock, parseBlock, the scanned-number report and
// the timestamp and position checks) on a clock that never moves.
//
// Two more checks: a number line's value that decodes as a parameter of
// type 03 yields only digits; and the caller record is the same when the
// keys of every line whose modem text begins with CALLBACK or LOOKUP are
// broken, so such a line never changes the number or the name.
//
// Input: settings lines, a "==" line, then the mailer log.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "capture/caller_id.h"
#include "capture/capture_phase.h"
#include "config/settings.h"
#include "core/verdict.h"
#include "fuzz_support.h"
#include "users/user_file.h"
#include "text/text.h"

namespace {

using namespace vantry;

// Lines of a mailer log as the line reader splits them (at LF).
template <typename Visit>
void forEachLine(std::string& log, Visit visit) {
  std::size_t from = 0;
  while (from <= log.size()) {
    std::size_t end = log.find('\n', from);
    if (end == std::string::npos) end = log.size();
    visit(from, end);
    from = end + 1;
  }
}

// Index where a line's modem text begins: past the stamp's day, month and
// time from column 3 and the mailer's tag, one word each, and blanks.
std::size_t modemTextStart(std::string_view line) {
  std::size_t i = 2;
  if (i > line.size()) return line.size();
  for (int word = 0; word < 4; ++word) {
    while (i < line.size() && isWhite(line[i])) ++i;
    while (i < line.size() && !isWhite(line[i])) ++i;
  }
  while (i < line.size() && isWhite(line[i])) ++i;
  return i;
}

// True when the line's modem text begins with the word `word` (any case).
bool modemTextBeginsWithWord(std::string_view line, std::string_view word) {
  const std::size_t at = modemTextStart(line);
  if (at + word.size() >= line.size()) return false;
  return upperCopy(line.substr(at, word.size())) == word &&
         isWhite(line[at + word.size()]);
}

// The log with the "NMBR = " and "NAME = " keys of every CALLBACK or LOOKUP
// line broken (one letter changed, so every offset stays). Lines that hold
// one of the keys found anywhere are left alone: those keys take the rest
// of the line as their value, broken letters included. Sets `changed`.
std::string withExtendedReportKeysBroken(std::string log, bool& changed) {
  changed = false;
  forEachLine(log, [&](std::size_t from, std::size_t end) {
    const std::string_view line(log.data() + from, end - from);
    if (!modemTextBeginsWithWord(line, "CALLBACK") &&
        !modemTextBeginsWithWord(line, "LOOKUP")) {
      return;
    }
    const std::string upper = upperCopy(line);
    for (std::string_view key :
         {"DATE = ", "TIME = ", "MESG = 03", "MESG = 06", "CONNECT"}) {
      if (upper.find(key) != std::string::npos) return;
    }
    for (std::string_view key : {"NMBR = ", "NAME = "}) {
      for (std::size_t at = upper.find(key, modemTextStart(line));
           at != std::string::npos;
           at = upper.find(key, at + 1)) {
        log[from + at + 3] = 'X';
        changed = true;
      }
    }
  });
  return log;
}

// Every value after "NMBR = " that begins with 03 classifies as a number
// line's value to itself, to "Out-Of-Area", or to digits only.
void checkNumberParameters(std::string log, Platform& platform) {
  CallerId scratch("", platform);
  forEachLine(log, [&](std::size_t from, std::size_t end) {
    std::string line = upperCopy(std::string_view(log).substr(from, end - from));
    line = line.substr(0, line.find('\0'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t at = line.find("NMBR = ");
    if (at == std::string::npos) return;
    const std::string value = line.substr(at + 7);
    if (value.rfind("03", 0) != 0) return;
    const std::string result = scratch.classify(value, NumberSource::NumberLine);
    VANTRY_FUZZ_CHECK(result == value || result == "Out-Of-Area" ||
                      (!result.empty() && digitsOnly(result) == result));
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vantry;
  static const fuzz::MemFile mailerLog("mailer-log");

  auto parts = fuzz::splitParts(data, size, 2);
  Settings settings;
  fuzz::applySettingsPart(settings, parts[0]);
  fuzz::setFile(settings, "MAILERLOGFILE", mailerLog.path());
  mailerLog.fill(parts[1]);

  fuzz::RunContext run(settings);
  const EchoMode debugEcho = settings.debugMode() ? EchoOut : EchoNone;
  CallerId callerId(settings.mailerLogFile(), run.platform);
  Verdict verdict = VerdictNone;
  UserFile noUsers("", settings.countryCode(), settings.areaCode());
  Call call{settings, run.log,  debugEcho,    callerId,
            noUsers,  verdict, run.platform, run.console};
  bool goOn = capturePhase(call);

  VANTRY_FUZZ_CHECK(goOn ? (verdict == AutoLoginAutoPassword ||
                            verdict == AutoLoginNoPassword)
                         : verdict == UnknownCaller);
  VANTRY_FUZZ_CHECK(callerId.kind == KindLiteral ||
                    callerId.kind == KindNoNumber ||
                    callerId.kind == KindPrivate);
  VANTRY_FUZZ_CHECK(callerId.name.size() <= CALLER_TEXT_MAX);
  VANTRY_FUZZ_CHECK(callerId.qualifier.size() <= CALLER_TEXT_MAX);
  VANTRY_FUZZ_CHECK(callerId.connect.size() <= CALLER_TEXT_MAX);
  for (const PhoneNumber* number :
       {&callerId.callerNumber, &callerId.matchedNumber}) {
    VANTRY_FUZZ_CHECK(number->raw.size() <= PHONE_TEXT_MAX);
    VANTRY_FUZZ_CHECK(number->local.size() <= PHONE_TEXT_MAX);
    VANTRY_FUZZ_CHECK(number->formatted.size() <= PHONE_TEXT_MAX);
  }
  VANTRY_FUZZ_CHECK(callerId.linesFromEnd() <= callerId.linesRead());
  // The clock is only ever set through the platform, and at most once.
  VANTRY_FUZZ_CHECK(run.platform.setTimeRequests().size() <= 1);

  checkNumberParameters(std::string(parts[1]), run.platform);

  bool changed = false;
  const std::string broken = withExtendedReportKeysBroken(std::string(parts[1]), changed);
  if (changed) {
    mailerLog.fill(broken);
    fuzz::RunContext again(settings);
    CallerId other(settings.mailerLogFile(), again.platform);
    Verdict otherVerdict = VerdictNone;
    Call otherCall{settings, again.log,    debugEcho,     other,
                   noUsers,  otherVerdict, again.platform, again.console};
    const bool otherGoOn = capturePhase(otherCall);
    VANTRY_FUZZ_CHECK(otherGoOn == goOn && otherVerdict == verdict);
    VANTRY_FUZZ_CHECK(other.callerNumber.raw == callerId.callerNumber.raw);
    VANTRY_FUZZ_CHECK(other.matchedNumber.raw == callerId.matchedNumber.raw);
    VANTRY_FUZZ_CHECK(other.kind == callerId.kind);
    VANTRY_FUZZ_CHECK(other.name == callerId.name);
  }
  return 0;
}
