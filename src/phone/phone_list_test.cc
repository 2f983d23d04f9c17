#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "capture/caller_id.h"
#include "phone/phone_list.h"
#include "phone/phone_list_phase.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::TempDir;
using namespace std::string_literals;

constexpr char COUNTRY[] = "1";
constexpr char AREA[] = "416";
constexpr char MATCH_LINE[] = "Match with userbbs number\n";

// A caller with a literal number, as the capture phase leaves it.
class PhoneListMatch : public ::testing::Test {
 protected:
  PhoneListMatch() : callerId_(dir_.file("no-mailer.log"), platform_) {}

  // Matches `number` against a list holding `listText`.
  bool match(const std::string& listText, const std::string& number) {
    callerId_.kind = KindLiteral;
    callerId_.callerNumber.assign(number, COUNTRY, AREA);
    return matchPhoneList(callerId_, dir_.write("phone.lst", listText), COUNTRY,
                                    AREA, out_);
  }

  TempDir dir_;
  FakePlatform platform_;
  CallerId callerId_;
  std::ostringstream out_;
};

struct ListCase {
  const char* name;
  std::string list;
  const char* caller;
  ListStatus status;
  bool alias;               // the match was an alias
  const char* callerLocal;   // afterwards
  const char* matchedRaw;    // afterwards
  bool matchLine;            // "Match with userbbs number" written
};

const std::string FORTY_DIGITS = "1234567890123456789012345678901234567890";

TEST_F(PhoneListMatch, EntriesInFileOrder) {
  const std::string family =
      "; callers of the board\n"
      "+ 416-555-1234 905-555-9999 1-519-555-0000\n"
      "+ 555-2222 ; 555-4444\n"
      "- 555-6666 ; pranks\n"
      "555-7777\n"
      "+555-8888 555-3333\n";
  const ListCase cases[] = {
      {"first number", family, "1-416-555-1234", Listed, 0, "5551234",
       "416-555-1234", true},
      {"first alias", family, "905-555-9999", Listed, 1, "5551234",
       "9055559999", false},
      {"last alias", family, "1 519 555 0000", Listed, 1, "5551234",
       "5195550000", false},
      {"entry without aliases", family, "555-2222", Listed, 0, "5552222",
       "555-2222", true},
      {"comment is no alias", family, "555-4444", NotListed, 0, "5554444",
       "Error", false},
      {"twit", family, "416-555-6666", Twit, 0, "5556666", "555-6666", true},
      {"no marker", family, "555-7777", NotListed, 0, "5557777", "Error", false},
      {"number glued to marker", family, "555-8888", NotListed, 0, "5558888",
       "Error", false},
      {"word after glued marker", family, "555-3333", Listed, 0, "5553333",
       "555-3333", true},
      {"twit before listed", "- 555-1111\n+ 555-1111\n", "555-1111", Twit, 0,
       "5551111", "555-1111", true},
      {"alias before later first number", "+ 555-0001 555-0002\n+ 555-0002\n",
       "555-0002", Listed, 1, "5550001", "5550002", false},
      {"alias is rebuilt reduced", "+ 555-0001 1-416-555-0002\n", "555-0002",
       Listed, 1, "5550001", "5550002", false},
      {"CR LF and last line without end", "; x\r\n+ 555-0001 555-0002\r\n+ 555-0003",
       "555-0003", Listed, 0, "5550003", "555-0003", true},
      {"tab separated", "+\t555-0001\t555-0002\n", "555-0002", Listed, 1,
       "5550001", "5550002", false},
      {"markers without numbers", "+\n-\n+ ; nothing\n", "555-1234", NotListed,
       0, "5551234", "Error", false},
      {"long word split at 31", "+ " + FORTY_DIGITS + "\n", "234567890", Listed,
       1, "234567890123456789", "234567890", false},
      {"NUL ends the line", "+ 555-0001\0 555-0002\n"s,
       "555-0002", NotListed, 0, "5550002", "Error", false},
      {"empty list", "", "555-1234", NotListed, 0, "5551234", "Error", false},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    out_.str("");
    callerId_.matchedNumber.assign("Error", "", "");
    EXPECT_TRUE(match(c.list, c.caller));
    EXPECT_EQ(callerId_.listStatus, c.status);
    EXPECT_EQ(callerId_.listAlias, c.alias);
    EXPECT_EQ(callerId_.callerNumber.local, c.callerLocal);
    EXPECT_EQ(callerId_.matchedNumber.raw, c.matchedRaw);
    EXPECT_EQ(out_.str(), c.matchLine ? MATCH_LINE : "");
  }
}

