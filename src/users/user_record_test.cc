/*
 * Checks the record code by exact bytes, by a round trip through UserFile and by tables of
 * accepted and refused texts. The byte test spells its offsets out as numbers, so a changed offset
 * in USER_LAYOUT_460 fails there, where a comparison through the layout itself would still pass.
 * The tests share no state and can run in any order.
 */
#include "users/user_record.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "users/user_file.h"

namespace vantry {
namespace {

// Both bytes go through unsigned char: where char is signed, 0x8F would turn negative and set the
// high bits of the result.
std::uint16_t fixed16(const std::string& record, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(record[offset]) |
                                    static_cast<unsigned char>(record[offset + 1]) << 8);
}

TEST(EncodeUserRecord, PutsEachFieldAtItsOffset) {
  UserFields user;
  user.name = "Ann Example";
  user.city = "Toronto, ON";
  user.phone = "(416) 555-1234";
  user.password = "secret";
  user.passwordIsDigest = true;
  user.lastCallDate = 0x5A8F;
  // Bits 31, 8 and 0 are set, so the four bytes read differently in reverse and a wrong byte order
  // shows.
  user.keys = 0x80000101;
  user.privilege = 65534;
  const std::string record = encodeUserRecord(user);
  ASSERT_EQ(record.size(), USER_RECORD_SIZE);
  EXPECT_EQ(record.substr(0, 12), std::string("Ann Example\0", 12));
  EXPECT_EQ(record.substr(36, 12), std::string("Toronto, ON\0", 12));
  EXPECT_EQ(record.substr(93, 15), std::string("(416) 555-1234\0", 15));
  EXPECT_EQ(record.substr(112, 7), std::string("secret\0", 7));
  EXPECT_EQ(static_cast<unsigned char>(record[135]), 0x40);
  // The record size in twenties: Maximus will not start on a file without it.
  EXPECT_EQ(static_cast<unsigned char>(record[161]), 23);
  // A user with a last call has answered Maximus's first-logon questions.
  EXPECT_EQ(static_cast<unsigned char>(record[138]), 0x40);
  EXPECT_EQ(fixed16(record, 192), 0x5A8F);
  EXPECT_EQ(record.substr(196, 4), std::string("\x01\x01\x00\x80", 4));
  EXPECT_EQ(fixed16(record, 404), 0xFFFE);
  // Every byte the program does not read stays 0.
  std::string rest = record;
  // Blanks the ranges written for this user. `deleted` is false here, so byte 164 is not listed
  // and has to be 0 like the rest.
  for (auto [offset, size] : {std::pair{0, 36}, {36, 36}, {93, 15}, {112, 16},
                              {135, 1}, {138, 1}, {161, 1}, {192, 2}, {196, 4}, {404, 2}}) {
    rest.replace(offset, size, std::string(size, '\0'));
  }
  EXPECT_EQ(rest, std::string(USER_RECORD_SIZE, '\0'));
}

// What the writer puts down, the program's own reader gets back.
TEST(EncodeUserRecord, TheUserFileReaderReadsItBack) {
  testing::TempDir dir;
  UserFields full;
  full.name = std::string(36, 'N');  // fills the field: no NUL
  full.city = "Hamilton";
  full.phone = "1-905-555-7777";
  full.password = std::string(16, 'p');
  full.passwordIsDigest = true;
  ASSERT_TRUE(parseDosDate("2024-02-29", full.lastCallDate));
  ASSERT_TRUE(parseKeyLetters("a31x", full.keys));
  full.privilege = 100;
  UserFields other;
  other.name = "Other";
  other.phone = "555-0000";
  // The user who does not match goes first, so the reader has to step over a record to reach the
  // full one.
  const std::string path =
      dir.write("user.bbs", encodeUserRecord(other) + encodeUserRecord(full));

  UserFile users(path, "1", "905");
  ASSERT_TRUE(users.isOpen());
  // The lookup gives seven digits, while the stored number also carries the 1 and 905 handed to
  // the constructor.
  ASSERT_EQ(users.readNextRecord("5557777"), 1);
  EXPECT_FALSE(users.recordMatched());
  ASSERT_EQ(users.readNextRecord("5557777"), 1);
  EXPECT_TRUE(users.recordMatched());
  EXPECT_EQ(users.currentCity(), "Hamilton");
  // Reaching the end of the file must not disturb the matched user: the details below are read
  // after this 0.
  EXPECT_EQ(users.readNextRecord("5557777"), 0);
  EXPECT_EQ(users.userName(), full.name);
  EXPECT_EQ(users.userPassword(), full.password);
  EXPECT_TRUE(users.passwordIsDigest());
  EXPECT_EQ(users.userPrivilege(), 100);
  EXPECT_TRUE(users.holdsKeys("X"));
  // Given as "a31x", the keys come back in upper case from the highest bit down.
  EXPECT_EQ(users.keyLetters(), "XA31");
  // From 29 February to 1 March 2024 is one day.
  EXPECT_EQ(users.lastCallAge(localTime(testing::localCalendarTime(2024, 3, 1))), 1);
}

TEST(ParseDosDate, AcceptsOnlyCalendarDaysTheFieldHolds) {
  struct Case {
    const char* text;
    bool ok;
    std::uint16_t packed;
  };
  // The first two rows are the ends of the range: 0x0021 is year offset 0, month 1, day 1, and
  // 0xFF9F is offset 127, month 12, day 31. "26-01-01xx" has the right length but no dash at index
  // 4.
  const Case cases[] = {
      {"1980-01-01", true, 0x0021},
      {"2107-12-31", true, 0xFF9F},
      {"2026-12-16", true, static_cast<std::uint16_t>((46 << 9) | (12 << 5) | 16)},
      {"2024-02-29", true, static_cast<std::uint16_t>((44 << 9) | (2 << 5) | 29)},
      {"2023-02-29", false, 0},
      {"1979-12-31", false, 0},
      {"2108-01-01", false, 0},
      {"2026-13-01", false, 0},
      {"2026-00-10", false, 0},
      {"2026-1-1", false, 0},
      {"2026/01/01", false, 0},
      {"26-01-01xx", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    std::uint16_t packed = 0;
    EXPECT_EQ(parseDosDate(c.text, packed), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(packed, c.packed) << c.text;
    }
  }
}

TEST(FormatDosDate, ShowsDaysNeverAndInvalid) {
  std::uint16_t packed = 0;
  ASSERT_TRUE(parseDosDate("2026-07-04", packed));
  EXPECT_EQ(formatDosDate(packed), "2026-07-04");
  EXPECT_EQ(formatDosDate(0), "never");
  EXPECT_EQ(formatDosDate(0x0020), "invalid (0x0020)");  // day 0
}

TEST(ParseKeyLetters, MapsDigitsAndLettersToTheirBits) {
  struct Case {
    const char* letters;
    bool ok;
    std::uint32_t keys;
  };
  const Case cases[] = {
      {"", true, 0},
      {"1", true, 0x1},
      {"8", true, 0x80},
      {"A", true, 0x100},
      {"X", true, 0x80000000},
      {"x31a", true, 0x80000105},
      {"12345678ABCDEFGHIJKLMNOPQRSTUVWX", true, 0xFFFFFFFF},
      {"9", false, 0},
      {"0", false, 0},
      {"Y", false, 0},
      {"A B", false, 0},
  };
  for (const Case& c : cases) {
    // Starting from a nonzero value proves that the empty text stores 0 and does not just leave
    // `keys` as it was.
    std::uint32_t keys = 0xDEAD;
    EXPECT_EQ(parseKeyLetters(c.letters, keys), c.ok) << c.letters;
    if (c.ok) {
      EXPECT_EQ(keys, c.keys) << c.letters;
    }
  }
}

TEST(CheckUserFields, NamesTheFirstTextThatDoesNotFit) {
  UserFields user;
  // These texts fill their fields to the last byte, the longest that pass.
  user.name = std::string(36, 'n');
  user.city = std::string(36, 'c');
  user.phone = std::string(15, '5');
  user.password = std::string(16, 'p');
  EXPECT_EQ(checkUserFields(user), "");
  user.phone += "5";
  EXPECT_EQ(checkUserFields(user), "phone longer than 15 characters");
  // The phone is still too long at this point; the name is reported because it is checked first.
  user.name += "n";
  EXPECT_EQ(checkUserFields(user), "name longer than 36 characters");
  user = UserFields{};
  // The length of 5 keeps the bytes from the NUL on; built from the literal alone, the string
  // would end at "pa" and pass.
  user.password = std::string("pa\0ss", 5);
  EXPECT_EQ(checkUserFields(user), "password holds a NUL byte");
}

}  // namespace
}  // namespace vantry
