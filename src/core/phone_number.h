// A telephone number in three forms relative to the board's home country and
// area code: `raw` (the text it was built from), `local` (its digits without
// a leading home country code and then area code: the comparison key) and
// `formatted` (the dashed display form). Each keeps at most 19 characters.
#ifndef VANTRY_CORE_PHONE_NUMBER_H_
#define VANTRY_CORE_PHONE_NUMBER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantry {

inline constexpr std::size_t PHONE_TEXT_MAX = 19;

// What the Caller ID reported in place of a number.
enum NumberKind : std::int16_t {
  KindLiteral = 0,   // digits (or text) to screen
  KindNoNumber = 1,  // no number: none reported, out of area, or an error
  KindPrivate = 2,   // the caller withheld the number
};

class PhoneNumber {
 public:
  explicit PhoneNumber(std::string_view text = {},
                       std::string_view countryCode = {},
                       std::string_view areaCode = {});

  // Rebuilds all three forms from `text`.
  void assign(std::string_view text, std::string_view countryCode,
              std::string_view areaCode);

  // The local form assign() builds from `text`, without building the other
  // two: for a quick comparison of many numbers with one caller's.
  std::string localForm(std::string_view text, std::string_view countryCode,
                        std::string_view areaCode);

  // The digits without a leading country code and then a leading area code.
  std::string stripHomePrefix(std::string_view digits,
                              std::string_view countryCode,
                              std::string_view areaCode);

  // The dashed form of a local text: 10 digits as 3-3-4, 7 digits as 3-4
  // behind the area code and a dash, anything else unchanged.
  std::string formatNumber(std::string_view local, std::string_view areaCode);

  std::string raw;
  std::string local;
  std::string formatted;
  std::int16_t prefixLength = 0;
  std::int16_t localLength = 0;
};

// The form a caller's number is shown in: `formatted` for a literal number,
// `raw` otherwise.
const std::string& displayNumber(const PhoneNumber& number, NumberKind kind);

}  // namespace vantry

#endif  // VANTRY_CORE_PHONE_NUMBER_H_
