#include "driver/screening.h"

#include "phone/phone_list_phase.h"
#include "users/login_policy.h"

namespace vantry {

void applyFinalRules(const Settings& settings, Verdict& verdict) {
  if (!settings.autoPassword()) raiseTo(verdict, AutoLoginNoPassword);
  if (!settings.autoLogin()) raiseTo(verdict, NoAutoLogin);
}

ScreeningRecord screenCall(Call& call, bool callerRead) {
  ScreeningRecord record;
  if (callerRead) {
    record.listConsulted = call.callerId.kind == KindLiteral;
    const bool userPhase =
        phoneListPhase(call.settings, call.log, call.debugEcho, call.callerId,
                       call.userFile, call.verdict);
    record.listLineText = call.callerId.listLineText;
    if (userPhase) {
      record.userFileScanned = !call.settings.userBbs().empty() &&
                               call.verdict < HangUp && call.userFile.isOpen();
      call.userFile.keepMatches();
      userFilePhase(call.settings, call.log, call.debugEcho, call.userFile,
                    call.callerId, call.verdict);
      record.matches = call.userFile.matches();
    }
  }
  record.beforeFinal = call.verdict;
  applyFinalRules(call.settings, call.verdict);
  return record;
}

}  // namespace vantry
