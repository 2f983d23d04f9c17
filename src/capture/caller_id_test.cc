#include "capture/caller_id.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"
#include "support/mailer_log.h"
#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::CallerIdReport;
using testing::FakePlatform;
using testing::ScopedTimeZone;
using testing::TempDir;
using testing::callerIdBlock;
using testing::cidDateText;
using testing::cidTimeText;
using testing::hexParameter;
using testing::localCalendarTime;
using testing::mailerLine;

constexpr std::int32_t READ_FROM = 1500;
constexpr std::int32_t MAX_BACK = 12;

class CallerIdTest : public ::testing::Test {
 protected:
  ScopedTimeZone tz_{"UTC0"};
  FakePlatform platform_{localCalendarTime(2024, 6, 15, 12, 0, 0)};
  TempDir dir_;
  std::ostringstream out_;

  // The local time `seconds` from the fake clock's now.
  std::tm at(std::time_t seconds = 0) {
    return localTime(platform_.now() + seconds);
  }

  // A few lines of mailer chatter stamped a little before now.
  std::string chatter(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
      text += mailerLine(at(-60), "Ring " + std::to_string(i), ':');
    }
    return text;
  }

  std::unique_ptr<CallerId> open(std::string_view content) {
    return std::make_unique<CallerId>(dir_.write("mailer.log", content),
                                      platform_);
  }

  // Opens, scans and parses `content` with the usual settings.
  std::unique_ptr<CallerId> parse(std::string_view content, bool debug = false,
                                  std::int32_t maxLines = MAX_BACK) {
    auto callerId = open(content);
    EXPECT_TRUE(callerId->findBlock(READ_FROM));
    callerId->parseBlock(debug, maxLines, "1", "416", out_);
    return callerId;
  }

  CallerIdReport report(std::time_t loggedOffset = 0,
                        std::time_t sentOffset = 0) {
    CallerIdReport r;
    r.logged = at(loggedOffset);
    r.sent = at(sentOffset);
    return r;
  }
};

// --- Finding the block in the tail -----------------------------------------

TEST_F(CallerIdTest, ConstructorStartsAtNewYearsMidnight) {
  auto callerId = open("");
  EXPECT_TRUE(callerId->isOpen());
  for (const std::tm* tm : {&callerId->mailerTime, &callerId->cidTime}) {
    EXPECT_EQ(tm->tm_year, 124);
    EXPECT_EQ(tm->tm_mon, 0);
    EXPECT_EQ(tm->tm_mday, 1);
    EXPECT_EQ(tm->tm_hour, 0);
    EXPECT_EQ(tm->tm_min, 0);
    EXPECT_EQ(tm->tm_sec, 0);
  }
  EXPECT_EQ(callerId->kind, KindNoNumber);
  EXPECT_EQ(callerId->callerNumber.raw, "Error");
  EXPECT_EQ(callerId->matchedNumber.raw, "Error");
  EXPECT_EQ(callerId->callerNumber.local, "");
}

TEST_F(CallerIdTest, MissingLogIsNotOpen) {
  CallerId callerId(dir_.file("absent.log"), platform_);
  EXPECT_FALSE(callerId.isOpen());
  EXPECT_FALSE(callerId.findBlock(READ_FROM));
  EXPECT_EQ(callerId.linesRead(), 0u);
}

TEST_F(CallerIdTest, LaterOfTwoBlocksIsFoundAndCountedFromItsDateLine) {
  auto callerId = open(chatter(2) + callerIdBlock(report(-3600, -3600)) +
                       chatter(1) + callerIdBlock(report()) + chatter(3));
  ASSERT_TRUE(callerId->findBlock(READ_FROM));
  EXPECT_EQ(callerId->linesFromEnd(), 4u + 3u);
  EXPECT_EQ(callerId->linesRead(), 2u + 4u + 1u + 4u + 3u);
  callerId->parseBlock(false, MAX_BACK, "1", "416", out_);
  EXPECT_EQ(callerId->mailerTime.tm_hour, 12);
}

TEST_F(CallerIdTest, DateLineAsLastLineCountsOne) {
  auto callerId = open(chatter(3) + mailerLine(at(), "DATE = 0615"));
  ASSERT_TRUE(callerId->findBlock(READ_FROM));
  EXPECT_EQ(callerId->linesFromEnd(), 1u);
  EXPECT_EQ(callerId->linesRead(), 4u);
}

TEST_F(CallerIdTest, LastLineWithoutLineEndIsCounted) {
  std::string last = mailerLine(at(), "DATE = 0615");
  last.resize(last.size() - 2);
  auto callerId = open(chatter(2) + last);
  ASSERT_TRUE(callerId->findBlock(READ_FROM));
  EXPECT_EQ(callerId->linesFromEnd(), 1u);
  EXPECT_EQ(callerId->linesRead(), 3u);
}

TEST_F(CallerIdTest, LowerCaseKeyIsFound) {
  auto callerId = open(chatter(1) + mailerLine(at(), "date = 0615") + chatter(1));
  ASSERT_TRUE(callerId->findBlock(READ_FROM));
  EXPECT_EQ(callerId->linesFromEnd(), 2u);
}

TEST_F(CallerIdTest, WithoutBlockBothCountsAreEqual) {
  auto callerId = open(chatter(5));
  EXPECT_FALSE(callerId->findBlock(READ_FROM));
  EXPECT_EQ(callerId->linesFromEnd(), 5u);
  EXPECT_EQ(callerId->linesRead(), 5u);
}

TEST_F(CallerIdTest, EmptyTailFindsNothing) {
  auto empty = open("");
  EXPECT_FALSE(empty->findBlock(READ_FROM));
  EXPECT_EQ(empty->linesRead(), 0u);
  EXPECT_EQ(empty->linesFromEnd(), 0u);

  auto none = open(callerIdBlock(report()));
  EXPECT_FALSE(none->findBlock(0));
  EXPECT_EQ(none->linesRead(), 0u);
  EXPECT_EQ(none->linesFromEnd(), 0u);
}

