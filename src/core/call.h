// One call as the phases see it: the settings, the log, the caller record,
// the user file, the Verdict, the platform and the console, handed to every
// phase as one object, and the trail of the rules the call met on the way.
// The caller record and the user file belong to folders above this one, so
// they are only named here; every phase includes their headers itself.
// Everything a Call refers to must outlive it.
#ifndef VANTRY_CORE_CALL_H_
#define VANTRY_CORE_CALL_H_

#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "core/verdict.h"
#include "log/activity_log.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace vantry {

class CallerId;
class UserFile;

// One rule or check the call met, what it found, and the Verdict before and
// after it (equal when the rule raised nothing).
struct RuleOutcome {
  std::string rule;     // "SysOp level", "phone list", ...
  std::string outcome;  // what the rule found, in a few words
  Verdict before = VerdictNone;
  Verdict after = VerdictNone;
};

struct Call {
  Settings& settings;
  ActivityLog& log;
  EchoMode debugEcho;
  CallerId& callerId;
  UserFile& userFile;
  Verdict& verdict;
  Platform& platform;
  Console& console;
  // The rules met, in order.
  std::vector<RuleOutcome> trail = {};

  // Raises the Verdict to `level` (a higher one stays) and records the rule.
  void raise(Verdict level, std::string rule, std::string outcome) {
    const Verdict before = verdict;
    raiseTo(verdict, level);
    trail.push_back({std::move(rule), std::move(outcome), before, verdict});
  }

  // Records a check that left the Verdict as it was.
  void note(std::string rule, std::string outcome) {
    trail.push_back({std::move(rule), std::move(outcome), verdict, verdict});
  }
};

}  // namespace vantry

#endif  // VANTRY_CORE_CALL_H_
