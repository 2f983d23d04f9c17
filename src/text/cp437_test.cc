/*
 * Tests the code page 437 conversions twice over: bytes 1 to 255 against the C library's iconv,
 * then written-out samples for text in both directions, faults, character counts and locale names.
 * The fault cases also check what was converted before the failure.
 */
#include "text/cp437.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantry {
namespace {

// Every byte against glibc's own code page 437 converter.
TEST(Cp437Test, EveryByteConvertsAsTheSystemConverterDoes) {
  // iconv_open takes the target character set first, so this descriptor converts from IBM437 to
  // UTF-8.
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no IBM437 converter in this C library";
  // NUL is left out here; the next test covers it inside a longer text.
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    // iconv advances these pointers and lowers the counts, so they are set up afresh for each
    // byte. What it wrote is the buffer size less the room left.
    char* inp = in;
    char* outp = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<std::size_t>(-1));
    const std::string expected(out, sizeof out - outLeft);
    EXPECT_EQ(cp437ToUtf8(std::string(1, static_cast<char>(b))), expected);
    std::string back;
    // The way back starts from iconv's bytes, not from our own encoder's, so an error shared by
    // both directions cannot cancel itself out.
    EXPECT_TRUE(utf8ToCp437(expected, back));
    EXPECT_EQ(back, std::string(1, static_cast<char>(b)));
  }
  iconv_close(cd);
}

TEST(Cp437Test, NamesAndBoxesBothWays) {
  EXPECT_EQ(cp437ToUtf8("Ren\x82"), "Ren\xC3\xA9");
  EXPECT_EQ(cp437ToUtf8("\xC9\xCD\xBB"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");  // ╔═╗
  EXPECT_EQ(cp437ToUtf8("Pat O'Brien"), "Pat O'Brien");
  // The explicit length 3 keeps the NUL and the "b"; a bare literal would end at the NUL.
  EXPECT_EQ(cp437ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  std::string out;
  EXPECT_TRUE(utf8ToCp437("Fran\xC3\xA7ois M\xC3\xBCller", out));
  EXPECT_EQ(out, "Fran\x87ois M\x81ller");
}

TEST(Cp437Test, CharactersWithoutACodePage437FormAreFaultsWithTheirColumn) {
  struct Case {
    std::string text;
    std::size_t column;
    char32_t codePoint;
    std::string before;  // what `out` holds at the fault
  };
  // Columns count characters, not bytes: "Zo\xC3\xAB " is five bytes but four characters, so the
  // emoji stands at column 5. Malformed bytes give code point 0.
  const std::vector<Case> cases = {
      {"\xE2\x82\xAC", 1, 0x20AC, ""},                    // euro sign
      {"Ren\xC3\xA9 \xC5\x81", 6, 0x0141, "Ren\x82 "},      // L with stroke
      {"Zo\xC3\xAB \xF0\x9F\x98\x80", 5, 0x1F600, "Zo\x89 "},  // an emoji
      {"ab\x82", 3, 0, "ab"},                            // a code page 437 byte: no UTF-8
      {"\xC3", 1, 0, ""},                                // cut short
      {"\xC0\xAF", 1, 0, ""},                            // overlong
      {"\xED\xA0\x80", 1, 0, ""},                        // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Declared inside the loop because the converter appends to it.
    std::string out;
    Cp437Fault fault;
    EXPECT_FALSE(utf8ToCp437(c.text, out, &fault));
    EXPECT_EQ(fault.column, c.column);
    EXPECT_EQ(fault.codePoint, c.codePoint);
    EXPECT_EQ(out, c.before);
  }
  EXPECT_EQ(codePointText(0x20AC), "U+20AC");
  EXPECT_EQ(codePointText(0x1F600), "U+1F600");
}

TEST(Cp437Test, LengthCountsCharacters) {
  EXPECT_EQ(utf8Length(""), 0u);
  EXPECT_EQ(utf8Length("Ren\xC3\xA9"), 4u);
  EXPECT_EQ(utf8Length("\xE2\x95\x94\xE2\x95\x90"), 2u);
  EXPECT_EQ(utf8Length("a\x82z"), 3u);  // a stray byte counts as one
}

TEST(Cp437Test, LocaleNamesThatMeanUtf8) {
  struct Case {
    const char* name;
    bool utf8;
  };
  // "ANSI_X3.4-1968" has a dot too: what follows it folds to "41968" and does not match.
  const std::vector<Case> cases = {
      {"UTF-8", true},       {"utf8", true},          {"C.UTF-8", true},
      {"en_US.utf8", true},  {"de_DE.UTF-8@euro", true}, {"C", false},
      {"POSIX", false},      {"", false},             {"en_US", false},
      {"en_US.ISO-8859-1", false}, {"ANSI_X3.4-1968", false}, {"utf-16", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(namesUtf8(c.name), c.utf8);
  }
}

}  // namespace
}  // namespace vantry
