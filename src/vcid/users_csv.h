// Reads the users CSV that `vcid mkusers` turns into a user file: a header
// line naming the columns, then one user per line. Columns, in any order:
// name (required), city, phone, password, last_call (YYYY-MM-DD, empty for
// never), keys (key letters), privilege (0 to 65535), digest (yes/no:
// the password is stored as a digest), deleted (yes/no: an account Maximus
// has deleted); the columns record, key and age that `vcid users --csv`
// adds are passed over. Fields are separated by commas; a
// field in double quotes may hold commas, and "" stands for one quote.
// Blank lines are skipped. The file is UTF-8 (a byte-order mark in front,
// as spreadsheets write it, is skipped); the users come out in code page
// 437, as the board keeps them.
#ifndef VANTRY_VCID_USERS_CSV_H_
#define VANTRY_VCID_USERS_CSV_H_

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "users/user_record.h"

namespace vantry {

// Splits one line into its fields. False with the reason in `error` on an
// unterminated quote or text after a closing quote.
[[nodiscard]] bool splitCsvLine(std::string_view line, std::vector<std::string>& fields,
                  std::string& error);

// The longest line read, line end not counted: every field at its longest,
// quoted, with room to spare.
inline constexpr std::size_t USERS_CSV_LINE_MAX = 1024;

// Reads the users one at a time, handing each to `take`, so that memory
// does not grow with the input. False with "line N: reason" in `error` at
// the first fault (a line longer than USERS_CSV_LINE_MAX among them), or
// when `take` returns false.
[[nodiscard]] bool readUsersCsv(std::istream& in,
                                const std::function<bool(const UserFields&)>& take,
                                std::string& error);

// Reads every user. False with "line N: reason" in `error` at the first
// fault ("line N, column C: reason" for a character with no code page 437
// form, C counted in characters); `users` then holds the users read before
// it.
[[nodiscard]] bool readUsersCsv(std::istream& in, std::vector<UserFields>& users,
                  std::string& error);

}  // namespace vantry

#endif  // VANTRY_VCID_USERS_CSV_H_
