/*
 * Converts between the raw bytes of a user record and UserFields, and between packed dates or key
 * bits and their text. Writer and reader both take their offsets from a UserRecordLayout, so they
 * agree as long as both are handed the same one. Writing does not check: checkUserFields has to
 * come before encodeUserRecord if an over-long text is to be reported instead of cut. The parsers
 * return a bool and write their out parameter on success alone.
 */
#include "users/user_record.h"

#include <cstdio>
#include <cstring>

namespace vantry {
namespace {

constexpr int DOS_YEAR_FIRST = 1980;
constexpr int DOS_YEAR_LAST = 2107;
constexpr int KEY_BITS = 32;
constexpr int DIGIT_KEYS = 8;    // "1"-"8" are bits 0-7
constexpr int LETTER_KEYS = 24;  // "A"-"X" are bits 8-31

void encodeFixed16(std::string& record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void encodeFixed32(std::string& record, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// Replaces as many bytes as the text has, so the record keeps its length and the zeros already
// there end a short text.
void putText(std::string& record, TextField field, std::string_view text) {
  text = text.substr(0, field.size);
  record.replace(field.offset, text.size(), text);
}

std::string checkText(std::string_view what, std::string_view text,
                      std::size_t size) {
  // fieldText stops at the first NUL, so a text holding one would be read back shortened.
  if (text.find('\0') != std::string_view::npos) {
    return std::string(what) + " holds a NUL byte";
  }
  if (text.size() > size) {
    return std::string(what) + " longer than " + std::to_string(size) +
           " characters";
  }
  return {};
}

// The value of exactly `count` decimal digits at `pos`, or -1.
int fixedNumber(std::string_view text, std::size_t pos, std::size_t count) {
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    // The bounds test comes first, so a text that ends early gives -1 instead of a read past its
    // end.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30,
                                   31, 31, 30, 31, 30, 31};
  // The table has February as 28, so leap years are answered before the lookup. The month indexes
  // it unchecked, which is why isValidDate tests the month range before calling here.
  if (month == 2 && isLeapYear(year)) return 29;
  return DAYS[month - 1];
}

}  // namespace

std::uint16_t decodeFixed16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The bytes are widened to unsigned 32 bits before the shift; as an int, a top byte of 0x80 or
// more would reach the sign bit.
std::uint32_t decodeFixed32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) |
         (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The view points into `record` and is good only as long as those bytes are; decodeUserRecord
// copies it into its own strings.
std::string_view fieldText(const unsigned char* record, TextField field) {
  const char* start = reinterpret_cast<const char*>(record + field.offset);
  const void* nul = std::memchr(start, '\0', field.size);
  const std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start)
          : field.size;
  return std::string_view(start, length);
}

UserFields decodeUserRecord(const unsigned char* record,
                            const UserRecordLayout& layout) {
  UserFields fields;
  fields.name.assign(fieldText(record, layout.name));
  fields.city.assign(fieldText(record, layout.city));
  fields.phone.assign(fieldText(record, layout.phone));
  fields.password.assign(fieldText(record, layout.password));
  fields.lastCallDate = decodeFixed16(record + layout.lastCallOffset);
  fields.keys = decodeFixed32(record + layout.keysOffset);
  fields.privilege = decodeFixed16(record + layout.privilegeOffset);
  fields.passwordIsDigest = (record[layout.flagsOffset] & USER_FLAG_DIGEST) != 0;
  fields.deleted = (record[layout.deletedOffset] & USER_FLAG_DELETED) != 0;
  return fields;
}

std::string encodeUserRecord(const UserFields& fields,
                             const UserRecordLayout& layout) {
  std::string record(layout.recordSize, '\0');
  putText(record, layout.name, fields.name);
  putText(record, layout.city, fields.city);
  putText(record, layout.phone, fields.phone);
  putText(record, layout.password, fields.password);
  // Both layouts store 23 here: 460 / 20 exactly, and 468 / 20 with the remainder dropped.
  record[layout.structLengthOffset] = static_cast<char>(layout.recordSize / 20);
  // A user who has called before has answered the first-logon questions.
  if (fields.lastCallDate != 0) {
    record[layout.flags2Offset] = static_cast<char>(USER_FLAG2_CONFIGURED);
  }
  if (fields.passwordIsDigest) {
    record[layout.flagsOffset] =
        static_cast<char>(record[layout.flagsOffset] | USER_FLAG_DIGEST);
  }
  if (fields.deleted) {
    record[layout.deletedOffset] =
        static_cast<char>(record[layout.deletedOffset] | USER_FLAG_DELETED);
  }
  encodeFixed16(record, layout.lastCallOffset, fields.lastCallDate);
  encodeFixed32(record, layout.keysOffset, fields.keys);
  encodeFixed16(record, layout.privilegeOffset, fields.privilege);
  return record;
}

std::string checkUserFields(const UserFields& fields,
                            const UserRecordLayout& layout) {
  // The order of this list decides which reason is given when several texts fail.
  for (const std::string& reason :
       {checkText("name", fields.name, layout.name.size),
        checkText("city", fields.city, layout.city.size),
        checkText("phone", fields.phone, layout.phone.size),
        checkText("password", fields.password, layout.password.size)}) {
    if (!reason.empty()) return reason;
  }
  return {};
}

DosDate decodeDosDate(std::uint16_t packed) {
  DosDate date;
  // 0x5A8F unpacks to day 15, month 4 and year 1980 + 45, so 2025-04-15. The bits can also give
  // day 0, month 0 or months 13 to 15, which isValidDate refuses.
  date.day = packed & 0x1F;
  date.month = (packed >> 5) & 0x0F;
  date.year = DOS_YEAR_FIRST + (packed >> 9);
  return date;
}

std::uint16_t encodeDosDate(const DosDate& date) {
  return static_cast<std::uint16_t>(((date.year - DOS_YEAR_FIRST) << 9) |
                                    (date.month << 5) | date.day);
}

bool isValidDate(const DosDate& date) {
  return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= daysInMonth(date.year, date.month);
}

// Counts days from 1 March of year 0 in eras of 400 years, so leap days
// fall at the end of each counted year.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month,
                           std::int64_t day) {
  // Fold any month into 1-12 first.
  const std::int64_t monthIndex = month - 1;
  // Rounds down, not toward zero: month 0 has index -1 and shifts by -1 to become December of the
  // year before. Month 13 shifts by 1 to January.
  const std::int64_t yearShift =
      monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
  year += yearShift;
  month = monthIndex - 12 * yearShift + 1;

  year -= month <= 2 ? 1 : 0;
  // Subtracting 399 rounds negative years down too: year -1 falls in era -1, and yearOfEra stays
  // within 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31 for
  // April, 306 for January.
  const std::int64_t dayOfYear =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days. 1 January 1970 is 4 eras (584388) plus day 135080, which makes 719468
  // and so gives 0.
  return era * 146097 + dayOfEra - 719468;
}

