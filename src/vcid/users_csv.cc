/*
 * Turns CSV text in UTF-8 into user records in code page 437, one line at a time. Each line is
 * read under a length cap, converted, split into fields, and then either taken as the header or
 * turned into a user for the callback. The first line that is not blank fixes where each column
 * stands, and later lines are read through that table. The helpers return a reason without a line
 * number; the reading loop puts the number in front and stops at the first fault.
 */
#include "vcid/users_csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/text_file.h"
#include "text/cp437.h"
#include "text/text.h"

namespace vantry {
namespace {

// The values index both COLUMN_NAMES and the `where` table, so their order must match the order of
// the names. ColumnCount stays last, because it sizes both arrays.
enum Column : std::size_t {
  NameColumn,
  CityColumn,
  PhoneColumn,
  PasswordColumn,
  LastCallColumn,
  KeysColumn,
  PrivilegeColumn,
  DigestColumn,
  DeletedColumn,
  ColumnCount
};

constexpr std::array<std::string_view, ColumnCount> COLUMN_NAMES = {
    "name", "city", "phone", "password", "last_call", "keys", "privilege",
    "digest", "deleted"};

// The largest size_t is below no field count, so the bounds check in userFromFields also catches a
// missing column and reads it as empty.
constexpr std::size_t NOT_GIVEN = static_cast<std::size_t>(-1);

// Columns of `vcid users --csv` that a user record does not hold: passed
// over, so that its output reads back in.
constexpr std::array<std::string_view, 3> PASSED_OVER = {"record", "key", "age"};

// What a spreadsheet writes in front of a UTF-8 file.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The line, UTF-8, in code page 437 in `out`; "" or the reason.
std::string boardText(std::string_view line, std::string& out) {
  out.clear();
  Cp437Fault fault;
  if (utf8ToCp437(line, out, &fault)) return "";
  std::string reason = "column " + std::to_string(fault.column) + ": ";
  // Code point 0 marks bytes that did not decode, so there is no character to name in the message.
  if (fault.codePoint == 0) return reason + "a byte that is no UTF-8 (save the CSV as UTF-8)";
  return reason + "the character " + codePointText(fault.codePoint) +
         " has no form in code page 437, the board's character set";
}

// Changes A-Z only, whatever the locale: 'N' (78) becomes 'n' (110). Code page 437 letters above
// 127 stay as they are.
std::string lowerCopy(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

// Where each column stands in a line, from the header.
bool readHeader(const std::vector<std::string>& header,
                std::array<std::size_t, ColumnCount>& where, std::string& error) {
  where.fill(NOT_GIVEN);
  for (std::size_t i = 0; i < header.size(); ++i) {
    // Only the right end is trimmed, so a blank in front of a name makes the column unknown.
    const std::string name = lowerCopy(trimRight(header[i]));
    // A column passed over gets no place in `where`, so it may even appear twice. Its fields still
    // count towards the number each user line must have.
    if (std::find(PASSED_OVER.begin(), PASSED_OVER.end(), name) != PASSED_OVER.end()) {
      continue;
    }
    std::size_t column = 0;
    while (column < ColumnCount && COLUMN_NAMES[column] != name) ++column;
    if (column == ColumnCount) {
      error = "unknown column \"" + header[i] + "\"";
      return false;
    }
    // Two columns of one name would leave it open which field counts, so the header is refused.
    // "name,Name" is caught too, as the names are compared in lower case.
    if (where[column] != NOT_GIVEN) {
      error = "column \"" + name + "\" given twice";
      return false;
    }
    where[column] = i;
  }
  if (where[NameColumn] == NOT_GIVEN) {
    error = "the header names no \"name\" column";
    return false;
  }
  return true;
}

// Empty text means 0. The number is parsed as an int, wider than the 16-bit result, so that 65536
// and -1 are seen as out of range instead of wrapping. The end check refuses "10x", where parsing
// stops at the x.
bool parsePrivilege(std::string_view text, std::uint16_t& privilege) {
  if (text.empty()) {
    privilege = 0;
    return true;
  }
  int value = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size() ||
      value < 0 || value > std::numeric_limits<std::uint16_t>::max()) {
    return false;
  }
  privilege = static_cast<std::uint16_t>(value);
  return true;
}

// "yes"/"1" or "no"/"0"/empty, in any case.
bool parseYesNo(std::string_view text, bool& value) {
  const std::string lower = lowerCopy(text);
  if (lower.empty() || lower == "no" || lower == "0") {
    value = false;
  } else if (lower == "yes" || lower == "1") {
    value = true;
  } else {
    return false;
  }
  return true;
}

// Fills one user from the fields of a line; "" or the reason.
std::string userFromFields(const std::vector<std::string>& fields,
                           const std::array<std::size_t, ColumnCount>& where,
                           UserFields& user) {
  // Gives a copy of the column's field, or an empty string when the header does not name the
  // column.
  auto field = [&](Column column) -> std::string {
    const std::size_t index = where[column];
    return index < fields.size() ? fields[index] : std::string();
  };
  user.name = field(NameColumn);
  user.city = field(CityColumn);
  user.phone = field(PhoneColumn);
  user.password = field(PasswordColumn);
  if (user.name.empty()) return "the name is empty";

  const std::string lastCall = field(LastCallColumn);
  // An empty date is not parsed, so lastCallDate keeps the value `user` came in with. The caller
  // must therefore pass a fresh UserFields.
  if (!lastCall.empty() && !parseDosDate(lastCall, user.lastCallDate)) {
    return "last_call \"" + lastCall + "\" is no date from 1980-01-01 to 2107-12-31";
  }
  const std::string keys = field(KeysColumn);
  if (!parseKeyLetters(keys, user.keys)) {
    return "keys \"" + keys + "\" holds a letter other than 1-8 and A-X";
  }
  const std::string privilege = field(PrivilegeColumn);
  if (!parsePrivilege(privilege, user.privilege)) {
    return "privilege \"" + privilege + "\" is no number from 0 to 65535";
  }
  const std::string digest = field(DigestColumn);
  if (!parseYesNo(digest, user.passwordIsDigest)) {
    return "digest \"" + digest + "\" is neither yes nor no";
  }
  const std::string deleted = field(DeletedColumn);
  if (!parseYesNo(deleted, user.deleted)) {
    return "deleted \"" + deleted + "\" is neither yes nor no";
  }
  // The length limits come last and see converted text, where a character is one byte, so an
  // accented letter counts once.
  return checkUserFields(user);
}

}  // namespace

// At the top of the loop `pos` stands at the start of a field, at the bottom on a comma or the
// line's end. After a trailing comma the loop runs once more and adds an empty field, so "a,,"
// gives three fields and an empty line gives one.
bool splitCsvLine(std::string_view line, std::vector<std::string>& fields,
                  std::string& error) {
  fields.clear();
  std::size_t pos = 0;
  while (true) {
    std::string field;
    // A quote opens a quoted field only as its first character; further in, or after a blank, it
    // is ordinary text.
    if (pos < line.size() && line[pos] == '"') {
      ++pos;
      while (true) {
        if (pos >= line.size()) {
          error = "a quoted field has no closing quote";
          return false;
        }
        if (line[pos] == '"') {
          // The pair must be tested before the quote is taken as the closing one. In "say ""hi"""
          // the last three quotes are one pair, kept as a single quote, and then the end of the
          // field.
          if (pos + 1 < line.size() && line[pos + 1] == '"') {
            field.push_back('"');
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        field.push_back(line[pos++]);
      }
      if (pos < line.size() && line[pos] != ',') {
        error = "text after a closing quote";
        return false;
      }
    } else {
      const std::size_t comma = line.find(',', pos);
      const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
      field.assign(line.substr(pos, end - pos));
      pos = end;
    }
    fields.push_back(std::move(field));
    if (pos >= line.size()) return true;
    ++pos;  // the comma
  }
}

// Appends to `users` without clearing it first.
bool readUsersCsv(std::istream& in, std::vector<UserFields>& users,
                  std::string& error) {
  return readUsersCsv(
      in,
      [&users](const UserFields& user) {
        users.push_back(user);
        return true;
      },
      error);
}

bool readUsersCsv(std::istream& in,
                  const std::function<bool(const UserFields&)>& take,
                  std::string& error) {
  std::array<std::size_t, ColumnCount> where{};
  std::size_t columns = 0;
  bool headerRead = false;
  std::string text;
  std::string line;
  std::vector<std::string> fields;
  int lineNumber = 0;
  for (LineRead read; (read = readLine(in, text, USERS_CSV_LINE_MAX)) != LineRead::End;) {
    // Blank lines count too, so the number in a message matches the one an editor shows.
    ++lineNumber;
    if (read == LineRead::TooLong) {
      error = "line " + std::to_string(lineNumber) + " is longer than " +
              std::to_string(USERS_CSV_LINE_MAX) + " characters";
      return false;
    }
    // This must come before the conversion, which would refuse the mark as a character with no
    // form in code page 437.
    if (lineNumber == 1 && text.starts_with(BYTE_ORDER_MARK)) {
      text.erase(0, BYTE_ORDER_MARK.size());
    }
    // The whole line is converted before it is split, so the column in the reason counts from the
    // start of the line, not of the field.
    std::string reason = boardText(text, line);
    if (!reason.empty()) {
      error = "line " + std::to_string(lineNumber) + ", " + reason;
      return false;
    }
    // Blank lines may also stand before the header. A line of bare commas is not blank and is
    // checked as a user.
    if (trimRight(line).empty()) continue;
    if (!splitCsvLine(line, fields, reason)) {
      error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    }
    if (!headerRead) {
      if (!readHeader(fields, where, reason)) {
        error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
      }
      headerRead = true;
      columns = fields.size();
      continue;
    }
    // A new record for each line, so that nothing carries over from the user before.
    UserFields user;
    // The count must match exactly: a missing or stray comma would otherwise shift values into the
    // wrong columns.
    if (fields.size() != columns) {
      reason = std::to_string(fields.size()) + " fields where the header has " +
               std::to_string(columns);
    } else {
      reason = userFromFields(fields, where, user);
    }
    if (!reason.empty()) {
      error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    }
    // `error` is left untouched here, so a callback that stops the reading has to record its own
    // reason. Users handed over before a fault are not taken back.
    if (!take(user)) return false;
  }
  // Reached when the input is empty or all blank. A header with no users after it is a success.
  if (!headerRead) {
    error = "no header line";
    return false;
  }
  return true;
}

}  // namespace vantry
