// Formats broken-down times with the codes %d %b %y %H %M %S, always with the
// English month abbreviations, whatever the machine's locale.
#ifndef VANTRY_PLATFORM_TIME_FORMAT_H_
#define VANTRY_PLATFORM_TIME_FORMAT_H_

#include <ctime>
#include <string>
#include <string_view>

namespace vantry {

// "Jan" to "Dec" for months 0 to 11; "???" for any other value.
std::string_view englishMonth(int month);

// Expands %d (two-digit day), %b (month abbreviation), %y (two-digit year),
// %H, %M, %S (two digits) and %% in `format`; other characters are copied.
std::string formatTime(const std::tm& tm, std::string_view format);

}  // namespace vantry

#endif  // VANTRY_PLATFORM_TIME_FORMAT_H_
