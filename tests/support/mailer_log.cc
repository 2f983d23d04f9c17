/*
 * Builds mailer log text for tests. mailerLine() puts stamp, tag and CR LF around a text, and
 * callerIdBlock() joins four such lines; all four are stamped with the logged time, while DATE and
 * TIME show the sent time, so a test can set the two apart.
 */
#include "support/mailer_log.h"

#include <cstdio>

#include "platform/time_format.h"

namespace vantry::testing {

namespace {

std::string twoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

}  // namespace

std::string mailerStamp(const std::tm& when, char level) {
  std::string stamp(1, level);
  stamp += formatTime(when, " %d %b %H:%M:%S");
  return stamp;
}

std::string mailerLine(const std::tm& when, std::string_view text, char level) {
  std::string line = mailerStamp(when, level);
  line += " ";
  line += MAILER_TAG;
  line += " ";
  line += text;
  line += "\r\n";
  return line;
}

std::string cidDateText(const std::tm& when) {
  // tm_mon starts at 0, so 5 January gives "0105".
  return twoDigits(when.tm_mon + 1) + twoDigits(when.tm_mday);
}

std::string cidTimeText(const std::tm& when) {
  return twoDigits(when.tm_hour) + twoDigits(when.tm_min);
}

// Writes type as given, then the length and each byte as two hex digits: type "01" with data "AB"
// gives "01024142". The length has one byte, so data must not exceed 255 characters.
std::string hexParameter(std::string_view type, std::string_view data) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string value(type);
  auto appendPair = [&value](unsigned char byte) {
    value.push_back(HEX[byte >> 4]);
    value.push_back(HEX[byte & 0x0F]);
  };
  appendPair(static_cast<unsigned char>(data.size()));
  for (char c : data) appendPair(static_cast<unsigned char>(c));
  return value;
}

std::string callerIdBlock(const CallerIdReport& report) {
  return mailerLine(report.logged, "DATE = " + cidDateText(report.sent)) +
         mailerLine(report.logged, "TIME = " + cidTimeText(report.sent)) +
         mailerLine(report.logged, "NMBR = " + report.number) +
         mailerLine(report.logged, "NAME = " + report.name);
}

}  // namespace vantry::testing
