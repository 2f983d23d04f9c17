// Builds Maximus user-file records for tests through the program's own
// record codec: every other byte zero; a text as long as its field (or
// longer) fills the field without a NUL.
#ifndef VANTRY_TESTS_SUPPORT_USER_RECORD_H_
#define VANTRY_TESTS_SUPPORT_USER_RECORD_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "users/user_record.h"

namespace vantry::testing {

// The fields of a record, as the program's own codec takes them.
using UserRecordFields = UserFields;

// One record of the layout the program reads.
std::string userRecord(const UserRecordFields& fields);

// The records one after another, as the BBS keeps them.
std::string userFileBytes(const std::vector<UserRecordFields>& records);

// The DOS date of a calendar day (month 1-12); no range check, so tests can
// write invalid dates too.
std::uint16_t dosDate(int year, int month, int day);

// The DOS date of the local day `daysBefore` days before the time `now`.
std::uint16_t dosDateDaysBefore(std::time_t now, int daysBefore);

}  // namespace vantry::testing

#endif  // VANTRY_TESTS_SUPPORT_USER_RECORD_H_