// How much of a log of 40 lines (the block in the first four) each READFROM
// reads: its low 16 bits, taken as signed, widened to an unsigned count.
TEST_F(CallerIdTest, ReadFromTakesLowSixteenBitsAsSignedCount) {
  const std::string content = callerIdBlock(report()) + chatter(36);
  // The last lines ("Ring 33" to "Ring 35") are all of one size.
  const std::size_t lineSize = mailerLine(at(-60), "Ring 35", ':').size();
  struct Case {
    std::int32_t readFrom;
    bool found;
    std::uint32_t linesRead;
  } cases[] = {
      {static_cast<std::int32_t>(content.size()), true, 40},      // exactly the size
      {static_cast<std::int32_t>(content.size()) + 1, true, 40},  // beyond it
      {-1, true, 40},                                             // negative: whole log
      {65535, true, 40},                                          // low 16 bits: -1
      {65536, false, 0},                                          // low 16 bits: 0
      {static_cast<std::int32_t>(3 * lineSize), false, 3},        // three whole lines
      {static_cast<std::int32_t>(3 * lineSize + 5), false, 4},    // plus a partial one
      {65536 + static_cast<std::int32_t>(2 * lineSize), false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readFrom);
    auto callerId = open(content);
    EXPECT_EQ(callerId->findBlock(c.readFrom), c.found);
    EXPECT_EQ(callerId->linesRead(), c.linesRead);
    if (c.found) {
      EXPECT_EQ(callerId->linesFromEnd(), 40u);
    }
  }
}

TEST_F(CallerIdTest, LineOf510IsReadWholeAnd511EndsTheScan) {
  const std::string stamp = mailerLine(at(), "");
  const std::string head = stamp.substr(0, stamp.size() - 2);  // without CR LF
  auto lineOf = [&head](std::size_t length, std::string_view text) {
    std::string line = head + std::string(text);
    line.resize(length, 'x');
    return line + "\r\n";
  };

  // 510 characters: the line is read whole and the scan goes on.
  auto fits = open(lineOf(510, "DATE = 0615") + chatter(2));
  ASSERT_TRUE(fits->findBlock(-1));
  EXPECT_EQ(fits->linesFromEnd(), 3u);
  EXPECT_EQ(fits->linesRead(), 3u);

  // 511 characters: searched, not counted, and nothing after it is read.
  auto tooLong = open(chatter(2) + lineOf(511, "DATE = 0615") +
                      mailerLine(at(), "DATE = 0101"));
  ASSERT_TRUE(tooLong->findBlock(-1));
  EXPECT_EQ(tooLong->linesFromEnd(), 0u);
  EXPECT_EQ(tooLong->linesRead(), 2u);
  tooLong->parseBlock(false, MAX_BACK, "", "", out_);
  EXPECT_EQ(tooLong->cidTime.tm_mon, 5);  // the later DATE line stays unread

  // A key standing after the 511th character is never seen.
  auto hidden = open(lineOf(511, "") + "DATE = 0615\r\n");
  EXPECT_FALSE(hidden->findBlock(-1));
}

// --- Reading the block -------------------------------------------------------

TEST_F(CallerIdTest, ReadsTheFieldsOfABlock) {
  CallerIdReport r = report(-30, -60);  // logged 11:59:30, sent 11:59
  r.number = "4165551234";
  r.name = "JOHN Q PUBLIC";
  auto callerId = parse(chatter(2) + callerIdBlock(r) +
                        mailerLine(at(), "CONNECT 33600/ARQ/V34/LAPM") +
                        chatter(1));
  const std::tm logged = at(-30);
  EXPECT_EQ(callerId->mailerTime.tm_mon, 5);
  EXPECT_EQ(callerId->mailerTime.tm_mday, 15);
  EXPECT_EQ(callerId->mailerTime.tm_hour, logged.tm_hour);
  EXPECT_EQ(callerId->mailerTime.tm_min, logged.tm_min);
  EXPECT_EQ(callerId->mailerTime.tm_sec, logged.tm_sec);
  EXPECT_EQ(callerId->mailerTime.tm_year, 124);
  EXPECT_EQ(callerId->cidTime.tm_mon, 5);
  EXPECT_EQ(callerId->cidTime.tm_mday, 15);
  EXPECT_EQ(callerId->cidTime.tm_hour, 11);
  EXPECT_EQ(callerId->cidTime.tm_min, 59);
  EXPECT_EQ(callerId->cidTime.tm_sec, 0);
  EXPECT_EQ(callerId->kind, KindLiteral);
  EXPECT_EQ(callerId->callerNumber.raw, "4165551234");
  EXPECT_EQ(callerId->callerNumber.local, "5551234");
  EXPECT_EQ(callerId->callerNumber.formatted, "416-555-1234");
  EXPECT_EQ(callerId->matchedNumber.raw, "4165551234");
  EXPECT_EQ(callerId->matchedNumber.local, "5551234");
  EXPECT_EQ(callerId->name, "JOHN Q PUBLIC");
  EXPECT_EQ(callerId->connect, "33600/ARQ/V34/LAPM");
  EXPECT_EQ(out_.str(), "");  // nothing printed without debug mode
}

