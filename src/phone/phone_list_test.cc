/*
 * Writes small phone lists to a temporary file, matches a caller against them and checks what the
 * match leaves in the caller record and on the output stream. Table cases pin the rules for
 * entries, aliases, comments and line length. Random lists then compare the sweep with reading
 * line by line, and large lists check the places where the sweep hands over to the reader. The
 * match changes the caller record it is given, so the number is set again before every match that
 * depends on it.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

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

// The home codes, dropped from the front of numbers to get the local form: 1-416-555-1234 becomes
// 5551234, while 1-905-555-9999 keeps its area code as 9055559999.
constexpr char COUNTRY[] = "1";
constexpr char AREA[] = "416";
constexpr char MATCH_LINE[] = "Match with userbbs number\n";

// A caller with a literal number, as the capture phase leaves it.
class PhoneListMatch : public ::testing::Test {
 protected:
  PhoneListMatch() : callerId_(dir_.file("no-mailer.log"), platform_) {}

  // Matches `number` against a list holding `listText`.
  bool match(const std::string& listText, const std::string& number) {
    // Sets the number anew, since an earlier match may have replaced it. matchedNumber is left as
    // it was, so a test that checks it for an unmatched caller must preset it.
    callerId_.kind = KindLiteral;
    callerId_.callerNumber.assign(number, COUNTRY, AREA);
    // True says only that the list could be read; whether the caller was found is in listStatus.
    return matchPhoneList(callerId_, dir_.write("phone.lst", listText), COUNTRY,
                                    AREA, out_);
  }

  // Must stay ahead of callerId_, as must platform_: members are built in this order and callerId_
  // is built from both.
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
  // The local form of the number that took the caller's place, or the caller's own when nothing
  // matched.
  const char* callerLocal;   // afterwards
  // "Error" when nothing matched: the value preset before each case.
  const char* matchedRaw;    // afterwards
  bool matchLine;            // "Match with userbbs number" written
};

// Too long for one word. The first word takes 31 characters, 1234567890 three times and a 1, which
// leaves 234567890 as the next word, and so as an alias. The first number is cut further, to
// PHONE_TEXT_MAX, and loses its leading 1 as the country code.
const std::string FORTY_DIGITS = "1234567890123456789012345678901234567890";

TEST_F(PhoneListMatch, EntriesInFileOrder) {
  // The last two entries test the marker. "555-7777" has none, so the line is no entry. In
  // "+555-8888 555-3333" the whole first word is taken as the marker, because only its first
  // character is looked at; 555-8888 is thus never a number and 555-3333 becomes the first one.
  const std::string family =
      "; callers of the board\n"
      "+ 416-555-1234 905-555-9999 1-519-555-0000\n"
      "+ 555-2222 ; 555-4444\n"
      "- 555-6666 ; pranks\n"
      "555-7777\n"
      "+555-8888 555-3333\n";
  // The last four cases aim at the quick look for the caller's final digits, here 3 and 4. In
  // "555-123-(4)" the way back from the 4 crosses "(" and "-" to the 3, so the entry is examined
  // and matches. In "555-123 4" the blank stops it, as digits of two words never join. A 4 after
  // the ";" does not count, and a 4 that is a word of its own must not end the search before
  // 555-1234 is reached.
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
      {"last digits apart within a word", "+ 555-123-(4)\n", "555-1234", Listed, 0,
       "5551234", "555-123-(4)", true},
      {"last digit in the next word", "+ 555-123 4 555-1244\n", "555-1234", NotListed, 0,
       "5551234", "Error", false},
      {"last digit only in the comment", "+ 555-1230 ; 4\n", "555-1234", NotListed, 0,
       "5551234", "Error", false},
      {"last digit first in the line", "+ 4 555-1234\n", "555-1234", Listed, 1,
       "4", "5551234", false},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    out_.str("");
    // A preset that no list holds, to show that matchedNumber is written only on a match.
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
  // An alias match rebuilds both numbers from their local forms, so the raw text no longer has the
  // dashes or the area code of the entry. The formatted form puts the home area code back.
  EXPECT_EQ(callerId_.callerNumber.raw, "5551234");
  EXPECT_EQ(callerId_.callerNumber.formatted, "416-555-1234");
  EXPECT_EQ(callerId_.matchedNumber.formatted, "905-555-9999");

  // The caller rang from the first number, written in another form.
  ASSERT_TRUE(match("+ (416)555-1234 905-555-9999\n", "1-416-555-1234"));
  EXPECT_EQ(callerId_.callerNumber.formatted, "416-555-1234");
  // On a first-number match matchedNumber is built from the word in the list, so its raw text
  // keeps the parentheses.
  EXPECT_EQ(callerId_.matchedNumber.raw, "(416)555-1234");
  EXPECT_EQ(callerId_.matchedNumber.formatted, "416-555-1234");
}

TEST_F(PhoneListMatch, LineLimitEndsTheList) {
  const std::string entry = "+ 555-1234\n";
  // 510 characters is still a line; the entry after it is read.
  const std::string longest = "; " + std::string(508, 'x') + "\n";
  // The line feed makes the one extra character: 2 + 508 is the limit of 510, and the limit does
  // not count the line end.
  ASSERT_EQ(longest.size(), PHONE_LIST_LINE_MAX + 1);
  EXPECT_TRUE(match(longest + entry, "555-1234"));
  EXPECT_EQ(callerId_.listStatus, Listed);

  // 511 characters end the reading: nothing from there on counts.
  const std::string tooLong = "; " + std::string(509, 'x') + "\n";
  // The match still returns true: a line that is too long ends the list but is no failure to read
  // it.
  EXPECT_TRUE(match(tooLong + entry, "555-1234"));
  EXPECT_EQ(callerId_.listStatus, NotListed);

  // The lines before it still decide.
  EXPECT_TRUE(match("- 555-1234\n" + tooLong + "+ 555-1234\n", "555-1234"));
  // Had the "+" entry after the long line counted, it would still lose to the earlier twit, as the
  // first match decides.
  EXPECT_EQ(callerId_.listStatus, Twit);
}

// What a match leaves in the caller record.
struct ListOutcome {
  // What matchPhoneList returned.
  bool read;
  ListStatus status;
  std::int32_t line;
  bool alias;
  std::string callerRaw;
  std::string matchedRaw;
  std::string lineText;
  std::string out;
  // Compares every field, so a field added here takes part in the comparison at once.
  bool operator==(const ListOutcome&) const = default;
};

// Sweeping the read-ahead past the lines of other callers answers as reading
// every line: random lists across several read buffers, of entries whose
// numbers end like the caller's or differ in a digit, the caller's entry
// here and there, long lines around the limit, comments, CR, NUL and a last
// line without its end.
TEST_F(PhoneListMatch, SweepingPastOtherCallersFindsWhatReadingEveryLineFinds) {
  // A fixed seed, so that a failing round can be run again.
  std::mt19937 random(2611);
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  // Several of these reduce to 5551234; others share only its last digits or have two of them
  // exchanged. The one-digit and two-digit words end like a caller's number but are too short to
  // be it.
  const std::vector<std::string> numbers = {
      "416-555-1234", "555-1234", "(905) 555-1234", "1-416-555-1234", "555-1243",
      "555-12-34",    "4",        "34",             "555-0000",       "1-905-200-3344",
      "555-123-(4)",  "x4",       "3-4",            "555-1235"};
  // Each gap begins with white space, which keeps the marker a word of its own. The two with ";"
  // turn the rest of the line into a comment, so a number after them must not count although the
  // sweep sees its digits and stops there.
  const std::vector<std::string> gaps = {" ", "  ", "\t", " ; 4 ", " ; note 34 "};
  const std::string callers[] = {"416-555-1234", "555-1235", "905-555-1234", "555-0000"};
  int listed = 0;
  for (int round = 0; round < 60; ++round) {
    std::string list;
    // Every sixth round, the first included, gets a long list; the others have 0 to 299 lines, so
    // an empty list can occur.
    const std::size_t lines = round % 6 == 0 ? 6000 : random() % 300;
    for (std::size_t n = 0; n < lines; ++n) {
      const unsigned kind = random() % 40;
      if (kind == 0) {
        // Around the longest line the reader takes, or past it.
        list += "; " + std::string(PHONE_LIST_LINE_MAX - 3 + random() % 5, 'x');
      } else if (kind == 1) {
        list += "; comment";
      } else if (kind == 2) {
        // The NUL is added as a character of its own because a plain literal would stop at it. The
        // number behind it could be a caller's, but the reader ends the line before it.
        list += "+ 555-1111"s + '\0' + " 555-1234";
      } else {
        list += random() % 8 == 0 ? "-" : "+";
        const std::size_t words = 1 + random() % 3;
        for (std::size_t w = 0; w < words; ++w) list += pick(gaps) + pick(numbers);
      }
      list += random() % 5 == 0 ? "\r\n" : "\n";
    }
    // Takes off the line feed alone; a CR in front of it stays.
    if (random() % 4 == 0 && !list.empty()) list.pop_back();  // no last line end
    const std::string caller = callers[random() % std::size(callers)];
    const std::string path = dir_.write("phone.lst", list);
    ListOutcome outcome[2];
    // Both scans read the same file; the results of LineByLine go to outcome[0] and those of Sweep
    // to outcome[1], by the comparison used as index.
    for (const ListScan scan : {ListScan::LineByLine, ListScan::Sweep}) {
      out_.str("");
      callerId_.kind = KindLiteral;
      // Set again for each scan: a match in the first one may have put the account's number here,
      // and the second would then look for another caller.
      callerId_.callerNumber.assign(caller, COUNTRY, AREA);
      callerId_.matchedNumber.assign("Error", "", "");
      const bool read = matchPhoneList(callerId_, path, COUNTRY, AREA, out_, scan);
      outcome[scan == ListScan::Sweep] = {read,
                                          callerId_.listStatus,
                                          callerId_.listLine,
                                          callerId_.listAlias,
                                          callerId_.callerNumber.raw,
                                          callerId_.matchedNumber.raw,
                                          callerId_.listLineText,
                                          out_.str()};
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", caller " + caller);
    // Compared on its own first, since a failure here prints both line numbers, while the whole
    // comparison below says only that something differs.
    EXPECT_EQ(outcome[1].line, outcome[0].line);
    ASSERT_TRUE(outcome[1] == outcome[0]);
    if (outcome[0].status != NotListed) ++listed;
  }
  // Without enough matches the two scans could agree merely by finding nothing.
  EXPECT_GT(listed, 20);
}

TEST_F(PhoneListMatch, SweepStopsWhereTheReaderMustDecide) {
  // Four read buffers of other callers, then the caller's entry.
  std::string others;
  int count = 0;
  // A line has 25 characters, so this makes 10486 lines and the numbers start over after 9999.
  // Among them is 905-555-1234, whose digits end in the caller's 5551234: the sweep has to stop
  // there, and the reader rejects the line because its local form is 9055551234.
  while (others.size() < 4 * 64 * 1024) {
    others += "+ 905-555-" + std::to_string(1000 + count % 9000) + " ; account\n";
    ++count;
  }
  const std::string entry = "+ 416-555-1234\n";
  // Exactly 510 characters without the line end; tooLong has one more.
  const std::string longest = "; " + std::string(PHONE_LIST_LINE_MAX - 2, 'x');
  const std::string tooLong = longest + "x";
  struct Case {
    const char* name;
    std::string list;
    ListStatus status;
    std::int32_t line;
  };
  // The expected line numbers check that lines counted by the sweep and lines counted by the
  // reader add up: none skipped, none counted twice where one takes over from the other. With a CR
  // the longest line measures 511 in the read-ahead, so the sweep leaves it to the reader, which
  // accepts it. A long line after the entry is never reached, as the match returns first.
  const Case cases[] = {
      {"entry after them", others + entry, Listed, count + 1},
      {"entry as the last line without its end", others + "+ 416-555-1234", Listed,
       count + 1},
      {"longest line before it", others + longest + "\n" + entry, Listed, count + 2},
      {"longest line with CR before it", others + longest + "\r\n" + entry, Listed,
       count + 2},
      {"too long a line before it", others + tooLong + "\n" + entry, NotListed, 0},
      {"too long a line after it", others + entry + tooLong + "\n", Listed, count + 1},
      {"NUL in a line before it", "; \0 x\n"s + others + entry, Listed, count + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(match(c.list, "416-555-1234"));
    EXPECT_EQ(callerId_.listStatus, c.status);
    EXPECT_EQ(callerId_.listLine, c.line);
  }
}

TEST_F(PhoneListMatch, MissingFileOrDirectoryIsUnreadable) {
  // Set to true so that the check below shows the match clearing it even when the list cannot be
  // read.
  callerId_.listAlias = true;
  callerId_.callerNumber.assign("555-1234", COUNTRY, AREA);
  EXPECT_FALSE(matchPhoneList(callerId_, dir_.file("absent.lst"), COUNTRY, AREA,
                                        out_));
  EXPECT_EQ(callerId_.listStatus, Unreadable);
  EXPECT_FALSE(callerId_.listAlias);
  // The caller's own number stays in place when there is no list to match.
  EXPECT_EQ(callerId_.callerNumber.local, "5551234");
  // A directory stands for a name that may open but cannot be read, which the match finds out by
  // looking at the first byte.
  EXPECT_FALSE(matchPhoneList(callerId_, dir_.path(), COUNTRY, AREA, out_));
  EXPECT_EQ(callerId_.listStatus, Unreadable);
}

TEST_F(PhoneListMatch, AliasFlagIsClearedWhenTheMatchStarts) {
  // As if left over from an earlier alias match.
  callerId_.listAlias = true;
  EXPECT_TRUE(match("+ 555-0000\n", "555-1234"));
  EXPECT_FALSE(callerId_.listAlias);
  EXPECT_EQ(callerId_.listStatus, NotListed);
}

TEST_F(PhoneListMatch, ArbitraryBytesNeverBreakTheReader) {
  std::mt19937 random(77);
  for (int round = 0; round < 20; ++round) {
    // From 4000 up to 9700 bytes, each overwritten in the loop below.
    std::string list(4000 + round * 300, '\0');
    for (char& c : list) {
      // Plenty of markers, digits, blanks, line ends, NULs and high bytes.
      static constexpr char BYTES[] = {'+', '-', ';', '0', '1', '2', '3',
                                       '4', '5', '6', '7', '8', '9', ' ',
                                       '\t', '\r', '\n', '\n', '\0',
                                       '\xff', '\xb3', 'A', 'x', '5', ' '};
      // The array has no closing NUL beyond those listed, so sizeof is the number of choices.
      // Values listed twice come up twice as often, which keeps the lines short.
      c = BYTES[random() % sizeof BYTES];
    }
    SCOPED_TRACE(round);
    // Whatever the bytes, the file can be read, so the result is true and the status is never
    // Unreadable.
    EXPECT_TRUE(match(list, "555-1234"));
    EXPECT_TRUE(callerId_.listStatus == NotListed ||
                callerId_.listStatus == Listed || callerId_.listStatus == Twit);
    // Holds after a match as well, when the number was rebuilt from a word of the list.
    EXPECT_LE(callerId_.callerNumber.raw.size(), PHONE_TEXT_MAX);
  }
}

}  // namespace
}  // namespace vantry
