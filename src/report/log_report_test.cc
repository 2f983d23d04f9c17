/*
 * Checks the log reader and its counts by writing small logs in memory and reading them back. One
 * helper stamps a message as a log line, another joins such lines into a complete call, and a
 * third runs the reader and returns both the report and the runs handed to the callback, so that a
 * test can compare the two. Further tests fill the number, day and port tables past their bounds
 * to see what is folded, and one looks at the text printed for ports.
 */
#include "report/log_report.h"
#include "report/report_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vantry {
namespace {

// A message line of the log as the program writes it: `message` with its
// level character, stamped `stamp` ("02 Apr 12:31:31").
std::string at(const std::string& stamp, const std::string& message) {
  // The level character moves in front of the stamp: "+Port x" becomes "+ 02 Apr 12:31:31 VCID
  // Port x". The message needs at least that one character, since substr(1) throws on an empty
  // string.
  return message.substr(0, 1) + " " + stamp + " VCID " + message.substr(1) + "\r\n";
}

// std::tm counts years from 1900 and months from 0, so 30 April 2026 is stored as 126, 3 and 30.
// The fields not set here stay zero.
std::tm dayOf(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  return tm;
}

// The runs are copies taken in the callback, in the order in which the reader completed them.
struct Read {
  LogReport report;
  std::vector<CallRun> runs;
};

// The default day of reading lies after the 2 April stamps most tests use, which therefore fall in
// 2026. EXPECT_TRUE is used because the ASSERT macros return without a value and cannot stand in a
// function that returns one.
Read readLog(const std::string& text, const ReportFilter& filter = {},
             std::tm today = dayOf(2026, 4, 30)) {
  Read read;
  std::istringstream in(text);
  EXPECT_TRUE(readActivityLog(in, today, filter, read.report,
                              [&](const CallRun& run) { read.runs.push_back(run); }));
  return read;
}

constexpr char T[] = "02 Apr 12:31:31";

// One whole call at LOGLEVEL 5 from 905-555-9999, an alias of John
// Smith's number, logged in with name and password.
std::string fullCall(const std::string& stamp = T) {
  // Thirteen message lines and the empty line that closes the run, 14 in all. Tests that give line
  // numbers after a call count on this, so adding a line here shifts their expected values.
  return at(stamp, "#Begin, Vantry-CID/2 Ver. 1.01") +
         at(stamp, "#Reading mailer logfile \"mailer.log\"") +
         at(stamp, " CID data found 6 lines from end, out of 9 lines read") +
         at(stamp, " Scanned phone number is 905-555-9999 [9055559999]") +
         at(stamp, "*Ignoring time/date/position restrictions") +
         at(stamp, "#Reading phonelist \"phone.lst\"") +
         at(stamp, ":[905-555-9999] alias matched to [416-555-1234]") +
         at(stamp, "#Reading BBS userfile \"user.bbs\"") +
         at(stamp, ":(   2) John Smith                       416-555-1234") +
         at(stamp, "#Writing CID datafile \"CID.DAT\"") +
         at(stamp, "#Writing BBS batch file \"LoadBBS.CMD\"") +
         at(stamp, "+John Smith - AUTO-LOGIN/AUTO-PASSWORD") +
         at(stamp, "#End, Vantry-CID/2 Ver. 1.01") + "\r\n";
}

// The alias line names a second number, yet the run must keep the one that was scanned, while the
// account comes from the outcome line.
TEST(ReadActivityLog, ReadsAWholeCall) {
  const Read read = readLog(fullCall());
  ASSERT_EQ(read.runs.size(), 1u);
  const CallRun& run = read.runs[0];
  EXPECT_EQ(run.kind, RunKind::Call);
  EXPECT_EQ(run.firstLine, 1u);
  EXPECT_EQ(run.date, (LogDate{2026, 4, 2}));
  EXPECT_EQ(run.stamp.hour, 12);
  EXPECT_EQ(run.number, "905-555-9999");  // the number rung from
  EXPECT_EQ(run.form, NumberForm::Literal);
  EXPECT_EQ(run.list, ListOutcome::Listed);
  EXPECT_EQ(run.account, "John Smith");
  EXPECT_EQ(run.verdict, 1);
  EXPECT_EQ(run.reason, Reason::Identified);
  EXPECT_EQ(run.warnings, 0u);  // ignoring the restrictions is a setting
  EXPECT_TRUE(run.begun);
  EXPECT_TRUE(run.ended);
  EXPECT_FALSE(run.cut);
  EXPECT_EQ(read.report.calls, 1u);
  EXPECT_EQ(read.report.lines, 14u);
}

TEST(ReadActivityLog, TellsEachVerdictAndReasonFromWhatTheRunLogged) {
  struct Case {
    const char* what;
    std::vector<std::string> messages;  // one run's lines
    int verdict;
    Reason reason;
    std::string account;
  };
  // The runs have no "#Begin" or "#End", so verdict and reason must come from the messages alone.
  // The outcome line settles most verdicts: the same plain mode gives 3 with a named account and 4
  // with "Unknown User", whose account stays empty. Without an outcome line a drop message still
  // gives 5, and a warning alone gives 0. The reason comes from the lines before the outcome, or
  // from the outcome itself when nothing else was said.
  const std::vector<Case> cases = {
      {"level 2, identified", {"+Ann Lee - AUTO-LOGIN/AUTO-PASSWORD"}, 1,
       Reason::Identified, "Ann Lee"},
      {"stale mailer stamp",
       {"*WARNING: Mailer timestamp (12 mins) out of 5 mins range",
        "+Ann Lee - AUTO-LOGIN/NO AUTO-PASSWORD"},
       2, Reason::MailerTime, "Ann Lee"},
      {"Caller ID too close, a note",
       {":WARNING: CID timestamp (0 mins) out of 1 - 3 mins range",
        "+Ann Lee - AUTO-LOGIN/NO AUTO-PASSWORD"},
       2, Reason::CidTime, "Ann Lee"},
      {"duplicates", {" Duplicate accounts found for this phone number",
                      "+Ann Lee - AUTO-LOGIN/NO AUTO-PASSWORD"},
       2, Reason::DuplicateAccounts, "Ann Lee"},
      {"no password, nothing said", {"+Ann Lee - AUTO-LOGIN/NO AUTO-PASSWORD"},
       2, Reason::AutoPasswordOff, "Ann Lee"},
      {"auto-login off: an account, the plain mode",
       {"+Ann Lee - NO AUTO-LOGIN/NO AUTO-PASSWORD"}, 3, Reason::AutoLoginOff,
       "Ann Lee"},
      {"name withheld",
       {"*WARNING: User name cannot be typed safely; auto-login withheld",
        "+Ann \"X\" Lee - NO AUTO-LOGIN/NO AUTO-PASSWORD"},
       3, Reason::NameWithheld, "Ann \"X\" Lee"},
      {"unknown caller: no account, the plain mode",
       {"+Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD"}, 4,
       Reason::Unidentified, ""},
      {"no account has the number",
       {"#Reading BBS userfile \"u.bbs\"",
        "+Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD"},
       4, Reason::NoMatchingAccount, ""},
      {"no Caller ID",
       {"*ERROR: No CID data found within 30 lines from end of log",
        "+Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD"},
       4, Reason::NoCid, ""},
      {"private caller let in",
       {" Scanned phone number is Private []", " Caller not in phonelist",
        " Caller has no literal phone number",
        "+Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD"},
       4, Reason::NoLiteralNumber, ""},
      {"twit", {"*Dropping carrier on twit caller",
                "+Unknown User - HANGING-UP ON CALLER"},
       5, Reason::Twit, ""},
      {"twit at level 1: the drop tells the hang-up",
       {"*Dropping carrier on twit caller"}, 5, Reason::Twit, ""},
      {"private dropped", {"*Dropping carrier on private caller",
                           "+Unknown User - HANGING-UP ON CALLER"},
       5, Reason::PrivateCaller, ""},
      {"FORCEUSERBBS", {"*Dropping carrier on caller not in BBS userfile",
                        "+Unknown User - HANGING-UP ON CALLER"},
       5, Reason::NotInUserFile, ""},
      {"level 1, nothing dropped",
       {"*WARNING: CID data more than 5 lines from end of log"}, 0,
       Reason::NoOutcome, ""},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& m : c.messages) text += at(T, m);
    // The added empty line closes the run, so each case must yield exactly one.
    const Read read = readLog(text + "\r\n");
    ASSERT_EQ(read.runs.size(), 1u) << c.what;
    const CallRun& run = read.runs[0];
    EXPECT_EQ(run.kind, RunKind::Call) << c.what;
    EXPECT_EQ(run.verdict, c.verdict) << c.what;
    EXPECT_EQ(run.reason, c.reason) << c.what;
    EXPECT_EQ(run.account, c.account) << c.what;
  }
}

