// PLACEHOLDER: replaced by the phone list phase.
#include "phone/phone_list_phase.h"
namespace vantry {
bool phoneListPhase(const Settings&, ActivityLog&, std::int16_t, CallerId&, const UserFile&, Verdict&) { return false; }
std::string callerSummaryLine(std::int32_t, std::string_view, const CallerId&) { return {}; }
}  // namespace vantry
