/*
 * Lists a user file record by record as an aligned table or as CSV. Each record read by UserFile
 * becomes a UserRow, then a set of Cells, then one line of text; the row type has no password, so
 * none can reach the output. CSV needs one pass. The table needs two, since its widths and its
 * status column depend on all rows: Layout first widens over the whole file, then a second
 * UserFile supplies the lines. recordLayoutHint looks at the start of the file separately and
 * advises when the configured record size does not fit but the other one does.
 */
#include "vcid/users_command.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "text/caret_text.h"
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

// The order of columns is shared by HEADINGS, RIGHT_ALIGNED and cells(), and by the first nine of
// CSV_HEADINGS; a new column has to go into all of them at the same place.
constexpr std::size_t COLUMN_COUNT = 10;
constexpr std::array<const char*, COLUMN_COUNT> HEADINGS = {
    "#", "Name", "City", "Phone", "Key", "Last call", "Age", "Keys", "Privilege",
    "Status"};
// The CSV names the columns as vcid mkusers reads them, the status as its
// two columns digest and deleted, and last_call empty for never: the file
// goes back into vcid mkusers (which passes over record, key and age).
constexpr std::size_t CSV_COLUMN_COUNT = COLUMN_COUNT + 1;
constexpr std::array<const char*, CSV_COLUMN_COUNT> CSV_HEADINGS = {
    "record", "name", "city", "phone", "key", "last_call", "age", "keys",
    "privilege", "digest", "deleted"};
// Columns of numbers stand right-aligned.
constexpr std::array<bool, COLUMN_COUNT> RIGHT_ALIGNED = {
    true, false, false, false, false, false, true, false, true, false};
// The table shows the status column only when some record has a status.
constexpr std::size_t STATUS_COLUMN = COLUMN_COUNT - 1;
// An index into Cells, used to blank the word "never" in the CSV.
constexpr std::size_t LAST_CALL_COLUMN = 5;

constexpr char STATUS_DELETED[] = "deleted";
constexpr char STATUS_DIGEST[] = "digest";

using Cells = std::array<std::string, COLUMN_COUNT>;

// The texts from the user file with their control characters spelt out.
Cells cells(const UserRow& row) {
  return {std::to_string(row.record), caretControls(row.name),
          caretControls(row.city), caretControls(row.phone), row.key,
          row.lastCall, row.age, row.keys, std::to_string(row.privilege),
          row.status};
}

// Column widths and whether the status column shows, found by a first
// pass over the rows; the lines follow in a second, so no row is kept.
struct Layout {
  std::array<std::size_t, COLUMN_COUNT> widths{};
  bool anyStatus = false;

  // Starting from the headings keeps a column at least as wide as its title, even when the file
  // has no records.
  Layout() {
    for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
      widths[i] = std::string_view(HEADINGS[i]).size();
    }
  }
  // Has to see every row before the first line() call, or the early lines would be set to narrower
  // columns than the later ones.
  void widen(const UserRow& row) {
    const Cells values = cells(row);
    for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
      widths[i] = std::max(widths[i], values[i].size());
    }
    anyStatus = anyStatus || !row.status.empty();
  }
  std::string line(const Cells& values) const {
    // Without a status the last column is left out of the heading and the rows alike.
    const std::size_t columns = anyStatus ? COLUMN_COUNT : STATUS_COLUMN;
    std::string text;
    for (std::size_t i = 0; i < columns; ++i) {
      // A value can be wider than its column if the file changed between the two passes. Taking
      // the larger width keeps the unsigned subtraction below from wrapping round to a huge
      // padding; that line is merely out of step.
      const std::size_t width = std::max(widths[i], values[i].size());
      const std::string pad(width - values[i].size(), ' ');
      std::string cell = RIGHT_ALIGNED[i] ? pad + values[i] : values[i] + pad;
      text += (i ? "  " : "") + cell;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + '\n';
  }
  std::string headingLine() const {
    Cells headings;
    std::copy(HEADINGS.begin(), HEADINGS.end(), headings.begin());
    return line(headings);
  }
};

// Quotes only where a comma, quote or line break would split the field, and doubles inner quotes:
// a"b becomes "a""b".
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csvHeading() {
  std::string text;
  for (std::size_t i = 0; i < CSV_COLUMN_COUNT; ++i) {
    text += (i ? "," : "") + std::string(CSV_HEADINGS[i]);
  }
  return text + '\n';
}

std::string csvRow(const UserRow& row) {
  std::string text;
  const Cells values = cells(row);
  // Stops before the status cell, whose place is taken by the two columns added after the loop: 9
  // + 2 = 11, as many as in CSV_HEADINGS.
  for (std::size_t i = 0; i < STATUS_COLUMN; ++i) {
    // Only the exact word is blanked; an "invalid (0x....)" date stays visible in the CSV.
    const bool never = i == LAST_CALL_COLUMN && row.lastCall == "never";
    text += (i ? "," : "") + (never ? std::string() : csvField(values[i]));
  }
  text += row.digest ? ",yes" : ",";
  text += row.deleted ? ",yes" : ",";
  return text + '\n';
}

}  // namespace

