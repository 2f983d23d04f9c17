// The users CSV that vcid mkusers turns into a user file: any bytes as the
// CSV. Every user read fits its record, so the record written for it reads
// back as the same user; a reading that fails names the line. A line split
// into fields and written again with every field quoted splits into the
// same fields.
//
// Input: the CSV's bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "users/user_record.h"
#include "vcid/users_csv.h"

namespace {

// `fields` as one CSV line, every field in double quotes.
std::string quotedLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += '"';
    for (char c : fields[i]) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vantry;
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::istringstream in(text);
  std::vector<UserFields> users;
  std::string error;
  const bool read = readUsersCsv(in, users, error);
  VANTRY_FUZZ_CHECK(read == error.empty());
  if (!read) VANTRY_FUZZ_CHECK(error.rfind("line ", 0) == 0 || error == "no header line");
  for (const UserFields& user : users) {
    VANTRY_FUZZ_CHECK(!user.name.empty());
    VANTRY_FUZZ_CHECK(checkUserFields(user).empty());
    const std::string record = encodeUserRecord(user);
    VANTRY_FUZZ_CHECK(record.size() == USER_LAYOUT.recordSize);
    VANTRY_FUZZ_CHECK(
        decodeUserRecord(reinterpret_cast<const unsigned char*>(record.data())) == user);
  }

  const std::string_view first = std::string_view(text).substr(0, text.find('\n'));
  std::vector<std::string> fields;
  std::string reason;
  if (splitCsvLine(first, fields, reason)) {
    VANTRY_FUZZ_CHECK(!fields.empty());
    std::vector<std::string> again;
    VANTRY_FUZZ_CHECK(splitCsvLine(quotedLine(fields), again, reason));
    VANTRY_FUZZ_CHECK(again == fields);
  } else {
    VANTRY_FUZZ_CHECK(!reason.empty());
  }
  return 0;
}
