// The number field classification and the hex-coded "MESG = " parameters:
// classify on the raw and the upper-cased value, hexValue, monthNumber, and
// the PhoneNumber the parser builds from the result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "capture/caller_id.h"
#include "fuzz_support.h"
#include "core/phone_number.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vantry;
  std::string_view value(reinterpret_cast<const char*>(data), size);
  // Values come from lines, which the line reader cuts at a NUL byte.
  value = value.substr(0, value.find('\0'));
  testing::FakePlatform platform(fuzz::fixedNow());
  CallerId callerId("", platform);

  for (const std::string& text : {std::string(value), upperCopy(value)}) {
    callerId.kind = KindNoNumber;
    std::string result = callerId.classify(text);
    VANTRY_FUZZ_CHECK(callerId.kind == KindLiteral ||
                      callerId.kind == KindNoNumber ||
                      callerId.kind == KindPrivate);
    // A decoded parameter ends at its first NUL.
    VANTRY_FUZZ_CHECK(result.find('\0') == std::string::npos);
    if (text.empty()) VANTRY_FUZZ_CHECK(result == "Error");
    callerId.callerNumber.assign(result, "1", "416");
    callerId.matchedNumber.assign(callerId.callerNumber.raw, "1", "416");
    VANTRY_FUZZ_CHECK(callerId.callerNumber.raw.size() <= PHONE_TEXT_MAX);
    VANTRY_FUZZ_CHECK(callerId.matchedNumber.raw == callerId.callerNumber.raw);

    // From a number line, a value beginning with 03 is decoded only as a
    // well-formed parameter, whose characters are all digits; otherwise it
    // stands whole (or is all zeros: no number).
    callerId.kind = KindNoNumber;
    result = callerId.classify(text, NumberSource::NumberLine);
    if (text.rfind("03", 0) == 0) {
      VANTRY_FUZZ_CHECK(result == text || result == "Out-Of-Area" ||
                        (!result.empty() && digitsOnly(result) == result));
    }
    // A literal number is never all zeros.
    if (callerId.kind == KindLiteral && !digitsOnly(result).empty()) {
      VANTRY_FUZZ_CHECK(digitsOnly(result).find_first_not_of('0') != std::string::npos);
    }
  }

  hexValue(value);
  int month = callerId.monthNumber(value);
  VANTRY_FUZZ_CHECK(month >= 0 && month <= 12);
  return 0;
}
