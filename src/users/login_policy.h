// The user-file phase: scans the user file for the caller's accounts and
// decides how far the automatic login may go (key toggle, SysOp level,
// last-call age, duplicate accounts).
#ifndef VANTRY_USERS_LOGIN_POLICY_H_
#define VANTRY_USERS_LOGIN_POLICY_H_

#include <cstdint>

#include "capture/caller_id.h"
#include "config/settings.h"
#include "core/verdict.h"
#include "log/activity_log.h"
#include "users/user_file.h"

namespace vantry {

inline constexpr std::uint16_t SYSOP_LEVEL = 90;

void userFilePhase(Settings& settings, ActivityLog& log, EchoMode debugEcho,
                   UserFile& userFile, const CallerId& callerId,
                   Verdict& verdict);

}  // namespace vantry

#endif  // VANTRY_USERS_LOGIN_POLICY_H_