// Each text ends with an empty line, which keeps the four runs apart even though the verification
// runs have no framing lines.
TEST(ReadActivityLog, CountsVerificationRunsApartWithTheirResult) {
  const std::string validated =
      at(T, "+Comparing user \"416-555-1234\" with CID \"416-555-1234\"") +
      at(T, "+Validation SUCCESSFUL") + "\r\n";
  // Only the comparison is logged and no success line follows; that absence is what makes the
  // result NotValidated.
  const std::string refused =
      at(T, "+Comparing user \"416-555-1234\" with CID \"555-6666\"") + "\r\n";
  const std::string missing =
      at(T, "!ERROR: Could not access BBSNumberfile \"bbs.num\"") + "\r\n";
  const Read read = readLog(validated + refused + missing + fullCall());
  ASSERT_EQ(read.runs.size(), 4u);
  EXPECT_EQ(read.runs[0].verify, VerifyOutcome::Validated);
  EXPECT_EQ(read.runs[1].verify, VerifyOutcome::NotValidated);
  EXPECT_EQ(read.runs[2].verify, VerifyOutcome::InputMissing);
  EXPECT_TRUE(read.runs[2].has(WarnVerifyInput));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read.runs[i].kind, RunKind::Verification);
  EXPECT_EQ(read.report.verifications, 3u);
  EXPECT_EQ(read.report.calls, 1u);
  // The one call is the only run counted by verdict; the three verifications must leave these
  // counts alone.
  EXPECT_EQ(read.report.byVerdict[1], 1u);
}

