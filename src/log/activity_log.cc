// PLACEHOLDER: replaced by the activity log.
#include "log/activity_log.h"
namespace vantry {
ActivityLog::ActivityLog(const std::string&, std::int16_t level, std::string_view, Console& console, Platform& platform)
    : level_(level), console_(console), platform_(platform) {}
bool ActivityLog::isOpen() const { return false; }
void ActivityLog::write(std::string_view, std::int16_t) {}
}  // namespace vantry
