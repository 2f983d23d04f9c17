/*
 * Expands a small set of time codes by walking the format once and appending to the result. Month
 * names come from a fixed table, so no locale setting reaches the output.
 */
#include "platform/time_format.h"

namespace vantry {
namespace {

void appendTwoDigits(std::string& out, int value) {
  // Values outside 0..99 keep all their digits, as printf's %02d would.
  if (value >= 0 && value < 100) {
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
  } else {
    out += std::to_string(value);
  }
}

}  // namespace

std::string_view englishMonth(int month) {
  static constexpr std::string_view kMonths[12] = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun",
      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 0 || month > 11) return "???";
  return kMonths[month];
}

std::string formatTime(const std::tm& tm, std::string_view format) {
  std::string out;
  out.reserve(format.size() + 8);
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A "%" as the last character has no code after it and is copied as it is.
    if (c != '%' || i + 1 == format.size()) {
      out.push_back(c);
      continue;
    }
    switch (format[++i]) {
      case 'd': appendTwoDigits(out, tm.tm_mday); break;
      case 'b': out += englishMonth(tm.tm_mon); break;
      // tm_year counts from 1900 and may be negative: 2024 is 124 and gives 24, while 1899 is -1,
      // whose remainder -1 becomes 99 after adding 100.
      case 'y': appendTwoDigits(out, ((tm.tm_year % 100) + 100) % 100); break;
      case 'H': appendTwoDigits(out, tm.tm_hour); break;
      case 'M': appendTwoDigits(out, tm.tm_min); break;
      case 'S': appendTwoDigits(out, tm.tm_sec); break;
      case '%': out.push_back('%'); break;
      default:
        // An unknown code keeps its percent sign: "%q" comes out as "%q".
        out.push_back('%');
        out.push_back(format[i]);
    }
  }
  return out;
}

}  // namespace vantry
