/*
 * Makes the same writes with conversion off and on, through inserted strings, a single character
 * and an unformatted write, and compares the bytes that reach each stream.
 */
#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/console.h"

namespace vantry {
namespace {

TEST(ConsoleCharsetTest, ConvertsBothStreamsOnlyWhenTheConsoleTakesUtf8) {
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8);
    std::ostringstream out;
    std::ostringstream err;
    {
      ConsoleCharset charset(out, err, utf8);
      Console console(out, err);
      console.out << "Ren\x82" << ' ' << '\x82' << " \xC9\xCD\xBB\n";
      console.err << "Fran\x87ois\n";
      console.out.write("\x81", 1);
    }
    EXPECT_EQ(out.str(), utf8 ? "Ren\xC3\xA9 \xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\xC3\xBC"
                              : "Ren\x82 \x82 \xC9\xCD\xBB\n\x81");
    EXPECT_EQ(err.str(), utf8 ? "Fran\xC3\xA7ois\n" : "Fran\x87ois\n");
    // Written after the guard: as it is.
    out << "\x82";
    // Holds in both rounds: with conversion still active the last byte would be 0xA9, the end of
    // the two-byte form.
    EXPECT_EQ(out.str().back(), '\x82');
  }
}

}  // namespace
}  // namespace vantry
