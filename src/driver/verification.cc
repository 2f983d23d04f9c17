// PLACEHOLDER: replaced by verification mode.
#include "driver/verification.h"
namespace vantry {
int verify(const Settings&, ActivityLog&, std::int16_t) { return 0; }
}  // namespace vantry