TEST_F(CallerIdTest, BlockAtTheFirstByteIsReadWithTheUsualReach) {
  // The DATE line starts the log: the block still reaches ten lines on.
  std::string lines = mailerLine(at(), "DATE = 0615");
  for (int i = 1; i <= 9; ++i) lines += chatter(1);
  auto reached = parse(lines + mailerLine(at(), "NAME = TENTH") + chatter(3));
  EXPECT_EQ(reached->blockPosition(), 0u);
  EXPECT_EQ(reached->cidTime.tm_mday, 15);
  EXPECT_EQ(reached->name, "TENTH");

  auto beyond = parse(lines + chatter(1) + mailerLine(at(), "NAME = ELEVENTH"));
  EXPECT_EQ(beyond->name, "");
}

TEST_F(CallerIdTest, MaxBackBoundsTheLinesHandled) {
  std::string lines = chatter(2) + mailerLine(at(), "DATE = 0615");
  for (int i = 1; i <= 9; ++i) lines += chatter(1);
  auto tenth = parse(lines + mailerLine(at(), "NAME = TENTH"));
  EXPECT_EQ(tenth->name, "TENTH");
  auto eleventh = parse(lines + chatter(1) + mailerLine(at(), "NAME = ELEVENTH"));
  EXPECT_EQ(eleventh->name, "");
  auto none = parse(lines + mailerLine(at(), "NAME = TENTH"), false, -1);
  EXPECT_EQ(none->cidTime.tm_mday, 1);  // not even the DATE line was handled
  auto low16 = parse(lines + mailerLine(at(), "NAME = TENTH"), false, 65536 + 12);
  EXPECT_EQ(low16->name, "TENTH");
}

TEST_F(CallerIdTest, BlockNearTheEndYieldsFewerLines) {
  auto callerId = parse(chatter(1) + callerIdBlock(report()), false, 500);
  EXPECT_EQ(callerId->name, "JOHN Q PUBLIC");
  EXPECT_EQ(callerId->callerNumber.raw, "4165551234");
}

TEST_F(CallerIdTest, LineKeysDecideInTheirOrder) {
  const std::string date = mailerLine(at(), "DATE = 0615");
  // TIME and CONNECT in one line: a TIME line only.
  auto both = parse(date + mailerLine(at(), "TIME = 1159 CONNECT 2400"));
  EXPECT_EQ(both->cidTime.tm_hour, 11);
  EXPECT_EQ(both->connect, "");
  // DISCONNECT holds the CONNECT key.
  auto disconnect = parse(date + mailerLine(at(), "Modem: DISCONNECT"));
  EXPECT_EQ(disconnect->connect, "");  // the line ends right after the key
  auto disconnectText = parse(date + mailerLine(at(), "DISCONNECT after 5 mins"));
  EXPECT_EQ(disconnectText->connect, "AFTER 5 MINS");
  // A MESG = 03 after a literal NMBR = is the called line and changes
  // nothing; NMBR with L is skipped.
  auto kept = parse(date + mailerLine(at(), "NMBR = 9055550000") +
                    mailerLine(at(), "MESG = " + hexParameter("03", "4165551234")) +
                    mailerLine(at(), "NMBR = L"));
  EXPECT_EQ(kept->callerNumber.raw, "9055550000");
  EXPECT_EQ(kept->matchedNumber.raw, "9055550000");
  EXPECT_EQ(kept->kind, KindLiteral);
}

// Parameter 03 is the caller's number only where the block gave neither a
// literal number nor the private mark: under ETSI it is the called line,
// the board's own number, and taking it typed the board's account.
TEST_F(CallerIdTest, NumberParameterNeverReplacesANumberOrThePrivateMark) {
  struct Case {
    const char* label;
    std::vector<std::string> texts;  // after the stamp and the tag
    std::string raw;
    NumberKind kind;
  };
  const std::string board = "MESG = " + hexParameter("03", "4165550100");
  const std::vector<Case> cases = {
      // ETSI: the called line follows the caller's report.
      {"private then called line", {"NMBR = P", board}, "Private", KindPrivate},
      {"number then called line", {"NMBR = 0612345678", board}, "0612345678",
       KindLiteral},
      {"called line between", {"NMBR = 0612345678", board, "NAME = JANE DOE"},
       "0612345678", KindLiteral},
      {"called line first", {board, "NMBR = P"}, "Private", KindPrivate},
      {"called line first, then number", {board, "NMBR = 0612345678"},
       "0612345678", KindLiteral},
      // Bell Canada: the number comes only as a parameter.
      {"parameter alone", {board}, "4165550100", KindLiteral},
      {"out of area then parameter", {"NMBR = O", board}, "4165550100", KindLiteral},
      {"error then parameter", {"NMBR = ", board}, "4165550100", KindLiteral},
      {"number skipped with L then parameter", {"NMBR = L", board}, "4165550100",
       KindLiteral},
      {"two parameters, the last counts",
       {"MESG = " + hexParameter("03", "9055557777"), board}, "4165550100",
       KindLiteral},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string log = mailerLine(at(), "DATE = 0615");
    for (const std::string& text : c.texts) log += mailerLine(at(), text);
    auto callerId = parse(log);
    EXPECT_EQ(callerId->callerNumber.raw, c.raw);
    EXPECT_EQ(callerId->matchedNumber.raw, c.raw);
    EXPECT_EQ(callerId->kind, c.kind);
  }
}

TEST_F(CallerIdTest, CutsTextFieldsToThirtyCharacters) {
  const std::string date = mailerLine(at(), "DATE = 0615");
  const std::string longText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  auto callerId = parse(date + mailerLine(at(), "NAME = " + longText) +
                        mailerLine(at(), "CONNECT " + longText) +
                        mailerLine(at(), "MESG = " + hexParameter("06", longText)));
  EXPECT_EQ(callerId->name, longText.substr(0, 30));
  EXPECT_EQ(callerId->connect, longText.substr(0, 30));
  EXPECT_EQ(callerId->qualifier, longText.substr(0, 30));
  // The qualifier leaves the kind alone.
  EXPECT_EQ(callerId->kind, KindNoNumber);
}

