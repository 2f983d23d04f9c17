// The outputs of a normal run: the Caller ID data file and the BBS batch
// file, the last Verdict rules and the outcome line.
#ifndef VANTRY_OUTPUT_OUTPUT_PHASE_H_
#define VANTRY_OUTPUT_OUTPUT_PHASE_H_

#include "core/call.h"

namespace vantry {

// Writes both files and logs the outcome line; may raise the Verdict (a
// name or password that cannot be typed safely) or set it to 5
// (FORCEUSERBBS).
void outputPhase(Call& call);

}  // namespace vantry

#endif  // VANTRY_OUTPUT_OUTPUT_PHASE_H_
