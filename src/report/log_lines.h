// The activity log read back line by line: a reader that never holds more
// than one line of bounded length, the split of a message line into its
// level character, local time stamp and text, and the year that the log's
// stamps leave out, worked out from the order of the lines.
#ifndef VANTRY_REPORT_LOG_LINES_H_
#define VANTRY_REPORT_LOG_LINES_H_

#include <cstdint>
#include <ctime>
#include <istream>
#include <string>
#include <string_view>

namespace vantry {

// The longest line kept whole; the program's own lines are far shorter.
inline constexpr std::size_t LOG_LINE_MAX = 4096;

// Reads lines of at most LOG_LINE_MAX characters. A longer line is cut
// there and the rest of it skipped, so memory stays bounded on any input.
class LogLineReader {
 public:
  explicit LogLineReader(std::istream& in) : in_(in) {}

  // Reads the next line without its LF (and without a CR before it).
  // Returns false at the end of the input. `tooLong` tells that the line
  // was cut.
  bool next(std::string& line, bool& tooLong);

  // The number of the line read last, counting from 1.
  std::uint64_t lineNumber() const { return lineNumber_; }

 private:
  std::istream& in_;
  std::uint64_t lineNumber_ = 0;
};

// A calendar day, compared as year, month, day.
struct LogDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31

  auto operator<=>(const LogDate&) const = default;
};

// "2026-04-02".
std::string dateText(const LogDate& date);
// Reads "YYYY-MM-DD" with a valid month and day; false otherwise.
[[nodiscard]] bool parseDate(std::string_view text, LogDate& date);

// The local time stamp of a message line: " 02 Apr 12:31:31 ".
struct LogStamp {
  int month = 0;  // 1 to 12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

enum class LogLineKind {
  Empty,       // a run's separator
  Message,     // level character, stamp, tag, text
  Unreadable,  // anything else
};

struct LogLine {
  LogLineKind kind = LogLineKind::Unreadable;
  LogStamp stamp;
  // The message as the run wrote it: its level character, then the text
  // after the tag ("+John Smith - AUTO-LOGIN/AUTO-PASSWORD").
  std::string message;
};

// Splits one line (without its line end). A message line is a level
// character ("!", "*", "+", ":", "#" or a blank), a blank, the day, the
// English month abbreviation and the time ("02 Apr 12:31:31"), a blank, a
// tag of one to four characters and a blank before the text.
LogLine parseLogLine(std::string_view line);

// Counts the year ends a log passes, line by line. The stamps carry no
// year: a date more than half a year before the one of the line before it
// is taken as a new year; a smaller step back is a clock set back.
class YearTracker {
 public:
  // Takes the stamp of the next line; returns the year ends passed so far.
  int observe(const LogStamp& stamp);
  int yearEnds() const { return yearEnds_; }

 private:
  int previous_ = 0;  // month * 31 + day of the line before; 0 before any
  int yearEnds_ = 0;
};

// The year of the log's last stamp: this year, unless the stamp's day lies
// after `today` (then last year). One day of room is left for a clock or
// time zone that runs ahead.
// A 29 February stamp takes the latest leap year up to that one.
int yearOfLastStamp(const LogStamp& last, const std::tm& today);

// `year`, or for a stamp of 29 February the latest leap year not after it:
// a stamp only ever gets a year in which its day exists.
int yearHoldingStamp(int year, const LogStamp& stamp);

}  // namespace vantry

#endif  // VANTRY_REPORT_LOG_LINES_H_