TEST_F(PhoneListMatch, MatchRewritesBothNumbersInAllForms) {
  // The caller rang from an alias: the account's number takes its place.
  ASSERT_TRUE(match("+ 416-555-1234 905-555-9999\n", "905-555-9999"));
  EXPECT_EQ(callerId_.callerNumber.raw, "5551234");
  EXPECT_EQ(callerId_.callerNumber.formatted, "416-555-1234");
  EXPECT_EQ(callerId_.matchedNumber.formatted, "905-555-9999");

  // The caller rang from the first number, written in another form.
  ASSERT_TRUE(match("+ (416)555-1234 905-555-9999\n", "1-416-555-1234"));
  EXPECT_EQ(callerId_.callerNumber.formatted, "416-555-1234");
  EXPECT_EQ(callerId_.matchedNumber.raw, "(416)555-1234");
  EXPECT_EQ(callerId_.matchedNumber.formatted, "416-555-1234");
}

TEST_F(PhoneListMatch, LineLimitEndsTheList) {
  const std::string entry = "+ 555-1234\n";
  // 510 characters is still a line; the entry after it is read.
  const std::string longest = "; " + std::string(508, 'x') + "\n";
  ASSERT_EQ(longest.size(), PHONE_LIST_LINE_MAX + 1);
  EXPECT_TRUE(match(longest + entry, "555-1234"));
  EXPECT_EQ(callerId_.listStatus, Listed);

  // 511 characters end the reading: nothing from there on counts.
  const std::string tooLong = "; " + std::string(509, 'x') + "\n";
  EXPECT_TRUE(match(tooLong + entry, "555-1234"));
  EXPECT_EQ(callerId_.listStatus, NotListed);

  // The lines before it still decide.
  EXPECT_TRUE(match("- 555-1234\n" + tooLong + "+ 555-1234\n", "555-1234"));
  EXPECT_EQ(callerId_.listStatus, Twit);
}

TEST_F(PhoneListMatch, MissingFileOrDirectoryIsUnreadable) {
  callerId_.listAlias = true;
  callerId_.callerNumber.assign("555-1234", COUNTRY, AREA);
  EXPECT_FALSE(matchPhoneList(callerId_, dir_.file("absent.lst"), COUNTRY, AREA,
                                        out_));
  EXPECT_EQ(callerId_.listStatus, Unreadable);
  EXPECT_FALSE(callerId_.listAlias);
  EXPECT_EQ(callerId_.callerNumber.local, "5551234");
  EXPECT_FALSE(matchPhoneList(callerId_, dir_.path(), COUNTRY, AREA, out_));
  EXPECT_EQ(callerId_.listStatus, Unreadable);
}

TEST_F(PhoneListMatch, AliasFlagIsClearedWhenTheMatchStarts) {
  callerId_.listAlias = true;
  EXPECT_TRUE(match("+ 555-0000\n", "555-1234"));
  EXPECT_FALSE(callerId_.listAlias);
  EXPECT_EQ(callerId_.listStatus, NotListed);
}

TEST_F(PhoneListMatch, ArbitraryBytesNeverBreakTheReader) {
  std::mt19937 random(77);
  for (int round = 0; round < 20; ++round) {
    std::string list(4000 + round * 300, '\0');
    for (char& c : list) {
      // Plenty of markers, digits, blanks, line ends, NULs and high bytes.
      static constexpr char BYTES[] = {'+', '-', ';', '0', '1', '2', '3',
                                       '4', '5', '6', '7', '8', '9', ' ',
                                       '\t', '\r', '\n', '\n', '\0',
                                       '\xff', '\xb3', 'A', 'x', '5', ' '};
      c = BYTES[random() % sizeof BYTES];
    }
    SCOPED_TRACE(round);
    EXPECT_TRUE(match(list, "555-1234"));
    EXPECT_TRUE(callerId_.listStatus == NotListed ||
                callerId_.listStatus == Listed || callerId_.listStatus == Twit);
    EXPECT_LE(callerId_.callerNumber.raw.size(), PHONE_TEXT_MAX);
  }
}

}  // namespace
}  // namespace vantry
