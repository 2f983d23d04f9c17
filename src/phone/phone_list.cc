// PLACEHOLDER: replaced by the phone list match.
#include "capture/caller_id.h"
namespace vantry {
bool CallerId::matchPhoneList(const std::string&, std::string_view, std::string_view, std::ostream&) { return false; }
}  // namespace vantry
