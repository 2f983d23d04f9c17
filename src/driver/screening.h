// One screening path for a call: the phone-list phase, the user-file phase
// and the final rules, run over one Call. vantryp runs it after the capture
// phase and goes on to the outputs; vcid explain runs it over a fresh number
// with the outputs off and shows what it recorded on the way. Everything a
// Call refers to must outlive the screening.
#ifndef VANTRY_DRIVER_SCREENING_H_
#define VANTRY_DRIVER_SCREENING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"
#include "core/call.h"
#include "core/verdict.h"
#include "users/user_file.h"

namespace vantry {

// What the screening decided on the way.
struct ScreeningRecord {
  bool listConsulted = false;     // the phone list was looked at
  std::string listLineText;       // the phone list line that matched, if any
  bool userFileScanned = false;   // the user file was read record by record
  std::vector<UserFile::Match> matches;  // records whose number matched
  Verdict beforeFinal = VerdictNone;     // the level the final rules met
  // Every rule and check the call met, the capture phase's and the final
  // rules' included, with what each did to the Verdict.
  std::vector<RuleOutcome> trail;
};

// The final rules after the phases: without AUTOPASSWORD (as the login
// policy left it) a caller ends at level 2 at best, without AUTOLOGIN at
// level 3 at best.
void applyFinalRules(const Settings& settings, Verdict& verdict);

// Screens the caller of `call`: when `callerRead` (the capture phase found a
// Caller ID block), the phone-list phase and, when it lets the caller on,
// the user-file phase; then, always, the final rules.
ScreeningRecord screenCall(Call& call, bool callerRead);

}  // namespace vantry

#endif  // VANTRY_DRIVER_SCREENING_H_
