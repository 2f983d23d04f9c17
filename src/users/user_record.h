// The Maximus user record, both ways: where each field stands in a layout,
// reading a field out of a record in place, writing a whole record from its
// fields, DOS dates and key letters. The user file reader, vcid mkusers,
// vcid users and vcid config, the test builders and the benchmark fixtures
// all go through here, so a field's place is written down once.
#ifndef VANTRY_USERS_USER_RECORD_H_
#define VANTRY_USERS_USER_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantry {

// A text field: its first byte and its size. A text that fills the field
// whole has no NUL.
struct TextField {
  std::size_t offset;
  std::size_t size;
};

// Where the fields this program reads stand in one record layout. Integers
// are little-endian: 16 bits for the dates and the privilege, 32 for keys.
struct UserRecordLayout {
  std::size_t recordSize;
  TextField name;
  TextField city;
  TextField phone;
  TextField password;
  std::size_t flagsOffset;    // one byte; USER_FLAG_DIGEST marks a digest
  // One byte (the low byte of a 16-bit word); USER_FLAG2_CONFIGURED marks a
  // user who has called before and answered the logon questions.
  std::size_t flags2Offset;
  // One byte: the record size divided by 20. Maximus refuses to start on a
  // user file whose first record holds another value there.
  std::size_t structLengthOffset;
  std::size_t deletedOffset;  // one byte; USER_FLAG_DELETED marks a deleted account
  std::size_t lastCallOffset;
  std::size_t keysOffset;
  std::size_t privilegeOffset;
};

inline constexpr unsigned char USER_FLAG_DIGEST = 0x40;  // password is a digest
// Maximus asks a user without this bit its first-logon questions (screen
// controls and the like) before the logon completes.
inline constexpr unsigned char USER_FLAG2_CONFIGURED = 0x40;
// Maximus marks a deleted account with this bit and refuses its logon.
inline constexpr unsigned char USER_FLAG_DELETED = 0x01;

// The 460-byte record of Maximus 3.
inline constexpr UserRecordLayout USER_LAYOUT_460 = {
    .recordSize = 460,
    .name = {0, 36},
    .city = {36, 36},
    .phone = {93, 15},
    .password = {112, 16},
    .flagsOffset = 135,
    .flags2Offset = 138,
    .structLengthOffset = 161,
    .deletedOffset = 164,
    .lastCallOffset = 192,
    .keysOffset = 196,
    .privilegeOffset = 404,
};

// The same record as Maximus built for 64-bit Linux writes it: there the
// record is not packed, so the compiler aligns each 16- and 32-bit field to
// its size and the fields after the first misaligned one move on. The texts
// keep their places.
inline constexpr UserRecordLayout USER_LAYOUT_468 = {
    .recordSize = 468,
    .name = {0, 36},
    .city = {36, 36},
    .phone = {93, 15},
    .password = {112, 16},
    .flagsOffset = 136,
    .flags2Offset = 140,
    .structLengthOffset = 163,
    .deletedOffset = 166,
    .lastCallOffset = 194,
    .keysOffset = 200,
    .privilegeOffset = 412,
};

// The layout whose records are `recordSize` bytes long (USER_BBS_RECORD):
// USER_LAYOUT_468 for 468, USER_LAYOUT_460 for every other value.
const UserRecordLayout& userRecordLayout(std::uint32_t recordSize);

// True when `size` bytes of user file, whose first records `head` holds,
// read as whole records of `layout` whose names are printable texts ended
// inside their field and whose last-call dates are 0 or days of the
// calendar. A file Maximus wrote fits the layout of its build and, past a
// few records, not the other one.
[[nodiscard]] bool userFileFits(std::string_view head, std::uintmax_t size,
                                const UserRecordLayout& layout);

