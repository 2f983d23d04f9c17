// The phone list match: screens the caller's number against the "+" and "-"
// entries of the phone list, in file order, and on a match puts the entry's
// first number (the number of the caller's account) in its place.
#include <fstream>

#include "capture/caller_id.h"
#include "phone/phone_list_phase.h"
#include "platform/text_file.h"
#include "text/text.h"

namespace vantry {

bool CallerId::matchPhoneList(const std::string& fileName,
                              std::string_view countryCode,
                              std::string_view areaCode, std::ostream& out) {
  found = 0;
  listStatus = NotListed;
  listLine = 0;
  std::ifstream list(fileName);
  // A name that opens but cannot be read (a directory) counts as unopened.
  if (!list.is_open() || (list.peek(), list.bad())) {
    listStatus = Unreadable;
    return false;
  }

  PhoneNumber firstNumber;
  PhoneNumber alias;
  // A line too long for the reader ends the list there.
  std::int32_t lineNumber = 0;
  while (readLine(list, line, PHONE_LIST_LINE_MAX) == LineRead::Ok) {
    ++lineNumber;
    splitWord(stripComment(line), listToken, line, PHONE_LIST_WORD_LIMIT,
              PHONE_LIST_REST_LIMIT);
    if (listToken.empty() || (listToken[0] != '+' && listToken[0] != '-')) {
      continue;
    }
    listStatus = listToken[0] == '+' ? Listed : Twit;

    splitWord(line, listToken, line, PHONE_LIST_WORD_LIMIT,
              PHONE_LIST_REST_LIMIT);
    firstNumber.assign(listToken, countryCode, areaCode);
    if (callerNumber.local == firstNumber.local) {
      out << "Match with userbbs number\n";
      matchedNumber.assign(listToken, countryCode, areaCode);
      callerNumber.assign(firstNumber.local, countryCode, areaCode);
      listLine = lineNumber;
      return true;
    }

    // The aliases, left to right.
    while (!line.empty() && found == 0) {
      const std::size_t before = line.size();
      splitWord(line, listToken, line, PHONE_LIST_WORD_LIMIT,
                PHONE_LIST_REST_LIMIT);
      alias.assign(listToken, countryCode, areaCode);
      if (callerNumber.local == alias.local) found = 1;
      if (line.size() >= before) break;  // nothing was taken off the line
    }
    if (found == 1) {
      matchedNumber.assign(alias.local, countryCode, areaCode);
      callerNumber.assign(firstNumber.local, countryCode, areaCode);
      listLine = lineNumber;
      return true;
    }
    listStatus = NotListed;
  }
  return true;
}

}  // namespace vantry
