// The outputs of a normal run: the Caller ID data file and the BBS batch
// file, the last Verdict rules and the outcome line.
#ifndef VANTRY_OUTPUT_OUTPUT_PHASE_H_
#define VANTRY_OUTPUT_OUTPUT_PHASE_H_

#include "core/call.h"

namespace vantry {

// Writes both files and logs the outcome line; may raise the Verdict (a
// name or password that cannot be typed safely) or set it to 5
// (FORCEUSERBBS). False, after an alert, when a file of an earlier call
// still stands at either name because this run's could neither replace
// nor rewrite it: the run then ends with exit code 0, which the event
// script takes as "start the BBS plainly, run no batch file".
[[nodiscard]] bool outputPhase(Call& call);

}  // namespace vantry

#endif  // VANTRY_OUTPUT_OUTPUT_PHASE_H_
