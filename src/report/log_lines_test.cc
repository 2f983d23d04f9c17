/*
 * Checks the log reading functions from raw text up to the year of a stamp. Lines go through
 * LogLineReader by way of readAll(), and single lines go straight to parseLogLine(). The year
 * tests build bare stamps with on() and pass today's date in as a std::tm, so the results do not
 * depend on the clock of the machine. Most cases sit on either side of a limit: the length of a
 * line, the ranges of a stamp, half a year, a leap day.
 */
#include "report/log_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vantry {
namespace {

// Reads until next() returns false and checks on the way that the line number equals the count of
// lines so far. `cut`, when given, receives one flag for each line.
std::vector<std::string> readAll(const std::string& text,
                                 std::vector<bool>* cut = nullptr) {
  std::istringstream in(text);
  LogLineReader reader(in);
  std::vector<std::string> lines;
  std::string line;
  bool tooLong = false;
  while (reader.next(line, tooLong)) {
    lines.push_back(line);
    if (cut) cut->push_back(tooLong);
    EXPECT_EQ(reader.lineNumber(), lines.size());
  }
  return lines;
}

TEST(LogLineReader, SplitsAtLineFeedsAndDropsTheCarriageReturn) {
  // A CR is dropped only directly before the LF, so the one inside "b\rc" stays. The empty second
  // line must survive, as it is what separates two runs, and "last" counts without an LF.
  const std::vector<std::string> expected = {"a", "", "b\rc", "last"};
  EXPECT_EQ(readAll("a\r\n\r\nb\rc\nlast"), expected);
  EXPECT_TRUE(readAll("").empty());
  // The explicit lengths keep the NUL inside the strings; built from a plain literal they would
  // end at it.
  EXPECT_EQ(readAll(std::string("x\0y\n", 4)),
            std::vector<std::string>{std::string("x\0y", 3)});
}

TEST(LogLineReader, CutsALongLineAndSkipsItsRest) {
  const std::string longLine(LOG_LINE_MAX + 500, 'x');
  std::vector<bool> cut;
  // The CR and LF of the long line lie in the part that is skipped. "next" coming back whole shows
  // that the skipping stops at the right LF.
  const auto lines = readAll(longLine + "\r\nnext\n" +
                                 std::string(LOG_LINE_MAX, 'y') + "\n",
                             &cut);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), LOG_LINE_MAX);
  EXPECT_TRUE(cut[0]);
  EXPECT_EQ(lines[1], "next");
  EXPECT_FALSE(cut[1]);
  EXPECT_EQ(lines[2].size(), LOG_LINE_MAX);  // exactly the limit is whole
  EXPECT_FALSE(cut[2]);
}

TEST(ParseLogLine, ReadsTheProgramsMessageLines) {
  struct Case {
    std::string line;
    LogLineKind kind;
    std::string message;
  };
  // The expected message joins the level character to the text and leaves out stamp and tag. Each
  // unreadable case breaks one rule: the level, the month name, a range, the length of the tag or
  // a missing part.
  const std::vector<Case> cases = {
      {"# 02 Apr 12:31:31 VCID Begin, Vantry-CID/2 Ver. 1.01",
       LogLineKind::Message, "#Begin, Vantry-CID/2 Ver. 1.01"},
      {"  02 Apr 12:31:31 VCID Caller not in phonelist", LogLineKind::Message,
       " Caller not in phonelist"},
      {"+ 31 Dec 23:59:60 VCID John Smith - AUTO-LOGIN/AUTO-PASSWORD",
       LogLineKind::Message, "+John Smith - AUTO-LOGIN/AUTO-PASSWORD"},
      {"! 01 Jan 00:00:00 AB x", LogLineKind::Message, "!x"},  // a shorter tag
      {"* 01 Jan 00:00:00 VCID ", LogLineKind::Message, "*"},
      {"* 01 Jan 00:00:00 VCID", LogLineKind::Message, "*"},
      {"", LogLineKind::Empty, ""},
      {"x 02 Apr 12:31:31 VCID text", LogLineKind::Unreadable, ""},
      {"+ 02 Avr 12:31:31 VCID text", LogLineKind::Unreadable, ""},
      {"+ 00 Apr 12:31:31 VCID text", LogLineKind::Unreadable, ""},
      {"+ 32 Apr 12:31:31 VCID text", LogLineKind::Unreadable, ""},
      {"+ 02 Apr 24:31:31 VCID text", LogLineKind::Unreadable, ""},
      {"+ 02 Apr 12:61:31 VCID text", LogLineKind::Unreadable, ""},
      {"+ 02 Apr 12:31 VCID text", LogLineKind::Unreadable, ""},
      {"+ 02 Apr 12:31:31 VCIDX text", LogLineKind::Unreadable, ""},
      {"+ 02 Apr 12:31:31  text", LogLineKind::Unreadable, ""},
      {"+ 02 Apr 12:31:31", LogLineKind::Unreadable, ""},
      {" ", LogLineKind::Unreadable, ""},
  };
  for (const Case& c : cases) {
    const LogLine line = parseLogLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    // An unreadable or empty line promises no message, so only the kind is compared for those.
    if (c.kind == LogLineKind::Message) {
      EXPECT_EQ(line.message, c.message);
    }
  }
  // Five different values, so that two swapped fields of the stamp would show.
  const LogLine line = parseLogLine("+ 02 Apr 12:31:09 VCID x");
  EXPECT_EQ(line.stamp.month, 4);
  EXPECT_EQ(line.stamp.day, 2);
  EXPECT_EQ(line.stamp.hour, 12);
  EXPECT_EQ(line.stamp.minute, 31);
  EXPECT_EQ(line.stamp.second, 9);
}

