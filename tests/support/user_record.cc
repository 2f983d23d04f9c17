#include "support/user_record.h"

#include <algorithm>

#include "platform/platform.h"
#include "users/user_file.h"

namespace vantry::testing {
namespace {

void putText(std::string& record, std::size_t offset, std::size_t size,
             const std::string& text) {
  record.replace(offset, std::min(size, text.size()), text, 0,
                 std::min(size, text.size()));
}

void putFixed16(std::string& record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>(value >> 8);
}

void putFixed32(std::string& record, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

std::string userRecord(const UserRecordFields& fields) {
  std::string record(USER_RECORD_SIZE, '\0');
  putText(record, USER_NAME_OFFSET, USER_NAME_SIZE, fields.name);
  putText(record, USER_CITY_OFFSET, USER_CITY_SIZE, fields.city);
  putText(record, USER_PHONE_OFFSET, USER_PHONE_SIZE, fields.phone);
  putText(record, USER_PASSWORD_OFFSET, USER_PASSWORD_SIZE, fields.password);
  if (fields.passwordDigest) {
    record[USER_FLAGS_OFFSET] = static_cast<char>(USER_FLAG_DIGEST);
  }
  if (fields.deleted) {
    record[USER_DELETED_OFFSET] = static_cast<char>(USER_FLAG_DELETED);
  }
  putFixed16(record, USER_LAST_CALL_OFFSET, fields.lastCallDate);
  putFixed32(record, USER_KEYS_OFFSET, fields.keys);
  putFixed16(record, USER_PRIVILEGE_OFFSET, fields.privilege);
  return record;
}

std::string userFileBytes(const std::vector<UserRecordFields>& records) {
  std::string bytes;
  for (const UserRecordFields& fields : records) bytes += userRecord(fields);
  return bytes;
}

std::uint16_t dosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

std::uint16_t dosDateDaysBefore(std::time_t now, int daysBefore) {
  std::tm day = localTime(now);
  day.tm_mday -= daysBefore;
  day.tm_hour = 12;  // midday keeps clear of any daylight-saving shift
  day.tm_isdst = -1;
  makeLocalTime(day);
  return dosDate(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
}

}  // namespace vantry::testing
