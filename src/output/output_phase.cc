// PLACEHOLDER: replaced by the output files.
#include "output/output_phase.h"
namespace vantry {
void outputPhase(const Settings&, ActivityLog&, std::int16_t, const UserFile&, const CallerId&, Verdict&) {}
}  // namespace vantry
