#include "phone/phone_list.h"

#include <cstring>

#include "capture/caller_id.h"
#include "phone/phone_list_phase.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "text/text.h"

namespace vantry {
namespace {

// Splits the next word off the text from `at` to `end` by the rules of
// splitWord() with the phone list's limits, without copying: white space,
// the word (a longer run is cut and its remainder becomes the next word),
// white space. Lines are shorter than the limit of the rest.
std::string_view nextWord(const char*& at, const char* end) {
  while (at != end && isWhite(*at)) ++at;
  const char* start = at;
  const char* wordEnd =
      end - start > PHONE_LIST_WORD_LIMIT ? start + PHONE_LIST_WORD_LIMIT + 1 : end;
  while (at != wordEnd && !isWhite(*at)) ++at;
  const std::string_view word(start, static_cast<std::size_t>(at - start));
  while (at != end && isWhite(*at)) ++at;
  return word;
}

// True when the digits of `word`, read from its end, end with `tail`.
bool digitsEndWith(std::string_view word, std::string_view tail) {
  std::size_t matched = 0;
  for (auto c = word.rbegin(); c != word.rend() && matched < tail.size(); ++c) {
    if (!isDigit(*c)) continue;
    if (*c != tail[tail.size() - 1 - matched]) return false;
    ++matched;
  }
  return matched == tail.size();
}

// False when no word from `at` to `end` can have digits that end with
// `tail`: the last two digits of such a word stand in it with nothing but
// other characters than digits between them. Most lines of other callers
// are told by a few sweeps for the last digit.
bool mayHoldTail(const char* at, const char* end, std::string_view tail) {
  if (tail.empty()) return true;
  const char last = tail.back();
  for (const char* hit = at; hit != end; ++hit) {
    hit = static_cast<const char*>(std::memchr(hit, last, static_cast<std::size_t>(end - hit)));
    if (hit == nullptr) return false;
    if (tail.size() == 1) return true;
    const char* before = hit;
    while (before != at && !isDigit(before[-1]) && !isWhite(before[-1])) --before;
    if (before != at && before[-1] == tail[tail.size() - 2]) return true;
  }
  return false;
}

// True when the entry on `line` names `local` as its first number or as an
// alias (`number` is working storage). A quick look that copies nothing but
// the few number words it cannot rule out, so that the lines of other
// callers cost little; the caller's own line is then handled in full.
bool entryNames(std::string_view line, std::string_view local,
                std::string_view countryCode, std::string_view areaCode,
                PhoneNumber& number) {
  const char* at = line.data();
  const char* end = at + line.size();
  if (const void* semicolon = std::memchr(at, ';', line.size())) {
    end = static_cast<const char*>(semicolon);
  }
  while (end != at && isWhite(end[-1])) --end;
  const std::string_view marker = nextWord(at, end);
  if (marker.empty() || (marker[0] != '+' && marker[0] != '-')) return false;
  if (!mayHoldTail(at, end, local)) return false;
  // A local form is what is left of a number's digits (those of its first
  // PHONE_TEXT_MAX characters) after the home codes in front: the tail of
  // those digits. A word whose digits do not end with the caller's local
  // form is passed over without building its own.
  do {
    const std::string_view word = nextWord(at, end).substr(0, PHONE_TEXT_MAX);
    if (!digitsEndWith(word, local)) continue;
    if (number.localForm(word, countryCode, areaCode) == local) return true;
  } while (at != end);
  return false;
}

// Passes over the lines of `list` that cannot name `local`, counting them
// in `lineNumber`, by sweeping the stream's read-ahead in place for line
// ends and the last digits of `local` instead of reading each line. It
// stops at the start of the first line that may name the caller, that may
// be too long for the reader or that runs past what was read: the reader
// takes over there. Only a regular file is swept.
void passOverOtherLines(InputFile& list, std::string_view local, std::int32_t& lineNumber) {
  if (!list.isRegularFile() || local.empty()) return;
  for (bool fresh = false;; fresh = true) {
    const std::string_view bytes = list.unread(fresh);
    if (bytes.empty()) return;
    std::size_t used = 0;
    for (;;) {
      const char* start = bytes.data() + used;
      const void* lineFeed = std::memchr(start, '\n', bytes.size() - used);
      if (lineFeed == nullptr) break;
      const char* end = static_cast<const char*>(lineFeed);
      const auto length = static_cast<std::size_t>(end - start);
      if (length > PHONE_LIST_LINE_MAX || mayHoldTail(start, end, local)) {
        list.take(used);
        return;
      }
      ++lineNumber;
      used += length + 1;
    }
    list.take(used);
    if (used == 0) return;
  }
}

}  // namespace

std::int32_t phoneListStopLine(const std::string& fileName) {
  InputFile list(fileName);
  std::string line;
  std::int32_t number = 0;
  for (LineRead read; list.isOpen() &&
                      (read = readLine(list, line, PHONE_LIST_LINE_MAX)) != LineRead::End;) {
    ++number;
    if (read == LineRead::TooLong) return number;
  }
  return 0;
}

bool matchPhoneList(CallerId& callerId, const std::string& fileName,
                    std::string_view countryCode, std::string_view areaCode,
                    std::ostream& out, ListScan scan) {
  callerId.listStatus = NotListed;
  callerId.listLine = 0;
  callerId.listLineText.clear();
  callerId.listAlias = false;
  InputFile list(fileName);
  // A name that opens but cannot be read counts as unopened.
  if (!list.isOpen() || (list.peek(), list.readFailed())) {
    callerId.listStatus = Unreadable;
    return false;
  }

  std::string line;
  std::string word;
  PhoneNumber firstNumber;
  PhoneNumber alias;
  // A line too long for the reader ends the list there.
  std::int32_t lineNumber = 0;
  for (;;) {
    if (scan == ListScan::Sweep) passOverOtherLines(list, callerId.callerNumber.local, lineNumber);
    if (readLine(list, line, PHONE_LIST_LINE_MAX) != LineRead::Ok) break;
    ++lineNumber;
    if (!entryNames(line, callerId.callerNumber.local, countryCode, areaCode, alias)) {
      continue;
    }
    const std::string entry = line;
    splitWord(stripComment(line), word, line, PHONE_LIST_WORD_LIMIT,
              PHONE_LIST_REST_LIMIT);
    if (word.empty() || (word[0] != '+' && word[0] != '-')) continue;
    callerId.listStatus = word[0] == '+' ? Listed : Twit;

    splitWord(line, word, line, PHONE_LIST_WORD_LIMIT, PHONE_LIST_REST_LIMIT);
    firstNumber.assign(word, countryCode, areaCode);
    if (callerId.callerNumber.local == firstNumber.local) {
      out << "Match with userbbs number\n";
      callerId.matchedNumber.assign(word, countryCode, areaCode);
      callerId.callerNumber.assign(firstNumber.local, countryCode, areaCode);
      callerId.listLine = lineNumber;
      callerId.listLineText = entry;
      return true;
    }

    // The aliases, left to right.
    bool aliasFound = false;
    while (!line.empty() && !aliasFound) {
      const std::size_t before = line.size();
      splitWord(line, word, line, PHONE_LIST_WORD_LIMIT, PHONE_LIST_REST_LIMIT);
      alias.assign(word, countryCode, areaCode);
      aliasFound = callerId.callerNumber.local == alias.local;
      if (line.size() >= before) break;  // nothing was taken off the line
    }
    if (aliasFound) {
      callerId.matchedNumber.assign(alias.local, countryCode, areaCode);
      callerId.callerNumber.assign(firstNumber.local, countryCode, areaCode);
      callerId.listLine = lineNumber;
      callerId.listLineText = entry;
      callerId.listAlias = true;
      return true;
    }
    callerId.listStatus = NotListed;
  }
  return true;
}

}  // namespace vantry
