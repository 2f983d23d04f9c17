/*
 * Reads an activity log as text and gives its lines a structure: bounded raw lines, then a kind, a
 * stamp and a message, then a year. LogLineReader::next() supplies the line that parseLogLine()
 * checks by fixed columns. The year functions work on the resulting stamps through ordinal(),
 * which turns month and day into one comparable number. YearTracker keeps state from stamp to
 * stamp and so needs them in log order; the other year functions depend on their arguments alone.
 */
#include "report/log_lines.h"

#include <array>

#include "platform/time_format.h"
#include "text/text.h"

namespace vantry {
namespace {

constexpr int MONTHS = 12;
constexpr int DAYS_IN_ORDINAL_MONTH = 31;
// A step back of more than half a year starts a new year.
constexpr int YEAR_END_STEP = 6 * DAYS_IN_ORDINAL_MONTH;
constexpr int SLACK_DAYS = 1;

// Columns of a message line, counted from 0.
constexpr std::size_t STAMP_END = 17;   // the blank after the seconds
constexpr std::size_t TAG_FROM = 18;
constexpr std::size_t TAG_MAX = 4;

// Treats every month as 31 days long, which keeps dates in order but leaves gaps after shorter
// months. 1 January is 32 and 31 December 403, so 0 is free to mean "no line before".
int ordinal(int month, int day) { return month * DAYS_IN_ORDINAL_MONTH + day; }

bool isLevelCharacter(char c) {
  return c == '!' || c == '*' || c == '+' || c == ':' || c == '#' || c == ' ';
}

// Two digits at `at` as a number from 0 to 99, or -1.
int twoDigits(std::string_view text, std::size_t at) {
  // Reads two characters without a length check; callers make sure that both exist.
  if (!isDigit(text[at]) || !isDigit(text[at + 1])) return -1;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

int monthOf(std::string_view name) {
  for (int month = 0; month < MONTHS; ++month) {
    if (englishMonth(month) == name) return month + 1;
  }
  return 0;
}

// The month must be 1 to 12, as it indexes the table. 2000 and 2028 are leap years, 2100 is not.
int daysIn(int year, int month) {
  constexpr std::array<int, MONTHS> DAYS = {31, 28, 31, 30, 31, 30,
                                            31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : DAYS[static_cast<std::size_t>(month - 1)];
}

// Needs more than STAMP_END characters, which parseLogLine() checks first. The day is held to 31
// whatever the month, because the year is not known here; second 60 allows for a leap second. On
// failure the stamp may be partly filled.
bool parseStamp(std::string_view line, LogStamp& stamp) {
  if (line[1] != ' ' || line[4] != ' ' || line[8] != ' ' || line[11] != ':' ||
      line[14] != ':' || line[STAMP_END] != ' ') {
    return false;
  }
  stamp.day = twoDigits(line, 2);
  stamp.month = monthOf(line.substr(5, 3));
  stamp.hour = twoDigits(line, 9);
  stamp.minute = twoDigits(line, 12);
  stamp.second = twoDigits(line, 15);
  return stamp.day >= 1 && stamp.day <= DAYS_IN_ORDINAL_MONTH &&
         stamp.month != 0 && stamp.hour >= 0 && stamp.hour <= 23 &&
         stamp.minute >= 0 && stamp.minute <= 59 && stamp.second >= 0 &&
         stamp.second <= 60;
}

}  // namespace

bool LogLineReader::next(std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::streambuf* buffer = in_.rdbuf();
  if (buffer == nullptr) return false;
  using Traits = std::char_traits<char>;
  // Reads the buffer directly, so the stream's own state flags do not change at the end of the
  // input. End of input before any character ends the reading; after some, the last line still
  // counts without its LF.
  int c = buffer->sbumpc();
  if (Traits::eq_int_type(c, Traits::eof())) return false;
  while (!Traits::eq_int_type(c, Traits::eof()) && c != '\n') {
    if (line.size() < LOG_LINE_MAX) {
      line.push_back(Traits::to_char_type(c));
    } else {
      tooLong = true;
    }
    c = buffer->sbumpc();
  }
  // In a cut line the last character kept comes from the middle of the line, so a CR there is
  // content and stays.
  if (!line.empty() && line.back() == '\r' && !tooLong) line.pop_back();
  ++lineNumber_;
  return true;
}

std::string dateText(const LogDate& date) {
  std::string text = std::to_string(date.year) + "-";
  if (date.month < 10) text += '0';
  text += std::to_string(date.month) + "-";
  if (date.day < 10) text += '0';
  return text + std::to_string(date.day);
}

bool parseDate(std::string_view text, LogDate& date) {
  // The shape and the digits are checked first, so twoDigits() cannot return -1 below. The date is
  // written before its range is checked and may hold an invalid day when the result is false.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!isDigit(text[i])) return false;
  }
  date.year = twoDigits(text, 0) * 100 + twoDigits(text, 2);
  date.month = twoDigits(text, 5);
  date.day = twoDigits(text, 8);
  return date.month >= 1 && date.month <= MONTHS && date.day >= 1 &&
         date.day <= daysIn(date.year, date.month);
}

LogLine parseLogLine(std::string_view line) {
  LogLine parsed;
  if (line.empty()) {
    parsed.kind = LogLineKind::Empty;
    return parsed;
  }
  // A size above TAG_FROM means that at least one character follows the stamp, and it makes the
  // fixed columns safe to index.
  if (line.size() <= TAG_FROM || !isLevelCharacter(line[0]) ||
      !parseStamp(line, parsed.stamp)) {
    return parsed;
  }
  std::size_t tagEnd = TAG_FROM;
  while (tagEnd < line.size() && line[tagEnd] != ' ' &&
         tagEnd - TAG_FROM < TAG_MAX) {
    ++tagEnd;
  }
  if (tagEnd == TAG_FROM) return parsed;  // no tag
  // The loop stopped after four characters without reaching a blank: "VCIDX" is too long for a
  // tag.
  if (tagEnd < line.size() && line[tagEnd] != ' ') return parsed;
  parsed.kind = LogLineKind::Message;
  parsed.message.reserve(line.size() - tagEnd);
  parsed.message.push_back(line[0]);
  // Skips exactly one blank, so further blanks stay in the text. When the line ends with its tag,
  // the message is the level character alone.
  if (tagEnd < line.size()) parsed.message.append(line.substr(tagEnd + 1));
  return parsed;
}

int YearTracker::observe(const LogStamp& stamp) {
  const int now = ordinal(stamp.month, stamp.day);
  // From 31 December (403) to 1 January (32) the test is 32 < 217, a year end. From 2 November
  // (343) to 1 June (187) it is 187 < 157, so no year is counted.
  if (previous_ != 0 && now < previous_ - YEAR_END_STEP) ++yearEnds_;
  previous_ = now;
  return yearEnds_;
}

int yearOfLastStamp(const LogStamp& last, const std::tm& today) {
  // std::tm counts years from 1900 and months from 0, while a stamp's month starts at 1.
  const int year = today.tm_year + 1900;
  const int todayOrdinal = ordinal(today.tm_mon + 1, today.tm_mday);
  return yearHoldingStamp(
      ordinal(last.month, last.day) > todayOrdinal + SLACK_DAYS ? year - 1 : year,
      last);
}

int yearHoldingStamp(int year, const LogStamp& stamp) {
  // Only 29 February can move the year, back to the latest leap year (at
  // most eight years away); a day no year holds, 30 or 31 February, leaves
  // it as it is.
  if (stamp.month != 2 || stamp.day != 29) return year;
  // For 2027 this steps through 2026 and 2025 to 2024, the first year whose February has 29 days.
  for (int back = 0; back < 8 && stamp.day > daysIn(year, stamp.month); ++back) --year;
  return year;
}

}  // namespace vantry
