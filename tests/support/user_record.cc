/*
 * Passes record fields and calendar dates to the program's own encoders, so test data follows the
 * layout the program itself uses.
 */
#include "support/user_record.h"

#include "platform/platform.h"

namespace vantry::testing {

std::string userRecord(const UserRecordFields& fields) {
  return encodeUserRecord(fields);
}

std::string userFileBytes(const std::vector<UserRecordFields>& records) {
  std::string bytes;
  for (const UserRecordFields& fields : records) bytes += userRecord(fields);
  return bytes;
}

std::uint16_t dosDate(int year, int month, int day) {
  return encodeDosDate(DosDate{year, month, day});
}

std::uint16_t dosDateDaysBefore(std::time_t now, int daysBefore) {
  std::tm day = localTime(now);
  // The day may drop to zero or below: the 2nd less 5 gives -3. makeLocalTime has to turn that
  // into a real date before the fields are read.
  day.tm_mday -= daysBefore;
  day.tm_hour = 12;  // midday keeps clear of any daylight-saving shift
  day.tm_isdst = -1;
  makeLocalTime(day);
  // std::tm counts years from 1900 and months from 0, so 126 and 2 mean March 2026.
  return dosDate(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
}

}  // namespace vantry::testing
