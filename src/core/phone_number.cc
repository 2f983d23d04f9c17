#include "core/phone_number.h"

#include "text/text.h"

namespace vantry {

namespace {

// Every form keeps at most its first PHONE_TEXT_MAX characters.
std::string cutToPhoneText(std::string_view text) {
  return copyRange(text, 1, static_cast<int>(PHONE_TEXT_MAX));
}

}  // namespace

PhoneNumber::PhoneNumber(std::string_view text, std::string_view countryCode,
                         std::string_view areaCode) {
  assign(text, countryCode, areaCode);
}

void PhoneNumber::assign(std::string_view text, std::string_view countryCode,
                         std::string_view areaCode) {
  // The cut comes first: a longer text loses its tail before any digit of
  // it is looked at.
  raw = cutToPhoneText(text);
  local = cutToPhoneText(stripHomePrefix(digitsOnly(raw), countryCode, areaCode));
  // The display form is built from a second reduction of `raw`, which gives
  // the same local text and leaves localLength at that text's length.
  std::string again =
      cutToPhoneText(stripHomePrefix(digitsOnly(raw), countryCode, areaCode));
  formatted = cutToPhoneText(formatNumber(again, areaCode));
}

std::string PhoneNumber::localForm(std::string_view text,
                                   std::string_view countryCode,
                                   std::string_view areaCode) {
  return cutToPhoneText(
      stripHomePrefix(digitsOnly(cutToPhoneText(text)), countryCode, areaCode));
}

std::string PhoneNumber::stripHomePrefix(std::string_view digits,
                                         std::string_view countryCode,
                                         std::string_view areaCode) {
  // An empty code never matches: substring() yields at least the character
  // at its starting position, and one character never equals "".
  prefixLength = 0;
  localLength = static_cast<std::int16_t>(countryCode.size());
  if (substring(digits, 1, localLength) == countryCode) {
    prefixLength = localLength;
  }
  localLength = static_cast<std::int16_t>(areaCode.size());
  if (substring(digits, prefixLength + 1, prefixLength + localLength) ==
      areaCode) {
    prefixLength = static_cast<std::int16_t>(prefixLength + localLength);
  }
  return substring(digits, prefixLength + 1, TO_END);
}

std::string PhoneNumber::formatNumber(std::string_view localText,
                                      std::string_view areaCode) {
  localLength = static_cast<std::int16_t>(localText.size());
  std::string_view digits = localText;
  if (digits.size() == 10) {
    return std::string(digits.substr(0, 3)) + "-" +
           std::string(digits.substr(3, 3)) + "-" +
           std::string(digits.substr(6, 4));
  }
  if (digits.size() == 7) {
    std::string result;
    if (!areaCode.empty()) {
      result.append(areaCode);
      result.push_back('-');
    }
    result.append(digits.substr(0, 3));
    result.push_back('-');
    result.append(digits.substr(3, 4));
    return result;
  }
  return std::string(localText);
}

const std::string& displayNumber(const PhoneNumber& number, NumberKind kind) {
  return kind == KindLiteral ? number.formatted : number.raw;
}

}  // namespace vantry