bool parseDosDate(std::string_view text, std::uint16_t& packed) {
  constexpr std::size_t DATE_LENGTH = 10;  // YYYY-MM-DD
  if (text.size() != DATE_LENGTH || text[4] != '-' || text[7] != '-') return false;
  DosDate date;
  date.year = fixedNumber(text, 0, 4);
  date.month = fixedNumber(text, 5, 2);
  date.day = fixedNumber(text, 8, 2);
  // A field with a non-digit is -1 and fails here. The year bounds also keep the offset within 0
  // to 127, the seven bits the packed form has for it.
  if (date.year < DOS_YEAR_FIRST || date.year > DOS_YEAR_LAST ||
      !isValidDate(date)) {
    return false;
  }
  packed = encodeDosDate(date);
  return true;
}

std::string formatDosDate(std::uint16_t packed) {
  // Tested first, since 0 decodes to month 0 and day 0 and would print as invalid.
  if (packed == 0) return "never";
  const DosDate date = decodeDosDate(packed);
  char text[32];
  if (!isValidDate(date)) {
    std::snprintf(text, sizeof text, "invalid (0x%04X)", packed);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month,
                  date.day);
  }
  return text;
}

std::string keyLettersOf(std::uint32_t keys) {
  std::string letters;
  for (int bit = KEY_BITS - 1; bit >= 0; --bit) {
    if ((keys >> bit) & 1U) {
      letters.push_back(bit >= DIGIT_KEYS
                            ? static_cast<char>('A' + (bit - DIGIT_KEYS))
                            : static_cast<char>('1' + bit));
    }
  }
  return letters;
}

bool isKeyLetter(char c) {
  return (c >= '1' && c < '1' + DIGIT_KEYS) || (c >= 'A' && c < 'A' + LETTER_KEYS);
}

bool parseKeyLetters(std::string_view letters, std::uint32_t& keys) {
  std::uint32_t bits = 0;
  for (char c : letters) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (!isKeyLetter(upper)) return false;
    // Digits sort below letters in ASCII, so one comparison tells them apart. A repeated letter
    // sets the same bit again; "x31a" gives bits 31, 2, 0 and 8, or 0x80000105.
    bits |= upper <= '9' ? 1U << (upper - '1')
                         : 1U << (DIGIT_KEYS + (upper - 'A'));
  }
  keys = bits;
  return true;
}

const UserRecordLayout& userRecordLayout(std::uint32_t recordSize) {
  return recordSize == USER_LAYOUT_468.recordSize ? USER_LAYOUT_468
                                                  : USER_LAYOUT_460;
}

bool userFileFits(std::string_view head, std::uintmax_t size,
                  const UserRecordLayout& layout) {
  // The size cannot always tell the layouts apart: 53820 bytes are 117 records of 460 or 115 of
  // 468. The records in `head` decide then.
  if (size == 0 || size % layout.recordSize != 0) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
  // A partial record at the end of `head` is not looked at; with less than one whole record there,
  // the answer rests on the size alone.
  for (std::size_t at = 0; at + layout.recordSize <= head.size();
       at += layout.recordSize) {
    const unsigned char* record = bytes + at;
    const std::string_view name = fieldText(record, layout.name);
    if (name.empty() || name.size() == layout.name.size) return false;
    for (char c : name) {
      // Taken unsigned, bytes of 128 and up pass; as a signed char they would compare below 32.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127) return false;
    }
    const std::uint16_t lastCall = decodeFixed16(record + layout.lastCallOffset);
    if (lastCall != 0 && !isValidDate(decodeDosDate(lastCall))) return false;
  }
  return true;
}

}  // namespace vantry
