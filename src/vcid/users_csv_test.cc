/*
 * Checks the CSV splitter by itself, then the reader through its vector overload, with streams
 * held in memory. The reader's tests cover column order, the conversion from UTF-8 to code page
 * 437, and the full wording of each error. Most cases sit in tables that pair an input with the
 * exact result, so a changed message has to be changed here as well.
 */
#include "vcid/users_csv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vantry {
namespace {

TEST(SplitCsvLine, HandlesPlainAndQuotedFields) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  // The rows fix the edge cases: an empty line is one empty field, a trailing comma adds an empty
  // field, a doubled quote becomes one, and blanks around a plain field are kept.
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"", {""}},
      {"a,,", {"a", "", ""}},
      {"\"Smith, Ann\",x", {"Smith, Ann", "x"}},
      {"\"say \"\"hi\"\"\",%PATH%", {"say \"hi\"", "%PATH%"}},
      {"\"\",b", {"", "b"}},
      {" a , b ", {" a ", " b "}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields;
    std::string error;
    EXPECT_TRUE(splitCsvLine(c.line, fields, error)) << c.line;
    EXPECT_EQ(fields, c.fields) << c.line;
  }
}

TEST(SplitCsvLine, RejectsBrokenQuoting) {
  std::vector<std::string> fields;
  std::string error;
  EXPECT_FALSE(splitCsvLine("\"open,b", fields, error));
  EXPECT_EQ(error, "a quoted field has no closing quote");
  // The x follows directly on the closing quote, where only a comma or the end of the line may
  // stand.
  EXPECT_FALSE(splitCsvLine("\"closed\"x,b", fields, error));
  EXPECT_EQ(error, "text after a closing quote");
}

TEST(ReadUsersCsv, ReadsColumnsInAnyOrder) {
  // The input mixes upper and lower case in the header, both kinds of line end and a blank line
  // before the users. Both users have nine fields like the header, most of Ann's empty, so she
  // shows what empty fields turn into.
  std::istringstream csv(
      "Privilege,NAME,phone,keys,last_call,password,city,digest,Deleted\r\n"
      "\r\n"
      "100,Sam Sysop,555-1234,x1,2026-07-04,topsecret,\"Toronto, ON\",no,\r\n"
      ",Ann,,,,,,yes,YES\n");
  std::vector<UserFields> users;
  std::string error;
  ASSERT_TRUE(readUsersCsv(csv, users, error)) << error;
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].name, "Sam Sysop");
  EXPECT_EQ(users[0].city, "Toronto, ON");
  EXPECT_EQ(users[0].phone, "555-1234");
  EXPECT_EQ(users[0].password, "topsecret");
  EXPECT_EQ(users[0].privilege, 100);
  // The letters 1-8 and A-X make 32 keys, one bit each: 1 is the lowest bit and X the highest, so
  // "x1" sets bits 0 and 31. The small x is taken as a capital.
  EXPECT_EQ(users[0].keys, 0x80000001u);
  // A DOS date holds the years since 1980 above bit 9, the month above bit 5 and the day below:
  // 2026 - 1980 = 46, so 46 * 512 + 7 * 32 + 4 = 23780.
  EXPECT_EQ(users[0].lastCallDate, (46 << 9) | (7 << 5) | 4);
  EXPECT_FALSE(users[0].passwordIsDigest);
  EXPECT_FALSE(users[0].deleted);
  EXPECT_EQ(users[1].name, "Ann");
  EXPECT_TRUE(users[1].deleted);
  // An empty last_call comes out as 0, which stands for never.
  EXPECT_EQ(users[1].lastCallDate, 0);
  EXPECT_EQ(users[1].privilege, 0);
  EXPECT_TRUE(users[1].passwordIsDigest);
}

