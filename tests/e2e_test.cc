// Whole calls through the built program, as the mailer's event batch runs
// it: a board in a temporary directory (configuration, mailer log, phone
// list, user file), the program started there without arguments, then the
// exit code, the batch file, the Caller ID data file, the activity log and
// both console streams checked together. The program reads the real clock,
// so every mailer stamp is built from the real time just before the run,
// and the time windows leave minutes of room.
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "output/batch_file.h"
#include "platform/platform.h"
#include "support/child_process.h"
#include "support/fake_platform.h"
#include "support/mailer_log.h"
#include "support/temp_dir.h"
#include "support/user_record.h"

namespace vantry::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kProgram = VANTRYP_PATH;
constexpr char kPassword[] = "Tr0ut-Lily-77";
constexpr char kCommand[] = "      max.exe -b38400";
constexpr char kHangUp[] =
    " ECHO.\r\n ECHO Hanging-up on private/rejected caller!\r\n";

// What one run left behind.
struct Call {
  ProcessResult result;
  std::time_t before = 0;  // the real time around the run
  std::time_t after = 0;
};

// A board whose files the program finds by relative names in its working
// directory. As set up, a call from 416-555-1234 is John Smith's, with
// auto-login and auto-password on: level 1.
class Board {
 public:
  Board() {
    config_ = {{"VANTRYCIDLOG", "vantry.log"},
               {"MAILERLOGFILE", "mailer.log"},
               {"PHONELIST", "phone.lst"},
               {"USER_BBS", "user.bbs"},
               {"LOAD_BBS", "max.exe -b38400"},
               {"BATCH", "LoadBBS.CMD"},
               {"OUTPUT", "CID.DAT"},
               {"BBSNUMBER", "bbsnum.dat"},
               {"OK_VALIDATION", "cidok.flg"},
               {"COUNTRY_CODE", "1"},
               {"AREA_CODE", "416"},
               {"AUTOLOGIN", ""},
               {"AUTOPASSWORD", ""},
               {"APW_KEYTOGGLE", "X"},  // a key no caller holds: no reversal
               {"MAILER_DIF", "5"}};
    dir_.write("phone.lst",
               "; callers of the board\r\n"
               "+ 416-555-1234 905-555-9999\r\n"
               "- 555-6666 ; pranks\r\n");
    users({{.name = "Jane Doe", .city = "Ottawa", .phone = "613-555-0000",
            .password = "other"},
           {.name = "John Smith", .city = "Toronto", .phone = "1-416-555-1234",
            .password = kPassword}});
  }

  const TempDir& dir() const { return dir_; }

  void set(const std::string& key, const std::string& value = {}) {
    for (auto& [k, v] : config_) {
      if (k == key) {
        v = value;
        return;
      }
    }
    config_.emplace_back(key, value);
  }
  void unset(const std::string& key) {
    std::erase_if(config_, [&](const auto& kv) { return kv.first == key; });
  }

  void users(const std::vector<UserRecordFields>& records) const {
    dir_.write("user.bbs", userFileBytes(records));
  }

  // Writes the mailer log of a call from `number` whose block the mailer
  // logged `minutesAgo` minutes before now, with the network's time of the
  // same moment, and the lines that follow it in a real log.
  void ring(const std::string& number, int minutesAgo = 0) const {
    const std::tm logged = localTime(std::time(nullptr) - minutesAgo * 60);
    CallerIdReport report;
    report.logged = logged;
    report.sent = logged;
    report.number = number;
    dir_.write("mailer.log", mailerLine(logged, "Begin, BinkleyTerm") +
                                 callerIdBlock(report) +
                                 mailerLine(logged, "CONNECT 28800/ARQ/V34", '#') +
                                 mailerLine(logged, "Human caller", ':'));
  }

  Call run(const std::vector<std::string>& args = {}) const {
    std::string text = "; Vantry-CID/2 test board\r\n";
    for (const auto& [key, value] : config_) {
      text += key + (value.empty() ? "" : " " + value) + "\r\n";
    }
    dir_.write("Vantry.CFG", text);
    Call call;
    call.before = std::time(nullptr);
    call.result = runProcess(kProgram, args, dir_.path());
    call.after = std::time(nullptr);
    return call;
  }

