#include "users/user_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "config/settings.h"
#include "core/phone_number.h"
#include "text/text.h"

namespace vantry {
namespace {

// The decimal digits of a fixed text field (up to its NUL, never past its
// end), taken one by one as a comparison asks for them.
class PhoneDigits {
 public:
  PhoneDigits(const unsigned char* field, std::size_t size)
      : next_(field), end_(field + (size < FIELD_MAX ? size : FIELD_MAX)) {}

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
  static constexpr std::size_t FIELD_MAX = 64;  // longer than any phone field
  unsigned char digits_[FIELD_MAX];
  std::size_t count_ = 0;
};

}  // namespace

bool phoneFieldMatches(const unsigned char* field, std::size_t size,
                       std::string_view key, std::string_view countryCode,
                       std::string_view areaCode) {
  if (key.empty()) return false;
  // The reduced digits must begin with the key: without a leading home
  // country code, then a leading home area code (an empty code removes
  // nothing). Most records differ within their first few digits, so the
  // digits of the phone field are taken only as far as the comparison needs.
  PhoneDigits digits(field, size);
  std::size_t at = 0;
  if (digits.matchAt(at, countryCode)) at += countryCode.size();
  if (digits.matchAt(at, areaCode)) at += areaCode.size();
  return digits.matchAt(at, key);
}

PhoneScreen::PhoneScreen(std::string_view key, std::string_view countryCode,
                         std::string_view areaCode)
    : keyStart_(startOf(key)) {
  if (key.empty()) return;  // an empty key matches nothing
  const std::string_view none;
  const std::string_view starts[4][2] = {
      {none, none}, {countryCode, none}, {areaCode, none}, {countryCode, areaCode}};
  for (const auto& codes : starts) {
    // The first two characters of the codes followed by the key.
    char first[2] = {};
    std::size_t count = 0;
    for (std::string_view part : {codes[0], codes[1], key}) {
      for (std::size_t i = 0; i < part.size() && count < 2; ++i) first[count++] = part[i];
    }
    const unsigned high = static_cast<unsigned char>(first[0] - '0');
    if (high > 9) continue;  // no field's digits begin with it
    if (count == 1) {
      for (unsigned low = 0; low <= NO_DIGIT; ++low) {
        starts_[high * STARTS_PER_DIGIT + low] = true;
      }
      continue;
    }
    const unsigned low = static_cast<unsigned char>(first[1] - '0');
    if (low <= 9) starts_[high * STARTS_PER_DIGIT + low] = true;
  }
}

UserFile::UserFile(const std::string& fileName, std::string_view countryCode,
                   std::string_view areaCode, const UserRecordLayout& layout)
    : layout_(layout),
      stream_(fileName),
      countryCode_(countryCode.substr(0, DIAL_CODE_MAX)),
      areaCode_(areaCode.substr(0, DIAL_CODE_MAX)) {
  // The first block is read here: a file that opens but cannot be read
  // leaves the stream failed, so it counts as not open. An empty or short
  // file only reaches its end, which the scan finds again.
  if (stream_.isOpen()) {
    // The scan reads the file once from start to end.
    stream_.adviseSequential();
    fillBlock();
    if (stream_.readFailed()) {
      stream_.setstate(std::ios::failbit);
    } else {
      stream_.clear();
    }
  }
}

bool UserFile::isOpen() const { return !stream_.fail(); }

bool UserFile::fillBlock() {
  if (stream_.fail()) return false;
  std::size_t wanted = layout_.recordSize * USER_RECORDS_PER_READ;
  if (!block_) {
    // The first read fetches what the file holds, when the file can tell
    // (a regular file can; a device may not), rounded up to a whole record
    // so that the end of the file shows in the same read.
    const std::streamsize left = stream_.rdbuf()->in_avail();
    if (left > 0) {
      const std::size_t records =
          static_cast<std::size_t>(left) / layout_.recordSize + 1;
      wanted = std::min(wanted, records * layout_.recordSize);
    } else if (left < 0) {
      wanted = layout_.recordSize;  // an empty file
    }
  }
  if (wanted > blockSize_) {
    block_.reset(new unsigned char[wanted]);
    blockSize_ = wanted;
  }
  stream_.read(reinterpret_cast<char*>(block_.get()),
               static_cast<std::streamsize>(blockSize_));
  blockFill_ = static_cast<std::size_t>(stream_.gcount());
  blockUsed_ = 0;
  return blockFill_ >= layout_.recordSize;
}

bool UserFile::nextRecord() {
  // When the block is used up, a remainder shorter than a record can only
  // be the short last piece of the file, which is never examined.
  if (blockFill_ - blockUsed_ < layout_.recordSize && !fillBlock()) return false;
  current_ = block_.get() + blockUsed_;
  blockUsed_ += layout_.recordSize;
  return true;
}

bool UserFile::phoneMatches(std::string_view key) {
  if (!screen_.serves(key)) screen_ = PhoneScreen(key, countryCode_, areaCode_);
  const unsigned char* field = current_ + layout_.phone.offset;
  // Most records are told apart by their first two digits alone.
  return screen_.mayMatch(field, layout_.phone.size) &&
         phoneFieldMatches(field, layout_.phone.size, key, countryCode_, areaCode_);
}

void UserFile::selectCurrent() {
  userName_.assign(fieldText(current_, layout_.name));
  userPassword_.assign(
      fieldText(current_, layout_.password));
  passwordIsDigest_ = (current_[layout_.flagsOffset] & USER_FLAG_DIGEST) != 0;
  userPrivilege_ = decodeFixed16(current_ + layout_.privilegeOffset);
  userLastCallDate_ = decodeFixed16(current_ + layout_.lastCallOffset);
  userKeys_ = decodeFixed32(current_ + layout_.keysOffset);
}

int UserFile::readNextRecord(std::string_view key) {
  if (!nextRecord()) return 0;
  ++recordCounter_;
  recordMatched_ = !currentDeleted() && phoneMatches(key);
  if (keepMatches_ && (recordMatched_ || (currentDeleted() && phoneMatches(key)))) {
    matches_.push_back(
        Match{recordCounter_, decodeUserRecord(current_, layout_), currentPhoneKey()});
  }
  if (recordMatched_) {
    // The count only has to tell none, one and several apart: it stops at
    // its top instead of wrapping round to zero.
    if (matchCount_ < std::numeric_limits<std::int16_t>::max()) ++matchCount_;
    // A later record with the same last-call date wins.
    if (decodeFixed16(current_ + layout_.lastCallOffset) >= userLastCallDate_) {
      selectCurrent();
    }
  }
  return 1;
}

std::string UserFile::currentName() const {
  if (current_ == nullptr) return {};
  return std::string(fieldText(current_, layout_.name));
}

std::string UserFile::currentPhone() const {
  if (current_ == nullptr) return {};
  return std::string(fieldText(current_, layout_.phone));
}

UserFields UserFile::currentFields() const {
  return current_ == nullptr ? UserFields{} : decodeUserRecord(current_, layout_);
}

std::string UserFile::currentPhoneKey() const {
  PhoneNumber reduction;
  return reduction.stripHomePrefix(digitsOnly(currentPhone()), countryCode_,
                                   areaCode_);
}

std::uint16_t UserFile::currentLastCallDate() const {
  return current_ == nullptr ? 0 : decodeFixed16(current_ + layout_.lastCallOffset);
}

std::uint32_t UserFile::currentKeys() const {
  return current_ == nullptr ? 0 : decodeFixed32(current_ + layout_.keysOffset);
}

std::uint16_t UserFile::currentPrivilege() const {
  return current_ == nullptr ? 0 : decodeFixed16(current_ + layout_.privilegeOffset);
}

bool UserFile::currentDeleted() const {
  return current_ != nullptr && (current_[layout_.deletedOffset] & USER_FLAG_DELETED) != 0;
}

bool UserFile::currentPasswordIsDigest() const {
  return current_ != nullptr && (current_[layout_.flagsOffset] & USER_FLAG_DIGEST) != 0;
}

std::string UserFile::currentCity() const {
  if (current_ == nullptr) return {};
  return std::string(fieldText(current_, layout_.city));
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

std::int32_t lastCallAgeOf(std::uint16_t lastCallDate, const std::tm& today) {
  const DosDate last = decodeDosDate(lastCallDate);
  if (!isValidDate(last)) return UserFile::INVALID_DATE_AGE;
  return static_cast<std::int32_t>(
      daysFromCivil(today.tm_year + 1900LL, today.tm_mon + 1LL, today.tm_mday) -
      daysFromCivil(last.year, last.month, last.day));
}

}  // namespace vantry
