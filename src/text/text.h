// Byte-oriented text routines shared by every reader. Only tab, LF, VT, FF,
// CR and blank are white space, only "0"-"9" are digits and only the ASCII
// letters change case; bytes from 128 up belong to no class. Positions count
// from 1 and a range from..to includes both ends.
#ifndef VANTRY_TEXT_TEXT_H_
#define VANTRY_TEXT_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantry {

inline constexpr int TO_END = -32767;         // `substring`: up to the end
inline constexpr std::int16_t NO_LIMIT = -32768;  // `splitWord`: no limit

inline bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string digitsOnly(std::string_view text);
std::string upperCopy(std::string_view text);
void upperInPlace(std::string& text);
std::string trimRight(std::string_view text);
// The line up to its first ";", without trailing white space.
std::string stripComment(std::string_view line);

// Splits the first word off `text`: skips white space, copies at most
// wordLimit + 1 non-white characters into `word`, skips white space again
// and copies the remainder (at most restLimit + 1 characters) into `rest`.
// `rest` may be the same string as `text`. Returns the position just after
// the last character copied to the rest.
// Example: limits 30 and 512, "  +   416-555-1234  555-9876" gives the word
// "+" and the rest "416-555-1234  555-9876".
int splitWord(std::string_view text, std::string& word, std::string& rest,
              std::int16_t wordLimit, std::int16_t restLimit);

// Characters at positions from..to, cut at the end of the text; at least
// the character at `from` when there is one (substring("ABCDEF", 5, 1) is
// "E"). `to` == TO_END means up to the end.
std::string substring(std::string_view text, int from, int to);

// Characters at positions from..to; a negative `to` means up to the end and
// a `to` below `from` gives the empty text.
std::string copyRange(std::string_view text, int from, int to);

// Position (from 1) of the first occurrence of `pattern`, or 0.
int findText(std::string_view text, std::string_view pattern);

// Sum of character values (0-9, then A-Z/a-z as 10-35, others 0) times
// powers of 16 from the right, with 32-bit wrap-around.
std::int32_t hexValue(std::string_view text);

// `text` centred in the columns from..to, preceded by from - 1 blanks; the
// odd blank goes to the right.
std::string centerText(std::string_view text, int from, int to);

}  // namespace vantry

#endif  // VANTRY_TEXT_TEXT_H_
