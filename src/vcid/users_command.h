// vcid users: the Maximus user file as a table (or CSV) of what the program
// reads from each record: name, city, phone and the comparison key it
// reduces to, last call and its age, key letters, privilege, and whether the
// account is deleted or its password a digest. Never a password.
#ifndef VANTRY_VCID_USERS_COMMAND_H_
#define VANTRY_VCID_USERS_COMMAND_H_

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "users/user_file.h"

namespace vantry {

// One record as listed.
struct UserRow {
  std::int32_t record = 0;
  std::string name;
  std::string city;
  std::string phone;
  std::string key;       // the phone's digits without the home codes
  std::string lastCall;  // YYYY-MM-DD, "never" or "invalid (0x....)"
  std::string age;       // days since the last call; "" without a valid date
  std::string keys;      // key letters
  std::uint16_t privilege = 0;
  std::string status;    // "deleted", "digest", both, or ""
  bool deleted = false;
  bool digest = false;    // the password is stored as a digest
};

// The row of the record `userFile` has just read.
UserRow currentUserRow(const UserFile& userFile, const std::tm& today);

// The row of record number `record` with `fields` and the phone's
// comparison key `key`.
UserRow userRowOf(std::int32_t record, const UserFields& fields,
                  const std::string& key, const std::tm& today);

// The rows as an aligned table with a heading line.
std::string alignedUserTable(const std::vector<UserRow>& rows);

// "" when the user file `fileName` fits records of `configuredRecord` bytes
// (USER_BBS_RECORD) or fits neither layout; otherwise a sentence that names
// the setting that reads it, e.g. "... set USER_BBS_RECORD 468 ...".
std::string recordLayoutHint(const std::string& fileName,
                             std::int32_t configuredRecord);

// The subcommand; `args` are the words after "users".
int usersCommand(const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err, Platform& platform);

}  // namespace vantry

#endif  // VANTRY_VCID_USERS_COMMAND_H_
