#include "text/caret_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantry {
namespace {

TEST(CaretText, SpellsOutEveryControlByte) {
  struct Case {
    std::string in;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"John Smith", "John Smith"},
      {"", ""},
      {"A\x1B[2J", "A^[[2J"},                 // clear the screen
      {"\x1B]0;owned\x07", "^[]0;owned^G"},  // retitle the window
      {std::string("a\0b", 3), "a^@b"},
      {"\r\n\t", "^M^J^I"},
      {"\x1F\x7F", "^_^?"},
      {"\x9B" "31m", "M-^[31m"},              // 8-bit CSI
      {"\xC2\x9B", "\xC2M-^["},               // the same coded as UTF-8
      {"\x80\x9F\xA0\xFF", "M-^@M-^_\xA0\xFF"},
      {"Ren\xE9", "Ren\xE9"},                 // a letter of the upper half stays
  };
  for (const Case& c : cases) EXPECT_EQ(caretText(c.in), c.shown) << c.shown;
}

TEST(CaretText, LeavesNoControlByteBehind) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  for (char c : caretText(all)) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 32 && byte != 127 && (byte < 128 || byte > 159))
        << static_cast<int>(byte);
  }
}

// Names and cities from the user file are code page 437: the upper half
// holds their accented letters (0x82 is e-acute), so only the 7-bit
// control bytes change.
TEST(CaretControls, SpellsOutSevenBitControlsOnly) {
  struct Case {
    std::string in;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"John Smith", "John Smith"},
      {"", ""},
      {"A\x1B[2J", "A^[[2J"},
      {"Bob\r\n+ 02 Apr 12:00:00 VCID forged", "Bob^M^J+ 02 Apr 12:00:00 VCID forged"},
      {std::string("a\0b", 3), "a^@b"},
      {"\x1F\x7F\t", "^_^?^I"},
      {"Ren\x82 \x9B\x80\xFF", "Ren\x82 \x9B\x80\xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(caretControls(c.in), c.shown) << c.shown;
    EXPECT_EQ(hasControls(c.in), c.in != c.shown) << c.shown;
  }
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  EXPECT_FALSE(hasControls(caretControls(all)));
  EXPECT_EQ(caretControls(all).size(), 256u + 33u);
}

}  // namespace
}  // namespace vantry
