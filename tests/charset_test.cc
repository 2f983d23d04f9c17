// Names in the sysop's letters: the board's files keep code page 437 byte
// for byte, and what a person reads on a UTF-8 console is converted; under
// the C locale the console gets the board's bytes as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_board.h"
#include "support/user_record.h"

namespace vantry::testing {
namespace {

// Runs the built vcid and vantryp programs as child processes and checks the bytes they print and
// store. The fixture turns a UTF-8 CSV into a user file with vcid mkusers and points USER_BBS at
// it, so each test starts from that conversion on a board of its own. The tests then read the
// names back from files, tables, CSV, the log, the batch file and the report, choosing the locale
// through the child's options. Expected text is spelled in escapes: \x82 and \x87 are é and ç in
// code page 437, \xC3\xA9 and \xC3\xA7 the same letters in UTF-8.
const std::string kVantryp = VANTRYP_PATH;
const std::string kVcid = VCID_PATH;

ChildOptions inLocale(const std::string& locale) {
  ChildOptions options;
  options.locale = locale;
  return options;
}

// The character column (counted in UTF-8 characters) where `word` starts
// in the line of `text` that holds `key`; npos when there is none.
std::size_t columnOf(const std::string& text, const std::string& key, const std::string& word) {
  // Only the first line holding `key` is examined; if `word` is not in it, the search ends there.
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (line.find(key) != std::string::npos) {
      const std::size_t at = line.find(word);
      if (at == std::string::npos) return std::string::npos;
      std::size_t column = 0;
      for (std::size_t i = 0; i < at; ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and add no column: é is C3 A9, where C3
        // counts and A9 does not.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
      }
      return column;
    }
    // A last line without a newline must end the loop here, since npos + 1 wraps to 0 and would
    // start the scan over.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string::npos;
}

class CharsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As a spreadsheet saves it: UTF-8 with a byte-order mark.
    board_.dir().write("users.csv",
                       "\xEF\xBB\xBFname,city,phone,password,privilege\r\n"
                       "Ren\xC3\xA9 Fran\xC3\xA7ois,Montr\xC3\xA9" "al,416-555-1234,pw1,30\r\n"
                       "Pat O'Brien,Galway,416-555-6060,pw2,30\r\n");
    const ProcessResult made =
        runProcess(kVcid, {"mkusers", "users.csv", "names.bbs"}, board_.dir().path());
    // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
    // user file.
    ASSERT_EQ(made.code, 0) << made.err;
    board_.set("USER_BBS", board_.path("names.bbs"));
  }

  ProcessResult vcid(const std::vector<std::string>& args, const std::string& locale) {
    std::vector<std::string> all = args;
    all.push_back("-C");
    all.push_back(board_.configPath());
    // The configuration is written anew before each run, so settings changed through board_.set()
    // since the last one take effect.
    board_.dir().write("Vantry.CFG", board_.configText());
    return runProcess(kVcid, all, board_.dir().path(), inLocale(locale));
  }

  TestBoard board_;
};

TEST_F(CharsetTest, TheUserFileKeepsCodePage437) {
  const std::string file = board_.dir().read("names.bbs");
  EXPECT_NE(file.find("Ren\x82 Fran\x87ois"), std::string::npos);
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // \x82 escape.
  EXPECT_NE(file.find("Montr\x82" "al"), std::string::npos);
  EXPECT_EQ(file.find("\xC3"), std::string::npos);  // no UTF-8 byte stored
}

TEST_F(CharsetTest, UsersTableInTheConsolesLetters) {
  const ProcessResult utf8 = vcid({"users"}, "C.UTF-8");
  ASSERT_EQ(utf8.code, 0) << utf8.err;
  EXPECT_NE(utf8.out.find("Ren\xC3\xA9 Fran\xC3\xA7ois"), std::string::npos) << utf8.out;
  EXPECT_NE(utf8.out.find("Pat O'Brien"), std::string::npos);
  // The columns line up in characters.
  const std::size_t city = columnOf(utf8.out, "Name", "City");
  // The header sets the expected column. "René François" is 13 characters but 15 bytes, so padding
  // counted in bytes would put Montréal two columns too far left.
  EXPECT_EQ(columnOf(utf8.out, "Ren", "Montr"), city) << utf8.out;
  EXPECT_EQ(columnOf(utf8.out, "O'Brien", "Galway"), city) << utf8.out;

  const ProcessResult c = vcid({"users"}, "C");
  ASSERT_EQ(c.code, 0) << c.err;
  EXPECT_NE(c.out.find("Ren\x82 Fran\x87ois"), std::string::npos) << c.out;
}

