/*
 * Turns a UserFields into the bytes of one user file record, and converts its date and key set
 * between text and packed form. encodeUserRecord starts from a string of NULs and overwrites
 * fields at fixed offsets, so what it does not touch stays 0. It reports no errors;
 * checkUserFields does that in a separate call. The two parsers write their output argument only
 * on success, so a refused text leaves the caller's value as it was.
 */
#include "vcid/user_record_writer.h"

#include <cstdio>

#include "users/user_file.h"

namespace vantry {
namespace {

// A DOS date keeps the year in seven bits counted from 1980, so 1980 + 127 = 2107 is the last one.
constexpr int DOS_YEAR_FIRST = 1980;
constexpr int DOS_YEAR_LAST = 2107;
constexpr int DIGIT_KEYS = 8;     // "1"-"8" are bits 0-7
constexpr int LETTER_KEYS = 24;   // "A"-"X" are bits 8-31

// Shifts, not a memory copy, give low byte first on any host: 0x5C5B is stored as 5B 5C.
void encodeFixed16(std::string& record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void encodeFixed32(std::string& record, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

void putText(std::string& record, std::size_t offset, std::size_t size,
             std::string_view text) {
  // Cut first, so that replace() swaps equal lengths; a longer text would make the record grow and
  // shift the fields after it.
  text = text.substr(0, size);
  record.replace(offset, text.size(), text);
}

std::string checkText(std::string_view what, std::string_view text,
                      std::size_t size) {
  // In a NUL-padded field an inner NUL would pass for the end of the text.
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
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string encodeUserRecord(const UserFields& fields) {
  std::string record(USER_RECORD_SIZE, '\0');
  putText(record, USER_NAME_OFFSET, USER_NAME_SIZE, fields.name);
  putText(record, USER_CITY_OFFSET, USER_CITY_SIZE, fields.city);
  putText(record, USER_PHONE_OFFSET, USER_PHONE_SIZE, fields.phone);
  putText(record, USER_PASSWORD_OFFSET, USER_PASSWORD_SIZE, fields.password);
  if (fields.passwordIsDigest) {
    record[USER_FLAGS_OFFSET] = static_cast<char>(USER_FLAG_DIGEST);
  }
  if (fields.deleted) {
    record[USER_DELETED_OFFSET] = static_cast<char>(USER_FLAG_DELETED);
  }
  encodeFixed16(record, USER_LAST_CALL_OFFSET, fields.lastCallDate);
  encodeFixed32(record, USER_KEYS_OFFSET, fields.keys);
  encodeFixed16(record, USER_PRIVILEGE_OFFSET, fields.privilege);
  return record;
}

std::string checkUserFields(const UserFields& fields) {
  // All four checks are made before the loop starts; the first reason in field order is returned.
  for (const std::string& reason :
       {checkText("name", fields.name, USER_NAME_SIZE),
        checkText("city", fields.city, USER_CITY_SIZE),
        checkText("phone", fields.phone, USER_PHONE_SIZE),
        checkText("password", fields.password, USER_PASSWORD_SIZE)}) {
    if (!reason.empty()) return reason;
  }
  return {};
}

bool parseDosDate(std::string_view text, std::uint16_t& packed) {
  constexpr std::size_t DATE_LENGTH = 10;  // YYYY-MM-DD
  // The length is tested first, so the indexes 4 and 7 exist.
  if (text.size() != DATE_LENGTH || text[4] != '-' || text[7] != '-') return false;
  DosDate date;
  date.year = fixedNumber(text, 0, 4);
  date.month = fixedNumber(text, 5, 2);
  date.day = fixedNumber(text, 8, 2);
  // A year that was no number is -1 and fails here as well.
  if (date.year < DOS_YEAR_FIRST || date.year > DOS_YEAR_LAST ||
      !isValidDate(date)) {
    return false;
  }
  // 2026-02-27 packs as 46 << 9 | 2 << 5 | 27 = 23643, or 0x5C5B.
  packed = static_cast<std::uint16_t>(((date.year - DOS_YEAR_FIRST) << 9) |
                                      (date.month << 5) | date.day);
  return true;
}

std::string formatDosDate(std::uint16_t packed) {
  // Month and day 0 name no day, so 0 has to be caught before the validity test.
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

bool parseKeyLetters(std::string_view letters, std::uint32_t& keys) {
  std::uint32_t bits = 0;
  for (char c : letters) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    // '0' and '9' fall outside both ranges and are refused, as are 'Y' and 'Z'.
    if (upper >= '1' && upper < '1' + DIGIT_KEYS) {
      bits |= 1U << (upper - '1');
    } else if (upper >= 'A' && upper < 'A' + LETTER_KEYS) {
      // 'x' becomes 'X', 23 places after 'A', and sets bit 31; the unsigned 1U makes that shift
      // well defined. A repeated letter changes nothing.
      bits |= 1U << (DIGIT_KEYS + (upper - 'A'));
    } else {
      return false;
    }
  }
  keys = bits;
  return true;
}

}  // namespace vantry
