// The spine of a run: start-up screen, command line, configuration file,
// activity log, then verification or the phases of a normal run, the final
// Verdict rules and the outputs. Returns the exit code.
#ifndef VANTRY_DRIVER_RUN_SEQUENCE_H_
#define VANTRY_DRIVER_RUN_SEQUENCE_H_

#include <string_view>

#include "config/settings.h"
#include "core/verdict.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace vantry {

inline constexpr char PROGRAM_TITLE[] = "Vantry-CID/2";
inline constexpr char BEGIN_LINE[] = "#Begin, Vantry-CID/2 Ver. 1.01";
inline constexpr char END_LINE[] = "#End, Vantry-CID/2 Ver. 1.01";
inline constexpr char LOG_TAG[] = "VCID";

// The port line a run answering a call on a named port adds to its
// paragraph, right after the "#Begin" line: "+Port ttyS0".
inline constexpr char PORT_LINE_PREFIX[] = "+Port ";

// One run; `port`, when not empty, names the line the call came in on.
int runSequence(int argc, const char* const* argv, Console& console,
                Platform& platform, std::string_view port = {});

}  // namespace vantry

#endif  // VANTRY_DRIVER_RUN_SEQUENCE_H_