  // The activity log's lines, each message line as its level character and
  // text with the stamp and tag taken out; an empty string stands for a
  // separator. A line without a well-formed stamp is kept whole, so that a
  // comparison shows it.
  std::vector<std::string> logLines() const {
    static const std::regex kLine(
        "([!*+:# ]) \\d\\d [A-Z][a-z][a-z] \\d\\d:\\d\\d:\\d\\d VCID (.*)");
    std::vector<std::string> lines;
    std::istringstream in(dir_.read("vantry.log"));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line.back() != '\r') {
        lines.push_back("(no CR LF) " + line);
        continue;
      }
      line.pop_back();
      std::smatch match;
      if (line.empty()) {
        lines.emplace_back();
      } else if (std::regex_match(line, match, kLine)) {
        lines.push_back(match[1].str() + match[2].str());
      } else {
        lines.push_back(line);
      }
    }
    return lines;
  }

 private:
  ScopedTimeZone tz_{"UTC0"};  // the program inherits it: no daylight saving
  TempDir dir_;
  std::vector<std::pair<std::string, std::string>> config_;
};

// The batch file of `call` is "@ECHO off", a stamp of the moment it ran, and
// then `rest`.
void expectBatch(const Board& board, const Call& call, const std::string& rest) {
  const std::string batch = board.dir().read("LoadBBS.CMD");
  const std::string head = "@ECHO off\r\n";
  ASSERT_EQ(batch.substr(0, head.size()), head) << batch;
  const std::size_t stampEnd = batch.find("\r\n", head.size());
  ASSERT_NE(stampEnd, std::string::npos) << batch;
  const std::string stamp = batch.substr(head.size(), stampEnd - head.size());
  bool stampOfTheRun = false;
  for (std::time_t t = call.before; t <= call.after; ++t) {
    stampOfTheRun = stampOfTheRun || stamp == batchStampLine(localTime(t));
  }
  EXPECT_TRUE(stampOfTheRun) << stamp;
  EXPECT_EQ(batch.substr(stampEnd + 2), rest);
}

std::string keystrokes(const std::string& name, const std::string& password) {
  return std::string(kCommand) + " \"-j" + name + ";Y;" + password + ";\"\r\n";
}

std::string nameOnly(const std::string& name) {
  return std::string(kCommand) + " \"-j" + name + ";\"\r\n";
}

// One call of the table below: how the board differs from the standard
// one, and everything the run must leave.
struct CallCase {
  const char* label;
  std::function<void(Board&)> setUp;
  int code;
  std::string batchRest;  // the batch file after its stamp line
  std::string data;       // the Caller ID data file
  std::vector<std::string> log;  // the log at LOGLEVEL 2
  std::string alerts;            // the error stream after the banner
};

const std::string kBanner = "\nVantry-CID/2 - BBS-CID Interface Version 1.01\n";