TEST(ReadActivityLog, FindsRunsByTheirFramingAtEveryLevel) {
  // LOGLEVEL 0 leaves one empty line per run; a run whose next "#Begin"
  // came before its separator was cut off; the last run is still going.
  const std::string text = "\r\n\r\n" +
                           at(T, "#Begin, Vantry-CID/2 Ver. 1.01") +
                           at(T, "#Reading mailer logfile \"m\"") + fullCall() +
                           at(T, "#Begin, Vantry-CID/2 Ver. 1.01") +
                           at(T, "*WARNING: Could not access phonelist \"p\"");
  const Read read = readLog(text);
  ASSERT_EQ(read.runs.size(), 5u);
  EXPECT_EQ(read.runs[0].kind, RunKind::Blank);
  EXPECT_FALSE(read.runs[0].hasTime);
  EXPECT_EQ(read.runs[1].kind, RunKind::Blank);
  EXPECT_TRUE(read.runs[2].cut);
  EXPECT_EQ(read.runs[2].firstLine, 3u);
  EXPECT_EQ(read.runs[3].verdict, 1);
  EXPECT_EQ(read.runs[3].firstLine, 5u);
  EXPECT_FALSE(read.runs[4].ended);
  EXPECT_EQ(read.runs[4].list, ListOutcome::Unreadable);
  EXPECT_TRUE(read.runs[4].has(WarnPhoneList));
  EXPECT_EQ(read.report.blankRuns, 2u);
  EXPECT_EQ(read.report.cutRuns, 1u);
  // The cut run counts here as well as in cutRuns, since it too began without an end; the other
  // one is the last run.
  EXPECT_EQ(read.report.unfinishedRuns, 2u);
  // The two blank runs are left out. The cut run and the open one are calls even though neither
  // logged an outcome.
  EXPECT_EQ(read.report.calls, 3u);
  EXPECT_EQ(read.report.runs, 5u);
}

TEST(ReadActivityLog, CountsUnreadableLinesByNumberAndGoesOn) {
  std::string text = fullCall();
  text += "garbage\r\n";
  text += std::string(LOG_LINE_MAX + 10, '+') + "\r\n";  // too long
  text += "+ 02 Apr 12:31:31 VCID Ann Lee - AUTO-LOGIN/AUTO-PASSWORD\r\n\r\n";
  for (int i = 0; i < 12; ++i) text += "\x1b[2J\r\n";
  const Read read = readLog(text);
  EXPECT_EQ(read.report.calls, 2u);
  // Garbage, the overlong line and the 12 escape lines make 14, but only the first 10 line numbers
  // are kept. None of them starts a run, so the calls stay at 2.
  EXPECT_EQ(read.report.unreadableLines, 14u);
  ASSERT_EQ(read.report.unreadableShown.size(), UNREADABLE_SHOWN_MAX);
  EXPECT_EQ(read.report.unreadableShown[0], 15u);
  EXPECT_EQ(read.report.unreadableShown[1], 16u);
  EXPECT_EQ(read.report.unreadableShown[2], 19u);
}

