#include "phone/phone_list_phase.h"

#include "core/phone_number.h"

namespace vantry {

bool phoneListPhase(const Settings& settings, ActivityLog& log,
                    EchoMode debugEcho, CallerId& callerId,
                    const UserFile& userFile, Verdict& verdict) {
  const std::string& listFile = settings.phoneList();
  if (callerId.kind == KindLiteral && !listFile.empty()) {
    if (callerId.matchPhoneList(listFile, settings.countryCode(),
                                settings.areaCode(), log.console().out)) {
      log.write("#Reading phonelist \"" + listFile + "\"", debugEcho);
    } else {
      log.write("*WARNING: Could not access phonelist \"" + listFile + "\"",
                EchoAlert);
    }
  }

  switch (callerId.listStatus) {
    case NotListed:
      if (settings.forceList()) {
        raiseTo(verdict, HangUp);
        log.write(callerSummaryLine(userFile.recordCounter(),
                                    userFile.userName(), callerId),
                  debugEcho);
        log.write("*Dropping carrier on caller not in phonelist", EchoAlert);
      } else {
        log.write(" Caller not in phonelist", debugEcho);
      }
      break;
    case Listed:
      log.write(":[" + displayNumber(callerId.matchedNumber, callerId.kind) +
                    "] alias matched to [" +
                    displayNumber(callerId.callerNumber, callerId.kind) + "]",
                debugEcho);
      break;
    case Twit:
      raiseTo(verdict, HangUp);
      log.write(callerSummaryLine(userFile.recordCounter(), userFile.userName(),
                                  callerId),
                debugEcho);
      log.write("*Dropping carrier on twit caller", EchoAlert);
      break;
    default:  // Unreadable: the warning has been given
      break;
  }

  if (callerId.kind == KindPrivate && !settings.allowPrivate()) {
    raiseTo(verdict, HangUp);
    log.write("*Dropping carrier on private caller", EchoAlert);
    return false;
  }
  if (callerId.kind != KindLiteral) {
    raiseTo(verdict, UnknownCaller);
    log.write(" Caller has no literal phone number", debugEcho);
    return false;
  }
  return true;
}

}  // namespace vantry
