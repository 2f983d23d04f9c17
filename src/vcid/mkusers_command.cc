#include "vcid/mkusers_command.h"

#include <cstdio>
#include <fstream>

#include "vcid/command_line.h"
#include "users/user_record.h"
#include "vcid/users_csv.h"

namespace vantry {
namespace {

constexpr char MKUSERS_HELP[] =
    "Usage: vcid mkusers CSV OUT\n"
    "\n"
    "Writes a new Maximus user file OUT from the users in CSV, one 460-byte\n"
    "record per user, in the order of the CSV. OUT must not exist yet.\n"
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
    "Fields are separated by commas; put a field holding a comma in double\n"
    "quotes, and write a double quote inside it as two.\n";

// Creates `fileName` only when nothing stands at that path yet.
std::FILE* createNewFile(const std::string& fileName) {
  return std::fopen(fileName.c_str(), "wbx");
}

}  // namespace

int mkusersCommand(const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine(args, {}, line, error)) {
    err << "vcid mkusers: " << error << '\n';
    return VCID_USAGE;
  }
  if (line.help) {
    out << MKUSERS_HELP;
    return VCID_OK;
  }
  if (line.positional.size() != 2) {
    err << "vcid mkusers: expects CSV and OUT (see vcid mkusers --help)\n";
    return VCID_USAGE;
  }
  const std::string& csvName = line.positional[0];
  const std::string& outName = line.positional[1];

  std::ifstream csv(csvName, std::ios::binary);
  if (!csv.is_open()) {
    err << "vcid mkusers: cannot read \"" << csvName << "\"\n";
    return VCID_FAILED;
  }
  std::vector<UserFields> users;
  if (!readUsersCsv(csv, users, error)) {
    err << "vcid mkusers: " << csvName << " " << error << '\n';
    return VCID_FAILED;
  }

  std::FILE* file = createNewFile(outName);
  if (file == nullptr) {
    err << "vcid mkusers: cannot create \"" << outName
        << "\" (it exists already, or the directory cannot be written)\n";
    return VCID_FAILED;
  }
  bool written = true;
  for (const UserFields& user : users) {
    const std::string record = encodeUserRecord(user);
    written = written && std::fwrite(record.data(), 1, record.size(), file) ==
                             record.size();
  }
  written = std::fclose(file) == 0 && written;
  if (!written) {
    // The file is ours: never leave half a user file behind.
    std::remove(outName.c_str());
    err << "vcid mkusers: cannot write \"" << outName << "\"\n";
    return VCID_FAILED;
  }
  out << "Wrote " << users.size() << (users.size() == 1 ? " user" : " users")
      << " to \"" << outName << "\"\n";
  return VCID_OK;
}

}  // namespace vantry