TEST(ReadActivityLog, ReckonsYearsBackFromToday) {
  // Calls on 30 Dec, 2 Jan and 3 Jan, read on 5 January 2027.
  const std::string text = fullCall("30 Dec 10:00:00") +
                           fullCall("02 Jan 11:00:00") +
                           fullCall("03 Jan 23:59:59");
  // The last stamp, 3 January, is already past on 5 January 2027 and so lies in 2027. The step
  // from December to January is one year end, which puts the first call in 2026.
  const Read read = readLog(text, {}, dayOf(2027, 1, 5));
  ASSERT_EQ(read.runs.size(), 3u);
  EXPECT_EQ(read.runs[0].date, (LogDate{2026, 12, 30}));
  EXPECT_EQ(read.runs[1].date, (LogDate{2027, 1, 2}));
  EXPECT_EQ(read.runs[2].date, (LogDate{2027, 1, 3}));
  EXPECT_EQ(read.report.days.size(), 3u);
  EXPECT_EQ(read.report.callsByHour[23], 1u);

  // Read on 1 January, 3 January is still ahead: the calls are a year older.
  const Read older = readLog(text, {}, dayOf(2027, 1, 1));
  // The last stamp now falls in 2026, and the same single year end takes the first call back to
  // 2025.
  EXPECT_EQ(older.runs[0].date, (LogDate{2025, 12, 30}));
}

TEST(ReadActivityLog, TakesOnlyTheRunsWithinTheDates) {
  // The leading empty line is a blank run without a time, which no date filter admits.
  const std::string text = "\r\n" + fullCall("01 Apr 10:00:00") +
                           fullCall("02 Apr 10:00:00") +
                           fullCall("03 Apr 10:00:00");
  ReportFilter filter;
  // Both bounds are the same day: the range includes its ends, so exactly that day passes.
  filter.since = LogDate{2026, 4, 2};
  filter.until = LogDate{2026, 4, 2};
  const Read read = readLog(text, filter);
  ASSERT_EQ(read.runs.size(), 1u);
  EXPECT_EQ(read.runs[0].date, (LogDate{2026, 4, 2}));
  EXPECT_EQ(read.report.skippedRuns, 3u);  // two days and one run without a time
  filter.until.reset();
  // Without an upper bound the calls of 2 and 3 April pass.
  EXPECT_EQ(readLog(text, filter).runs.size(), 2u);
}

TEST(NumberTable, CountsExactlyWithinItsCapacity) {
  NumberTable table(3);
  // Three different numbers just fill the table with counts of 5, 2 and 1. No number has to give
  // way, so the counts are exact and no overcount arises.
  for (int i = 0; i < 5; ++i) table.count("a");
  table.count("b");
  table.count("b");
  table.count("c");
  EXPECT_FALSE(table.folded());
  const auto ranked = table.ranked();
  ASSERT_EQ(ranked.size(), 3u);
  EXPECT_EQ(ranked[0].first, "a");
  EXPECT_EQ(ranked[0].second->calls, 5u);
  EXPECT_EQ(ranked[2].first, "c");
  EXPECT_EQ(ranked[2].second->overcount, 0u);
}

TEST(NumberTable, KeepsTheFrequentNumbersWhenFull) {
  // 3 numbers of 500 calls each among 2000 numbers called once, in a table
  // of 10: each has more than a tenth of the 3500 calls, so it stays, with
  // a count never too low and high by at most its overcount.
  NumberTable table(10);
  // Every fourth round adds one call for each of the three, 500 each over 2000 rounds. Mixing them
  // with the single calls keeps the table evicting while their counts are still small.
  for (int i = 0; i < 2000; ++i) {
    table.count("once-" + std::to_string(i));
    if (i % 4 == 0) {
      table.count("A");
      table.count("B");
      table.count("C");
    }
  }
  EXPECT_TRUE(table.folded());
  EXPECT_EQ(table.size(), 10u);
  const auto ranked = table.ranked();
  for (std::size_t i = 0; i < 3; ++i) {
    const NumberStats& s = *ranked[i].second;
    EXPECT_TRUE(ranked[i].first == "A" || ranked[i].first == "B" ||
                ranked[i].first == "C")
        << ranked[i].first;
    // The count may include calls inherited from evicted numbers, so it can exceed 500 but must
    // not fall below it.
    EXPECT_GE(s.calls, 500u);
    // Taking off the overcount leaves the calls that surely belong to the number, which cannot be
    // more than the 500 made.
    EXPECT_LE(s.calls - s.overcount, 500u);
  }
}

