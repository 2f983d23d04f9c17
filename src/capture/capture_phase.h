// The capture phase of a normal run: finds and reads the Caller ID block,
// reports the scanned number and runs the timestamp and position checks.
#ifndef VANTRY_CAPTURE_CAPTURE_PHASE_H_
#define VANTRY_CAPTURE_CAPTURE_PHASE_H_

#include <cstdint>

#include "capture/caller_id.h"
#include "core/call.h"

namespace vantry {

// Returns false when the mailer log could not be opened or held no block:
// the Verdict is then raised to 4 and the run goes straight to the final
// rules.
[[nodiscard]] bool capturePhase(Call& call);

}  // namespace vantry

#endif  // VANTRY_CAPTURE_CAPTURE_PHASE_H_
