// The outputs of a normal run: the Caller ID data file and the BBS batch
// file, the last Verdict rules and the outcome line.
#ifndef VANTRY_OUTPUT_OUTPUT_PHASE_H_
#define VANTRY_OUTPUT_OUTPUT_PHASE_H_

#include <cstdint>

#include "capture/caller_id.h"
#include "config/settings.h"
#include "core/verdict.h"
#include "log/activity_log.h"
#include "users/user_file.h"

namespace vantry {

// Writes both files and logs the outcome line; may raise the Verdict (a
// name or password that cannot be typed safely) or set it to 5
// (FORCEUSERBBS).
void outputPhase(const Settings& settings, ActivityLog& log,
                 EchoMode debugEcho, const UserFile& userFile,
                 const CallerId& callerId, Verdict& verdict);

}  // namespace vantry

#endif  // VANTRY_OUTPUT_OUTPUT_PHASE_H_