TEST(LogReport, FoldsTheOldestDaysPastItsBound) {
  LogReport report;
  CallRun run;
  run.kind = RunKind::Call;
  run.verdict = 1;
  run.hasTime = true;
  int added = 0;
  // Twelve years of twelve months with 28 days each make 4032 different days in rising order. Day
  // 3661 is the first to push out the oldest, and 372 days end up folded. Stopping at 28 keeps
  // every date valid in every month.
  for (int year = 2010; year < 2022; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 28; ++day) {
        run.date = LogDate{year, month, day};
        report.add(run);
        ++added;
      }
    }
  }
  EXPECT_EQ(report.days.size(), DAY_TABLE_MAX);
  EXPECT_TRUE(report.daysFolded);
  // Folding moves calls but must not lose them: the summed row and the days kept together equal
  // the calls added.
  std::uint64_t total = report.earlierDays.totalCalls();
  for (const auto& [day, counts] : report.days) total += counts.totalCalls();
  EXPECT_EQ(total, static_cast<std::uint64_t>(added));
  // The newest day must survive, since room is made at the old end.
  EXPECT_EQ(report.days.rbegin()->first, (LogDate{2021, 12, 28}));
}

// Runs answering a call on a port (vcid answer, vcid screen) name it in
// their paragraph; the report counts calls per port, and shows the section
// only when some run names one.
TEST(ReadActivityLog, CallsPerPort) {
  auto onPort = [](const std::string& port, const std::string& outcome) {
    return at(T, "#Begin, Vantry-CID/2 Ver. 1.01") + at(T, "+Port " + port) +
           at(T, outcome) + at(T, "#End, Vantry-CID/2 Ver. 1.01") + "\r\n";
  };
  // The port must belong to its own run and not carry over: the fourth call names none, though the
  // runs around it do.
  const Read read = readLog(onPort("ttyS0", "+John Smith - AUTO-LOGIN/AUTO-PASSWORD") +
                            onPort("ttyS1", "+Unknown User - HANGING-UP ON CALLER") +
                            onPort("ttyS0", "+Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD") +
                            fullCall() + onPort("ttyS1", "*Dropping carrier on twit caller"));
  ASSERT_EQ(read.runs.size(), 5u);
  EXPECT_EQ(read.runs[0].port, "ttyS0");
  EXPECT_EQ(read.runs[3].port, "");
  EXPECT_EQ(read.report.calls, 5u);
  ASSERT_EQ(read.report.ports.size(), 2u);
  // The position is the verdict, so this is one call with verdict 1 and one with verdict 4.
  EXPECT_EQ(read.report.ports.at("ttyS0"), (VerdictCounts{0, 1, 0, 0, 1, 0}));
  // Both calls are hang-ups, one told by its outcome line and the other only by the drop message.
  EXPECT_EQ(read.report.ports.at("ttyS1"), (VerdictCounts{0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(read.report.callsWithoutPort, (VerdictCounts{0, 1, 0, 0, 0, 0}));

  const std::string text = textReport(read.report, {});
  const std::size_t section = text.find("Calls per port");
  ASSERT_NE(section, std::string::npos) << text;
  // The row gives the total of 2 and then the counts from verdict 1 on. The search starts at the
  // section heading, so the same text further up cannot satisfy it.
  EXPECT_NE(text.find("ttyS0          2  1  0  0  1  0  0", section), std::string::npos) << text;
  EXPECT_NE(text.find("(no port)      1  1", section), std::string::npos) << text;

  // A log that names no port must not show the section, not even for its calls without one.
  EXPECT_EQ(textReport(readLog(fullCall()).report, {}).find("Calls per port"),
            std::string::npos);
}

// Past PORT_TABLE_MAX ports, the calls of further ports count as one row.
TEST(ReadActivityLog, PortsPastTheTableFoldIntoOne) {
  std::string log;
  // With a bound of 64 this makes 67 ports: the first 64 get rows of their own and the last 3
  // share one, hence 65 rows.
  for (std::size_t i = 0; i < PORT_TABLE_MAX + 3; ++i) {
    log += at(T, "#Begin, Vantry-CID/2 Ver. 1.01") + at(T, "+Port tty" + std::to_string(i)) +
           at(T, "+Unknown User - HANGING-UP ON CALLER") + "\r\n";
  }
  const Read read = readLog(log);
  EXPECT_EQ(read.report.ports.size(), PORT_TABLE_MAX + 1);
  // All the calls are hang-ups, so the three folded ones show under verdict 5.
  EXPECT_EQ(read.report.ports.at(OTHER_PORTS)[5], 3u);
}

}  // namespace
}  // namespace vantry
