/*
 * Checks the month table at and beyond its ends, the expansion of each code, and that the output
 * stays English under a foreign locale. All times are built from plain fields, so neither the
 * clock nor the time zone plays a part.
 */
#include "platform/time_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

namespace vantry {
namespace {

// Takes the full year but the month counted from 0, as std::tm does: 1996 and 3 mean April 1996.
// Fields not given stay zero.
std::tm makeTm(int year, int month, int day, int hour, int minute,
               int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return tm;
}

TEST(TimeFormatTest, EnglishMonths) {
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; ++m) EXPECT_EQ(englishMonth(m), months[m]);
  EXPECT_EQ(englishMonth(-1), "???");
  EXPECT_EQ(englishMonth(12), "???");
}

TEST(TimeFormatTest, Formats) {
  struct Case {
    std::tm tm;
    std::string format;
    std::string out;
  };
  // Besides ordinary stamps, the cases cover a year before 1900, an unknown code, a lone "%" at
  // the end and an empty format.
  const std::vector<Case> cases = {
      {makeTm(1996, 3, 2, 12, 31, 31), "%d %b %H:%M:%S", "02 Apr 12:31:31"},
      {makeTm(1996, 11, 31, 0, 0, 0), " %d %b %H:%M:%S ", " 31 Dec 00:00:00 "},
      {makeTm(1996, 0, 9, 23, 5, 9), "%y%d%b", "9609Jan"},
      {makeTm(2000, 5, 1, 0, 0, 0), "%y", "00"},
      {makeTm(2024, 5, 1, 0, 0, 0), "%y", "24"},
      {makeTm(1899, 5, 1, 0, 0, 0), "%y", "99"},
      {makeTm(1996, 3, 2, 12, 31, 31), "100%% %q%", "100% %q%"},
      {makeTm(1996, 3, 2, 12, 31, 31), "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(formatTime(c.tm, c.format), c.out);
}

// The log stamps keep English months even where the machine's locale
// names them otherwise.
TEST(TimeFormatTest, EnglishMonthsUnderAnotherLocale) {
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE",
                              "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                              "es_ES.UTF-8"};
  // A null name only asks for the current locale. The answer is copied, since later setlocale
  // calls may overwrite the C library's text.
  const std::string oldTime = std::setlocale(LC_TIME, nullptr);
  const char* chosen = nullptr;
  for (const char* name : candidates) {
    if (std::setlocale(LC_TIME, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  // Without a foreign locale the comparison would prove nothing, so the test is skipped.
  if (chosen == nullptr) {
    GTEST_SKIP() << "no non-English locale installed";
  }
  char native[32] = {};
  std::tm may = makeTm(1996, 4, 2, 12, 31, 31);
  // strftime follows LC_TIME, so its month name shows whether the chosen locale really differs
  // from English.
  std::strftime(native, sizeof native, "%b", &may);
  const std::string formatted = formatTime(may, "%d %b %H:%M:%S");
  // The old locale returns before the checks, so that a failing one cannot leave the foreign
  // locale to later tests.
  std::setlocale(LC_TIME, oldTime.c_str());
  EXPECT_NE(std::string(native), "May") << chosen;  // the locale is foreign
  EXPECT_EQ(formatted, "02 May 12:31:31") << chosen;
}

}  // namespace
}  // namespace vantry