TEST_F(CallerIdTest, MisspeltMonthGivesMonthMinusOne) {
  std::string line = mailerLine(at(), "DATE = 0615");
  line.replace(5, 3, "Jnu");
  auto callerId = parse(line);
  EXPECT_EQ(callerId->mailerTime.tm_mon, -1);
  EXPECT_EQ(callerId->mailerTime.tm_mday, 15);
}

TEST_F(CallerIdTest, DebugModePrintsEveryFieldTaken) {
  std::tm december = at();
  december.tm_mon = 11;
  december.tm_mday = 24;
  december.tm_hour = 9;
  december.tm_min = 5;
  december.tm_sec = 7;
  std::string log = mailerLine(december, "DATE = 1224") +
                    mailerLine(december, "TIME = 0904") +
                    mailerLine(december, "NMBR = 4165551234") +
                    mailerLine(december, "NMBR = L") +
                    mailerLine(december, "NAME = Jane Doe") +
                    mailerLine(december, "MESG = " + hexParameter("03", "555")) +
                    mailerLine(december, "MESG = 06014C") +
                    mailerLine(december, "CONNECT 2400");
  parse(log, true);
  EXPECT_EQ(out_.str(),
            "        Date: 1224 (24 DEC) LOG=11-24 CID=11-24\n"
            "        Time: 0904 (09:05:07) LOG=9-5-7 CID=9-4\n"
            "        Nmbr: 4165551234 [4165551234]\n"
            "        Name: JANE DOE\n"
            "        Mesg: 0303353535 [4165551234]\n"
            "      MesgLD: 06014C [L]\n"
            "     Connect: 2400\n");
}

// --- classify and monthNumber ------------------------------------------------

struct ClassifyCase {
  const char* value;
  const char* result;
  NumberKind kindAfter;  // starting from KindNoNumber
};

TEST_F(CallerIdTest, ClassifiesNumberValues) {
  const ClassifyCase cases[] = {
      {"", "Error", KindNoNumber},
      {"P", "Private", KindPrivate},
      {"PRIVATE 123", "Private", KindPrivate},
      {"O", "Out-Of-Area", KindNoNumber},
      {"UNKNOWN", "Error", KindNoNumber},
      {"4165551234", "4165551234", KindLiteral},
      {"1-800-FLOWERS", "1-800-FLOWERS", KindLiteral},  // given back whole
      {"030A34313635353531323334", "4165551234", KindLiteral},
      {"06014C", "L", KindNoNumber},
      {"0303313233", "123", KindLiteral},
      {"030A3132", "12", KindLiteral},        // shorter than it declares
      {"03043132330", "123", KindLiteral},    // a half pair: one digit, code 0
      {"03033100FF", "1", KindLiteral},       // code 0 ends the text
      {"03FF", "", KindLiteral},              // declares 255, holds nothing
      {"03ZZ", "", KindLiteral},              // letters past F still weigh
      {"0302ZZ41", "SA", KindLiteral},        // ZZ is 595: code 83
      {"03", "", KindLiteral},
      {"06", "", KindNoNumber},
      {"0612345", "4\x05", KindNoNumber},     // "34", then the half pair "5"
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.value);
    auto callerId = open("");
    EXPECT_EQ(callerId->classify(c.value), c.result);
    EXPECT_EQ(callerId->kind, c.kindAfter);
  }
}

// A "NMBR = " line holds the number as the modem wrote it: only a
// well-formed parameter is decoded there, and national numbers beginning
// with 03 or 06 stand as numbers. All zeros is what carriers send for no
// number.
TEST_F(CallerIdTest, ClassifiesNumberLineValues) {
  const ClassifyCase cases[] = {
      {"0398765432", "0398765432", KindLiteral},        // Melbourne, Tokyo
      {"0301234567", "0301234567", KindLiteral},        // Berlin
      {"0612345678", "0612345678", KindLiteral},        // a French mobile
      {"03 98 76 54 32", "03 98 76 54 32", KindLiteral},
      {"030A34313635353531323334", "4165551234", KindLiteral},
      {"030A34313635353531323334  ", "4165551234", KindLiteral},
      {"030a34313635353531323334", "4165551234", KindLiteral},
      {"0303313233", "123", KindLiteral},
      {"06014C", "L", KindNoNumber},                    // a qualifier: kind stays
      {"030A3431", "030A3431", KindLiteral},            // declares 10, holds 2
      {"0302313233", "0302313233", KindLiteral},        // holds more than it declares
      {"03023A3B", "03023A3B", KindLiteral},            // data no digits
      {"0303313233F", "0303313233F", KindLiteral},      // odd count
      {"03ZZ", "03ZZ", KindLiteral},
      {"0300", "0300", KindLiteral},                    // no data is no parameter
      {"0600", "0600", KindLiteral},
      {"0000000000", "Out-Of-Area", KindNoNumber},
      {"000-000-0000", "Out-Of-Area", KindNoNumber},
      {"0", "Out-Of-Area", KindNoNumber},
      {"030A30303030303030303030", "Out-Of-Area", KindNoNumber},
      {"0000000001", "0000000001", KindLiteral},
      {"P", "Private", KindPrivate},
      {"O", "Out-Of-Area", KindNoNumber},
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.value);
    auto callerId = open("");
    EXPECT_EQ(callerId->classify(c.value, NumberSource::NumberLine), c.result);
    EXPECT_EQ(callerId->kind, c.kindAfter);
  }
  // A declared parameter is decoded as before; all zeros is still no number.
  auto callerId = open("");
  EXPECT_EQ(callerId->classify("030A3431"), "41");
  EXPECT_EQ(callerId->kind, KindLiteral);
  EXPECT_EQ(callerId->classify("030A30303030303030303030"), "Out-Of-Area");
  EXPECT_EQ(callerId->kind, KindNoNumber);
  // A private caller stays private.
  callerId->kind = KindPrivate;
  EXPECT_EQ(callerId->classify("0000000000", NumberSource::NumberLine), "Out-Of-Area");
  EXPECT_EQ(callerId->kind, KindPrivate);
}

