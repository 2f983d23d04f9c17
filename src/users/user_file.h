// UserFile: reads the Maximus user file (records of a UserRecordLayout) to
// find the accounts whose phone number matches the caller, selects the one
// that called most recently, and reports its name, password, keys,
// privilege and last-call age. The file stays open until the run ends; the
// records are read ahead in large blocks into one buffer the object owns.
#ifndef VANTRY_USERS_USER_FILE_H_
#define VANTRY_USERS_USER_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "users/user_record.h"

namespace vantry {

inline constexpr char UNKNOWN_USER[] = "Unknown User";

// How many records one read of the file fetches at most. Every page of a
// fresh buffer costs the process a page fault, which costs several reads of
// the same size: a board of up to USER_FILE_LARGE_RECORDS accounts is read
// in small blocks (about 15 KB), a larger one in blocks as large as the
// reads of `cat` (about 120 KB), where the number of reads is what counts.
// The first read fetches no more than the file holds, so a small file costs
// a small buffer.
inline constexpr std::size_t USER_RECORDS_PER_SMALL_READ = 32;
inline constexpr std::size_t USER_RECORDS_PER_READ = 256;
inline constexpr std::size_t USER_FILE_LARGE_RECORDS = 8192;

// True when the phone field of `size` bytes at `field` (up to its NUL),
// reduced to its digits and stripped of a leading home `countryCode` and
// then a leading home `areaCode`, begins with `key`. An empty key matches
// nothing.
// Example: "1-416-555-1234" matches the key "5551234" with the codes "1" and
// "416"; "1-905-555-1234" does not.
[[nodiscard]] bool phoneFieldMatches(const unsigned char* field, std::size_t size,
                                     std::string_view key,
                                     std::string_view countryCode,
                                     std::string_view areaCode);

// A quick first look at a phone field before phoneFieldMatches: a field
// can only match when its first two digits are those of the key, or of the
// key behind the home country code, the home area code or both. mayMatch()
// is false only for fields that phoneFieldMatches rejects too. What a
// screen lets through depends on the key's first two characters alone, so
// one screen serves every key that begins with them.
class PhoneScreen {
 public:
  PhoneScreen() = default;  // lets nothing through, like an empty key
  PhoneScreen(std::string_view key, std::string_view countryCode,
              std::string_view areaCode);

  // True when this screen, built for a key, serves `key` as well.
  bool serves(std::string_view key) const { return keyStart_ == startOf(key); }

  // Looks at the field's first two decimal digits, up to its NUL; a field
  // without a digit never matches.
  [[nodiscard]] bool mayMatch(const unsigned char* field, std::size_t size) const {
    std::size_t at = 0;
    for (; at < size && field[at] != 0; ++at) {
      const unsigned first = static_cast<unsigned char>(field[at] - '0');
      if (first > 9) continue;
      for (++at; at < size && field[at] != 0; ++at) {
        const unsigned second = static_cast<unsigned char>(field[at] - '0');
        if (second <= 9) return starts_[first * STARTS_PER_DIGIT + second];
      }
      return starts_[first * STARTS_PER_DIGIT + NO_DIGIT];
    }
    return false;
  }

 private:
  // Index of two first digits: first * STARTS_PER_DIGIT + second, where a
  // field with a single digit has NO_DIGIT as its second.
  static constexpr unsigned NO_DIGIT = 10;
  static constexpr unsigned STARTS_PER_DIGIT = 11;

  // The key's first two characters as one number (-1 for an empty key).
  static int startOf(std::string_view key) {
    if (key.empty()) return -1;
    const int second = key.size() > 1 ? static_cast<unsigned char>(key[1]) : 256;
    return static_cast<unsigned char>(key[0]) * 257 + second;
  }

  int keyStart_ = -1;
  std::array<bool, 10 * STARTS_PER_DIGIT> starts_{};
};

// phoneFieldMatches for one key and one pair of home codes, built into a
// table that takes the phone field a byte at a time. A state stands for the
// digits read so far while a match is still open either way; the digit
// that settles the answer ends the walk, and a field's end (its NUL or its
// last byte) settles it by the digits read. A record that cannot match is
// mostly told by the first digit or two of its phone, so the user-file
// scan keeps such records in a tight loop. matches() gives the answer of
// phoneFieldMatches for every field of up to PHONE_FIELD_MOST bytes.
class PhoneMatcher {
 public:
  PhoneMatcher() = default;  // matches nothing, like an empty key
  PhoneMatcher(std::string_view key, std::string_view countryCode,
               std::string_view areaCode);