// Leaves the time at zero, since the year functions look only at month and day.
LogStamp on(int month, int day) {
  LogStamp stamp;
  stamp.month = month;
  stamp.day = day;
  return stamp;
}

// One tracker takes all the stamps, so each result depends on the line before it and the order of
// these calls matters.
TEST(YearTracker, CountsAYearEndOnlyForAStepBackOfMoreThanHalfAYear) {
  YearTracker years;
  EXPECT_EQ(years.observe(on(12, 30)), 0);
  EXPECT_EQ(years.observe(on(12, 31)), 0);
  EXPECT_EQ(years.observe(on(1, 1)), 1);    // new year
  EXPECT_EQ(years.observe(on(3, 1)), 1);
  EXPECT_EQ(years.observe(on(2, 27)), 1);   // the clock set back a few days
  EXPECT_EQ(years.observe(on(11, 2)), 1);   // a long gap forward
  // 2 November is 343 and 1 June is 187, a step back of 156, which is less than the 186 that count
  // as half a year.
  EXPECT_EQ(years.observe(on(6, 1)), 1);    // five months back: the clock
  EXPECT_EQ(years.observe(on(12, 20)), 1);
  // 20 December is 392 and 5 January is 36, a step back of 356, so the second year end is counted.
  EXPECT_EQ(years.observe(on(1, 5)), 2);
  EXPECT_EQ(years.yearEnds(), 2);
}

TEST(YearOfLastStamp, IsThisYearUnlessTheDayLiesAhead) {
  std::tm today{};
  today.tm_year = 2026 - 1900;
  today.tm_mon = 2;  // 10 March
  today.tm_mday = 10;
  EXPECT_EQ(yearOfLastStamp(on(3, 10), today), 2026);
  EXPECT_EQ(yearOfLastStamp(on(1, 2), today), 2026);
  EXPECT_EQ(yearOfLastStamp(on(3, 11), today), 2026);  // a clock a day ahead
  // 10 March is 103 and 12 March is 105, one more than the day of room allows, so the stamp falls
  // in the year before.
  EXPECT_EQ(yearOfLastStamp(on(3, 12), today), 2025);
  EXPECT_EQ(yearOfLastStamp(on(12, 31), today), 2025);
}

// 29 February gets a year that has it: counted back to the latest leap
// year, never 2025-02-29.
TEST(YearOfLastStamp, TwentyNinthOfFebruaryOnlyInALeapYear) {
  // Two steps are tested together: the choice between this year and last, then the way back to a
  // leap year. For 1 January 2101 the first gives 2100 and the second goes on to 2096.
  const struct {
    int year, month, day;  // today
    int expected;
  } cases[] = {
      {2026, 1, 15, 2024},  // the day lies ahead: last year, 2025, lacks it
      {2026, 3, 10, 2024},  // behind: this year lacks it too
      {2028, 3, 1, 2028},   // a leap year holds it
      {2029, 1, 1, 2028},
      {2101, 1, 1, 2096},   // 2100 is no leap year
  };
  for (const auto& c : cases) {
    std::tm today{};
    today.tm_year = c.year - 1900;
    today.tm_mon = c.month - 1;
    today.tm_mday = c.day;
    EXPECT_EQ(yearOfLastStamp(on(2, 29), today), c.expected) << c.year;
  }
  // Other days keep their year, even next to the leap day in a year that lacks it.
  EXPECT_EQ(yearHoldingStamp(2025, on(2, 28)), 2025);
  EXPECT_EQ(yearHoldingStamp(2025, on(3, 1)), 2025);
  EXPECT_EQ(yearHoldingStamp(2027, on(2, 29)), 2024);
  // A day no year holds leaves the year as it is (and ends at once).
  EXPECT_EQ(yearHoldingStamp(2026, on(2, 30)), 2026);
  EXPECT_EQ(yearHoldingStamp(2026, on(2, 31)), 2026);
}

TEST(ParseDate, TakesOnlyRealDays) {
  LogDate date;
  // ASSERT stops the test here, as the two checks below would compare a date that was not read.
  ASSERT_TRUE(parseDate("2028-02-29", date));
  EXPECT_EQ(date, (LogDate{2028, 2, 29}));
  EXPECT_EQ(dateText(date), "2028-02-29");
  EXPECT_EQ(dateText(LogDate{2026, 12, 1}), "2026-12-01");
  // Covers days and months out of range, wrong lengths, wrong separators and a letter in the last
  // place. "2026-02-29" has the right shape and fails only because 2026 is no leap year.
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-1-1",
                          "26-01-01", "2026-01-32", "2026/01/01", "", "2026-01-0x"}) {
    EXPECT_FALSE(parseDate(bad, date)) << bad;
  }
}

}  // namespace
}  // namespace vantry