std::vector<CallCase> callCases() {
  return {
      {"known caller, every check passed",
       [](Board& b) { b.ring("4165551234"); }, 1,
       keystrokes("John Smith", kPassword), "416-555-1234\r\n",
       {"+John Smith - AUTO-LOGIN/AUTO-PASSWORD", ""}, ""},
      {"known caller from an alias number",
       [](Board& b) { b.ring("9055559999"); }, 1,
       keystrokes("John Smith", kPassword), "905-555-9999\r\n",
       {"+John Smith - AUTO-LOGIN/AUTO-PASSWORD", ""}, ""},
      {"stale mailer stamp withholds the password",
       [](Board& b) { b.ring("4165551234", 30); }, 2, nameOnly("John Smith"),
       "416-555-1234\r\n",
       {"*WARNING: Mailer timestamp (30 mins) out of 5 mins range",
        "+John Smith - AUTO-LOGIN/NO AUTO-PASSWORD", ""},
       "\a *WARNING: Mailer timestamp (30 mins) out of 5 mins range\n"},
      {"auto-password off",
       [](Board& b) {
         b.unset("AUTOPASSWORD");
         b.ring("4165551234");
       },
       2, nameOnly("John Smith"), "416-555-1234\r\n",
       {"+John Smith - AUTO-LOGIN/NO AUTO-PASSWORD", ""}, ""},
      {"password stored as a digest",
       [](Board& b) {
         b.users({{.name = "John Smith", .phone = "416-555-1234",
                   .password = "\x9f\x12\xc4\x07\x88\x1a", .passwordIsDigest = true}});
         b.ring("4165551234");
       },
       2, nameOnly("John Smith"), "416-555-1234\r\n",
       {"*WARNING: Password is stored as a digest; auto-password withheld",
        "+John Smith - AUTO-LOGIN/NO AUTO-PASSWORD", ""},
       "\a *WARNING: Password is stored as a digest; auto-password withheld\n"},
      {"password the command processor would expand",
       [](Board& b) {
         b.users({{.name = "John Smith", .phone = "416-555-1234",
                   .password = "%COMSPEC%"}});
         b.ring("4165551234");
       },
       2, nameOnly("John Smith"), "416-555-1234\r\n",
       {"*WARNING: Password cannot be typed safely; auto-password withheld",
        "+John Smith - AUTO-LOGIN/NO AUTO-PASSWORD", ""},
       "\a *WARNING: Password cannot be typed safely; auto-password withheld\n"},
      {"auto-login off",
       [](Board& b) {
         b.unset("AUTOLOGIN");
         b.unset("AUTOPASSWORD");
         b.ring("4165551234");
       },
       3, std::string(kCommand) + "\r\n", "416-555-1234\r\n",
       {"+John Smith - NO AUTO-LOGIN/NO AUTO-PASSWORD", ""}, ""},
      {"name that would end the quoted argument",
       [](Board& b) {
         b.users({{.name = "J\" & del *.* & \"", .phone = "416-555-1234",
                   .password = "pw"}});
         b.ring("4165551234");
       },
       3, std::string(kCommand) + "\r\n", "416-555-1234\r\n",
       {"*WARNING: User name cannot be typed safely; auto-login withheld",
        "+J\" & del *.* & \" - NO AUTO-LOGIN/NO AUTO-PASSWORD", ""},
       "\a *WARNING: User name cannot be typed safely; auto-login withheld\n"},
      {"caller without an account",
       [](Board& b) { b.ring("4165557777"); }, 4, std::string(kCommand) + "\r\n",
       "416-555-7777\r\n", {"+Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD", ""},
       ""},
      {"no mailer log",
       [](Board& b) { b.set("MAILERLOGFILE", "missing.log"); }, 4,
       std::string(kCommand) + "\r\n", "Error\r\n",
       {"!ERROR: Could not access mailer logfile \"missing.log\"",
        "+Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD", ""},
       "\a !ERROR: Could not access mailer logfile \"missing.log\"\n"},
      {"twit", [](Board& b) { b.ring("4165556666"); }, 5, kHangUp,
       "416-555-6666\r\n",
       {"*Dropping carrier on twit caller", "+Unknown User - HANGING-UP ON CALLER",
        ""},
       "\a *Dropping carrier on twit caller\n"},
      {"private caller", [](Board& b) { b.ring("P"); }, 5, kHangUp, "Private\r\n",
       {"*Dropping carrier on private caller",
        "+Unknown User - HANGING-UP ON CALLER", ""},
       "\a *Dropping carrier on private caller\n"},
      {"unknown caller with FORCEUSERBBS",
       [](Board& b) {
         b.set("FORCEUSERBBS");
         b.ring("4165557777");
       },
       5, kHangUp, "416-555-7777\r\n",
       {"*Dropping carrier on caller not in BBS userfile",
        "+Unknown User - HANGING-UP ON CALLER", ""},
       "\a *Dropping carrier on caller not in BBS userfile\n"},
  };
}

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.label; }

class CallTest : public ::testing::TestWithParam<CallCase> {};

TEST_P(CallTest, LeavesTheRightFilesAndMessages) {
  const CallCase& c = GetParam();
  Board board;
  const std::time_t now = std::time(nullptr);
  if (localTime(now - 31 * 60).tm_year != localTime(now).tm_year) {
    GTEST_SKIP() << "a stamp without a year cannot be told apart at New Year";
  }
  c.setUp(board);
  // An earlier call's outputs stand at both paths.
  board.dir().write("LoadBBS.CMD", keystrokes("Earlier Caller", "old"));
  board.dir().write("CID.DAT", "905-555-0000\r\n");

  const Call call = board.run();
  const ProcessResult& r = call.result;

  EXPECT_EQ(r.code, c.code) << r.out << r.err;
  expectBatch(board, call, c.batchRest);
  EXPECT_EQ(board.dir().read("CID.DAT"), c.data);
  EXPECT_EQ(board.logLines(), c.log);
  EXPECT_EQ(r.err, kBanner + c.alerts);
  EXPECT_THAT(r.out, HasSubstr(" " + c.log[c.log.size() - 2] + "\n"));
  EXPECT_THAT(r.out, Not(HasSubstr(kPassword)));
}

