/*
 * Byte routines without shared state, built on the header's ASCII class tests, so a locale cannot
 * change their results. The range functions take positions from 1, subtract 1 to index, and stop
 * quietly at the end of the text. Upper-casing a copy and stripping a comment rest on the in-place
 * and trimming routines here.
 */
#include "text/text.h"

namespace vantry {

std::string digitsOnly(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (isDigit(c)) digits.push_back(c);
  }
  return digits;
}

std::string upperCopy(std::string_view text) {
  std::string copy(text);
  upperInPlace(copy);
  return copy;
}

void upperInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
}

std::string trimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && isWhite(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string stripComment(std::string_view line) {
  std::size_t semicolon = line.find(';');
  // Without a semicolon, find returns npos and substr then takes the whole line.
  return trimRight(line.substr(0, semicolon));
}

int splitWord(std::string_view text, std::string& word, std::string& rest,
              std::int16_t wordLimit, std::int16_t restLimit) {
  std::size_t pos = 0;
  const std::size_t size = text.size();
  while (pos < size && isWhite(text[pos])) ++pos;

  std::string newWord;
  while (pos < size && !isWhite(text[pos])) {
    // The length is tested before the append, so a word reaches wordLimit + 1 characters: limit 30
    // lets 31 through.
    if (wordLimit != NO_LIMIT &&
        static_cast<long>(newWord.size()) > static_cast<long>(wordLimit)) {
      break;  // the word was cut: its remainder starts the rest
    }
    newWord.push_back(text[pos++]);
  }

  while (pos < size && isWhite(text[pos])) ++pos;

  std::string newRest;
  while (pos < size) {
    if (restLimit != NO_LIMIT &&
        static_cast<long>(newRest.size()) > static_cast<long>(restLimit)) {
      break;
    }
    newRest.push_back(text[pos++]);
  }

  // `rest` may be the text itself: both are built before either is stored.
  word = std::move(newWord);
  rest = std::move(newRest);
  // `pos` counts the characters passed, so one more is the position after them. With an empty
  // rest, that is just past the white space skipped.
  return static_cast<int>(pos) + 1;
}

std::string substring(std::string_view text, int from, int to) {
  std::string result;
  if (from <= 0) from = 1;
  for (;;) {
    std::size_t index = static_cast<std::size_t>(from) - 1;
    if (index >= text.size()) break;
    result.push_back(text[index]);
    // Tested after the append, which is what yields one character even when `to` lies before
    // `from`. A negative `to` other than TO_END therefore stops after one character as well.
    if (from >= to && to != TO_END) break;
    ++from;
  }
  return result;
}

std::string copyRange(std::string_view text, int from, int to) {
  std::string result;
  long pos = from <= 0 ? 1 : from;
  // Tested before the append, unlike in `substring`, so 5..1 gives nothing.
  while (to < 0 || pos <= to) {
    std::size_t index = static_cast<std::size_t>(pos) - 1;
    if (index >= text.size()) break;
    result.push_back(text[index]);
    ++pos;
  }
  return result;
}

int findText(std::string_view text, std::string_view pattern) {
  // An empty text gives 0 even for an empty pattern, which in any other text is found at 1.
  if (text.empty()) return 0;
  std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::int32_t hexValue(std::string_view text) {
  // Horner's rule gives the same sum of value times 16^(n-1-j), modulo 2^32.
  std::uint32_t sum = 0;
  for (char c : text) {
    std::uint32_t value = 0;
    if (isDigit(c)) {
      value = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'Z') {
      value = static_cast<std::uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'z') {
      value = static_cast<std::uint32_t>(c - 'a' + 10);
    }
    // Unsigned arithmetic drops the bits above 32, so leading digits fall out of a long text: nine
    // "F" leave 0xFFFFFFFF, which is -1.
    sum = sum * 16u + value;
  }
  return static_cast<std::int32_t>(sum);
}

std::string centerText(std::string_view text, int from, int to) {
  const long length = static_cast<long>(text.size());
  long width = static_cast<long>(to) - from + 1;
  // A text too long for its columns widens them to its own length, so the margin is 0 and nothing
  // is cut.
  if (length > width) width = length;
  const long margin = (width - length) / 2;
  long lead = from - 1 + margin;
  std::string result(static_cast<std::size_t>(lead > 0 ? lead : 0), ' ');
  result.append(text);
  // This test also keeps the unsigned subtraction from wrapping. "abc" in 3..10 has width 8,
  // margin 2 and lead 4, making 7 characters, so 3 blanks follow.
  if (static_cast<long>(result.size()) < to) {
    result.append(static_cast<std::size_t>(to) - result.size(), ' ');
  }
  return result;
}

}  // namespace vantry
