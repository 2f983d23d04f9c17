// The phone list match: screens the caller's number against the "+" and "-"
// entries of the phone list, in file order, and on a match puts the entry's
// first number (the number of the caller's account) in its place.
#ifndef VANTRY_PHONE_PHONE_LIST_H_
#define VANTRY_PHONE_PHONE_LIST_H_

#include <ostream>
#include <string>
#include <string_view>

#include "capture/caller_id.h"

namespace vantry {

// How matchPhoneList goes through the lines of other callers: swept in the
// read-ahead for line ends and the caller's last digits, or read and looked
// at one by one. Both give the same answer.
enum class ListScan { Sweep, LineByLine };

// Screens callerId.callerNumber against the phone list file and sets
// listStatus, listLine, listLineText and listAlias; false when the file
// cannot be opened or read. Writes "Match with userbbs number" to `out` on a match of an
// entry's first number.
[[nodiscard]] bool matchPhoneList(CallerId& callerId, const std::string& fileName,
                                  std::string_view countryCode, std::string_view areaCode,
                                  std::ostream& out, ListScan scan = ListScan::Sweep);

}  // namespace vantry

#endif  // VANTRY_PHONE_PHONE_LIST_H_
