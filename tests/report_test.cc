// vcid report on a log written by a few thousand runs of the program: each
// call rung into the mailer log with `vcid ring` and screened by vantryp,
// both driven in-process through their own entry points on a frozen clock
// that the test moves between runs, across several days and a year end.
// The report must count exactly what the runs did, by their exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/phone_number.h"
#include "platform/platform.h"
#include "report/log_report.h"
#include "report/report_text.h"
#include "support/child_process.h"
#include "support/fake_platform.h"
#include "support/run_harness.h"
#include "support/test_board.h"
#include "vcid/vcid.h"

namespace vantry::testing {
namespace {

constexpr int kRuns = 2400;
constexpr std::time_t kStep = 173;           // seconds between runs
constexpr std::time_t kStaleMinutes = 10;    // beyond MAILER_DIF 5

// The kinds of run the test makes, each with the configuration it uses.
enum class Kind {
  Owner,         // John Smith from his own number: level 1
  Alias,         // John Smith from his listed alias: level 1
  NoAutoLogin,   // AUTOLOGIN off: level 3
  Stale,         // the block is ten minutes old: level 2
  Stranger,      // a number in neither list nor user file: level 4
  OutOfArea,     // no number: level 4
  Twit,          // barred in the phone list: level 5
  Private,       // a withheld number: level 5
  Quiet,         // LOGLEVEL 2: no number logged
  Verify,        // vantryp -V, the BBS number file as written
  VerifyMissing  // vantryp -V without a BBS number file: code 0
};

struct Plan {
  Kind kind;
  std::string config;  // file name in the board's directory
  std::string number;  // rung; "" for the private and out-of-area calls
};

class ManyRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.set("VANTRYCIDLOG", board_.path("vantry.log"));
    write("main.cfg");
    board_.unset("AUTOLOGIN");
    write("nologin.cfg");
    board_.set("AUTOLOGIN");
    board_.set("LOGLEVEL", "2");
    write("quiet.cfg");
    board_.set("LOGLEVEL", "5");
    board_.unset("IGNORE_RESTRICTIONS");
    board_.set("MAILER_DIF", "5");
    board_.set("CID_DIF_LOW", "-60");
    board_.set("CID_DIF_HIGH", "60");
    write("strict.cfg");
  }

  void write(const std::string& name) {
    board_.dir().write(name, board_.configText());
  }

  std::string config(const std::string& name) const {
    return "-C" + board_.path(name);
  }

  int vcid(std::vector<std::string> args, std::string* out = nullptr) {
    std::ostringstream o;
    std::ostringstream e;
    const int code = runVcid(args, o, e, platform_);
    EXPECT_EQ(e.str(), "") << args[0];
    if (out) *out = o.str();
    return code;
  }

  Plan planFor(int i) const {
    static const std::array<Plan, 16> PLANS = {{
        {Kind::Owner, "main.cfg", "4165551234"},
        {Kind::Alias, "main.cfg", "905-555-9999"},
        {Kind::Stranger, "main.cfg", "416-555-0001"},
        {Kind::Owner, "main.cfg", "1-416-555-1234"},
        {Kind::NoAutoLogin, "nologin.cfg", "4165551234"},
        {Kind::Verify, "main.cfg", ""},
        {Kind::Stale, "strict.cfg", "4165551234"},
        {Kind::Twit, "main.cfg", "555-6666"},
        {Kind::Stranger, "main.cfg", "416-555-0002"},
        {Kind::Private, "main.cfg", ""},
        {Kind::Quiet, "quiet.cfg", "905-555-9999"},
        {Kind::OutOfArea, "main.cfg", ""},
        {Kind::Stranger, "main.cfg", "519-555-0003"},
        {Kind::VerifyMissing, "main.cfg", ""},
        {Kind::Owner, "main.cfg", "4165551234"},
        {Kind::Verify, "main.cfg", ""},
    }};
    // A fixed shuffle, so that neighbours differ from day to day.
    return PLANS[static_cast<std::size_t>((i * 7 + i / 16) % 16)];
  }

  ScopedTimeZone tz_{"UTC0"};
  TestBoard board_;
  FakePlatform platform_{localCalendarTime(2026, 12, 29, 7, 0, 0)};
};