// Which lines of a block fill the caller record: "NMBR = " and "NAME = "
// only where they begin the modem's text (after the stamp and the tag, a
// prefix ending in a colon, an opening quote, or glued behind DDN_), so an
// extended report's other numbers and names never replace the caller's;
// and no number line leaves an empty or non-literal number with kind 0.
TEST_F(CallerIdTest, BlockLinesTakeOnlyTheCallersNumberAndName) {
  struct Case {
    const char* label;
    std::vector<std::string> texts;  // after the stamp and the tag
    std::string raw;
    std::int16_t kind;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"plain", {"NMBR = 4165552222", "NAME = SMITH PAT"}, "4165552222", KindLiteral,
       "SMITH PAT"},
      {"callback", {"NMBR = 4165552222", "CALLBACK NMBR = 9055557777"}, "4165552222",
       KindLiteral, ""},
      {"lookup", {"NAME = JONES AL", "LOOKUP NAME = SMITH PAT"}, "Error", KindNoNumber,
       "JONES AL"},
      {"reason", {"NMBR = 4165552222", "NAME = JONES AL", "REASON NO NAME = O"},
       "4165552222", KindLiteral, "JONES AL"},
      {"callback alone", {"CALLBACK NMBR = 9055557777"}, "Error", KindNoNumber, ""},
      {"quoted", {"'NMBR = 4165551234'", "'NAME = SMITH PAT'"}, "4165551234",
       KindLiteral, "SMITH PAT"},
      {"double quoted", {"\"NMBR = 4165551234\"  "}, "4165551234", KindLiteral, ""},
      {"modem prefix", {"MDM: NMBR = 4165551234", "MDM: NAME = SMITH PAT"},
       "4165551234", KindLiteral, "SMITH PAT"},
      {"directory number", {"DDN_NMBR = 4165551234"}, "4165551234", KindLiteral, ""},
      {"quoted directory number", {"'DDN_NMBR = 4165551234'"}, "4165551234",
       KindLiteral, ""},
      {"word before prefix", {"SAYS MDM: NMBR = 9055557777"}, "Error", KindNoNumber, ""},
      {"number then O", {"NMBR = 4165551234", "NMBR = O"}, "Out-Of-Area",
       KindNoNumber, ""},
      {"number then empty", {"NMBR = 4165551234", "NMBR = "}, "Error", KindNoNumber,
       ""},
      {"number then words", {"NMBR = 4165551234", "NMBR = UNAVAILABLE"}, "Error",
       KindNoNumber, ""},
      {"private then O", {"NMBR = P", "NMBR = O"}, "Out-Of-Area", KindPrivate, ""},
      {"all zeros", {"NMBR = 0000000000"}, "Out-Of-Area", KindNoNumber, ""},
      {"number then zeros", {"NMBR = 4165551234", "NMBR = 0000000000"},
       "Out-Of-Area", KindNoNumber, ""},
      {"national 03", {"NMBR = 0398765432"}, "0398765432", KindLiteral, ""},
      {"parameter in NMBR", {"NMBR = 030A34313635353531323334"}, "4165551234",
       KindLiteral, ""},
      {"number then zeros parameter",
       {"NMBR = 4165551234", "MESG = 030A30303030303030303030"}, "4165551234",
       KindLiteral, ""},
      {"zeros parameter alone", {"MESG = 030A30303030303030303030"}, "Out-Of-Area",
       KindNoNumber, ""},
      {"qualifier in NMBR", {"NMBR = 4165551234", "NMBR = 06014C"}, "L", KindNoNumber,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string log = mailerLine(at(), "DATE = 0615");
    for (const std::string& text : c.texts) log += mailerLine(at(), text);
    auto callerId = parse(log);
    EXPECT_EQ(callerId->callerNumber.raw, c.raw);
    EXPECT_EQ(callerId->matchedNumber.raw, c.raw);
    EXPECT_EQ(callerId->kind, c.kind);
    EXPECT_EQ(callerId->name, c.name);
  }
}

// Stamps with hundredths of a second, a blank level character and a day
// written with a blank move the tag; the modem's text still begins after it.
TEST_F(CallerIdTest, ModemTextFollowsTheTagWhateverTheStampsWidth) {
  const std::vector<std::string> lines = {
      "+ 15 Jun 12:00:00.42 BINK NMBR = 4165551234\r\n",
      "  15 Jun 12:00:00 BINK NMBR = 4165551234\r\n",
      ":  5 Jun 12:00:00 MAIL NMBR = 4165551234\r\n",
      "+ 15 Jun 12:00:00   BINK   NMBR = 4165551234\r\n",
  };
  for (const std::string& text : lines) {
    SCOPED_TRACE(text);
    auto callerId = parse(mailerLine(at(), "DATE = 0615") + text +
                          "+ 15 Jun 12:00:00.42 BINK CALLBACK NMBR = 9055557777\r\n");
    EXPECT_EQ(callerId->callerNumber.raw, "4165551234");
  }
  // Without a tag the key takes the tag's place and does not count.
  auto untagged = parse(mailerLine(at(), "DATE = 0615") +
                        "+ 15 Jun 12:00:00 NMBR = 4165551234\r\n");
  EXPECT_EQ(untagged->callerNumber.raw, "Error");
}

TEST_F(CallerIdTest, EmptyValueKeepsAnEarlierKind) {
  auto callerId = open("");
  callerId->kind = KindPrivate;
  EXPECT_EQ(callerId->classify(""), "Error");
  EXPECT_EQ(callerId->classify("O"), "Out-Of-Area");
  EXPECT_EQ(callerId->classify("NONE"), "Error");
  EXPECT_EQ(callerId->kind, KindPrivate);
}

