#include "vcid/users_command.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>

#include "users/login_policy.h"
#include "vcid/command_line.h"
#include "users/user_record.h"

namespace vantry {
namespace {

constexpr char USERS_HELP[] =
    "Usage: vcid users [FILE] [--csv] [-C FILE]\n"
    "\n"
    "Lists the user file (by default the configured USER_BBS) as a table:\n"
    "record number, name, city, phone, the comparison key the phone reduces\n"
    "to with the configured COUNTRY_CODE and AREA_CODE, last call and its age\n"
    "in days, key letters and privilege. Status says \"deleted\" for an account\n"
    "Maximus has deleted (never matched to a caller) and \"digest\" for a\n"
    "password stored as a digest (never typed). Passwords are never shown.\n"
    "\n"
    "  --csv     comma-separated values with a header line, for scripts\n"
    "  -C FILE   configuration file (default Vantry.CFG); with FILE given and\n"
    "            no -C, a missing Vantry.CFG leaves the home codes empty\n";

constexpr OptionSpec USERS_OPTIONS[] = {{"--csv", false}};

constexpr std::size_t COLUMN_COUNT = 10;
constexpr std::array<const char*, COLUMN_COUNT> HEADINGS = {
    "#", "Name", "City", "Phone", "Key", "Last call", "Age", "Keys", "Privilege",
    "Status"};
constexpr std::array<const char*, COLUMN_COUNT> CSV_HEADINGS = {
    "record", "name", "city", "phone", "key", "last_call", "age", "keys",
    "privilege", "status"};
// Columns of numbers stand right-aligned.
constexpr std::array<bool, COLUMN_COUNT> RIGHT_ALIGNED = {
    true, false, false, false, false, false, true, false, true, false};
// The table shows the status column only when some record has a status.
constexpr std::size_t STATUS_COLUMN = COLUMN_COUNT - 1;

constexpr char STATUS_DELETED[] = "deleted";
constexpr char STATUS_DIGEST[] = "digest";

std::array<std::string, COLUMN_COUNT> cells(const UserRow& row) {
  return {std::to_string(row.record), row.name, row.city, row.phone, row.key,
          row.lastCall, row.age, row.keys, std::to_string(row.privilege),
          row.status};
}

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csvTable(const std::vector<UserRow>& rows) {
  std::string text;
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    text += (i ? "," : "") + std::string(CSV_HEADINGS[i]);
  }
  text += '\n';
  for (const UserRow& row : rows) {
    const auto values = cells(row);
    for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
      text += (i ? "," : "") + csvField(values[i]);
    }
    text += '\n';
  }
  return text;
}

}  // namespace

std::string alignedUserTable(const std::vector<UserRow>& rows) {
  const bool anyStatus = std::any_of(rows.begin(), rows.end(),
                                     [](const UserRow& row) { return !row.status.empty(); });
  const std::size_t columns = anyStatus ? COLUMN_COUNT : STATUS_COLUMN;
  std::array<std::size_t, COLUMN_COUNT> widths{};
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    widths[i] = std::string_view(HEADINGS[i]).size();
  }
  std::vector<std::array<std::string, COLUMN_COUNT>> table;
  for (const UserRow& row : rows) {
    table.push_back(cells(row));
    for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
      widths[i] = std::max(widths[i], table.back()[i].size());
    }
  }
  auto line = [&](const std::array<std::string, COLUMN_COUNT>& values) {
    std::string text;
    for (std::size_t i = 0; i < columns; ++i) {
      const std::string pad(widths[i] - values[i].size(), ' ');
      std::string cell = RIGHT_ALIGNED[i] ? pad + values[i] : values[i] + pad;
      text += (i ? "  " : "") + cell;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + '\n';
  };
  std::array<std::string, COLUMN_COUNT> headings;
  std::copy(HEADINGS.begin(), HEADINGS.end(), headings.begin());
  std::string text = line(headings);
  for (const auto& values : table) text += line(values);
  return text;
}

UserRow userRowOf(std::int32_t record, const UserFields& fields,
                  const std::string& key, const std::tm& today) {
  UserRow row;
  row.record = record;
  row.name = fields.name;
  row.city = fields.city;
  row.phone = fields.phone;
  row.key = key;
  row.lastCall = formatDosDate(fields.lastCallDate);
  if (isValidDate(decodeDosDate(fields.lastCallDate))) {
    row.age = std::to_string(lastCallAgeOf(fields.lastCallDate, today));
  }
  row.keys = keyLettersOf(fields.keys);
  row.privilege = fields.privilege;
  if (fields.deleted) row.status = STATUS_DELETED;
  if (fields.passwordIsDigest) {
    row.status += (row.status.empty() ? "" : " ") + std::string(STATUS_DIGEST);
  }
  return row;
}

UserRow currentUserRow(const UserFile& userFile, const std::tm& today) {
  return userRowOf(userFile.recordCounter(), userFile.currentFields(),
                   userFile.currentPhoneKey(), today);
}

int usersCommand(const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err, Platform& platform) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine(args, USERS_OPTIONS, line, error)) {
    err << "vcid users: " << error << '\n';
    return VCID_USAGE;
  }
  if (line.help) {
    out << USERS_HELP;
    return VCID_OK;
  }
  if (line.positional.size() > 1) {
    err << "vcid users: expects at most one FILE (see vcid users --help)\n";
    return VCID_USAGE;
  }

  Settings settings;
  std::ostringstream warnings;
  const bool fileGiven = !line.positional.empty();
  if (!loadConfiguration(line.configFile, settings, warnings, error) &&
      (line.configGiven || !fileGiven)) {
    err << "vcid users: " << error << '\n';
    return VCID_FAILED;
  }
  const std::string fileName = fileGiven ? line.positional[0] : settings.userBbs();
  if (fileName.empty()) {
    err << "vcid users: \"" << line.configFile << "\" names no USER_BBS\n";
    return VCID_FAILED;
  }

  std::error_code ignored;
  UserFile userFile(fileName, settings.countryCode(), settings.areaCode());
  if (!userFile.isOpen() || std::filesystem::is_directory(fileName, ignored)) {
    err << "vcid users: cannot read user file \"" << fileName << "\"\n";
    return VCID_FAILED;
  }
  const std::tm today = localTime(platform.now());
  std::vector<UserRow> rows;
  // No key matches an empty comparison key: every record is only read.
  while (userFile.readNextRecord("")) rows.push_back(currentUserRow(userFile, today));

  if (line.has("--csv")) {
    out << csvTable(rows);
  } else {
    out << "User file \"" << fileName << "\": " << rows.size()
        << (rows.size() == 1 ? " record" : " records") << "; home codes \""
        << settings.countryCode() << "\" and \"" << settings.areaCode()
        << "\"; SysOp level from " << SYSOP_LEVEL << "\n\n"
        << alignedUserTable(rows);
  }
  return VCID_OK;
}

}  // namespace vantry
