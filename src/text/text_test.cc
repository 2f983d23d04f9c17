/*
 * Table-driven tests of the byte routines: each case pairs an input with the exact text, position
 * or number expected. They dwell on the edges: empty text, bytes from 128 up, limits that cut a
 * word, ranges that run backwards or past the end, and 32-bit wrap-around. Case types used by
 * several tests stand between them, the others inside their test.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace vantry {
namespace {

TEST(TextTest, CharacterClassesAreAsciiOnly) {
  for (int code = 0; code < 256; ++code) {
    // Codes from 128 up turn negative where char is signed, so the loop also shows that the class
    // tests do not take such values for members.
    const char c = static_cast<char>(code);
    // 9 to 13 are tab, LF, VT, FF and CR.
    const bool white = code == ' ' || (code >= 9 && code <= 13);
    const bool digit = code >= '0' && code <= '9';
    const bool letter =
        (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    EXPECT_EQ(isWhite(c), white) << code;
    EXPECT_EQ(isDigit(c), digit) << code;
    EXPECT_EQ(isLetter(c), letter) << code;
  }
}

// An input and its expected text, for the routines that take nothing but a text.
struct Conversion {
  std::string in;
  std::string out;
};

TEST(TextTest, DigitsOnly) {
  const std::vector<Conversion> cases = {
      {"(416) 555-1234", "4165551234"},
      {"", ""},
      {"no digits", ""},
      {"\xB2\xB3 9", "9"},  // 8-bit "superscript" bytes are no digits
      {"0/9", "09"},
  };
  for (const Conversion& c : cases) EXPECT_EQ(digitsOnly(c.in), c.out) << c.in;
}

TEST(TextTest, UpperCaseChangesOnlyAsciiLetters) {
  const std::vector<Conversion> cases = {
      {"abc XYZ 123", "ABC XYZ 123"},
      {"", ""},
      {"`az{@", "`AZ{@"},  // the neighbours of the letters stay
      {"m\xFC\xE4ller \x84", "M\xFC\xE4LLER \x84"},
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(upperCopy(c.in), c.out) << c.in;
    // The in-place form overwrites its argument, so it works on a copy and the case stays intact
    // for the message.
    std::string buffer = c.in;
    upperInPlace(buffer);
    EXPECT_EQ(buffer, c.out) << c.in;
  }
}

TEST(TextTest, TrimRight) {
  const std::vector<Conversion> cases = {
      {"  ab c \t\r\n\v\f", "  ab c"},
      {" \t\r\n", ""},
      {"", ""},
      {"keep", "keep"},
      {"nbsp\xA0", "nbsp\xA0"},  // byte 160 is no white space
  };
  for (const Conversion& c : cases) EXPECT_EQ(trimRight(c.in), c.out) << c.in;
}

TEST(TextTest, StripComment) {
  // A semicolon needs no blank before it to start the comment, and those after the first have no
  // effect.
  const std::vector<Conversion> cases = {
      {"PHONELIST calls.lst ;where the callers are", "PHONELIST calls.lst"},
      {";PHONELIST calls.lst", ""},
      {"LOAD_BBS max.exe -x;y", "LOAD_BBS max.exe -x"},
      {"a ; b ; c", "a"},
      {"  no remark\t ", "  no remark"},
      {"", ""},
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(stripComment(c.in), c.out) << c.in;
  }
}

// The limits are passed as they stand, so the longest word or rest expected is one character more
// than its limit.
struct SplitCase {
  std::string text;
  std::int16_t wordLimit;
  std::int16_t restLimit;
  std::string word;
  std::string rest;
  int end;  // position after the last character of the rest; 0: not checked
};

TEST(TextTest, SplitWord) {
  // Forty different letters, so a character lost or doubled where the word is cut would show.
  const std::string letters40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  // The end is one more than the characters passed. The cut word with " x" has 42 characters, all
  // used, giving 43. In the case of 600 "r", the "a", the blank and 513 characters are passed, 515
  // in all, giving 516. With 31 "w" the word is exactly full, so the blank after it is skipped and
  // the rest is "x" alone.
  const std::vector<SplitCase> cases = {
      // Blanks between later words stay in the rest.
      {"  +   416-555-1234  555-9876", 30, 512, "+", "416-555-1234  555-9876",
       29},
      // A word cut at 31 characters: its remainder starts the rest.
      {letters40 + " x", 30, 512, letters40.substr(0, 31),
       letters40.substr(31) + " x", 43},
      {std::string(31, 'w') + " x", 30, 512, std::string(31, 'w'), "x", 34},
      {"abc def", 0, 512, "a", "bc def", 8},
      {"a " + std::string(600, 'r'), 30, 512, "a", std::string(513, 'r'),
       516},
      {"\tkey\v\fvalue with  blanks \t", 30, 512, "key",
       "value with  blanks \t", 27},
      {"\xA0key x", 30, 512, "\xA0key", "x", 7},
      {std::string(100, 'w') + " " + std::string(1000, 'r'), NO_LIMIT,
       NO_LIMIT, std::string(100, 'w'), std::string(1000, 'r'), 1102},
      {"", 30, 512, "", "", 0},
      {" \t\r\n ", 30, 512, "", "", 0},
      {"lonely", 30, 512, "lonely", "", 0},
  };
  for (const SplitCase& c : cases) {
    // The old contents show that both strings are replaced, not appended to, even when the new
    // word or rest is empty.
    std::string word = "old word";
    std::string rest = "old rest";
    const int end = splitWord(c.text, word, rest, c.wordLimit, c.restLimit);
    EXPECT_EQ(word, c.word) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
    if (c.end != 0) {
      EXPECT_EQ(end, c.end) << c.text;
    }
  }
}

// The line is both the source and the target of the rest. Storing the rest before the text had
// been read to its end would spoil the result.
TEST(TextTest, SplitWordIntoItsOwnText) {
  std::string line = "  +  416-555-1234 555-9876";
  std::string word;
  splitWord(line, word, line, 30, 512);
  EXPECT_EQ(word, "+");
  EXPECT_EQ(line, "416-555-1234 555-9876");
}

// Serves two kinds of test: `from` and `to` are positions in the text for the range functions, but
// columns of the output for centring.
struct RangeCase {
  std::string text;
  int from;
  int to;
  std::string out;
};

TEST(TextTest, Substring) {
  // A start of 0 or below counts as 1, so -4..1 gives "A". The end -5 is not TO_END and gives just
  // the character at the start.
  const std::vector<RangeCase> cases = {
      {"ABCDEF", 2, 4, "BCD"},      {"ABCDEF", 2, TO_END, "BCDEF"},
      {"ABCDEF", 5, 1, "E"},        {"ABCDEF", 0, 2, "AB"},
      {"ABCDEF", -4, 1, "A"},       {"ABCDEF", 3, -5, "C"},
      {"ABCDEF", 7, 9, ""},         {"ABCDEF", 6, TO_END, "F"},
      {"ABCDEF", 1, 100, "ABCDEF"}, {"ABCDEF", 4, 4, "D"},
      {"", 1, TO_END, ""},
  };
  for (const RangeCase& c : cases) {
    EXPECT_EQ(substring(c.text, c.from, c.to), c.out)
        << c.text << " " << c.from << ".." << c.to;
  }
}

TEST(TextTest, CopyRange) {
  // The ranges shared with the test above mark the difference: 5..1 is empty here, where
  // `substring` gives "E". -1 and TO_END both reach the end, since any negative end does.
  const std::vector<RangeCase> cases = {
      {"ABCDEF", 2, 4, "BCD"},
      {"ABCDEF", 5, 1, ""},
      {"ABCDEF", 1, -1, "ABCDEF"},
      {"ABCDEF", 4, TO_END, "DEF"},
      {"ABCDEF", 0, 2, "AB"},
      {"ABCDEF", 7, 9, ""},
      {"ABCDEF", 3, 3, "C"},
      {"1234567890123456789012345", 1, 19, "1234567890123456789"},
      {"", 1, 19, ""},
  };
  for (const RangeCase& c : cases) {
    EXPECT_EQ(copyRange(c.text, c.from, c.to), c.out)
        << c.text << " " << c.from << ".." << c.to;
  }
}

TEST(TextTest, FindText) {
  struct Case {
    std::string text;
    std::string pattern;
    int at;
  };
  // The empty pattern is found at 1 in "abc" but gives 0 in an empty text. When a pattern occurs
  // twice, as "c" in "abcabc", the first place counts.
  const std::vector<Case> cases = {
      {"XXDATE = 0412", "DATE = ", 3},
      {"DATE", "DATE = ", 0},
      {"date = 0412", "DATE = ", 0},  // case matters
      {"aab", "ab", 2},
      {"abcabc", "c", 3},
      {"abc", "", 1},
      {"", "", 0},
      {"", "a", 0},
      {"NAME = x", "NAME = x", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findText(c.text, c.pattern), c.at) << c.text << " / " << c.pattern;
  }
}

TEST(TextTest, HexValue) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  // A blank holds a place worth 0, so "1 0" is 1 * 256. Letters past "F" keep counting up, so "G"
  // is 16, the same as "10". "100000000" is 2^32 and wraps to 0, while "80000000" sets only the
  // sign bit and gives the lowest value.
  const std::vector<Case> cases = {
      {"1F", 31},
      {"ff", 255},
      {"10", 16},
      {"G", 16},
      {"Z", 35},
      {"zz", 35 * 16 + 35},
      {"1 0", 256},
      {"1\xFF", 16},  // a byte of no class takes its place and adds nothing
      {"", 0},
      {"7FFFFFFF", INT32_MAX},
      {"80000000", INT32_MIN},
      {"FFFFFFFFF", -1},
      {"100000000", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(hexValue(c.text), c.value) << c.text;
}

TEST(TextTest, CenterText) {
  // The last case has 12 characters in 25 columns: 13 blanks are left, 6 go before and 7 behind.
  // With a start of 3, two blanks come before the columns themselves, so "abc" in 3..10 has 2 + 2
  // in front.
  const std::vector<RangeCase> cases = {
      {"abc", 1, 10, "   abc    "},
      {"abc", 3, 10, "    abc   "},
      {"abcd", 1, 10, "   abcd   "},
      {"ab", 1, 3, "ab "},  // the odd blank goes to the right
      {"abc", 1, 3, "abc"},
      {"abcdef", 3, 5, "  abcdef"},  // too long: whole, no blank behind
      {"", 1, 4, "    "},
      {"Vantry-CID/2", 1, 25, "      Vantry-CID/2       "},
  };
  for (const RangeCase& c : cases) {
    EXPECT_EQ(centerText(c.text, c.from, c.to), c.out)
        << c.text << " " << c.from << ".." << c.to;
  }
}

}  // namespace
}  // namespace vantry