std::string alignedUserTable(const std::vector<UserRow>& rows) {
  // The same two passes as in usersCommand, here over rows already in memory.
  Layout layout;
  for (const UserRow& row : rows) layout.widen(row);
  std::string text = layout.headingLine();
  for (const UserRow& row : rows) text += layout.line(cells(row));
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
  // The age is computed only for a real day. A last call of 0 or an invalid date leaves it empty,
  // so it cannot be mistaken for an age of 0 days.
  if (isValidDate(decodeDosDate(fields.lastCallDate))) {
    row.age = std::to_string(lastCallAgeOf(fields.lastCallDate, today));
  }
  row.keys = keyLettersOf(fields.keys);
  row.privilege = fields.privilege;
  row.deleted = fields.deleted;
  row.digest = fields.passwordIsDigest;
  if (fields.deleted) row.status = STATUS_DELETED;
  // Appended, not assigned, because both can hold: such a record reads "deleted digest".
  if (fields.passwordIsDigest) {
    row.status += (row.status.empty() ? "" : " ") + std::string(STATUS_DIGEST);
  }
  return row;
}

// Valid only after readNextRecord() has returned true, since it takes whatever record userFile
// holds at that moment.
UserRow currentUserRow(const UserFile& userFile, const std::tm& today) {
  return userRowOf(userFile.recordCounter(), userFile.currentFields(),
                   userFile.currentPhoneKey(), today);
}

std::string recordLayoutHint(const std::string& fileName,
                             std::int32_t configuredRecord) {
  // The first records tell the layouts apart; the whole file is not read.
  constexpr std::size_t RECORDS_EXAMINED = 64;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(fileName, error);
  // No advice about a file whose size cannot be found; usersCommand has its own message for an
  // unreadable one.
  if (error) return "";
  InputFile file(fileName);
  // Sized by the larger layout: 64 * 468 = 29952 bytes, which also covers at least 64 records of
  // 460.
  std::string head(RECORDS_EXAMINED * USER_LAYOUT_468.recordSize, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A shorter file fills only part of the buffer. The rest is cut off, so that its NULs are not
  // taken for records.
  head.resize(static_cast<std::size_t>(file.gcount()));

  const UserRecordLayout& configured = userRecordLayout(configuredRecord);
  const UserRecordLayout& other = configured.recordSize == USER_LAYOUT_468.recordSize
                                      ? USER_LAYOUT_460
                                      : USER_LAYOUT_468;
  // Speaks up only when the evidence is one-sided: the configured layout must fail and the other
  // must fit. If both fit, the setting is left alone.
  if (userFileFits(head, size, configured) || !userFileFits(head, size, other)) {
    return "";
  }
  const std::string otherSize = std::to_string(other.recordSize);
  return "\"" + caretControls(fileName) + "\" reads as " + otherSize + "-byte records (" +
         (other.recordSize == USER_LAYOUT_468.recordSize
              ? "Maximus built for 64-bit Linux"
              : "Maximus 3 on OS/2, DOS or Windows") +
         "), not as " + std::to_string(configured.recordSize) +
         "-byte ones: set USER_BBS_RECORD " + otherSize + ".";
}

int usersCommand(const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err, Platform& platform) {
  CommandLine line;
  std::string error;
  // Bad usage and --help are dealt with before any file is opened, so they work without a
  // configuration.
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
  // A failed load is fatal if -C named the file or if USER_BBS is needed from it. With FILE alone
  // the listing goes on, and `error` is ignored.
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

  // Only a regular file: a device such as /dev/zero never ends, and a FIFO
  // would wait. The rows are streamed, never all held.
  std::error_code ignored;
  const std::string shownName = caretControls(fileName);
  UserFile userFile(fileName, settings.countryCode(), settings.areaCode(),
                    userRecordLayout(settings.userBbsRecord()));
  if (!std::filesystem::is_regular_file(fileName, ignored) || !userFile.isOpen()) {
    err << "vcid users: cannot read user file \"" << shownName << "\"\n";
    return VCID_FAILED;
  }
  // Taken once, so that ages agree in both passes even if midnight falls between them.
  const std::tm today = localTime(platform.now());
  // No key matches an empty comparison key: every record is only read.
  const std::string hint = recordLayoutHint(fileName, settings.userBbsRecord());
  if (line.has("--csv")) {
    // The advice goes to `err`, which keeps the CSV on `out` readable for scripts; the exit code
    // stays VCID_OK.
    if (!hint.empty()) err << "vcid users: " << hint << '\n';
    out << csvHeading();
    while (userFile.readNextRecord("")) out << csvRow(currentUserRow(userFile, today));
    return VCID_OK;
  }

  Layout layout;
  std::int64_t records = 0;
  // First pass: only widths and the count are kept, so memory use does not grow with the file.
  while (userFile.readNextRecord("")) {
    layout.widen(currentUserRow(userFile, today));
    ++records;
  }
  if (!hint.empty()) out << "Note: " << hint << "\n\n";
  out << "User file \"" << shownName << "\": " << records
      << (records == 1 ? " record" : " records") << "; home codes \""
      << caretControls(settings.countryCode()) << "\" and \""
      << caretControls(settings.areaCode()) << "\"; SysOp level from "
      << SYSOP_LEVEL << "\n\n"
      << layout.headingLine();
  // The first reader has run to the end, so the second pass opens the file anew with the same home
  // codes and layout.
  UserFile again(fileName, settings.countryCode(), settings.areaCode(),
                 userRecordLayout(settings.userBbsRecord()));
  // Bounded by the first count: records appended in the meantime are not listed, and the total
  // already printed still holds. If the file has shrunk, the loop ends early.
  for (std::int64_t row = 0; row < records && again.readNextRecord(""); ++row) {
    out << layout.line(cells(currentUserRow(again, today)));
  }
  return VCID_OK;
}

}  // namespace vantry
