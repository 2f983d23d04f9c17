#include "vcid/ring_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "capture/caller_id.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::ScopedTimeZone;
using testing::TempDir;

std::tm localAt(int year, int month, int day, int hour, int minute, int second) {
  return localTime(testing::localCalendarTime(year, month, day, hour, minute, second));
}

TEST(MailerStamp, FillsTheColumnsTheScannerReads) {
  ScopedTimeZone tz("UTC0");
  const std::string stamp = mailerStamp(localAt(2026, 3, 7, 9, 5, 4), ':');
  // Columns counted from 1: level 1, day 3-4, month 6-8, hour 10-11,
  // minute 13-14, second 16-17, then the tag.
  EXPECT_EQ(stamp, ": 07 Mar 09:05:04 MAIL");
  EXPECT_EQ(stamp.substr(2, 2), "07");
  EXPECT_EQ(stamp.substr(5, 3), "Mar");
  EXPECT_EQ(stamp.substr(9, 2), "09");
  EXPECT_EQ(stamp.substr(12, 2), "05");
  EXPECT_EQ(stamp.substr(15, 2), "04");
}

TEST(MdmfNumberParameter, CodesTypeLengthAndCharacters) {
  EXPECT_EQ(mdmfNumberParameter("4165551234"), "030A34313635353531323334");
  EXPECT_EQ(mdmfNumberParameter(""), "0300");
  EXPECT_EQ(mdmfNumberParameter("+1"), "03022B31");
}

TEST(CallerIdBlock, WritesEveryLineOfACall) {
  ScopedTimeZone tz("UTC0");
  RingCall call;
  call.number = "416-555-1234";
  call.name = "JOHN SMITH";
  const std::vector<std::string> block =
      callerIdBlock(call, localAt(2026, 12, 31, 23, 59, 58));
  const std::vector<std::string> expected = {
      "+ 31 Dec 23:59:58 MAIL RING",
      ": 31 Dec 23:59:58 MAIL DATE = 1231",
      ": 31 Dec 23:59:58 MAIL TIME = 2359",
      ": 31 Dec 23:59:58 MAIL NMBR = 416-555-1234",
      ": 31 Dec 23:59:58 MAIL NAME = JOHN SMITH",
      "+ 31 Dec 23:59:58 MAIL CONNECT 33600/ARQ/V34/LAPM/V42BIS",
  };
  EXPECT_EQ(block, expected);
}

TEST(CallerIdBlock, NumberLineByKindOfCall) {
  ScopedTimeZone tz("UTC0");
  struct Case {
    RingNumber form;
    bool mdmf;
    const char* numberLine;
  };
  const Case cases[] = {
      {RingNumber::Private, false, ": 01 Feb 00:00:00 MAIL NMBR = P"},
      {RingNumber::OutOfArea, false, ": 01 Feb 00:00:00 MAIL NMBR = O"},
      {RingNumber::Literal, true, ": 01 Feb 00:00:00 MAIL MESG = 0303353535"},
      {RingNumber::Literal, false, ": 01 Feb 00:00:00 MAIL NMBR = 555"},
  };
  for (const Case& c : cases) {
    RingCall call;
    call.form = c.form;
    call.mdmf = c.mdmf;
    call.number = c.form == RingNumber::Literal ? "555" : "";
    const auto block = callerIdBlock(call, localAt(2026, 2, 1, 0, 0, 0));
    ASSERT_EQ(block.size(), 6u);
    EXPECT_EQ(block[3], c.numberLine);
    EXPECT_EQ(block[4], ": 01 Feb 00:00:00 MAIL NAME = ");
  }
}

class RingCommandTest : public ::testing::Test {
 protected:
  RingCommandTest() : tz_("EST5EDT"), platform_(testing::localCalendarTime(2026, 7, 4, 14, 3, 27)) {
    config_ = dir_.write("vantry.cfg", "MAILERLOGFILE " + dir_.file("mailer.log") +
                                           "\r\nCOUNTRY_CODE 1\r\nAREA_CODE 416\r\n");
  }

