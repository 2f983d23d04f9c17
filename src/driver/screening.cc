/*
 * Runs the screening phases over one Call and copies into a record what they left there. The
 * phases hand results on through that Call, so their order counts: the phone list decides whether
 * the user file is tried at all. The final rules come last and also cover a call without a Caller
 * ID.
 */
#include "driver/screening.h"

#include <string>

#include "capture/caller_id.h"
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
    const bool userPhase = phoneListPhase(call);
    record.listLineText = call.callerId.listLineText;
    if (userPhase) {
      // Worked out before userFilePhase runs, since that phase may change the verdict tested here.
      record.userFileScanned = !call.settings.userBbs().empty() &&
                               call.verdict < HangUp && call.userFile.isOpen();
      call.userFile.keepMatches();
      userFilePhase(call);
      record.matches = call.userFile.matches();
    }
  }
  record.beforeFinal = call.verdict;
  applyFinalRules(call.settings, call.verdict);
  call.trail.push_back({"final rules",
                        std::string("AUTOPASSWORD ") +
                            (call.settings.autoPassword() ? "on" : "off") +
                            ", AUTOLOGIN " + (call.settings.autoLogin() ? "on" : "off"),
                        record.beforeFinal, call.verdict});
  record.trail = call.trail;
  return record;
}

}  // namespace vantry