TEST_F(CallerIdTest, MonthNumberFindsFirstNameHoldingTheText) {
  auto callerId = open("");
  const std::pair<const char*, int> cases[] = {
      {"JAN", 1}, {"FEB", 2}, {"MAY", 5},  {"SEP", 9},  {"DEC", 12},
      {"UNE", 6}, {"AR", 1},  {"JNU", 0},  {"jan", 0},  {"", 1},
      {"DECEMBERS", 0},
  };
  for (const auto& [text, month] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(callerId->monthNumber(text), month);
  }
}

// --- Timestamp checks --------------------------------------------------------

TEST_F(CallerIdTest, MailerWindowIsInclusiveEitherSideOfNow) {
  const std::time_t offsets[] = {-120, 120, -121, 121, 0};
  const bool within[] = {true, true, false, false, true};
  for (std::size_t i = 0; i < std::size(offsets); ++i) {
    SCOPED_TRACE(offsets[i]);
    auto callerId = parse(callerIdBlock(report(offsets[i], offsets[i])));
    EXPECT_EQ(callerId->mailerTimeWithin(2.0f), within[i]);
    EXPECT_EQ(callerId->lastDifference,
              static_cast<double>(offsets[i] < 0 ? -offsets[i] : offsets[i]));
  }
}

TEST_F(CallerIdTest, CidWindowBoundsAreInclusive) {
  // Logged at 12:00:00, sent 11:55: 300 seconds apart.
  auto callerId = parse(callerIdBlock(report(0, -300)));
  EXPECT_TRUE(callerId->cidTimeWithin(0.0f, 65.0f));
  EXPECT_EQ(callerId->lastDifference, 300.0);
  EXPECT_TRUE(callerId->cidTimeWithin(5.0f, 5.0f));
  EXPECT_FALSE(callerId->cidTimeWithin(5.5f, 65.0f));
  EXPECT_FALSE(callerId->cidTimeWithin(0.0f, 4.9f));

  auto equal = parse(callerIdBlock(report(0, 0)));
  EXPECT_TRUE(equal->cidTimeWithin(0.0f, 65.0f));
  EXPECT_FALSE(equal->cidTimeWithin(1.0f, 65.0f));
}

TEST_F(CallerIdTest, BlockWithoutTimeLineStaysAtMidnight) {
  auto callerId = parse(mailerLine(at(), "DATE = 0615") + chatter(1));
  EXPECT_EQ(callerId->mailerTime.tm_hour, 0);
  EXPECT_FALSE(callerId->mailerTimeWithin(2.0f));
  EXPECT_EQ(callerId->lastDifference, 12 * 3600.0);
}

TEST_F(CallerIdTest, ImpossibleDatesAreNormalised) {
  // Month 13 and day 0 of the Caller ID: 1 January next year and 31 May.
  auto month13 = parse(mailerLine(at(), "DATE = 1315") + mailerLine(at(), "TIME = 1200"));
  EXPECT_FALSE(month13->cidTimeWithin(0.0f, 65.0f));
  auto day0 = parse(mailerLine(at(), "DATE = 0600") + mailerLine(at(), "TIME = 1200"));
  EXPECT_FALSE(day0->cidTimeWithin(0.0f, 65.0f));
  EXPECT_EQ(day0->cidTime.tm_mon, 4);
  EXPECT_EQ(day0->cidTime.tm_mday, 31);
  EXPECT_EQ(day0->lastDifference, 15 * 86400.0);
}

TEST_F(CallerIdTest, WithinLinesComparesUnsigned) {
  auto callerId = open(callerIdBlock(report()) + chatter(10));
  ASSERT_TRUE(callerId->findBlock(READ_FROM));
  ASSERT_EQ(callerId->linesFromEnd(), 14u);
  EXPECT_TRUE(callerId->withinLines(14));
  EXPECT_FALSE(callerId->withinLines(13));
  EXPECT_FALSE(callerId->withinLines(0));
  EXPECT_TRUE(callerId->withinLines(-1));      // widened: very large
  EXPECT_TRUE(callerId->withinLines(65536 + 14));
  EXPECT_FALSE(callerId->withinLines(65536 + 13));
}

