// PLACEHOLDER: replaced by the mailer log scanner and field parser.
#include "capture/caller_id.h"
namespace vantry {
CallerId::CallerId(const std::string& f, Platform& p) : log(f), platform_(p) {}
bool CallerId::isOpen() const { return log.good(); }
bool CallerId::findBlock(std::int32_t) { return false; }
bool CallerId::withinLines(std::int32_t) const { return true; }
void CallerId::parseBlock(bool, std::int32_t, std::string_view, std::string_view, std::ostream&) {}
std::string CallerId::classify(std::string_view) { return "Error"; }
int CallerId::monthNumber(std::string_view) { return 0; }
bool CallerId::mailerTimeWithin(float) { return true; }
bool CallerId::cidTimeWithin(float, float) { return true; }
bool CallerId::setSystemClock(std::string*) { return false; }
}  // namespace vantry
