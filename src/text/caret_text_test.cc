#include "text/caret_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantry {
namespace {

// The report spells out every control byte, the 8-bit ones too. Names and
// cities from the user file are code page 437: the upper half holds their
// accented letters (0x82 is e-acute), so on the console and in the log only
// the 7-bit control bytes change.
TEST(CaretText, SpellsOutControlBytes) {
  struct Case {
    std::string in;
    std::string report;   // caretText
    std::string console;  // caretControls
  };
  const std::vector<Case> cases = {
      {"John Smith", "John Smith", "John Smith"},
      {"", "", ""},
      {"A\x1B[2J", "A^[[2J", "A^[[2J"},                    // clear the screen
      {"\x1B]0;owned\x07", "^[]0;owned^G", "^[]0;owned^G"},  // retitle the window
      {std::string("a\0b", 3), "a^@b", "a^@b"},
      {"\r\n\t", "^M^J^I", "^M^J^I"},
      {"\x1F\x7F", "^_^?", "^_^?"},
      {"\x1F\x7F\t", "^_^?^I", "^_^?^I"},
      {"Bob\r\n+ 02 Apr 12:00:00 VCID forged", "Bob^M^J+ 02 Apr 12:00:00 VCID forged",
       "Bob^M^J+ 02 Apr 12:00:00 VCID forged"},
      {"\x9B" "31m", "M-^[31m", "\x9B" "31m"},                 // 8-bit CSI
      {"\xC2\x9B", "\xC2M-^[", "\xC2\x9B"},                  // the same coded as UTF-8
      {"\x80\x9F\xA0\xFF", "M-^@M-^_\xA0\xFF", "\x80\x9F\xA0\xFF"},
      {"Ren\xE9", "Ren\xE9", "Ren\xE9"},                      // a letter of the upper half stays
      {"Ren\x82 \x9B\x80\xFF", "RenM-^B M-^[M-^@\xFF", "Ren\x82 \x9B\x80\xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(caretText(c.in), c.report) << c.report;
    EXPECT_EQ(caretControls(c.in), c.console) << c.console;
    EXPECT_EQ(hasControls(c.in), c.in != c.console) << c.console;
  }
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

// Over every byte value the console's spelling leaves no 7-bit control
// byte and adds one character for each of the 33 it spells out.
TEST(CaretControls, LeavesNoSevenBitControlBehind) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  EXPECT_FALSE(hasControls(caretControls(all)));
  EXPECT_EQ(caretControls(all).size(), 256u + 33u);
}

}  // namespace
}  // namespace vantry
