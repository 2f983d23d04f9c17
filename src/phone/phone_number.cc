// PLACEHOLDER: replaced by the phone number forms.
#include "phone/phone_number.h"
namespace vantry {
PhoneNumber::PhoneNumber(std::string_view t, std::string_view c, std::string_view a) { assign(t, c, a); }
void PhoneNumber::assign(std::string_view t, std::string_view, std::string_view) { raw = std::string(t); }
std::string PhoneNumber::stripHomePrefix(std::string_view d, std::string_view, std::string_view) { return std::string(d); }
std::string PhoneNumber::formatNumber(std::string_view l, std::string_view) { return std::string(l); }
// Returns a reference into `n`, so the result must not be used after `n` is gone. Kind 0 picks
// `formatted`; every other value, negative ones included, picks `raw`.
const std::string& displayNumber(const PhoneNumber& n, std::int16_t kind) { return kind == 0 ? n.formatted : n.raw; }
}  // namespace vantry
