// One Caller ID block scan and parse over an arbitrary mailer log tail: the
// whole capture phase (findBlock, parseBlock, the scanned-number report and
// the timestamp and position checks) on a clock that never moves.
//
// Input: settings lines, a "==" line, then the mailer log.
#include <cstddef>
#include <cstdint>

#include "capture/caller_id.h"
#include "capture/capture_phase.h"
#include "config/settings.h"
#include "core/verdict.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vantry::fuzz::fixTimeZone();
  return 0;
}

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
  bool goOn = capturePhase(settings, run.log, debugEcho, callerId, verdict);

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
  VANTRY_FUZZ_CHECK(callerId.linesFromEnd <= callerId.linesRead);
  // The clock is only ever set through the platform, and at most once.
  VANTRY_FUZZ_CHECK(run.platform.setTimeRequests().size() <= 1);
  return 0;
}
