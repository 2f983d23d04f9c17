// Verification mode (-V): compares the number of the user who logged in
// with the saved Caller ID number and creates or removes the flag file.
#ifndef VANTRY_DRIVER_VERIFICATION_H_
#define VANTRY_DRIVER_VERIFICATION_H_

#include <cstdint>

#include "config/settings.h"
#include "log/activity_log.h"
#include "platform/platform.h"

namespace vantry {

// Returns 0 (an input file could not be opened), 1 (the numbers agree) or
// 2 (they do not, or the user's number is empty).
int verify(const Settings& settings, ActivityLog& log, EchoMode debugEcho,
           Platform& platform);

}  // namespace vantry

#endif  // VANTRY_DRIVER_VERIFICATION_H_