  // True when this matcher was built for `key` (with the same codes).
  bool builtFor(std::string_view key) const { return built_ && key == key_; }
  // True when no field can match (an empty key).
  bool matchesNothing() const { return !table_ && !byComparison_; }
  // The table that walk() takes, or nullptr when there is none: for an
  // empty key, and for a key too long for it, whose fields matches() hands
  // to phoneFieldMatches one by one.
  const std::uint16_t* table() const { return table_.get(); }

  [[nodiscard]] bool matches(const unsigned char* field, std::size_t size) const {
    if (byComparison_) {
      return phoneFieldMatches(field, size, key_, countryCode_, areaCode_);
    }
    return table_ && walk(table_.get(), field, size) == ACCEPT;
  }

  // The walk of a field through `table`, byte by byte, as far as the answer
  // needs: ACCEPT or REJECT. Most fields are settled by their first two
  // bytes, which are taken without a look at the field's end.
  static unsigned walk(const std::uint16_t* table, const unsigned char* field,
                       std::size_t size) {
    const unsigned char* const end = field + size;
    unsigned row = 0;
    if (size >= 2) {
      row = table[COLUMN_OF[field[0]]];
      if (row >= SETTLED) return row;
      row = table[row + COLUMN_OF[field[1]]];
      if (row >= SETTLED) return row;
      field += 2;
    }
    for (; field != end; ++field) {
      row = table[row + COLUMN_OF[*field]];
      if (row >= SETTLED) return row;
    }
    return table[row];  // the field ends as at a NUL
  }

  // The answers of a walk.
  static constexpr unsigned REJECT = 0xFFFE;
  static constexpr unsigned ACCEPT = 0xFFFF;

  // The longest phone field compared: bytes past it are never read.
  static constexpr std::size_t PHONE_FIELD_MOST = 64;

  // A row has a column for the NUL, one for each digit and one for every
  // other byte, so that a table of a few rows fits in one page of memory.
  static constexpr unsigned COLUMNS = 12;
  static constexpr unsigned OTHER_COLUMN = COLUMNS - 1;
  static constexpr std::array<std::uint8_t, 256> COLUMN_OF = [] {
    std::array<std::uint8_t, 256> column{};
    for (unsigned byte = 1; byte < 256; ++byte) {
      column[byte] = static_cast<std::uint8_t>(
          byte >= '0' && byte <= '9' ? 1 + (byte - '0') : OTHER_COLUMN);
    }
    return column;
  }();

 private:
  // A state is kept as the first entry of its row, so that a step adds the
  // byte's column to it; the two answers lie beyond all rows.
  static constexpr unsigned SETTLED = REJECT;
  // More open states than this (a key of some 60 digits): the matcher then
  // asks phoneFieldMatches field by field.
  static constexpr std::size_t MOST_STATES = 255;

  bool built_ = false;
  bool byComparison_ = false;
  std::string key_;
  std::string countryCode_;
  std::string areaCode_;
  // The next row for each state and byte: table_[row + COLUMN_OF[byte]].
  std::unique_ptr<std::uint16_t[]> table_;
};

class UserFile {
 public:
  // Opens `fileName` for binary reading; a failed open shows in isOpen().
  // `layout` must outlive the object.
  UserFile(const std::string& fileName, std::string_view countryCode,
           std::string_view areaCode,
           const UserRecordLayout& layout = USER_LAYOUT);

  UserFile(const UserFile&) = delete;
  UserFile& operator=(const UserFile&) = delete;

  // True while the stream has neither failed nor gone bad.
  [[nodiscard]] bool isOpen() const;

  // Reads and examines the next whole record against `key` (the caller's
  // local number). Returns 1 when a record was examined, 0 at the end (a
  // short last piece of the file is never examined). A deleted account is
  // passed over as if its number differed: never counted, never selected.
  [[nodiscard]] int readNextRecord(std::string_view key);

  // Reads on to the next record that matches `key` and returns 1 with it
  // as the record just read, or 0 at the end. The records in between are
  // passed over a block at a time, looked at only as far as their deleted
  // bit and the digits of their phone that settle the comparison, and
  // counted. A record that can match goes through the examination of
  // readNextRecord, and so does a deleted one whose number matches while
  // the matches are kept. A scan by readNextMatch finds the same matches in
  // the same order, with the same numbers, count and selected user, as one
  // by readNextRecord.
  [[nodiscard]] int readNextMatch(std::string_view key);

