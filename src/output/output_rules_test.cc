#include "output/output_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantry {
namespace {

// What Maximus takes from type-ahead and what no shell expands: a name is
// read up to ";" with a comma parting words like a blank (and dropped), a
// password as one word; "$", backquote and backslash are
// expanded by a POSIX shell even inside double quotes.
TEST(CanBeTypedTest, NamesAndPasswordsThatMaximusAndTheShellTakeAsWritten) {
  struct Case {
    std::string text;
    bool name;
    bool password;
  };
  const std::vector<Case> cases = {
      {"Pat Smith", true, false},       // a blank ends a password
      {"open sesame", true, false},
      {"Smith, Pat", false, false},     // so does a comma; in a name it is dropped
      {"Smith,Pat", false, false},
      {"Pat;Smith", false, false},      // and a semicolon ends both
      {"open;", false, false},
      {"$(touch pwned)", false, false}, // command substitution
      {"$HOME", false, false},
      {"`id`", false, false},
      {"back\\slash", false, false},
      {"trailing\\", false, false},
      {"50% off", false, false},        // still withheld as before
      {"a\"b", false, false},
      {"tab\there", false, false},
      {"O'Neil & Sons | <x> ^!", true, false},
      {"O'Neil", true, true},           // a single quote is typed in both forms
      {"'", true, true},
      {"Pat O'Brien", true, false},
      {"Fran\x87ois", true, true},      // code page 437 letters
      {"a&b|c^", true, true},
      {"S3cret!", true, true},
      {"~#@*()[]{}=+-_.?/'", true, true},
      {"", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(canBeTyped(KeystrokeField::Name, c.text), c.name);
    EXPECT_EQ(canBeTyped(KeystrokeField::Password, c.text), c.password);
  }
}

}  // namespace
}  // namespace vantry