TEST_F(ManyRuns, TheReportCountsWhatTheRunsDid) {
  LogReport expected;  // only the counts the test keeps itself
  std::map<LogDate, std::uint64_t> callsPerDay;
  std::map<std::string, std::uint64_t> callsPerNumber;
  std::uint64_t stale = 0;
  std::uint64_t twits = 0;
  std::uint64_t runs = 0;

  for (int i = 0; i < kRuns; ++i) {
    platform_.advance(kStep);
    const Plan plan = planFor(i);
    const std::string cfg = config(plan.config);
    if (plan.kind == Kind::Verify || plan.kind == Kind::VerifyMissing) {
      if (plan.kind == Kind::Verify) {
        board_.dir().write("bbsnum.dat", i % 3 ? "416-555-1234\r\n" : "555-0000\r\n");
      } else {
        std::remove(board_.path("bbsnum.dat").c_str());
      }
      const RunResult run = runProgram({cfg, "-V"}, platform_);
      ASSERT_TRUE(run.code >= 0 && run.code <= 2) << run.code;
      ++expected.verifications;
      ++expected.byVerifyOutcome[static_cast<std::size_t>(
          run.code == 1   ? VerifyOutcome::Validated
          : run.code == 2 ? VerifyOutcome::NotValidated
                          : VerifyOutcome::InputMissing)];
      ++runs;
      continue;
    }

    std::vector<std::string> ring = {"ring"};
    if (plan.kind == Kind::Private) {
      ring.push_back("--private");
    } else if (plan.kind == Kind::OutOfArea) {
      ring.push_back("--out-of-area");
    } else {
      ring.push_back(plan.number);
    }
    ring.push_back("-C");
    ring.push_back(board_.path(plan.config));
    ASSERT_EQ(vcid(ring), 0);
    if (plan.kind == Kind::Stale) {
      platform_.advance(kStaleMinutes * 60);
      ++stale;
    }
    if (plan.kind == Kind::Twit) ++twits;
    const RunResult run = runProgram({cfg}, platform_);
    ASSERT_TRUE(run.code >= 1 && run.code <= 5) << run.err;
    ++runs;
    ++expected.calls;
    ++expected.byVerdict[static_cast<std::size_t>(run.code)];
    const std::tm local = localTime(platform_.now());
    ++callsPerDay[LogDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}];
    ++expected.callsByHour[static_cast<std::size_t>(local.tm_hour)];
    if (!plan.number.empty() && plan.kind != Kind::Quiet) {
      PhoneNumber number;
      number.assign(plan.number, "1", "416");
      ++callsPerNumber[number.formatted];
    }
  }
  // Every Verdict and every verification result came up.
  for (int v = 1; v <= VERDICT_MAX; ++v) EXPECT_GT(expected.byVerdict[v], 0u) << v;
  for (std::size_t r = 1; r < VERIFY_OUTCOME_COUNT; ++r) {
    EXPECT_GT(expected.byVerifyOutcome[r], 0u) << r;
  }
  EXPECT_GE(callsPerDay.size(), 5u);

  const std::string log = board_.path("vantry.log");
  const std::tm today = localTime(platform_.now());
  std::ifstream in(log, std::ios::binary);
  LogReport report;
  std::uint64_t handed = 0;
  ASSERT_TRUE(readActivityLog(in, today, {}, report,
                              [&](const CallRun&) { ++handed; }));

  EXPECT_EQ(report.runs, runs);
  EXPECT_EQ(handed, runs);
  EXPECT_EQ(report.calls, expected.calls);
  EXPECT_EQ(report.verifications, expected.verifications);
  EXPECT_EQ(report.blankRuns, 0u);
  EXPECT_EQ(report.unfinishedRuns, 0u);
  EXPECT_EQ(report.unreadableLines, 0u);
  EXPECT_EQ(report.byVerdict, expected.byVerdict);
  EXPECT_EQ(report.byVerifyOutcome, expected.byVerifyOutcome);
  EXPECT_EQ(report.callsByHour, expected.callsByHour);
  EXPECT_EQ(report.warnings[WarnMailerTime], stale);
  EXPECT_EQ(report.byReason[static_cast<std::size_t>(Reason::MailerTime)], stale);

  std::map<LogDate, std::uint64_t> reportedPerDay;
  for (const auto& [day, counts] : report.days) reportedPerDay[day] = counts.totalCalls();
  EXPECT_EQ(reportedPerDay, callsPerDay);
  EXPECT_EQ(report.first->year, 2026);  // across the year end
  EXPECT_EQ(report.last->year, 2027);

  std::map<std::string, std::uint64_t> reportedPerNumber;
  for (const auto& [number, stats] : report.numbers.ranked()) {
    reportedPerNumber[number] = stats->calls;
    EXPECT_EQ(stats->overcount, 0u);
  }
  EXPECT_EQ(reportedPerNumber, callsPerNumber);

  // The three strangers are the phone list's candidates; the twit is barred.
  std::vector<std::string> candidates;
  for (const auto& [number, stats] : phoneListCandidates(report)) {
    candidates.push_back(number);
  }
  std::sort(candidates.begin(), candidates.end());
  EXPECT_EQ(candidates, (std::vector<std::string>{"416-555-0001", "416-555-0002",
                                                   "519-555-0003"}));
  const auto barred = barredCallers(report);
  ASSERT_EQ(barred.size(), 1u);
  EXPECT_EQ(barred[0].first, "416-555-6666");
  EXPECT_EQ(barred[0].second->calls, twits);
  EXPECT_EQ(report.twitCalls, twits);
  EXPECT_EQ(report.numbers.ranked()[0].second->account, TestBoard::kUserName);

  // The command: one CSV row per run, after the heading, from the
  // in-process command and the built program alike.
  std::string csv;
  ASSERT_EQ(vcid({"report", "--csv", log}, &csv), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(std::count(csv.begin(), csv.end(), '\n')),
            runs + 1);
  const ProcessResult built = runProcess(VCID_PATH, {"report", "--csv", log},
                                         board_.dir().path());
  ASSERT_EQ(built.code, 0) << built.err;
  EXPECT_EQ(static_cast<std::uint64_t>(
                std::count(built.out.begin(), built.out.end(), '\n')),
            runs + 1);
}

}  // namespace
}  // namespace vantry::testing