// The layout the program reads by default, and its fields by name.
inline constexpr const UserRecordLayout& USER_LAYOUT = USER_LAYOUT_460;
inline constexpr std::size_t USER_RECORD_SIZE = USER_LAYOUT.recordSize;
inline constexpr std::size_t USER_NAME_OFFSET = USER_LAYOUT.name.offset;
inline constexpr std::size_t USER_NAME_SIZE = USER_LAYOUT.name.size;
inline constexpr std::size_t USER_CITY_OFFSET = USER_LAYOUT.city.offset;
inline constexpr std::size_t USER_CITY_SIZE = USER_LAYOUT.city.size;
inline constexpr std::size_t USER_PHONE_OFFSET = USER_LAYOUT.phone.offset;
inline constexpr std::size_t USER_PHONE_SIZE = USER_LAYOUT.phone.size;
inline constexpr std::size_t USER_PASSWORD_OFFSET = USER_LAYOUT.password.offset;
inline constexpr std::size_t USER_PASSWORD_SIZE = USER_LAYOUT.password.size;
inline constexpr std::size_t USER_FLAGS_OFFSET = USER_LAYOUT.flagsOffset;
inline constexpr std::size_t USER_DELETED_OFFSET = USER_LAYOUT.deletedOffset;
inline constexpr std::size_t USER_LAST_CALL_OFFSET = USER_LAYOUT.lastCallOffset;
inline constexpr std::size_t USER_KEYS_OFFSET = USER_LAYOUT.keysOffset;
inline constexpr std::size_t USER_PRIVILEGE_OFFSET = USER_LAYOUT.privilegeOffset;

// The fields of one record, as this program reads and writes them.
struct UserFields {
  std::string name{};      // at most layout.name.size characters
  std::string city{};      // at most layout.city.size
  std::string phone{};     // at most layout.phone.size
  std::string password{};  // at most layout.password.size
  std::uint16_t lastCallDate = 0;  // DOS date; 0 for a user who never called
  std::uint32_t keys = 0;          // bit set, see parseKeyLetters
  std::uint16_t privilege = 0;     // 0 to 65535; 90 and up is SysOp level
  bool passwordIsDigest = false;   // sets USER_FLAG_DIGEST in the flag byte
  bool deleted = false;            // sets USER_FLAG_DELETED: a deleted account

  friend bool operator==(const UserFields&, const UserFields&) = default;
};

// Little-endian integers at `bytes`.
std::uint16_t decodeFixed16(const unsigned char* bytes);
std::uint32_t decodeFixed32(const unsigned char* bytes);

// The text of a field of `record`: up to its first NUL, never past its end.
std::string_view fieldText(const unsigned char* record, TextField field);

// Every field of one record of `layout` at `record`.
UserFields decodeUserRecord(const unsigned char* record,
                            const UserRecordLayout& layout = USER_LAYOUT);

// The bytes of one record: texts longer than their field are cut to it
// (check them with checkUserFields first), every other byte is 0.
std::string encodeUserRecord(const UserFields& fields,
                             const UserRecordLayout& layout = USER_LAYOUT);

// "" when every text fits its field and holds no NUL; else the reason, e.g.
// "name longer than 36 characters".
[[nodiscard]] std::string checkUserFields(
    const UserFields& fields, const UserRecordLayout& layout = USER_LAYOUT);

// The date fields of a DOS (FAT) date: bits 0-4 day, 5-8 month, 9-15 years
// since 1980.
struct DosDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
DosDate decodeDosDate(std::uint16_t packed);

// The packed form of `date`, without any check: years before 1980 or a day
// that is not in the calendar give what the bits make of them.
std::uint16_t encodeDosDate(const DosDate& date);

// True when `date` names a day of the calendar (month 1-12, day within its
// month, leap years counted).
bool isValidDate(const DosDate& date);

// Days since 1 January 1970 of a proleptic Gregorian date (any month value:
// months outside 1-12 roll into the neighbouring years).
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day);

// The DOS date of "YYYY-MM-DD" (years 1980 to 2107). False for any other
// text or a day that is not in the calendar.
[[nodiscard]] bool parseDosDate(std::string_view text, std::uint16_t& packed);

// The DOS date as "YYYY-MM-DD", or "never" for 0 and "invalid (0x....)" for
// a value that names no day.
std::string formatDosDate(std::uint16_t packed);

// The key letters of a key set, highest bit first: "X" down to "A", then
// "8" down to "1" (keys 1, 3 and A give "A31").
std::string keyLettersOf(std::uint32_t keys);

// The key bit set of key letters in any order and case: "1"-"8" are bits 0
// to 7, "A"-"X" bits 8 to 31. False on any other character.
[[nodiscard]] bool parseKeyLetters(std::string_view letters, std::uint32_t& keys);

// True for a character that names a key: "1"-"8" or "A"-"X".
bool isKeyLetter(char c);

}  // namespace vantry

#endif  // VANTRY_USERS_USER_RECORD_H_
