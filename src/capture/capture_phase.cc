// PLACEHOLDER: replaced by the capture phase.
#include "capture/capture_phase.h"
namespace vantry {
bool capturePhase(const Settings&, ActivityLog&, std::int16_t, CallerId&, Verdict& v) { raiseTo(v, UnknownCaller); return false; }
}  // namespace vantry
