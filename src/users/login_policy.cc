// PLACEHOLDER: replaced by the login policy.
#include "users/login_policy.h"
namespace vantry {
void userFilePhase(Settings&, ActivityLog&, std::int16_t, UserFile&, const CallerId&, Verdict& v) { raiseTo(v, UnknownCaller); }
}  // namespace vantry