  bool recordMatched() const { return recordMatched_; }
  std::int32_t recordCounter() const { return recordCounter_; }
  std::int16_t matchCount() const { return matchCount_; }

  // Fields of the record just read ("" before the first record).
  std::string currentName() const;
  std::string currentCity() const;
  // More of the record just read, for listings (0 or "" before the first).
  std::string currentPhone() const;
  // The phone's digits without a leading home country code and then area
  // code: what the caller's number is compared with.
  std::string currentPhoneKey() const;
  std::uint16_t currentLastCallDate() const;
  std::uint32_t currentKeys() const;
  std::uint16_t currentPrivilege() const;
  // Every field of the record just read (empty before the first).
  UserFields currentFields() const;
  // Whether the record just read is a deleted account, and whether its
  // password is stored as a digest (false before the first record).
  bool currentDeleted() const;
  bool currentPasswordIsDigest() const;

  // A record whose number matched the caller's, deleted or not: its number
  // in the file, its fields and its phone's comparison key.
  struct Match {
    std::int32_t record = 0;
    UserFields fields;
    std::string key;
  };
  // From now on keeps every record whose number matches (for a report of
  // the screening; a run does without).
  void keepMatches() { keepMatches_ = true; }
  const std::vector<Match>& matches() const { return matches_; }

  // The selected user.
  const std::string& userName() const { return userName_; }
  const std::string& userPassword() const { return userPassword_; }
  std::uint16_t userPrivilege() const { return userPrivilege_; }
  std::uint32_t userLastCallDate() const { return userLastCallDate_; }
  std::uint32_t userKeys() const { return userKeys_; }
  // True when the selected user's password is stored as a digest.
  bool passwordIsDigest() const { return passwordIsDigest_; }
  const std::string& keyLetters() const { return keyLetters_; }
  bool keysHeld() const { return keysHeld_; }

  // Builds the key letters and tells whether the user holds every key in
  // `toggle` (an empty toggle is held by everyone).
  // Example: keys 1, 3 and A give the letters "A31".
  bool holdsKeys(std::string_view toggle);

  // Days from the selected user's last call to `today` (local time); an
  // invalid date gives INVALID_DATE_AGE, a date after today a negative age.
  std::int32_t lastCallAge(const std::tm& today);
  std::int32_t lastCallAgeValue() const { return lastCallAge_; }

  static constexpr std::int32_t INVALID_DATE_AGE = 65535;

 private:
  // Reads the next block of records; false when it holds no whole record.
  bool fillBlock();
  // Makes the next whole record current; false when none is left.
  bool nextRecord();
  // True when the current record's phone, reduced like a caller's number,
  // begins with `key`.
  bool phoneMatches(std::string_view key);
  // Examines the current record as readNextRecord does.
  void examineCurrent(std::string_view key);
  // How many of the `count` whole records from `first` on cannot match
  // (passed over by readNextMatch) before the first that can.
  std::size_t recordsPassedOver(const unsigned char* first, std::size_t count) const;
  void selectCurrent();

  const UserRecordLayout& layout_;
  InputFile stream_;
  std::int32_t recordCounter_ = 0;
  bool recordMatched_ = false;
  bool keysHeld_ = false;
  const unsigned char* current_ = nullptr;  // the record just read
  std::string userName_ = UNKNOWN_USER;
  std::string userPassword_;
  std::uint16_t userPrivilege_ = 0;
  bool passwordIsDigest_ = false;
  std::string keyLetters_;
  std::uint32_t userLastCallDate_ = 0;
  std::uint32_t userKeys_ = 0;
  std::int16_t matchCount_ = 0;
  std::int32_t lastCallAge_ = 0;
  std::string countryCode_;
  std::string areaCode_;
  // Records read ahead in one piece; left uninitialised, as every byte
  // examined has been read into it first.
  std::unique_ptr<unsigned char[]> block_;
  std::size_t blockSize_ = 0;
  std::size_t blockUsed_ = 0;
  std::size_t blockFill_ = 0;
  PhoneScreen screen_;  // for the key of the last comparison
  PhoneMatcher matcher_;  // for the key of the last readNextMatch
  bool keepMatches_ = false;
  std::vector<Match> matches_;
};

// Days from the DOS date `lastCallDate` to `today` (local time); a date that
// names no day gives UserFile::INVALID_DATE_AGE, a later date a negative age.
std::int32_t lastCallAgeOf(std::uint16_t lastCallDate, const std::tm& today);

}  // namespace vantry

#endif  // VANTRY_USERS_USER_FILE_H_
