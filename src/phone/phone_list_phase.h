// The phone list phase: screens the caller against the phone list, drops
// twits, unlisted callers under FORCELIST and private callers, and keeps
// callers without a literal number away from the user file.
#ifndef VANTRY_PHONE_PHONE_LIST_PHASE_H_
#define VANTRY_PHONE_PHONE_LIST_PHASE_H_

#include <cstdint>

#include "capture/caller_id.h"
#include "config/settings.h"
#include "driver/verdict.h"
#include "log/activity_log.h"
#include "users/user_file.h"

namespace vantry {

// Returns true when the user-file phase is to follow.
bool phoneListPhase(const Settings& settings, ActivityLog& log,
                    std::int16_t debugEcho, CallerId& callerId,
                    const UserFile& userFile, Verdict& verdict);

// The caller summary line: ":(", the record number in 4 columns, ") ", the
// name left-aligned in 33 columns and the caller's display number.
std::string callerSummaryLine(std::int32_t record, std::string_view userName,
                              const CallerId& callerId);

}  // namespace vantry

#endif  // VANTRY_PHONE_PHONE_LIST_PHASE_H_