// The CSV of vcid users goes back into vcid mkusers unchanged.
TEST_F(CharsetTest, UsersCsvReadsBackIntoMkusers) {
  const ProcessResult first = vcid({"users", "--csv"}, "C.UTF-8");
  ASSERT_EQ(first.code, 0) << first.err;
  // rfind with position 0 can match only at the start, so this is a prefix test: the header must
  // be the very first output.
  EXPECT_EQ(first.out.rfind("record,name,city,phone,key,last_call,age,keys,privilege,"
                            "digest,deleted\n", 0), 0u) << first.out;
  EXPECT_NE(first.out.find(",Ren\xC3\xA9 Fran\xC3\xA7ois,Montr\xC3\xA9" "al,"),
            std::string::npos) << first.out;
  board_.dir().write("again.csv", first.out);
  const ProcessResult made =
      runProcess(kVcid, {"mkusers", "again.csv", "again.bbs"}, board_.dir().path());
  ASSERT_EQ(made.code, 0) << made.err;
  // The path is given explicitly because USER_BBS still names names.bbs.
  const ProcessResult second = vcid({"users", "--csv", board_.path("again.bbs")}, "C.UTF-8");
  EXPECT_EQ(second.out, first.out);
}

TEST_F(CharsetTest, MkusersNamesTheLineAndColumnOfALetterTheBoardCannotKeep) {
  board_.dir().write("bad.csv", "name,city\nPat O'Brien,Galway\nZo\xC3\xAB,\xC5\x81\xC3\xB3" "d\xC5\xBA\n");
  const ProcessResult made =
      runProcess(kVcid, {"mkusers", "bad.csv", "bad.bbs"}, board_.dir().path(), inLocale("C.UTF-8"));
  EXPECT_EQ(made.code, 1);
  EXPECT_EQ(made.err,
            "vcid mkusers: bad.csv line 3, column 5: the character U+0141 has no form in "
            "code page 437, the board's character set\n");
  // The valid row before the bad one must not leave a partial user file behind.
  EXPECT_FALSE(board_.dir().exists("bad.bbs"));
}

TEST_F(CharsetTest, VantrypShowsTheBoxAndTheNameInTheConsolesLetters) {
  board_.set("VANTRYCIDLOG", board_.path("vantry.log"));
  board_.set("LOGLEVEL", "5");
  const ProcessResult utf8 = board_.run(kVantryp, {"-D"}, inLocale("C.UTF-8"));
  EXPECT_EQ(utf8.code, 1) << utf8.out << utf8.err;
  EXPECT_NE(utf8.out.find("\xE2\x95\x94\xE2\x95\x90"), std::string::npos) << utf8.out;  // ╔═
  // C9 is ╔ in code page 437, so its absence shows that no box byte went out unconverted.
  EXPECT_EQ(utf8.out.find('\xC9'), std::string::npos);
  const std::string log = board_.dir().read("vantry.log");
  EXPECT_NE(log.find("Ren\x82 Fran\x87ois"), std::string::npos) << log;  // the board's bytes
  EXPECT_EQ(log.find("\xC3\xA9"), std::string::npos);
  const std::string batch = board_.dir().read("LoadBBS.CMD");
  // The batch file keeps the board's bytes even under a UTF-8 locale, as the log does.
  EXPECT_NE(batch.find("-jRen\x82 Fran\x87ois;Y;pw1;"), std::string::npos) << batch;

  const ProcessResult c = board_.run(kVantryp, {"-D"}, inLocale("C"));
  EXPECT_EQ(c.code, 1);
  EXPECT_NE(c.out.find("\xC9\xCD"), std::string::npos) << c.out;

  // The report: the letters on a UTF-8 console, caret notation otherwise,
  // and always UTF-8 in the page.
  const ProcessResult report = vcid({"report", "--html", board_.path("report.html")}, "C.UTF-8");
  ASSERT_EQ(report.code, 0) << report.err;
  EXPECT_NE(report.out.find("Ren\xC3\xA9 Fran\xC3\xA7ois"), std::string::npos) << report.out;
  // In caret notation 0x82 is M- for the high bit, then ^B for the remaining 0x02.
  EXPECT_NE(vcid({"report"}, "C").out.find("RenM-^B Fran"), std::string::npos);
  const std::string page = board_.dir().read("report.html");
  EXPECT_NE(page.find("Ren\xC3\xA9 Fran\xC3\xA7ois"), std::string::npos);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  const ProcessResult csv = vcid({"report", "--csv"}, "C.UTF-8");
  EXPECT_NE(csv.out.find(",Ren\xC3\xA9 Fran\xC3\xA7ois,"), std::string::npos) << csv.out;
}

}  // namespace
}  // namespace vantry::testing
