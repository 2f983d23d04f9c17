/*
 * Checks readLine on streams held in memory. A table of inputs is read step by step, comparing
 * both the result and the stored text after each read. A separate test looks at what a line over
 * the limit leaves in the stream.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vantry {
namespace {

struct Step {
  LineRead result;
  std::string line;
};

// One input and the reads expected from it. The steps may stop before the input is used up; what
// follows the last step is then not checked.
struct ReadCase {
  std::string name;
  std::string input;
  std::size_t limit;
  std::vector<Step> steps;  // the reads in order; the last is checked too
};

// Takes the literal's full length, so that a NUL inside it stays in the input; building the string
// from the pointer alone would stop there.
std::string operator""_bytes(const char* text, std::size_t length) {
  return std::string(text, length);
}

TEST(TextFileTest, ReadsLinesOfEveryEnding) {
  // One line exactly at the limit of 510 used below, and one a single character over it.
  const std::string l510(510, 'x');
  const std::string l511(511, 'y');
  const std::vector<ReadCase> cases = {
      {"empty file", "", 10, {{LineRead::End, ""}, {LineRead::End, ""}}},
      {"CR LF and LF mixed", "a\r\nb\nc\r\n", 10,
       {{LineRead::Ok, "a"}, {LineRead::Ok, "b"}, {LineRead::Ok, "c"},
        {LineRead::End, ""}}},
      {"last line without line end", "a\nlast", 10,
       {{LineRead::Ok, "a"}, {LineRead::Ok, "last"}, {LineRead::End, ""}}},
      {"empty lines", "\n\r\n\n", 10,
       {{LineRead::Ok, ""}, {LineRead::Ok, ""}, {LineRead::Ok, ""},
        {LineRead::End, ""}}},
      {"a CR not before LF stays", "a\rb\n\r\r\n", 10,
       {{LineRead::Ok, "a\rb"}, {LineRead::Ok, "\r"}, {LineRead::End, ""}}},
      {"NUL cuts the stored text", "ab\0cd\nef\0\n"_bytes, 10,
       {{LineRead::Ok, "ab"}, {LineRead::Ok, "ef"}, {LineRead::End, ""}}},
      {"8-bit bytes pass", "\xFC\xE4\x84\n", 10,
       {{LineRead::Ok, "\xFC\xE4\x84"}}},
      {"510 characters with limit 510", l510 + "\n" + l510, 510,
       {{LineRead::Ok, l510}, {LineRead::Ok, l510}, {LineRead::End, ""}}},
      {"CR not counted toward the limit", l510 + "\r\nz\r\n", 510,
       {{LineRead::Ok, l510}, {LineRead::Ok, "z"}}},
      {"511 characters with limit 510", l511 + "\nz\n", 510,
       {{LineRead::TooLong, l511}}},
      {"511 characters at the end of the file", l511, 510,
       {{LineRead::TooLong, l511}}},
      {"NUL bytes still count", "ab\0cd\n"_bytes, 4,
       {{LineRead::TooLong, "ab"}}},
      {"limit 0", "\nq\n", 0, {{LineRead::Ok, ""}, {LineRead::TooLong, "q"}}},
  };
  for (const ReadCase& c : cases) {
    // One stream serves all steps of a case, so the state a read leaves behind carries over to the
    // next.
    std::istringstream in(c.input);
    // Text left from before must be gone even when the first read finds the end of the file.
    std::string line = "stale";
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(readLine(in, line, c.limit), c.steps[i].result)
          << c.name << ", read " << i;
      EXPECT_EQ(line, c.steps[i].line) << c.name << ", read " << i;
    }
  }
}

// With limit 5, the eight characters "aaaaaabc" give up six, the one over the limit included, and
// "bc" stays unread.
TEST(TextFileTest, TooLongConsumesOnlyLimitPlusOne) {
  std::istringstream in(std::string(6, 'a') + "bc\nnext\n");
  std::string line;
  EXPECT_EQ(readLine(in, line, 5), LineRead::TooLong);
  EXPECT_EQ(line, "aaaaaa");
  EXPECT_TRUE(in.fail());
  // The reading ends there; what follows is still in the stream.
  EXPECT_EQ(readLine(in, line, 5), LineRead::End);
  // The failure state has to be cleared first, or getline would take nothing.
  in.clear();
  std::string remainder;
  std::getline(in, remainder);
  EXPECT_EQ(remainder, "bc");
}

}  // namespace
}  // namespace vantry
