#include "users/user_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "config/settings.h"
#include "core/phone_number.h"
#include "text/text.h"

namespace vantry {
namespace {

std::uint16_t decodeFixed16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t decodeFixed32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) |
         (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The text of a fixed field: up to its first NUL, never past its end.
std::string_view fieldText(const unsigned char* record, std::size_t offset,
                           std::size_t size) {
  const char* start = reinterpret_cast<const char*>(record + offset);
  const void* nul = std::memchr(start, '\0', size);
  std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start)
          : size;
  return std::string_view(start, length);
}

// The decimal digits of a fixed text field (up to its NUL, never past its
// end), taken one by one as a comparison asks for them.
class PhoneDigits {
 public:
  PhoneDigits(const unsigned char* field, std::size_t size)
      : next_(field), end_(field + size) {}

  // True when the digits from position `at` (from 0) on begin with `text`.
  bool matchAt(std::size_t at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!haveDigit(at + i) ||
          digits_[at + i] != static_cast<unsigned char>(text[i])) {
        return false;
      }
    }
    return true;
  }

 private:
  bool haveDigit(std::size_t index) {
    while (count_ <= index) {
      if (next_ == end_ || *next_ == 0) return false;
      const unsigned char c = *next_++;
      digits_[count_] = c;
      count_ += static_cast<unsigned char>(c - '0') < 10 ? 1 : 0;
    }
    return true;
  }

  const unsigned char* next_;
  const unsigned char* end_;
  unsigned char digits_[USER_PHONE_SIZE];
  std::size_t count_ = 0;
};

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30,
                                   31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  return DAYS[month - 1];
}

inline constexpr int DOS_YEAR_BASE = 1980;
inline constexpr int KEY_BITS = 32;
inline constexpr int DIGIT_KEY_BITS = 8;  // bits 0-7 are the keys "1"-"8"

}  // namespace

