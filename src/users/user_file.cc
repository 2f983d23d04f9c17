#include "users/user_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>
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
  static constexpr std::size_t FIELD_MAX = PhoneMatcher::PHONE_FIELD_MOST;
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

PhoneMatcher::PhoneMatcher(std::string_view key, std::string_view countryCode,
                           std::string_view areaCode)
    : built_(true), key_(key), countryCode_(countryCode), areaCode_(areaCode) {
  if (key.empty()) return;  // an empty key matches nothing
  // A field matches when its digits begin with one of these ends, the codes
  // that lead being stripped. While the digits read so far are a proper
  // beginning of an end the answer is open; once they are not, no further
  // digit can change it (a code or the key that the digits could still
  // complete would make them a proper beginning of an end), so the answer
  // is that of the digits read so far.
  const std::string ends[] = {key_, countryCode_ + key_, areaCode_ + key_,
                              countryCode_ + areaCode_ + key_};
  constexpr std::size_t ENDS = std::size(ends);
  const auto beginsWith = [](std::string_view text, std::string_view start) {
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
  };
  const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };

  // The open states: the proper beginnings of the ends made of digits, one
  // state for equal beginnings. stateOf[end] holds the state of each of its
  // beginnings, by length.
  std::vector<std::string_view> states;
  std::vector<std::size_t> stateOf[ENDS];
  for (std::size_t end = 0; end < ENDS; ++end) {
    const std::string_view text = ends[end];
    for (std::size_t length = 0; length < text.size(); ++length) {
      if (length > 0 && !isDigit(text[length - 1])) break;
      const std::string_view digits = text.substr(0, length);
      std::size_t state = states.size();
      for (std::size_t earlier = 0; earlier < end; ++earlier) {
        if (stateOf[earlier].size() > length && beginsWith(ends[earlier], digits)) {
          state = stateOf[earlier][length];
          break;
        }
      }
      if (state == states.size()) states.push_back(digits);
      stateOf[end].push_back(state);
    }
  }
  if (states.size() > MOST_STATES) {
    byComparison_ = true;
    return;
  }

  const auto answer = [this](std::string_view digits) {
    const bool match = phoneFieldMatches(reinterpret_cast<const unsigned char*>(digits.data()),
                                         digits.size(), key_, countryCode_, areaCode_);
    return static_cast<std::uint16_t>(match ? ACCEPT : REJECT);
  };
  // Every entry is written below.
  table_.reset(new std::uint16_t[states.size() * COLUMNS]);
  std::string next;
  for (std::size_t state = 0; state < states.size(); ++state) {
    const std::string_view digits = states[state];
    const std::size_t length = digits.size();
    std::uint16_t* row = table_.get() + state * COLUMNS;
    // Any byte but a digit leaves the digits as they are; a NUL ends them.
    std::fill(row, row + COLUMNS, static_cast<std::uint16_t>(state * COLUMNS));
    row[0] = answer(digits);
    // A digit that leads to no open state settles the answer, which can
    // only be a match when an end is complete within the digits then read:
    // one already within them, or one the digit completes.
    bool endWithin = false;
    for (const std::string& end : ends) endWithin = endWithin || beginsWith(digits, end);
    next.assign(digits);
    next.push_back('0');
    for (char digit = '0'; digit <= '9'; ++digit) {
      next.back() = digit;
      row[COLUMN_OF[static_cast<unsigned char>(digit)]] =
          endWithin ? answer(next) : static_cast<std::uint16_t>(REJECT);
    }
    // The ends that go on through these digits.
    for (std::size_t end = 0; end < ENDS; ++end) {
      if (stateOf[end].size() <= length || stateOf[end][length] != state) continue;
      const char digit = ends[end][length];
      if (!isDigit(digit)) continue;
      std::uint16_t& step = row[COLUMN_OF[static_cast<unsigned char>(digit)]];
      if (stateOf[end].size() > length + 1) {
        step = static_cast<std::uint16_t>(stateOf[end][length + 1] * COLUMNS);
      } else if (!endWithin && step >= SETTLED) {  // complete, and no open state
        next.back() = digit;
        step = answer(next);
      }
    }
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
  // The next read overwrites the block, so the record in hand goes with
  // it: after the end of the file there is no current record.
  current_ = nullptr;
  if (stream_.fail()) return false;
  if (!block_) {
    // The block is sized at the first read, to what the file holds when
    // the file can tell (a regular file can; a device may not), rounded up
    // to a whole record so that the end of the file shows in the same read.
    std::size_t records = USER_RECORDS_PER_READ;
    const std::streamsize left = stream_.rdbuf()->in_avail();
    if (left > 0) {
      const std::size_t held = static_cast<std::size_t>(left) / layout_.recordSize + 1;
      if (held <= USER_FILE_LARGE_RECORDS) records = USER_RECORDS_PER_SMALL_READ;
      records = std::min(records, held);
    } else if (left < 0) {
      records = 1;  // an empty file
    }
    blockSize_ = records * layout_.recordSize;
    block_.reset(new unsigned char[blockSize_]);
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
  examineCurrent(key);
  return 1;
}

std::size_t UserFile::recordsPassedOver(const unsigned char* first,
                                        std::size_t count) const {
  std::size_t record = 0;
  const std::uint16_t* table = matcher_.table();
  if (table == nullptr) {
    // A key too long for the table: each field goes to the full comparison.
    const auto field = [this](const unsigned char* at) { return at + layout_.phone.offset; };
    for (; record < count; ++record, first += layout_.recordSize) {
      const bool deleted = (first[layout_.deletedOffset] & USER_FLAG_DELETED) != 0;
      if ((keepMatches_ || !deleted) &&
          matcher_.matches(field(first), std::min(layout_.phone.size,
                                                  PhoneMatcher::PHONE_FIELD_MOST))) {
        break;
      }
    }
    return record;
  }
  // While the matches are kept, a deleted record whose number matches is
  // examined too; otherwise its deleted bit passes it over.
  const unsigned char passed = keepMatches_ ? 0 : USER_FLAG_DELETED;
  const std::size_t size = layout_.recordSize;
  const std::size_t deleted = layout_.deletedOffset;
  const std::size_t phone = layout_.phone.offset;
  const std::size_t phoneSize =
      std::min(layout_.phone.size, PhoneMatcher::PHONE_FIELD_MOST);
  const unsigned char* const stop = first + count * size;
  const unsigned char* at = first;
  for (; at != stop; at += size) {
    if ((at[deleted] & passed) != 0) continue;
    if (PhoneMatcher::walk(table, at + phone, phoneSize) == PhoneMatcher::ACCEPT) break;
  }
  return static_cast<std::size_t>(at - first) / size;
}

int UserFile::readNextMatch(std::string_view key) {
  if (!matcher_.builtFor(key)) matcher_ = PhoneMatcher(key, countryCode_, areaCode_);
  const std::size_t size = layout_.recordSize;
  for (;;) {
    if (blockFill_ - blockUsed_ < size && !fillBlock()) return 0;
    const unsigned char* first = block_.get() + blockUsed_;
    const std::size_t count = (blockFill_ - blockUsed_) / size;
    const std::size_t passed =
        matcher_.matchesNothing() ? count : recordsPassedOver(first, count);
    if (passed > 0) {
      // The records passed over were read, counted and did not match.
      recordCounter_ += static_cast<std::int32_t>(passed);
      recordMatched_ = false;
      current_ = first + (passed - 1) * size;
      blockUsed_ += passed * size;
    }
    if (passed == count) continue;
    if (!nextRecord()) return 0;
    examineCurrent(key);
    if (recordMatched_) return 1;
  }
}

void UserFile::examineCurrent(std::string_view key) {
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
