// Compares the 468-byte user record layout the program reads with the
// offsets the rig's Maximus build reports for its own user record
// (record-offsets.txt, written by build_maximus.sh from record_offsets.c).
//
//   maximus_layout_check RIG_DIR
//
// Exits 0 when every field stands where Maximus keeps it, 1 otherwise, 77
// (skipped) when Maximus was not built, unless VANTRY_MAXIMUS_REQUIRED=1.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "users/user_record.h"

namespace {

constexpr int SKIPPED = 77;

// One row per line expected in record-offsets.txt. The field text must match the label
// record_offsets.c prints, since rows are found by that string alone.
struct Expected {
  const char* field;
  std::size_t offset;
  // Zero means no size is compared, as for the "record" row, whose offset slot carries the whole
  // record's length.
  std::size_t minimumSize;  // bytes the program reads there
};

}  // namespace

int main(int argc, char** argv) {
  using vantry::USER_LAYOUT_468;
  if (argc != 2) {
    std::cerr << "usage: maximus_layout_check RIG_DIR\n";
    return 2;
  }
  const std::string rig = argv[1];
  std::ifstream offsets(rig + "/record-offsets.txt");
  if (!offsets) {
    std::cout << "Maximus rig skipped: no " << rig << "/record-offsets.txt\n";
    const char* required = std::getenv("VANTRY_MAXIMUS_REQUIRED");
    // Only the exact value "1" turns a missing rig into a failure; unset or, say, "yes" still
    // gives 77.
    return required != nullptr && std::strcmp(required, "1") == 0 ? 1 : SKIPPED;
  }

  const Expected expected[] = {
      {"record", USER_LAYOUT_468.recordSize, 0},
      {"name", USER_LAYOUT_468.name.offset, USER_LAYOUT_468.name.size},
      {"city", USER_LAYOUT_468.city.offset, USER_LAYOUT_468.city.size},
      {"phone", USER_LAYOUT_468.phone.offset, USER_LAYOUT_468.phone.size},
      {"password", USER_LAYOUT_468.password.offset, USER_LAYOUT_468.password.size},
      {"flags", USER_LAYOUT_468.flagsOffset, 1},
      {"flags2", USER_LAYOUT_468.flags2Offset, 1},
      {"structLength", USER_LAYOUT_468.structLengthOffset, 1},
      {"deleted", USER_LAYOUT_468.deletedOffset, 1},
      {"lastCallDate", USER_LAYOUT_468.lastCallOffset, 2},
      {"keys", USER_LAYOUT_468.keysOffset, 4},
      {"privilege", USER_LAYOUT_468.privilegeOffset, 2},
  };
  int checked = 0;
  int wrong = 0;
  std::string line;
  while (std::getline(offsets, line)) {
    std::istringstream words(line);
    std::string field;
    std::size_t offset = 0;
    std::size_t size = 0;
    words >> field >> offset;
    // A "record" line has just one number, which lands in offset, so size stays 0. For other
    // fields a missing size also stays 0 and then fails the minimum below.
    if (field != "record") words >> size;
    for (const Expected& e : expected) {
      if (field != e.field) continue;
      ++checked;
      // The offset must match exactly, and so must the size, except for three fields that may be
      // wider than what is read. A lastCallDate of 4 bytes passes against the 2 read, while a name
      // longer than the layout's is WRONG.
      const bool fits = offset == e.offset && size >= e.minimumSize &&
                        (e.minimumSize == 0 || size == e.minimumSize ||
                         field == "deleted" || field == "lastCallDate" ||
                         field == "flags2");
      std::cout << (fits ? "  ok    " : "  WRONG ") << line << "  (the program: "
                << e.offset;
      if (e.minimumSize != 0) std::cout << ", " << e.minimumSize << " bytes read";
      std::cout << ")\n";
      if (!fits) ++wrong;
    }
  }
  // Counted from the table, so a new row also needs its FIELD line in record_offsets.c, or checked
  // falls short and the run fails even with no WRONG line.
  const int fields = static_cast<int>(sizeof expected / sizeof expected[0]);
  if (checked != fields) {
    std::cout << "record-offsets.txt names " << checked << " of the " << fields
              << " fields the program reads\n";
    return 1;
  }
  return wrong == 0 ? 0 : 1;
}
