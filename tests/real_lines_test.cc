// Calls through the built program on a board fed with what real modems and
// a real Maximus user file hold: the keystrokes vantryp types must be what
// Maximus reads and what no shell expands, and `vcid explain` must say the
// same as the run. The time checks are off (the test board's
// IGNORE_RESTRICTIONS), so the stamps of the lines do not matter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_board.h"
#include "support/user_record.h"

namespace vantry::testing {
namespace {

const std::string kVantryp = VANTRYP_PATH;
const std::string kVcid = VCID_PATH;

// The line of `text` that begins with `prefix`, without the prefix; "" if none.
std::string lineAfter(const std::string& text, const std::string& prefix) {
  std::size_t at = text.find(prefix);
  while (at != std::string::npos && at != 0 && text[at - 1] != '\n') {
    at = text.find(prefix, at + 1);
  }
  if (at == std::string::npos) return "";
  const std::size_t from = at + prefix.size();
  return text.substr(from, text.find('\n', from) - from);
}

// What `vcid explain NUMBER` predicts on the board as configured: the
// Verdict line after "Verdict ", e.g. "1: +John Smith - AUTO-LOGIN/...".
std::string explained(const TestBoard& board, const std::string& number) {
  const ProcessResult result =
      runProcess(kVcid, {"explain", number, "-C", board.configPath()},
                 board.dir().path());
  EXPECT_EQ(result.code, 0) << result.err;
  return lineAfter(result.out, "Verdict ");
}

// Callers chose their names and passwords. Maximus reads a name up to ";"
// and a password as one word; a POSIX shell running the batch file expands
// "$", backquotes and backslashes inside double quotes. Such keystrokes are
// never typed, and explain predicts that.
TEST(RealBoardTest, KeystrokesAreOnlyWhatMaximusReadsAndNoShellExpands) {
  struct Case {
    std::string name;
    std::string password;
    int verdict;
    std::string line3;  // after the command and its blank
  };
  const std::vector<Case> cases = {
      {"Pat Smith", "open sesame", 2, "\"-jPat Smith;\""},
      {"Pat Smith", "one,two", 2, "\"-jPat Smith;\""},
      {"Pat Smith", "pw;Y", 2, "\"-jPat Smith;\""},
      {"Pat Smith", "$(touch pwned)", 2, "\"-jPat Smith;\""},
      {"Pat Smith", "`touch pwned`", 2, "\"-jPat Smith;\""},
      {"Pat Smith", "pw\\n", 2, "\"-jPat Smith;\""},
      {"Pat;Smith", "sesame", 3, ""},
      {"$(touch pwned)", "sesame", 3, ""},
      {"Pat Smith", "Open-Sesame!", 1, "\"-jPat Smith;Y;Open-Sesame!;\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.password);
    TestBoard board;
    board.dir().write("user.bbs", userFileBytes({{.name = c.name,
                                                  .city = "Toronto",
                                                  .phone = "416-555-1234",
                                                  .password = c.password,
                                                  .privilege = 20}}));
    const ProcessResult run = board.run(kVantryp);
    EXPECT_EQ(run.code, c.verdict) << run.out << run.err;
    const std::string command = std::string("      ") + TestBoard::kLoadBbs;
    const std::string batch = batchWithoutStamp(board.dir().read("LoadBBS.CMD"));
    EXPECT_EQ(batch, "@ECHO off\r\n" + command +
                         (c.line3.empty() ? "" : " " + c.line3) + "\r\n");
    const std::string predicted = explained(board, "4165551234");
    EXPECT_EQ(predicted.substr(0, 3), std::to_string(c.verdict) + ": ");
    EXPECT_EQ(lineAfter(run.out, " +"), predicted.substr(4));
  }
}

// The board for the table of real lines: the caller 416-555-1234 is John
// Smith's; the other accounts are what a wrong reading would log in.
void writeTableBoard(const TestBoard& board) {
  board.dir().write(
      "user.bbs",
      userFileBytes({{.name = "John Smith", .city = "Toronto",
                      .phone = "1-416-555-1234", .password = "Zq8-Wobbegong-41",
                      .privilege = 20},
                     {.name = "Vic Callback", .city = "Oakville",
                      .phone = "905-555-7777", .password = "Callback-Pw1",
                      .privilege = 20},
                     {.name = "Nina Nonumber", .city = "Ajax",
                      .phone = "0000000000", .password = "Zeros-Pw1", .privilege = 20},
                     {.name = "Syd Harbour", .city = "Sydney",
                      .phone = "2 9876 5432", .password = "Sydney-Pw1",
                      .privilege = 20}}));
}

// A mailer log whose last block holds `texts`, each behind the stamp and
// the tag; a text that begins with "@" is a whole line as the mailer wrote
// it (the "@" dropped).
std::string mailerLogWith(const std::vector<std::string>& texts) {
  std::string log = "+ 02 Apr 12:29:58 BINK Begin, BinkleyTerm\r\n"
                    ": 02 Apr 12:30:38 BINK RING\r\n";
  for (const std::string& text : texts) {
    log += text[0] == '@' ? text.substr(1) : "  02 Apr 12:30:40 BINK " + text;
    log += "\r\n";
  }
  return log + "# 02 Apr 12:30:52 BINK CONNECT 28800/ARQ/V34\r\n"
               ": 02 Apr 12:31:00 BINK Human caller\r\n";
}

// Caller ID lines as modems report them and mailers log them: the formatted
// DATE/TIME/NMBR/NAME report with its P and O codes, MDMF parameters passed
// on as MESG lines, the directory number under DDN_NMBR, extended reports
// that add CALLBACK and LOOKUP lines, quoted and prefixed modem text,
// stamps with hundredths, and what carriers send when they have no number.
// Each row: the number the run must take (the data file's line), the
// Verdict and the account named. `vcid explain` of the caller's NMBR value
// predicts the same Verdict and outcome.
TEST(RealBoardTest, RealCallerIdLinesGiveTheRightCallerOrNobody) {
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    std::string number;   // the data file's line
    int verdict;
    std::string account;  // on the outcome line
    std::string explain;  // the NMBR value explain is given; "" for none
  };
  const std::vector<std::string> when = {"DATE = 0402", "TIME = 1230"};
  auto block = [&when](std::vector<std::string> texts) {
    texts.insert(texts.begin(), when.begin(), when.end());
    return texts;
  };
  const std::vector<Case> cases = {
      {"formatted report", block({"NMBR = 4165551234", "NAME = JOHN SMITH"}),
       "416-555-1234", 1, "John Smith", "4165551234"},
      {"private", block({"NMBR = P", "NAME = P"}), "Private", 5, "Unknown User", "P"},
      {"out of area", block({"NMBR = O", "NAME = O"}), "Out-Of-Area", 4,
       "Unknown User", "O"},
      {"name withheld, number sent", block({"NMBR = 4165551234", "NAME = P"}),
       "416-555-1234", 1, "John Smith", "4165551234"},
      {"MDMF number parameter", block({"MESG = 030A34313635353531323334"}),
       "416-555-1234", 1, "John Smith", "030A34313635353531323334"},
      {"MDMF long-distance qualifier",
       block({"NMBR = 4165551234", "MESG = 06014C", "NAME = JOHN SMITH"}),
       "416-555-1234", 1, "John Smith", "4165551234"},
      {"MDMF directory number (DDN)",
       block({"DDN_NMBR = 4165551234", "NAME = JOHN SMITH"}),
       "416-555-1234", 1, "John Smith", "4165551234"},
      {"extended report: callback number",
       block({"NMBR = 4165552222", "NAME = SMITH PAT", "CALLBACK NMBR = 9055557777"}),
       "416-555-2222", 4, "Unknown User", "4165552222"},
      {"extended report: lookup name",
       block({"NMBR = 4165551234", "NAME = JOHN SMITH", "LOOKUP NAME = SMITH PAT"}),
       "416-555-1234", 1, "John Smith", "4165551234"},
      {"extended report: reason for no name",
       block({"NMBR = 4165552222", "REASON NO NAME = O"}), "416-555-2222", 4,
       "Unknown User", "4165552222"},
      {"callback line only", block({"CALLBACK NMBR = 9055557777"}), "Error", 4,
       "Unknown User", ""},
      {"quoted modem text", block({"'NMBR = 4165551234'", "'NAME = JOHN SMITH'"}),
       "416-555-1234", 1, "John Smith", "4165551234"},
      {"prefixed modem text", block({"MDM: NMBR = 4165551234"}), "416-555-1234", 1,
       "John Smith", "4165551234"},
      {"hundredths in the stamp",
       {"@  02 Apr 12:30:40.25 BINK DATE = 0402", "@  02 Apr 12:30:40.25 BINK TIME = 1230",
        "@  02 Apr 12:30:40.25 BINK NMBR = 4165551234",
        "@  02 Apr 12:30:40.31 BINK CALLBACK NMBR = 9055557777"},
       "416-555-1234", 1, "John Smith", "4165551234"},
      {"national number beginning 03", block({"NMBR = 0398765432"}), "039-876-5432", 4,
       "Unknown User", "0398765432"},
      {"mobile number beginning 06", block({"NMBR = 0612345678"}), "061-234-5678", 4,
       "Unknown User", "0612345678"},
      {"number, then O", block({"NMBR = 4165551234", "NMBR = O"}), "Out-Of-Area", 4,
       "Unknown User", "O"},
      {"all zeros", block({"NMBR = 0000000000", "NAME = O"}), "Out-Of-Area", 4,
       "Unknown User", "0000000000"},
      // ETSI (EN 300 659-3): parameter 03 is the called line. Here it is
      // the number John Smith's account holds; it never replaces the
      // caller's report.
      {"ETSI: private, then the called line",
       block({"NMBR = P", "MESG = 030A34313635353531323334"}), "Private", 5,
       "Unknown User", "P"},
      {"ETSI: number, then the called line",
       block({"NMBR = 0612345678", "MESG = 030A34313635353531323334"}),
       "061-234-5678", 4, "Unknown User", "0612345678"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    writeTableBoard(board);
    board.dir().write("mailer.log", mailerLogWith(c.texts));
    const ProcessResult run = board.run(kVantryp);
    EXPECT_EQ(run.code, c.verdict) << run.out << run.err;
    EXPECT_EQ(board.dir().read("CID.DAT"), c.number + "\r\n");
    const std::string outcome = lineAfter(run.out, " +");
    EXPECT_EQ(outcome.substr(0, c.account.size() + 3), c.account + " - ") << run.out;
    if (c.explain.empty()) continue;
    const std::string predicted = explained(board, c.explain);
    EXPECT_EQ(predicted.substr(0, 3), std::to_string(c.verdict) + ": ");
    EXPECT_EQ(predicted.substr(4), outcome);
  }
}

// Maximus keeps a deleted account in the user file with its deletion flag
// set and refuses its logon. A caller who registered again is logged in to
// the live account; a caller with only a deleted one is unknown. `vcid
// explain` shows the deleted account and an account holding a digest, and
// `vcid users` lists both, never a password.
TEST(RealBoardTest, DeletedAccountsArePassedOverAndShown) {
  struct Case {
    const char* what;
    std::vector<UserRecordFields> records;
    int verdict;
    std::string outcome;
    std::vector<std::string> shown;  // in explain's output
  };
  const UserRecordFields deleted = {.name = "Old John", .city = "Toronto",
                                    .phone = "416-555-1234", .password = "Old-Pw-1",
                                    .lastCallDate = dosDate(2026, 3, 30),
                                    .privilege = 20, .deleted = true};
  const UserRecordFields live = {.name = "John Smith", .city = "Toronto",
                                 .phone = "1-416-555-1234", .password = "New-Pw-2",
                                 .lastCallDate = dosDate(2026, 3, 1), .privilege = 20};
  UserRecordFields digest = live;
  digest.password = "0123456789ABCDEF";
  digest.passwordIsDigest = true;
  const std::vector<Case> cases = {
      {"registered again", {deleted, live}, 1,
       "John Smith - AUTO-LOGIN/AUTO-PASSWORD",
       {"Old John", "  deleted\n", "deleted: Maximus has deleted the account"}},
      {"only a deleted account", {deleted}, 4,
       "Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD", {"Old John", "  deleted\n"}},
      {"a digest", {digest}, 2, "John Smith - AUTO-LOGIN/NO AUTO-PASSWORD",
       {"  digest\n", "digest: the password is stored as a digest"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    board.dir().write("user.bbs", userFileBytes(c.records));
    const ProcessResult run = board.run(kVantryp);
    EXPECT_EQ(run.code, c.verdict) << run.out << run.err;
    EXPECT_EQ(lineAfter(run.out, " +"), c.outcome);
    const ProcessResult explain =
        runProcess(kVcid, {"explain", "4165551234", "-C", board.configPath()},
                   board.dir().path());
    EXPECT_EQ(lineAfter(explain.out, "Verdict "),
              std::to_string(c.verdict) + ": +" + c.outcome);
    for (const std::string& part : c.shown) {
      EXPECT_NE(explain.out.find(part), std::string::npos) << part << explain.out;
    }
    const ProcessResult users = runProcess(
        kVcid, {"users", "-C", board.configPath()}, board.dir().path());
    EXPECT_EQ(users.code, 0) << users.err;
    for (const UserRecordFields& record : c.records) {
      EXPECT_EQ(users.out.find(record.password), std::string::npos);
      EXPECT_EQ(explain.out.find(record.password), std::string::npos);
    }
    EXPECT_NE(users.out.find(c.records.back().passwordIsDigest ? "  digest\n"
                                                              : "  deleted\n"),
              std::string::npos)
        << users.out;
  }
}

}  // namespace
}  // namespace vantry::testing
