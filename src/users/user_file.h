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

// How many records one read of the file fetches at most: about 120 KB, a
// block that stays in the processor's cache and costs few pages to map, in
// reads as large as those of `cat`. The first read fetches no more than the
// file holds, so a small file costs a small buffer.
inline constexpr std::size_t USER_RECORDS_PER_READ = 256;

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
  bool keepMatches_ = false;
  std::vector<Match> matches_;
};

// Days from the DOS date `lastCallDate` to `today` (local time); a date that
// names no day gives UserFile::INVALID_DATE_AGE, a later date a negative age.
std::int32_t lastCallAgeOf(std::uint16_t lastCallDate, const std::tm& today);

}  // namespace vantry

#endif  // VANTRY_USERS_USER_FILE_H_