  int ring(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"-C", config_};
    args.insert(args.end(), words.begin(), words.end());
    out_.str("");
    err_.str("");
    return ringCommand(args, out_, err_, platform_);
  }

  ScopedTimeZone tz_;
  FakePlatform platform_;
  TempDir dir_;
  std::string config_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(RingCommandTest, AppendsTheBlockWithCrLfAfterWhatTheLogHeld) {
  dir_.write("mailer.log", "+ 04 Jul 14:00:00 MAIL Begin\r\n");
  ASSERT_EQ(ring({"905-555-0000", "--name", "JANE DOE"}), 0) << err_.str();
  EXPECT_EQ(dir_.read("mailer.log"),
            "+ 04 Jul 14:00:00 MAIL Begin\r\n"
            "+ 04 Jul 14:03:27 MAIL RING\r\n"
            ": 04 Jul 14:03:27 MAIL DATE = 0704\r\n"
            ": 04 Jul 14:03:27 MAIL TIME = 1403\r\n"
            ": 04 Jul 14:03:27 MAIL NMBR = 905-555-0000\r\n"
            ": 04 Jul 14:03:27 MAIL NAME = JANE DOE\r\n"
            "+ 04 Jul 14:03:27 MAIL CONNECT 33600/ARQ/V34/LAPM/V42BIS\r\n");
  EXPECT_NE(out_.str().find(": 04 Jul 14:03:27 MAIL NMBR = 905-555-0000"),
            std::string::npos);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(RingCommandTest, CreatesAMissingLogAndNeverGluesOntoAnOpenLine) {
  ASSERT_EQ(ring({"--private"}), 0) << err_.str();
  EXPECT_EQ(dir_.read("mailer.log").rfind("+ 04 Jul 14:03:27 MAIL RING\r\n", 0), 0u);

  dir_.write("mailer.log", "+ 04 Jul 14:00:00 MAIL no line end");
  ASSERT_EQ(ring({"--out-of-area"}), 0) << err_.str();
  const std::string log = dir_.read("mailer.log");
  EXPECT_EQ(log.rfind("+ 04 Jul 14:00:00 MAIL no line end\r\n"
                      "+ 04 Jul 14:03:27 MAIL RING\r\n",
                      0),
            0u);
  EXPECT_NE(log.find("NMBR = O\r\n"), std::string::npos);
}

// The block ring writes is one the program's own scanner accepts as a
// fresh call: found at the end of the log, the number classified, both
// timestamps within the default windows.
TEST_F(RingCommandTest, TheProgramReadsTheBlockAsAFreshCall) {
  dir_.write("mailer.log", "+ 04 Jul 13:00:00 MAIL Begin\r\n");
  struct Case {
    std::vector<std::string> args;
    NumberKind kind;
    const char* raw;
    const char* local;
  };
  const Case cases[] = {
      {{"1-416-555-1234", "--name", "JOHN SMITH"}, KindLiteral, "1-416-555-1234", "5551234"},
      {{"4165551234", "--mdmf"}, KindLiteral, "4165551234", "5551234"},
      {{"--private"}, KindPrivate, "Private", ""},
      {{"--out-of-area"}, KindNoNumber, "Out-Of-Area", ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ring(c.args), 0) << err_.str();
    CallerId callerId(dir_.file("mailer.log"), platform_);
    ASSERT_TRUE(callerId.findBlock(1500));
    EXPECT_TRUE(callerId.withinLines(12));
    std::ostringstream debug;
    callerId.parseBlock(false, 12, "1", "416", debug);
    EXPECT_EQ(callerId.kind, c.kind);
    EXPECT_EQ(callerId.callerNumber.raw, c.raw);
    EXPECT_EQ(callerId.callerNumber.local, c.local);
    EXPECT_TRUE(callerId.mailerTimeWithin(2.0f));
    EXPECT_TRUE(callerId.cidTimeWithin(0.0f, 65.0f));
  }
}

TEST_F(RingCommandTest, RefusesBadCommandLinesWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {{}, 2, "vcid ring: expects one NUMBER (see vcid ring --help)\n"},
      {{"1", "2"}, 2, "vcid ring: expects one NUMBER (see vcid ring --help)\n"},
      {{"555", "--private"}, 2, "vcid ring: a call without a number takes no NUMBER\n"},
      {{"--private", "--out-of-area"}, 2,
       "vcid ring: --private and --out-of-area exclude each other\n"},
      {{"--private", "--mdmf"}, 2,
       "vcid ring: --mdmf sends a number; a call without one has none\n"},
      {{"555", "--name"}, 2, "vcid ring: --name needs a value\n"},
      {{"555", "--loud"}, 2, "vcid ring: unknown option --loud\n"},
      {{"555", "--name", "A\rB"}, 2, "vcid ring: the name holds a control character\n"},
      {{std::string(101, '5')}, 2, "vcid ring: the NUMBER longer than 100 characters\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ring(c.args), c.code);
    EXPECT_EQ(err_.str(), c.message);
    EXPECT_EQ(out_.str(), "");
  }
  EXPECT_FALSE(dir_.exists("mailer.log"));
}

TEST_F(RingCommandTest, ReportsConfigurationFaults) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(ringCommand({"555", "-C", dir_.file("missing.cfg")}, out, err, platform_), 1);
  EXPECT_EQ(err.str(), "vcid ring: cannot read configuration file \"" +
                           dir_.file("missing.cfg") + "\"\n");

  const std::string bare = dir_.write("bare.cfg", "AUTOLOGIN\r\n");
  err.str("");
  EXPECT_EQ(ringCommand({"555", "-C" + bare}, out, err, platform_), 1);
  EXPECT_EQ(err.str(), "vcid ring: \"" + bare + "\" names no MAILERLOGFILE\n");

  const std::string intoDirectory =
      dir_.write("dir.cfg", "MAILERLOGFILE " + dir_.path() + "\r\n");
  err.str("");
  EXPECT_EQ(ringCommand({"555", "-C", intoDirectory}, out, err, platform_), 1);
  EXPECT_EQ(err.str(), "vcid ring: cannot append to mailer log \"" + dir_.path() +
                           "\": Is a directory\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(RingCommandTest, HelpNamesEveryOption) {
  ASSERT_EQ(ring({"--help"}), 0);
  for (const char* option : {"--name", "--private", "--out-of-area", "--mdmf", "-C FILE"}) {
    EXPECT_NE(out_.str().find(option), std::string::npos) << option;
  }
  EXPECT_FALSE(dir_.exists("mailer.log"));
}

}  // namespace
}  // namespace vantry
