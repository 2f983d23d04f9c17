#include "vcid/mkusers_command.h"

#include <cerrno>

#include "platform/files.h"
#include "vcid/command_line.h"
#include "users/user_record.h"
#include "vcid/users_csv.h"

namespace vantry {
namespace {

constexpr char MKUSERS_HELP[] =
    "Usage: vcid mkusers [--record 460|468] CSV OUT\n"
    "\n"
    "Writes a new Maximus user file OUT from the users in CSV, one record per\n"
    "user, in the order of the CSV. OUT must not exist yet; it is created\n"
    "readable and writable by its owner only (0600), and takes its name only\n"
    "once it is complete.\n"
    "\n"
    "  --record 460   460-byte records, as Maximus 3 on OS/2, DOS and Windows\n"
    "                 writes them (the default)\n"
    "  --record 468   468-byte records, as Maximus built for 64-bit Linux\n"
    "                 writes them (USER_BBS_RECORD 468)\n"
    "\n"
    "The first line of CSV names the columns, in any order:\n"
    "  name        the user name (required, at most 36 characters)\n"
    "  city        the city (at most 36)\n"
    "  phone       the phone number, any punctuation (at most 15)\n"
    "  password    the password (at most 16)\n"
    "  last_call   the last call, YYYY-MM-DD; empty for never\n"
    "  keys        the key letters, 1-8 and A-X, e.g. A31\n"
    "  privilege   the security level, 0 to 65535 (90 and up: SysOp level)\n"
    "  digest      yes when the password is stored as a digest\n"
    "  deleted     yes for an account Maximus has deleted\n"
    "Fields are separated by commas; put a field holding a comma in double\n"
    "quotes, and write a double quote inside it as two.\n";

constexpr OptionSpec MKUSERS_OPTIONS[] = {{"--record", true}};

// True when anything (a link included) stands at `fileName`.
bool nameTaken(const std::string& fileName) { return nameStatus(fileName).exists; }

}  // namespace

int mkusersCommand(const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine(args, MKUSERS_OPTIONS, line, error)) {
    err << "vcid mkusers: " << error << '\n';
    return VCID_USAGE;
  }
  if (line.help) {
    out << MKUSERS_HELP;
    return VCID_OK;
  }
  const UserRecordLayout* layout = &USER_LAYOUT_460;
  if (line.has("--record")) {
    const std::string record = line.value("--record");
    if (record == "468") {
      layout = &USER_LAYOUT_468;
    } else if (record != "460") {
      err << "vcid mkusers: --record takes 460 or 468, not \"" << record << "\"\n";
      return VCID_USAGE;
    }
  }
  if (line.positional.size() != 2) {
    err << "vcid mkusers: expects CSV and OUT (see vcid mkusers --help)\n";
    return VCID_USAGE;
  }
  const std::string& csvName = line.positional[0];
  const std::string& outName = line.positional[1];

  // Only a regular file is read: a device such as /dev/zero never ends,
  // and a pipe or terminal would wait.
  InputFile csv(csvName);
  if (!csv.isOpen() || !csv.isRegularFile()) {
    err << "vcid mkusers: cannot read \"" << csvName << "\""
        << (csv.isOpen() ? ": not a regular file" : "") << "\n";
    return VCID_FAILED;
  }

  // The user file holds passwords: it is written whole to a new file that
  // only its owner may read, and takes its name only when complete, so an
  // interrupted run leaves no half-written user file under the name. Each
  // user goes to it as soon as read, so memory stays the same however long
  // the CSV is.
  ReplacementFile file;
  if (nameTaken(outName) || !file.open(outName, PRIVATE_FILE_MODE)) {
    err << "vcid mkusers: cannot create \"" << outName
        << "\" (it exists already, or the directory cannot be written)\n";
    return VCID_FAILED;
  }
  std::size_t count = 0;
  const bool read = readUsersCsv(
      csv,
      [&](const UserFields& user) {
        file.write(encodeUserRecord(user, *layout));
        ++count;
        return true;
      },
      error);
  if (!read || csv.readFailed()) {
    // The new file is removed when `file` goes.
    err << "vcid mkusers: " << csvName << " "
        << (read ? std::string("cannot be read to its end") : error) << '\n';
    return VCID_FAILED;
  }
  if (!file.commit()) {
    err << "vcid mkusers: cannot write \"" << outName << "\": " << file.reason()
        << "\n";
    return VCID_FAILED;
  }
  const std::size_t users = count;
  out << "Wrote " << users << (users == 1 ? " user" : " users")
      << " to \"" << outName << "\"\n";
  return VCID_OK;
}

}  // namespace vantry
