// Builds mailer log text for tests: lines behind the mailer's stamp in its
// fixed columns (1 level character, 3-4 day, 6-8 English month abbreviation,
// 10-11 hour, 13-14 minute, 16-17 second, then the mailer's tag and the
// text), and the Caller ID block the modem reports. Build every stamp from
// the fake clock's now, e.g. localTime(platform.now()).
#ifndef VANTRY_TESTS_SUPPORT_MAILER_LOG_H_
#define VANTRY_TESTS_SUPPORT_MAILER_LOG_H_

#include <ctime>
#include <string>
#include <string_view>

namespace vantry::testing {

inline constexpr char MAILER_TAG[] = "BINK";

// "+ 02 Apr 12:31:31": the level character and the stamp (17 columns).
std::string mailerStamp(const std::tm& when, char level = '+');

// One whole line: stamp, blank, tag, blank, `text`, CR LF.
// mailerLine(t, "DATE = 0402") gives "+ 02 Apr 12:31:31 BINK DATE = 0402\r\n".
std::string mailerLine(const std::tm& when, std::string_view text,
                       char level = '+');

// The modem's "MMDD" and "HHMM" for a local time.
std::string cidDateText(const std::tm& when);
std::string cidTimeText(const std::tm& when);

// A hex-coded "MESG = " value: the type pair, the length pair, then one pair
// per character. hexParameter("06", "L") gives "06014C".
std::string hexParameter(std::string_view type, std::string_view data);

struct CallerIdReport {
  std::tm logged{};  // the mailer's stamp on every line of the block
  std::tm sent{};    // the date and time the telephone network sent
  std::string number = "4165551234";  // the "NMBR = " value
  std::string name = "JOHN Q PUBLIC";
};

// The block as the mailer logs it: "DATE = ", "TIME = ", "NMBR = " and
// "NAME = " lines, each a mailerLine() stamped with `logged`.
std::string callerIdBlock(const CallerIdReport& report);

}  // namespace vantry::testing

#endif  // VANTRY_TESTS_SUPPORT_MAILER_LOG_H_
