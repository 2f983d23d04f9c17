/*
 * Turns the result of the list match into a Verdict, notes and log lines, then decides from the
 * kind of number whether the user file is consulted. The match rewrites callerId in place, so the
 * lines logged after it show the number of the caller's account. A caller without a literal number
 * skips the match and is judged by the listStatus callerId came with; only such callers get false.
 */
#include "phone/phone_list_phase.h"

#include <string>

#include "capture/caller_id.h"
#include "core/phone_number.h"
#include "phone/phone_list.h"
#include "users/user_file.h"

namespace vantry {

bool phoneListPhase(Call& call) {
  const Settings& settings = call.settings;
  ActivityLog& log = call.log;
  const EchoMode debugEcho = call.debugEcho;
  CallerId& callerId = call.callerId;
  const UserFile& userFile = call.userFile;
  const std::string& listFile = settings.phoneList();
  if (callerId.kind == KindLiteral && !listFile.empty()) {
    if (matchPhoneList(callerId, listFile, settings.countryCode(),
                                settings.areaCode(), call.console.out)) {
      log.write("#Reading phonelist \"" + listFile + "\"", debugEcho);
    } else {
      log.write("*WARNING: Could not access phonelist \"" + listFile + "\"",
                EchoAlert);
    }
  }

  switch (callerId.listStatus) {
    case NotListed:
      // A literal caller also gets here when no list is named, so FORCELIST alone hangs up; an
      // unreadable list takes the default case and raises nothing.
      if (settings.forceList()) {
        call.raise(HangUp, "phone list", "not listed, and FORCELIST is on");
        log.write(callerSummaryLine(userFile.recordCounter(),
                                    userFile.userName(), callerId),
                  debugEcho);
        log.write("*Dropping carrier on caller not in phonelist", EchoAlert);
      } else {
        call.note("phone list", "not listed");
        log.write(" Caller not in phonelist", debugEcho);
      }
      break;
    case Listed:
      call.note("phone list", std::string(callerId.listAlias ? "an alias of a listed caller"
                                                                   : "a listed caller") +
                                  ", line " + std::to_string(callerId.listLine));
      log.write(":[" + displayNumber(callerId.matchedNumber, callerId.kind) +
                    "] alias matched to [" +
                    displayNumber(callerId.callerNumber, callerId.kind) + "]",
                debugEcho);
      break;
    case Twit:
      call.raise(HangUp, "phone list",
                 "a barred caller (twit), line " + std::to_string(callerId.listLine));
      log.write(callerSummaryLine(userFile.recordCounter(), userFile.userName(),
                                  callerId),
                debugEcho);
      log.write("*Dropping carrier on twit caller", EchoAlert);
      break;
    default:  // Unreadable: the warning has been given
      if (callerId.kind == KindLiteral && !listFile.empty()) {
        call.note("phone list", "cannot be read");
      }
      break;
  }

  // Goes before the test for any non-literal kind, which would raise a private caller only to
  // UnknownCaller.
  if (callerId.kind == KindPrivate && !settings.allowPrivate()) {
    call.raise(HangUp, "private caller", "ALLOWPRIVATE is off");
    log.write("*Dropping carrier on private caller", EchoAlert);
    return false;
  }
  if (callerId.kind != KindLiteral) {
    // Cannot lower a Verdict: a private caller already at HangUp under FORCELIST stays there.
    call.raise(UnknownCaller, "caller's number", "no literal number");
    log.write(" Caller has no literal phone number", debugEcho);
    return false;
  }
  // Also reached at HangUp: twits and unlisted callers with a literal number still go to the user
  // file.
  return true;
}

}  // namespace vantry