DosDate decodeDosDate(std::uint16_t packed) {
  DosDate date;
  date.day = packed & 0x1F;
  date.month = (packed >> 5) & 0x0F;
  date.year = DOS_YEAR_BASE + (packed >> 9);
  return date;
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
  const std::int64_t yearShift =
      monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
  year += yearShift;
  month = monthIndex - 12 * yearShift + 1;

  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

UserFile::UserFile(const std::string& fileName, std::string_view countryCode,
                   std::string_view areaCode)
    : stream_(fileName, std::ios::in | std::ios::binary),
      countryCode_(countryCode.substr(0, DIAL_CODE_MAX)),
      areaCode_(areaCode.substr(0, DIAL_CODE_MAX)) {
  // A name that opens but cannot be read (a directory) leaves the stream
  // bad here, so it counts as not open. An empty file only reaches its end.
  if (stream_.is_open()) stream_.peek();
}

bool UserFile::isOpen() const { return !stream_.fail(); }

bool UserFile::nextRecord() {
  if (blockFill_ - blockUsed_ < USER_RECORD_SIZE) {
    // The block is used up; a remainder shorter than a record can only be
    // the short last piece of the file, which is never examined.
    if (stream_.fail()) return false;
    if (block_.empty()) block_.resize(USER_RECORD_SIZE * USER_RECORDS_PER_READ);
    stream_.read(reinterpret_cast<char*>(block_.data()),
                 static_cast<std::streamsize>(block_.size()));
    blockFill_ = static_cast<std::size_t>(stream_.gcount());
    blockUsed_ = 0;
    if (blockFill_ < USER_RECORD_SIZE) return false;
  }
  current_ = block_.data() + blockUsed_;
  blockUsed_ += USER_RECORD_SIZE;
  return true;
}

bool UserFile::phoneMatches(std::string_view key) const {
  if (key.empty()) return false;
  // The reduced digits must begin with the key: without a leading home
  // country code, then a leading home area code (an empty code removes
  // nothing). Most records differ within their first few digits, so the
  // digits of the phone field are taken only as far as the comparison needs.
  PhoneDigits digits(current_ + USER_PHONE_OFFSET, USER_PHONE_SIZE);
  std::size_t at = 0;
  if (digits.matchAt(at, countryCode_)) at += countryCode_.size();
  if (digits.matchAt(at, areaCode_)) at += areaCode_.size();
  return digits.matchAt(at, key);
}

void UserFile::selectCurrent() {
  userName_.assign(fieldText(current_, USER_NAME_OFFSET, USER_NAME_SIZE));
  userPassword_.assign(
      fieldText(current_, USER_PASSWORD_OFFSET, USER_PASSWORD_SIZE));
  passwordIsDigest_ = (current_[USER_FLAGS_OFFSET] & USER_FLAG_DIGEST) != 0;
  userPrivilege_ = decodeFixed16(current_ + USER_PRIVILEGE_OFFSET);
  userLastCallDate_ = decodeFixed16(current_ + USER_LAST_CALL_OFFSET);
  userKeys_ = decodeFixed32(current_ + USER_KEYS_OFFSET);
}

int UserFile::readNextRecord(std::string_view key) {
  if (!nextRecord()) return 0;
  ++recordCounter_;
  recordMatched_ = !currentDeleted() && phoneMatches(key);
  if (recordMatched_) {
    // The count only has to tell none, one and several apart: it stops at
    // its top instead of wrapping round to zero.
    if (matchCount_ < std::numeric_limits<std::int16_t>::max()) ++matchCount_;
    // A later record with the same last-call date wins.
    if (decodeFixed16(current_ + USER_LAST_CALL_OFFSET) >= userLastCallDate_) {
      selectCurrent();
    }
  }
  return 1;
}

std::string UserFile::currentName() const {
  if (current_ == nullptr) return {};
  return std::string(fieldText(current_, USER_NAME_OFFSET, USER_NAME_SIZE));
}

std::string UserFile::currentPhone() const {
  if (current_ == nullptr) return {};
  return std::string(fieldText(current_, USER_PHONE_OFFSET, USER_PHONE_SIZE));
}

std::string UserFile::currentPhoneKey() const {
  PhoneNumber reduction;
  return reduction.stripHomePrefix(digitsOnly(currentPhone()), countryCode_,
                                   areaCode_);
}

std::uint16_t UserFile::currentLastCallDate() const {
  return current_ == nullptr ? 0 : decodeFixed16(current_ + USER_LAST_CALL_OFFSET);
}

std::uint32_t UserFile::currentKeys() const {
  return current_ == nullptr ? 0 : decodeFixed32(current_ + USER_KEYS_OFFSET);
}

std::uint16_t UserFile::currentPrivilege() const {
  return current_ == nullptr ? 0 : decodeFixed16(current_ + USER_PRIVILEGE_OFFSET);
}

bool UserFile::currentDeleted() const {
  return current_ != nullptr && (current_[USER_DELETED_OFFSET] & USER_FLAG_DELETED) != 0;
}

bool UserFile::currentPasswordIsDigest() const {
  return current_ != nullptr && (current_[USER_FLAGS_OFFSET] & USER_FLAG_DIGEST) != 0;
}

std::string UserFile::currentCity() const {
  if (current_ == nullptr) return {};
  return std::string(fieldText(current_, USER_CITY_OFFSET, USER_CITY_SIZE));
}

bool UserFile::holdsKeys(std::string_view toggle) {
  keyLetters_ = keyLettersOf(userKeys_);
  keysHeld_ = std::all_of(toggle.begin(), toggle.end(), [this](char key) {
    return keyLetters_.find(key) != std::string::npos;
  });
  return keysHeld_;
}

std::int32_t UserFile::lastCallAge(const std::tm& today) {
  lastCallAge_ =
      lastCallAgeOf(static_cast<std::uint16_t>(userLastCallDate_), today);
  return lastCallAge_;
}

std::string keyLettersOf(std::uint32_t keys) {
  std::string letters;
  for (int bit = KEY_BITS - 1; bit >= 0; --bit) {
    if ((keys >> bit) & 1U) {
      letters.push_back(bit >= DIGIT_KEY_BITS
                            ? static_cast<char>('A' + (bit - DIGIT_KEY_BITS))
                            : static_cast<char>('1' + bit));
    }
  }
  return letters;
}

std::int32_t lastCallAgeOf(std::uint16_t lastCallDate, const std::tm& today) {
  const DosDate last = decodeDosDate(lastCallDate);
  if (!isValidDate(last)) return UserFile::INVALID_DATE_AGE;
  return static_cast<std::int32_t>(
      daysFromCivil(today.tm_year + 1900LL, today.tm_mon + 1LL, today.tm_mday) -
      daysFromCivil(last.year, last.month, last.day));
}

}  // namespace vantry
