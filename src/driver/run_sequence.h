// The spine of a run: start-up screen, command line, configuration file,
// activity log, then verification or the phases of a normal run, the final
// Verdict rules and the outputs. Returns the exit code.
#ifndef VANTRY_DRIVER_RUN_SEQUENCE_H_
#define VANTRY_DRIVER_RUN_SEQUENCE_H_

#include "config/settings.h"
#include "core/verdict.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace vantry {

inline constexpr char PROGRAM_TITLE[] = "Vantry-CID/2";
inline constexpr char BEGIN_LINE[] = "#Begin, Vantry-CID/2 Ver. 1.01";
inline constexpr char END_LINE[] = "#End, Vantry-CID/2 Ver. 1.01";
inline constexpr char LOG_TAG[] = "VCID";

int runSequence(int argc, const char* const* argv, Console& console,
                Platform& platform);

}  // namespace vantry

#endif  // VANTRY_DRIVER_RUN_SEQUENCE_H_
