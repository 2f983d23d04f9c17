// PhoneNumber construction and assignment from any text with any home codes.
//
// Input: the number text, a "==" line, the country code, a "==" line, the
// area code. The codes go through the configuration reader, which cuts them
// to four characters, as in a run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/settings.h"
#include "fuzz_support.h"
#include "core/phone_number.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vantry;
  auto parts = fuzz::splitParts(data, size, 3);
  Settings settings;
  settings.applyConfigLine("COUNTRY_CODE " + std::string(parts[1]));
  settings.applyConfigLine("AREA_CODE " + std::string(parts[2]));
  const std::string& cc = settings.countryCode();
  const std::string& ac = settings.areaCode();

  PhoneNumber number(parts[0], cc, ac);
  VANTRY_FUZZ_CHECK(number.raw.size() <= PHONE_TEXT_MAX);
  VANTRY_FUZZ_CHECK(number.local.size() <= PHONE_TEXT_MAX);
  VANTRY_FUZZ_CHECK(number.formatted.size() <= PHONE_TEXT_MAX);
  VANTRY_FUZZ_CHECK(parts[0].substr(0, number.raw.size()) == number.raw);
  VANTRY_FUZZ_CHECK(digitsOnly(number.local) == number.local);
  if (number.local.empty()) VANTRY_FUZZ_CHECK(number.formatted.empty());
  // With a numeric area code the display form is the local digits (behind
  // the area code for a seven-digit number) with dashes between.
  if (digitsOnly(ac) == ac) {
    for (char c : number.formatted) VANTRY_FUZZ_CHECK(isDigit(c) || c == '-');
    VANTRY_FUZZ_CHECK(digitsOnly(number.formatted).ends_with(number.local));
  }

  // Assignment gives the same forms as construction, whatever stood before.
  PhoneNumber again("1-416-555-1234", "1", "416");
  again.assign(parts[0], cc, ac);
  VANTRY_FUZZ_CHECK(again.raw == number.raw);
  VANTRY_FUZZ_CHECK(again.local == number.local);
  VANTRY_FUZZ_CHECK(again.formatted == number.formatted);

  // Reducing a reduced number never makes it longer.
  PhoneNumber reduced(number.local, cc, ac);
  VANTRY_FUZZ_CHECK(reduced.local.size() <= number.local.size());
  return 0;
}