// A block read just after New Year belongs to the old year: the mailer's
// stamp takes the year nearest to now, the Caller ID's the year nearest to
// the mailer's stamp.
TEST_F(CallerIdTest, StampsTakeTheNearestYear) {
  struct Case {
    const char* what;
    std::time_t now;
    std::time_t logged;
    std::time_t sent;
    int mailerYear;
    int cidYear;
  };
  const std::time_t newYear = localCalendarTime(2025, 1, 1);
  const Case cases[] = {
      {"logged and sent in the old year", newYear + 40, newYear - 40, newYear - 60, 124, 124},
      {"logged in the new year, sent in the old", newYear + 40, newYear + 10, newYear - 60, 125, 124},
      {"logged in the old year, sent in the new", newYear + 40, newYear - 10, newYear + 30, 124, 125},
      {"all in the new year", newYear + 400, newYear + 300, newYear + 240, 125, 125},
      {"midsummer", newYear - 200 * 86400, newYear - 200 * 86400 - 30,
       newYear - 200 * 86400 - 60, 124, 124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform_.setNow(c.now);
    CallerIdReport r;
    r.logged = localTime(c.logged);
    r.sent = localTime(c.sent);
    auto callerId = parse(callerIdBlock(r));
    EXPECT_EQ(callerId->mailerTime.tm_year, c.mailerYear);
    EXPECT_EQ(callerId->cidTime.tm_year, c.cidYear);
    EXPECT_TRUE(callerId->mailerTimeWithin(2.0f));
    EXPECT_EQ(callerId->lastDifference, static_cast<double>(c.now - c.logged));
    EXPECT_TRUE(callerId->cidTimeWithin(0.0f, 65.0f));
  }
}

TEST_F(CallerIdTest, StaleBlockKeepsThisYear) {
  // Logged three months ago: this year is nearer to now than last year.
  auto callerId = parse(callerIdBlock(report(-90 * 86400, -90 * 86400)));
  EXPECT_EQ(callerId->mailerTime.tm_year, 124);
  EXPECT_FALSE(callerId->mailerTimeWithin(2.0f));
  EXPECT_EQ(callerId->lastDifference, 90 * 86400.0);
}

TEST_F(CallerIdTest, SetSystemClockAsksForCidTimeAtHalfMinute) {
  auto callerId = parse(callerIdBlock(report(0, -180)));  // sent 11:57
  std::string reason;
  EXPECT_TRUE(callerId->setSystemClock(&reason));
  ASSERT_EQ(platform_.setTimeRequests().size(), 1u);
  const std::tm& asked = platform_.setTimeRequests().front();
  EXPECT_EQ(asked.tm_year, 124);
  EXPECT_EQ(asked.tm_mon, 5);
  EXPECT_EQ(asked.tm_mday, 15);
  EXPECT_EQ(asked.tm_hour, 11);
  EXPECT_EQ(asked.tm_min, 57);
  EXPECT_EQ(asked.tm_sec, 30);
  EXPECT_EQ(platform_.now(), localCalendarTime(2024, 6, 15, 11, 57, 30));

  platform_.refuseSetTime("Operation not permitted");
  EXPECT_FALSE(callerId->setSystemClock(&reason));
  EXPECT_EQ(reason, "Operation not permitted");
}

TEST_F(CallerIdTest, SetSystemClockAsksForARealDate) {
  // Day 0 of July is 30 June.
  auto callerId = parse(mailerLine(at(), "DATE = 0700") + mailerLine(at(), "TIME = 2359"));
  ASSERT_TRUE(callerId->setSystemClock(nullptr));
  const std::tm& asked = platform_.setTimeRequests().front();
  EXPECT_EQ(asked.tm_mon, 5);
  EXPECT_EQ(asked.tm_mday, 30);
  EXPECT_EQ(asked.tm_hour, 23);
  EXPECT_EQ(asked.tm_min, 59);
}

// Daylight-saving time: a fresh block passes in summer and in winter, and
// the clock is asked for the hour the Caller ID sent.
TEST(CallerIdDaylightSaving, FreshBlockPassesInEitherSeason) {
  ScopedTimeZone tz("EST5EDT");
  TempDir dir;
  std::ostringstream out;
  for (std::time_t now : {localCalendarTime(2024, 7, 4, 12, 0, 0),
                          localCalendarTime(2024, 1, 4, 12, 0, 0)}) {
    FakePlatform platform(now);
    CallerIdReport r;
    r.logged = localTime(now - 15);
    r.sent = localTime(now - 120);
    CallerId callerId(dir.write("mailer.log", callerIdBlock(r)), platform);
    ASSERT_TRUE(callerId.findBlock(READ_FROM));
    callerId.parseBlock(false, MAX_BACK, "", "", out);
    EXPECT_TRUE(callerId.mailerTimeWithin(2.0f));
    EXPECT_EQ(callerId.lastDifference, 15.0);
    EXPECT_TRUE(callerId.cidTimeWithin(0.0f, 65.0f));
    EXPECT_EQ(callerId.lastDifference, 105.0);
    ASSERT_TRUE(callerId.setSystemClock(nullptr));
    EXPECT_EQ(platform.setTimeRequests().front().tm_hour, 11);
    EXPECT_EQ(platform.now(), now - 90);
  }
}

// --- Bad input -----------------------------------------------------------------

// Whatever the log holds, the scan and the parse stay within their limits.
void expectSaneRecord(const CallerId& callerId) {
  EXPECT_LE(callerId.linesFromEnd(), callerId.linesRead());
  EXPECT_LE(callerId.lastLineRead().size(), MAILER_LINE_MAX + 1);
  EXPECT_LE(callerId.name.size(), CALLER_TEXT_MAX);
  EXPECT_LE(callerId.qualifier.size(), CALLER_TEXT_MAX);
  EXPECT_LE(callerId.connect.size(), CALLER_TEXT_MAX);
  EXPECT_LE(callerId.callerNumber.raw.size(), PHONE_TEXT_MAX);
  EXPECT_LE(callerId.callerNumber.formatted.size(), PHONE_TEXT_MAX);
  EXPECT_LE(callerId.matchedNumber.raw.size(), PHONE_TEXT_MAX);
  EXPECT_GE(callerId.kind, KindLiteral);
  EXPECT_LE(callerId.kind, KindPrivate);
}

TEST_F(CallerIdTest, MalformedBlocksFallBack) {
  const std::string date = mailerLine(at(), "DATE = 0615");
  const std::string cases[] = {
      date + "DATE = " + std::string("\0\0\0\0", 4) + "\r\n",
      date + "+ 1\r\n" + "TIME = \r\n" + "NMBR = \r\n" + "NAME = \r\n",
      date + mailerLine(at(), "MESG = 03FF3") + mailerLine(at(), "MESG = 06"),
      date + mailerLine(at(), "MESG = 03" + std::string(1000, 'F')),
      date + mailerLine(at(), "NMBR = \xB3\xB3\xFF" "555\x80" "1234"),
      date + mailerLine(at(), "NAME = \xC9\xCD\xBB") + std::string(1 << 20, 'N'),
      date + std::string("NMBR = 416\0" "5551234\r\n", 20),
      "DATE = 9999\rTIME = 9999\rNMBR = 1\r\n",
      "DATE = -1-1\r\nTIME = -1-1\r\n",
      mailerLine(at(), "DATE = ").substr(0, 12),
      std::string("\n\n\n\r\r\n") + "DATE = ",
  };
  for (const std::string& content : cases) {
    auto callerId = open(content);
    if (callerId->findBlock(-1)) {
      callerId->parseBlock(true, 32767, "1", "416", out_);
      (void)callerId->mailerTimeWithin(2.0f);
      (void)callerId->cidTimeWithin(0.0f, 65.0f);
    }
    expectSaneRecord(*callerId);
  }
  auto garbled = open(date + mailerLine(at(), "NMBR = \xB3\xB3\xFF" "555\x80" "1234"));
  ASSERT_TRUE(garbled->findBlock(READ_FROM));
  garbled->parseBlock(false, MAX_BACK, "1", "416", out_);
  EXPECT_EQ(garbled->callerNumber.local, "5551234");
  EXPECT_EQ(garbled->kind, KindLiteral);
}

TEST_F(CallerIdTest, RandomBytesNeverBreakTheScan) {
  std::mt19937 random(1996);
  const std::string keys[] = {"DATE = ", "TIME = ", "NMBR = ", "NAME = ",
                              "MESG = 03", "MESG = 06", "CONNECT", "\r\n", "\n"};
  for (int round = 0; round < 200; ++round) {
    std::string content;
    const int pieces = static_cast<int>(random() % 60);
    for (int i = 0; i < pieces; ++i) {
      if (random() % 3 == 0) {
        content += keys[random() % std::size(keys)];
      } else {
        const int length = static_cast<int>(random() % (random() % 8 == 0 ? 700 : 20));
        for (int j = 0; j < length; ++j) {
          content.push_back(static_cast<char>(random() % 256));
        }
      }
    }
    auto callerId = open(content);
    const std::int32_t readFrom = static_cast<std::int32_t>(random() % 3000) - 500;
    if (callerId->findBlock(readFrom)) {
      callerId->parseBlock(random() % 2 == 0, static_cast<std::int32_t>(random() % 40) - 5,
                           "1", "416", out_);
      (void)callerId->mailerTimeWithin(2.0f);
      (void)callerId->cidTimeWithin(0.0f, 65.0f);
      (void)callerId->setSystemClock(nullptr);
    }
    expectSaneRecord(*callerId);
  }
}

// --- Only the tail is read -------------------------------------------------------

// Bytes this process has read from files so far (Linux task accounting).
std::int64_t bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

TEST_F(CallerIdTest, HugeLogIsReadOnlyAtItsTail) {
  // 5 GiB of holes (NUL bytes, which would end the scan as one endless line
  // if it were read from the start), then chatter and the block at the end.
  constexpr std::int64_t HOLE = std::int64_t{5} << 30;
  const std::string path = dir_.file("huge.log");
  {
    std::ofstream create(path, std::ios::binary);
  }
  {
    std::error_code error;  // 64-bit on every system, unlike truncate()
    std::filesystem::resize_file(path, HOLE, error);
    ASSERT_FALSE(error) << error.message();
  }
  const std::string tail = std::string("\r\n") + chatter(60) +
                           callerIdBlock(report(-20, -60)) + chatter(2);
  ASSERT_GT(tail.size(), static_cast<std::size_t>(READ_FROM));
  // Every line of the tail ends in LF, the partial first one included.
  const auto expectedLines = static_cast<std::uint32_t>(
      std::count(tail.end() - READ_FROM, tail.end(), '\n'));
  {
    std::ofstream append(path, std::ios::binary | std::ios::app);
    append << tail;
  }

  const std::int64_t before = bytesReadSoFar();
  CallerId callerId(path, platform_);
  ASSERT_TRUE(callerId.findBlock(READ_FROM));
  EXPECT_EQ(callerId.linesFromEnd(), 6u);
  EXPECT_EQ(callerId.linesRead(), expectedLines);
  EXPECT_GT(callerId.blockPosition(), std::uint64_t{1} << 32);  // past 4 GiB
  callerId.parseBlock(false, MAX_BACK, "1", "416", out_);
  const std::int64_t after = bytesReadSoFar();

  EXPECT_EQ(callerId.callerNumber.formatted, "416-555-1234");
  EXPECT_EQ(callerId.name, "JOHN Q PUBLIC");
  EXPECT_TRUE(callerId.mailerTimeWithin(2.0f));
  EXPECT_TRUE(callerId.cidTimeWithin(0.0f, 65.0f));
  if (before >= 0 && after >= 0) {
    EXPECT_LT(after - before, 64 * 1024);  // a few buffers, not gigabytes
  }
}

// A mailer that keeps logging while the run reads: the scan ends at the
// size the log had when it was opened, however much is written meanwhile.
TEST_F(CallerIdTest, LinesWrittenAfterTheOpenAreNotScanned) {
  const std::string before = chatter(3) + callerIdBlock(report(-20, -60));
  const std::string path = dir_.write("busy.log", before);
  const auto linesBefore =
      static_cast<std::uint32_t>(std::count(before.begin(), before.end(), '\n'));
  CallerId callerId(path, platform_);
  {
    std::ofstream append(path, std::ios::binary | std::ios::app);
    append << chatter(5000) << callerIdBlock(report(-10, -30));
  }
  ASSERT_TRUE(callerId.findBlock(-1));  // the whole log
  EXPECT_EQ(callerId.linesRead(), linesBefore);
  EXPECT_EQ(callerId.blockPosition(), chatter(3).size());
  callerId.parseBlock(false, MAX_BACK, "1", "416", out_);
  EXPECT_EQ(callerId.callerNumber.formatted, "416-555-1234");
}

}  // namespace
}  // namespace vantry
