// UserFile: reads the Maximus user file (460-byte little-endian records) to
// find the accounts whose phone number matches the caller, selects the one
// that called most recently, and reports its name, password, keys,
// privilege and last-call age. The file stays open until the run ends.
#ifndef VANTRY_USERS_USER_FILE_H_
#define VANTRY_USERS_USER_FILE_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vantry {

inline constexpr std::size_t USER_RECORD_SIZE = 460;
inline constexpr char UNKNOWN_USER[] = "Unknown User";

class UserFile {
 public:
  UserFile(const std::string& fileName, std::string_view countryCode,
           std::string_view areaCode);

  bool isOpen() const;

  // Reads and examines the next whole record against `key` (the caller's
  // local number). Returns 1 when a record was examined, 0 at the end.
  int readNextRecord(std::string_view key);

  bool recordMatched() const { return recordMatched_; }
  std::int32_t recordCounter() const { return recordCounter_; }
  std::int16_t matchCount() const { return matchCount_; }

  // Fields of the record just read.
  std::string currentName() const;
  std::string currentCity() const;

  // The selected user.
  const std::string& userName() const { return userName_; }
  const std::string& userPassword() const { return userPassword_; }
  std::uint16_t userPrivilege() const { return userPrivilege_; }
  // True when the selected user's password is stored as a digest.
  bool passwordIsDigest() const { return passwordIsDigest_; }
  const std::string& keyLetters() const { return keyLetters_; }

  // Builds the key letters and tells whether the user holds every key in
  // `toggle` (an empty toggle is held by everyone).
  bool holdsKeys(std::string_view toggle);

  // Days from the selected user's last call to `today` (local time); an
  // invalid date gives INVALID_DATE_AGE.
  std::int32_t lastCallAge(const std::tm& today);
  std::int32_t lastCallAgeValue() const { return lastCallAge_; }

  static constexpr std::int32_t INVALID_DATE_AGE = 65535;

 private:
  std::ifstream stream_;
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
  std::vector<unsigned char> block_;  // records read ahead in one piece
  std::size_t blockUsed_ = 0;
  std::size_t blockFill_ = 0;
};

}  // namespace vantry

#endif  // VANTRY_USERS_USER_FILE_H_
