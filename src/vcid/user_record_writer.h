// Builds records of the Maximus user file in the layout the program reads
// (460 bytes, little-endian integers, NUL-padded texts), for test boards and
// the example board. Only the fields the program reads are filled; every
// other byte is 0.
#ifndef VANTRY_VCID_USER_RECORD_WRITER_H_
#define VANTRY_VCID_USER_RECORD_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantry {

struct UserFields {
  std::string name;      // at most USER_NAME_SIZE characters
  std::string city;      // at most USER_CITY_SIZE
  std::string phone;     // at most USER_PHONE_SIZE
  std::string password;  // at most USER_PASSWORD_SIZE
  bool passwordIsDigest = false;  // sets USER_FLAG_DIGEST in the flag byte
  bool deleted = false;           // sets USER_FLAG_DELETED: a deleted account
  std::uint16_t lastCallDate = 0;  // DOS date; 0 for a user who never called
  std::uint32_t keys = 0;          // bit set, see parseKeyLetters
  std::uint16_t privilege = 0;  // 0 to 65535; 90 and up is SysOp level
};

// The 460 bytes of one record. Texts longer than their field are cut to it
// (check them with checkUserFields first); a text that fills its field
// whole has no NUL.
std::string encodeUserRecord(const UserFields& fields);

// "" when every text fits its field and holds no NUL; else the reason, e.g.
// "name longer than 36 characters".
[[nodiscard]] std::string checkUserFields(const UserFields& fields);

// The DOS date of "YYYY-MM-DD" (years 1980 to 2107). False for any other
// text or a day that is not in the calendar.
[[nodiscard]] bool parseDosDate(std::string_view text, std::uint16_t& packed);

// The DOS date as "YYYY-MM-DD", or "never" for 0 and "invalid (0x....)" for
// a value that names no day.
std::string formatDosDate(std::uint16_t packed);

// The key bit set of key letters in any order and case: "1"-"8" are bits 0
// to 7, "A"-"X" bits 8 to 31. False on any other character.
[[nodiscard]] bool parseKeyLetters(std::string_view letters, std::uint32_t& keys);

}  // namespace vantry

#endif  // VANTRY_VCID_USER_RECORD_WRITER_H_