INSTANTIATE_TEST_SUITE_P(
    EachVerdict, CallTest, ::testing::ValuesIn(callCases()),
    [](const ::testing::TestParamInfo<CallCase>& info) {
      std::string name;
      for (const char* p = info.param.label; *p != '\0'; ++p) {
        const char ch = *p;
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
            (ch >= '0' && ch <= '9')) {
          name += ch;
        } else if (ch == ' ') {
          name += '_';
        }
      }
      return name;
    });

// Under -D at LOGLEVEL 5 the output steps show in their order on standard
// output and in the log, and the log ends with the framing lines.
TEST(CallOrderTest, OutputStepsInOrder) {
  Board board;
  board.set("LOGLEVEL", "5");
  board.ring("4165551234");
  const Call call = board.run({"-D"});
  ASSERT_EQ(call.result.code, 1) << call.result.err;
  EXPECT_THAT(call.result.out,
              HasSubstr(" #Writing CID datafile \"CID.DAT\"\n"
                        " #Writing BBS batch file \"LoadBBS.CMD\"\n"
                        " +John Smith - AUTO-LOGIN/AUTO-PASSWORD\n"));
  const std::vector<std::string> log = board.logLines();
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log.front(), "#Begin, Vantry-CID/2 Ver. 1.01");
  const std::vector<std::string> tail(log.end() - 5, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "#Writing CID datafile \"CID.DAT\"",
                      "#Writing BBS batch file \"LoadBBS.CMD\"",
                      "+John Smith - AUTO-LOGIN/AUTO-PASSWORD",
                      "#End, Vantry-CID/2 Ver. 1.01", ""}));
  // The batch file holds a password: only its owner may read it.
  struct stat info {};
  ASSERT_EQ(stat(board.dir().file("LoadBBS.CMD").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A level-1 call, then the BBS side's verifications after the login.
TEST(VerificationRunTest, CodesAfterACall) {
  Board board;
  board.ring("9055559999");  // an alias of John Smith's number
  ASSERT_EQ(board.run().result.code, 1);
  const std::string batch = board.dir().read("LoadBBS.CMD");
  board.dir().write("cidok.flg", "left from an earlier call");
  std::size_t logged = board.logLines().size();
  auto newLogLines = [&] {
    const std::vector<std::string> all = board.logLines();
    std::vector<std::string> fresh(all.begin() + static_cast<long>(logged), all.end());
    logged = all.size();
    return fresh;
  };

  // The number of the account that logged in agrees with the saved one.
  board.dir().write("bbsnum.dat", "905.555.9999\r\n");
  Call call = board.run({"-V"});
  EXPECT_EQ(call.result.code, 1);
  EXPECT_THAT(call.result.out,
              HasSubstr(" +Comparing user \"905-555-9999\" with CID \"905-555-9999\"\n"
                        " +Validation SUCCESSFUL\n"
                        " #Writing flagfile cidok.flg\n"));
  EXPECT_EQ(call.result.err, kBanner);
  EXPECT_TRUE(board.dir().exists("cidok.flg"));
  EXPECT_EQ(board.dir().read("cidok.flg"), "");
  EXPECT_EQ(newLogLines(),
            (std::vector<std::string>{
                "+Comparing user \"905-555-9999\" with CID \"905-555-9999\"",
                "+Validation SUCCESSFUL", ""}));

  // Another account's number: the flag goes.
  board.dir().write("bbsnum.dat", "416-555-1234\r\n");
  call = board.run({"-V"});
  EXPECT_EQ(call.result.code, 2);
  EXPECT_THAT(call.result.out, Not(HasSubstr("+Validation")));
  EXPECT_FALSE(board.dir().exists("cidok.flg"));
  EXPECT_EQ(newLogLines(),
            (std::vector<std::string>{
                "+Comparing user \"416-555-1234\" with CID \"905-555-9999\"", ""}));

  // No saved Caller ID number to compare with.
  board.dir().write("cidok.flg", "");
  std::filesystem::remove(board.dir().file("CID.DAT"));
  call = board.run({"-V"});
  EXPECT_EQ(call.result.code, 0);
  EXPECT_EQ(call.result.err,
            kBanner + "\a !ERROR: Could not access CID DataFile \"CID.DAT\"\n");
  EXPECT_FALSE(board.dir().exists("cidok.flg"));
  EXPECT_EQ(newLogLines(), (std::vector<std::string>{
                               "!ERROR: Could not access CID DataFile \"CID.DAT\"", ""}));

  // Verification never touches the batch file.
  EXPECT_EQ(board.dir().read("LoadBBS.CMD"), batch);
}

}  // namespace
}  // namespace vantry::testing
