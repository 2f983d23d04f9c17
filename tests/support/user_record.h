// Builds Maximus user-file records for tests, field by field at the offsets
// the reader uses, little-endian, every other byte zero. A text as long as
// its field (or longer) fills the field without a NUL.
#ifndef VANTRY_TESTS_SUPPORT_USER_RECORD_H_
#define VANTRY_TESTS_SUPPORT_USER_RECORD_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace vantry::testing {

struct UserRecordFields {
  std::string name{};
  std::string city{};
  std::string phone{};
  std::string password{};
  std::uint16_t lastCallDate = 0;
  std::uint32_t keys = 0;
  std::uint16_t privilege = 0;
  bool passwordDigest = false;
  bool deleted = false;  // the account is marked deleted
};

// One 460-byte record.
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
