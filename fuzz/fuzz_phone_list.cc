// The phone list phase and its match over an arbitrary phone list file.
//
// Input: settings lines, a "==" line, the caller's number field as the
// modem reported it, a "==" line, then the phone list.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "capture/caller_id.h"
#include "config/settings.h"
#include "core/verdict.h"
#include "fuzz_support.h"
#include "phone/phone_list.h"
#include "phone/phone_list_phase.h"
#include "text/text.h"
#include "users/user_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vantry;
  static const fuzz::MemFile phoneList("phone-list");

  auto parts = fuzz::splitParts(data, size, 3);
  Settings settings;
  fuzz::applySettingsPart(settings, parts[0]);
  // Set after the input's own settings, so that a PHONELIST line among them does not decide which
  // file is read.
  fuzz::setFile(settings, "PHONELIST", phoneList.path());
  phoneList.fill(parts[2]);
  const std::string& cc = settings.countryCode();
  const std::string& ac = settings.areaCode();

  fuzz::RunContext run(settings);
  const EchoMode debugEcho = settings.debugMode() ? EchoOut : EchoNone;
  // No mailer log is named because the number is filled in by hand below.
  CallerId callerId("", run.platform);
  // As the block parser fills the record from a "NMBR = " line.
  callerId.callerNumber.assign(
      callerId.classify(upperCopy(parts[1]), NumberSource::NumberLine), cc, ac);
  callerId.matchedNumber.assign(callerId.callerNumber.raw, cc, ac);
  const NumberKind kind = callerId.kind;
  // A copy, not a reference: the match rewrites the caller's number, and the comparison further
  // down has to start from the number as reported.
  const PhoneNumber caller = callerId.callerNumber;
  UserFile userFile("", cc, ac);
  // One of the two verdicts with which the capture phase lets a run go on.
  Verdict verdict = AutoLoginAutoPassword;

  Call call{settings, run.log, debugEcho,    callerId,
            userFile, verdict, run.platform, run.console};
  bool userFileNext = phoneListPhase(call);

  VANTRY_FUZZ_CHECK(callerId.kind == kind);
  VANTRY_FUZZ_CHECK(callerId.listStatus == NotListed ||
                    callerId.listStatus == Listed ||
                    callerId.listStatus == Twit);
  // Checked in one direction only: a Twit entry must end in HangUp, but HangUp alone does not
  // imply Twit.
  if (callerId.listStatus == Twit) VANTRY_FUZZ_CHECK(verdict == HangUp);
  // Without a literal number there is nothing to look up, so the phase must neither mark the
  // caller as listed nor pass on to the user file.
  if (kind != KindLiteral) {
    VANTRY_FUZZ_CHECK(!userFileNext);
    VANTRY_FUZZ_CHECK(callerId.listStatus == NotListed);
  }
  if (userFileNext) VANTRY_FUZZ_CHECK(kind == KindLiteral);
  // The range test relies on the order of the Verdict enumerators.
  VANTRY_FUZZ_CHECK(verdict >= AutoLoginAutoPassword && verdict <= HangUp);

  // Sweeping past the lines of other callers answers as reading every line.
  CallerId swept("", run.platform);
  // Each scan gets its own record and output stream, because a match writes its result into the
  // record and would otherwise affect the second scan.
  CallerId read("", run.platform);
  std::ostringstream sweptOut;
  std::ostringstream readOut;
  swept.callerNumber = caller;
  read.callerNumber = caller;
  const bool sweptOk = matchPhoneList(swept, phoneList.path(), cc, ac, sweptOut, ListScan::Sweep);
  const bool readOk = matchPhoneList(read, phoneList.path(), cc, ac, readOut, ListScan::LineByLine);
  VANTRY_FUZZ_CHECK(sweptOk == readOk);
  VANTRY_FUZZ_CHECK(swept.listStatus == read.listStatus);
  // The line number must agree too, so a sweep has to count the lines it passes over.
  VANTRY_FUZZ_CHECK(swept.listLine == read.listLine);
  VANTRY_FUZZ_CHECK(swept.listAlias == read.listAlias);
  VANTRY_FUZZ_CHECK(swept.listLineText == read.listLineText);
  VANTRY_FUZZ_CHECK(swept.callerNumber.raw == read.callerNumber.raw);
  VANTRY_FUZZ_CHECK(swept.matchedNumber.raw == read.matchedNumber.raw);
  // Console output is part of the comparison: a sweep may not drop or add a message that reading
  // line by line would give.
  VANTRY_FUZZ_CHECK(sweptOut.str() == readOut.str());
  for (const PhoneNumber* number :
       {&callerId.callerNumber, &callerId.matchedNumber}) {
    VANTRY_FUZZ_CHECK(number->raw.size() <= PHONE_TEXT_MAX);
    VANTRY_FUZZ_CHECK(number->local.size() <= PHONE_TEXT_MAX);
    VANTRY_FUZZ_CHECK(number->formatted.size() <= PHONE_TEXT_MAX);
  }
  return 0;
}