// A spreadsheet's UTF-8 CSV, byte-order mark and all: the names come out
// in code page 437, byte for byte as Maximus keeps them.
TEST(ReadUsersCsv, ReadsUtf8AndStoresCodePage437) {
  // The third name has 36 letters, the longest that passes. The accented letters take two bytes
  // each in the input and one in the records.
  std::istringstream csv(
      "\xEF\xBB\xBFname,city,password\r\n"
      "Ren\xC3\xA9 Fran\xC3\xA7ois,M\xC3\xBCnchen,caf\xC3\xA9\r\n"
      "Pat O'Brien,Galway,it's\r\n"
      + std::string(36, 'x') + ",\xC3\x85rhus,\r\n");
  std::vector<UserFields> users;
  std::string error;
  ASSERT_TRUE(readUsersCsv(csv, users, error)) << error;
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0].name, "Ren\x82 Fran\x87ois");
  EXPECT_EQ(users[0].city, "M\x81nchen");
  EXPECT_EQ(users[0].password, "caf\x82");
  EXPECT_EQ(users[1].name, "Pat O'Brien");
  EXPECT_EQ(users[2].city, "\x8Frhus");
  // A mark anywhere but in front of the header is no mark.
  std::istringstream late("name\n\xEF\xBB\xBF" "Ann\n");
  // The reader appends, so the three users from above are dropped before the vector is used again.
  users.clear();
  EXPECT_FALSE(readUsersCsv(late, users, error));
  EXPECT_EQ(error, "line 2, column 1: the character U+FEFF has no form in code page 437, "
                   "the board's character set");
}

TEST(ReadUsersCsv, NamesTheLineAndTheFault) {
  struct Case {
    const char* csv;
    const char* error;
  };
  const Case cases[] = {
      {"", "no header line"},
      {"city,phone\n", "line 1: the header names no \"name\" column"},
      {"name,shoe\n", "line 1: unknown column \"shoe\""},
      {"name,Name\n", "line 1: column \"name\" given twice"},
      {"name,city\nAnn\n", "line 2: 1 fields where the header has 2"},
      {"name\n\n\"Ann\n", "line 3: a quoted field has no closing quote"},
      {"name,city\n,Here\n", "line 2: the name is empty"},
      {"name,last_call\nAnn,2026-02-30\n",
       "line 2: last_call \"2026-02-30\" is no date from 1980-01-01 to 2107-12-31"},
      {"name,keys\nAnn,AZ\n", "line 2: keys \"AZ\" holds a letter other than 1-8 and A-X"},
      {"name,privilege\nAnn,65536\n",
       "line 2: privilege \"65536\" is no number from 0 to 65535"},
      {"name,privilege\nAnn,-1\n",
       "line 2: privilege \"-1\" is no number from 0 to 65535"},
      {"name,privilege\nAnn,ten\n",
       "line 2: privilege \"ten\" is no number from 0 to 65535"},
      {"name,digest\nAnn,maybe\n", "line 2: digest \"maybe\" is neither yes nor no"},
      {"name,deleted\nAnn,gone\n", "line 2: deleted \"gone\" is neither yes nor no"},
      {"name,password\nAnn,12345678901234567\n",
       "line 2: password longer than 16 characters"},
      {"name,city\nRen\xC3\xA9,\xC5\x81\xC3\xB3" "d\xC5\xBA\n",
       "line 2, column 6: the character U+0141 has no form in code page 437, the board's "
       "character set"},
      {"name\nRen\x82\n",
       "line 2, column 4: a byte that is no UTF-8 (save the CSV as UTF-8)"},
      {"name,city\n\xE2\x82\xAC\n",
       "line 2, column 1: the character U+20AC has no form in code page 437, the board's "
       "character set"},
      // Field limits count characters: 36 letters of two bytes each fit.
      {"name\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n",
       "line 2: name longer than 36 characters"},
  };
  for (const Case& c : cases) {
    // Each case gets its own stream, vector and error text, so no row depends on the one before
    // it.
    std::istringstream csv(c.csv);
    std::vector<UserFields> users;
    std::string error;
    EXPECT_FALSE(readUsersCsv(csv, users, error)) << c.csv;
    EXPECT_EQ(error, c.error) << c.csv;
  }
}

}  // namespace
}  // namespace vantry
