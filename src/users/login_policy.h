// The user-file phase: scans the user file for the caller's accounts and
// decides how far the automatic login may go (key toggle, SysOp level,
// last-call age, duplicate accounts).
#ifndef VANTRY_USERS_LOGIN_POLICY_H_
#define VANTRY_USERS_LOGIN_POLICY_H_

#include <cstdint>

#include "capture/caller_id.h"
#include "core/call.h"
#include "users/user_file.h"

namespace vantry {

inline constexpr std::uint16_t SYSOP_LEVEL = 90;

// Scans call.userFile for the caller's number and applies the login policy
// to a single match; records each check of the policy in call.trail.
void userFilePhase(Call& call);

}  // namespace vantry

#endif  // VANTRY_USERS_LOGIN_POLICY_H_
