// vcid as a sysop runs it: the built program in a board directory. The
// central check: `vcid explain` predicts the Verdict and the outcome line
// that vantryp then gives for a fresh call that `vcid ring` logged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

// YYYY-MM-DD of the local day `days` days before now.
std::string daysAgo(int days) {
  const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
  std::tm local{};
  localtime_r(&then, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// The line of `text` that begins with `prefix`, without the prefix; "" if none.
std::string lineAfter(const std::string& text, const std::string& prefix) {
  std::size_t at = text.rfind("\n" + prefix);
  if (at == std::string::npos) {
    if (text.compare(0, prefix.size(), prefix) != 0) return "";
    at = 0;
  } else {
    at += 1;
  }
  const std::size_t end = text.find('\n', at);
  return text.substr(at + prefix.size(), end - at - prefix.size());
}

class VcidBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("PhoneList.txt",
               "; the test board\r\n"
               "+ 416-555-1234 905-555-9999   ; John, home and office\r\n"
               "- 555-6666                    ; pranks\r\n"
               "+ 555-3333                    ; the Smiths share a line\r\n"
               "+ 555-7777\r\n"
               "+ 555-2468\r\n");
    dir_.write("users.csv",
               "name,city,phone,password,last_call,keys,privilege,digest\n"
               "John Doe,Toronto,416-555-1234,JOHNPW," + daysAgo(1) + ",1A,30,\n"
               "Ann Smith,Toronto,555-3333,ANNPW," + daysAgo(3) + ",,30,\n"
               "Bob Smith,Toronto,(416) 555-3333,BOBPW," + daysAgo(2) + ",,30,\n"
               "Sam Sysop,Toronto,555-7777,SAMPW," + daysAgo(1) + ",,100,\n"
               "Old Timer,Oshawa,905-555-2468,OLDPW," + daysAgo(400) + ",,30,\n"
               "\"Quote \"\"Q\"\" Man\",Ajax,555-1111,QPW," + daysAgo(1) + ",,30,\n"
               "Dee Gest,Ajax,555-2222,0123456789ABCDEF," + daysAgo(1) + ",,30,yes\n");
    const ProcessResult made = vcid({"mkusers", "users.csv", "User.Bbs"});
    ASSERT_EQ(made.code, 0) << made.err;
  }

  ProcessResult vcid(const std::vector<std::string>& args) {
    return runProcess(VCID_PATH, args, dir_.path());
  }

  // A configuration of the board plus `extra` lines.
  std::string config(const std::string& extra) {
    return dir_.write("case.cfg",
                      "MAILERLOGFILE Mailer.log\r\n"
                      "PHONELIST PhoneList.txt\r\n"
                      "USER_BBS User.Bbs\r\n"
                      "LOAD_BBS max -p1\r\n"
                      "COUNTRY_CODE 1\r\n"
                      "AREA_CODE 416\r\n"
                      "APW_KEYTOGGLE X\r\n" +
                          extra);
  }

  TempDir dir_;
};

TEST_F(VcidBoardTest, ExplainPredictsWhatVantrypDoes) {
  struct Case {
    const char* what;
    std::string number;  // as explain takes it
    std::vector<std::string> ring;  // the words after "ring"
    std::string extra;
    int verdict;
  };
  const std::string login = "AUTOLOGIN\r\nAUTOPASSWORD\r\n";
  const std::vector<Case> cases = {
      {"listed", "416-555-1234", {"416-555-1234"}, login, 1},
      {"alias", "905-555-9999", {"905-555-9999", "--mdmf"}, login, 1},
      {"twit", "555-6666", {"1-416-555-6666"}, login, 5},
      {"unlisted, FORCELIST", "555-4444", {"555-4444"}, login + "FORCELIST\r\n", 5},
      {"unlisted, no user", "555-4444", {"555-4444"}, login, 4},
      {"unknown, FORCEUSERBBS", "555-4444", {"555-4444"}, login + "FORCEUSERBBS\r\n", 5},
      {"duplicate accounts", "555-3333", {"555-3333"}, login, 2},
      {"SysOp level", "555-7777", {"555-7777"}, login + "NOSYSOPLOGIN\r\n", 2},
      {"SysOp level allowed", "555-7777", {"555-7777"}, login, 1},
      {"stale last call", "905-555-2468", {"905-555-2468"}, login + "LASTCALL_AGE 30\r\n", 2},
      {"private", "P", {"--private"}, login, 5},
      {"private allowed", "P", {"--private"}, login + "ALLOW_PRIVATE\r\n", 4},
      {"out of area", "O", {"--out-of-area"}, login, 4},
      {"name unsafe to type", "555-1111", {"555-1111"}, login, 3},
      {"password a digest", "555-2222", {"555-2222"}, login, 2},
      {"no AUTOLOGIN", "416-555-1234", {"416-555-1234"}, "AUTOPASSWORD\r\n", 3},
      {"toggle held", "416-555-1234", {"416-555-1234"}, login + "APW_KEYTOGGLE A\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config(c.extra);
    const ProcessResult explained = vcid({"explain", c.number, "-C", "case.cfg"});
    ASSERT_EQ(explained.code, 0) << explained.err;
    const std::string predicted = lineAfter(explained.out, "Verdict ");
    ASSERT_EQ(predicted.substr(0, 3), std::to_string(c.verdict) + ": ")
        << explained.out;

    std::vector<std::string> ring = {"ring", "-C", "case.cfg"};
    ring.insert(ring.end(), c.ring.begin(), c.ring.end());
    const ProcessResult rang = vcid(ring);
    ASSERT_EQ(rang.code, 0) << rang.err;
    const ProcessResult run = runProcess(VANTRYP_PATH, {"-Ccase.cfg"}, dir_.path());
    EXPECT_EQ(run.code, c.verdict) << run.out << run.err;
    // The same outcome line: the user's name and the mode text.
    EXPECT_EQ(lineAfter(run.out, " +"), predicted.substr(4)) << explained.out;
    for (const char* password : {"JOHNPW", "ANNPW", "BOBPW", "SAMPW", "OLDPW", "QPW",
                                 "0123456789ABCDEF"}) {
      EXPECT_EQ(explained.out.find(password), std::string::npos) << password;
    }
  }
}

// The lines of the batch file that explain shows (the indented lines after
// its "Batch file " heading), without the indent.
std::vector<std::string> shownBatch(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = text.find("\nBatch file ");
  if (at == std::string::npos) return lines;
  at = text.find('\n', at + 1);
  while (at != std::string::npos && text.compare(at + 1, 2, "  ") == 0) {
    const std::size_t end = text.find('\n', at + 1);
    lines.push_back(text.substr(at + 3, end - at - 3));
    at = end;
  }
  return lines;
}

// The lines of a batch file, each without its line end: CR LF in the
// command form, LF in the shell form, so a stray CR shows.
std::vector<std::string> fileLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = text.find(end, at);
    if (next == std::string::npos) next = text.size();
    lines.push_back(text.substr(at, next - at));
    at = next + end.size();
  }
  return lines;
}

// What explain shows as the batch file is what vantryp then writes, in the
// configured form, except the stamp (the moment of writing) and the
// password, which it shows as asterisks.
TEST_F(VcidBoardTest, ExplainShowsTheBatchFileTheRunWrites) {
  struct Form {
    std::string config;
    std::string file;
    std::string lineEnd;
  };
  const std::vector<Form> forms = {
      {"", "LoadBBS.CMD", "\r\n"},
      {"BATCH_SHELL SH\r\nBATCH LoadBBS.sh\r\n", "LoadBBS.sh", "\n"},
  };
  struct Case {
    std::string number;
    std::string extra;
    int verdict;
  };
  const std::string login = "AUTOLOGIN\r\nAUTOPASSWORD\r\n";
  const std::vector<Case> cases = {
      {"416-555-1234", login, 1},
      {"416-555-1234", "AUTOLOGIN\r\n", 2},
      {"416-555-1234", "", 3},
      {"555-4444", login, 4},
      {"555-6666", login, 5},
  };
  for (const Form& form : forms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(form.file + " " + c.number + " " + std::to_string(c.verdict));
      config(form.config + c.extra);
      const ProcessResult explained = vcid({"explain", c.number, "-C", "case.cfg"});
      ASSERT_EQ(explained.code, 0) << explained.err;
      ASSERT_EQ(vcid({"ring", "-C", "case.cfg", c.number}).code, 0);
      const ProcessResult run = runProcess(VANTRYP_PATH, {"-Ccase.cfg"}, dir_.path());
      ASSERT_EQ(run.code, c.verdict) << run.out << run.err;

      std::vector<std::string> written = fileLines(dir_.read(form.file), form.lineEnd);
      std::vector<std::string> shown = shownBatch(explained.out);
      ASSERT_GE(written.size(), 3u) << dir_.read(form.file);
      ASSERT_EQ(shown.size(), written.size()) << explained.out;
      EXPECT_EQ(shown[1].substr(0, 20), written[1].substr(0, 20));  // the stamp's start
      shown.erase(shown.begin() + 1);
      written.erase(written.begin() + 1);
      if (c.verdict == 1) {
        const std::size_t at = written[1].find("JOHNPW");
        ASSERT_NE(at, std::string::npos) << written[1];
        written[1].replace(at, 6, "********");
      }
      EXPECT_EQ(shown, written) << explained.out;
      EXPECT_EQ(explained.out.find("JOHNPW"), std::string::npos);
    }
  }
}

TEST_F(VcidBoardTest, ExplainShowsTheEntryTheRecordsAndTheChecks) {
  config("AUTOLOGIN\r\nAUTOPASSWORD\r\nLASTCALL_AGE 30\r\n");
  const ProcessResult result = vcid({"explain", "(905) 555-9999", "-C", "case.cfg"});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::string& text = result.out;
  for (const char* part : {
           "  raw        (905) 555-9999\n",
           "  local      9055559999  (the comparison key",
           "  line 2: + 416-555-1234 905-555-9999   ; John, home and office\n",
           "a listed caller's alias: the user file is searched for 416-555-1234 (local 5551234)",
           "John Doe  Toronto  416-555-1234  5551234",
           "  :[905-555-9999] alias matched to [416-555-1234]\n",
           "  User's keys \"A1\" do not match toggle key \"X\"\n",
           " days ago < 30 days limit\n",
           "Verdict 1: +John Doe - AUTO-LOGIN/AUTO-PASSWORD\n",
       }) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
  // Nothing was written next to the configuration.
  for (const char* file : {"LoadBBS.CMD", "CID.DAT", "Mailer.log"}) {
    EXPECT_FALSE(dir_.exists(file)) << file;
  }
}

// The rules-and-checks section of explain's text, a line to an entry, as
// "rule | what it found" (the gap after the rule's name closed up).
std::vector<std::string> trailOf(const std::string& text) {
  std::vector<std::string> trail;
  std::size_t at = text.find("Rules and checks, in order\n");
  if (at == std::string::npos) return trail;
  at = text.find('\n', at) + 1;
  while (at < text.size() && text.compare(at, 2, "  ") == 0) {
    const std::size_t end = text.find('\n', at);
    std::string line = text.substr(at + 2, end - at - 2);
    const std::size_t gap = line.find("  ");
    if (gap != std::string::npos) {
      line = line.substr(0, gap) + " | " +
             line.substr(line.find_first_not_of(' ', gap));
    }
    trail.push_back(line);
    at = end + 1;
  }
  return trail;
}

// Explain lists every rule and check the screening met, in order, with what
// it found and the level it raised the Verdict to.
TEST_F(VcidBoardTest, ExplainListsEachRuleWithWhatItDidToTheVerdict) {
  struct Case {
    const char* number;
    std::string extra;
    std::vector<std::string> trail;
  };
  const std::string login = "AUTOLOGIN\r\nAUTOPASSWORD\r\n";
  const std::string finalOn = "final rules | AUTOPASSWORD on, AUTOLOGIN on";
  const std::vector<Case> cases = {
      {"555-7777", login + "NOSYSOPLOGIN\r\n",
       {"phone list | a listed caller, line 5",
        "user file | one account has the number: record 4",
        "key toggle | keys \"\" do not hold \"X\": AUTOPASSWORD stays on",
        "SysOp level | privilege 100, SysOp level from 90: level 1 becomes 2", finalOn}},
      {"416-555-1234", login + "APW_KEYTOGGLE A\r\n",
       {"phone list | a listed caller, line 2",
        "user file | one account has the number: record 1",
        "key toggle | keys \"A1\" hold \"A\": AUTOPASSWORD turned off",
        "final rules | AUTOPASSWORD off, AUTOLOGIN on: level 1 becomes 2"}},
      {"905-555-9999", "AUTOPASSWORD\r\n",
       {"phone list | an alias of a listed caller, line 2",
        "user file | one account has the number: record 1",
        "key toggle | keys \"A1\" do not hold \"X\": AUTOPASSWORD stays on",
        "final rules | AUTOPASSWORD on, AUTOLOGIN off: level 1 becomes 3"}},
      {"555-6666", login,
       {"phone list | a barred caller (twit), line 3: level 1 becomes 5", finalOn}},
      {"555-4444", login + "FORCELIST\r\n",
       {"phone list | not listed, and FORCELIST is on: level 1 becomes 5", finalOn}},
      {"555-4444", login,
       {"phone list | not listed",
        "user file | no account has the number: level 1 becomes 4", finalOn}},
      {"555-3333", login,
       {"phone list | a listed caller, line 4",
        "user file | 2 accounts have the number: level 1 becomes 2", finalOn}},
      {"P", login,
       {"phone list | not listed",
        "private caller | ALLOWPRIVATE is off: level 1 becomes 5", finalOn}},
      {"O", login,
       {"phone list | not listed",
        "caller's number | no literal number: level 1 becomes 4", finalOn}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " with " + c.extra);
    config(c.extra);
    const ProcessResult explained = vcid({"explain", c.number, "-C", "case.cfg"});
    ASSERT_EQ(explained.code, 0) << explained.err;
    EXPECT_EQ(trailOf(explained.out), c.trail) << explained.out;
  }
}

TEST_F(VcidBoardTest, CommandsRunAsTheSysopTypesThem) {
  config("AUTOLOGIN\r\n");
  const ProcessResult rang = vcid({"ring", "555-4444", "--name", "A CALLER", "-C", "case.cfg"});
  EXPECT_EQ(rang.code, 0) << rang.err;
  EXPECT_NE(dir_.read("Mailer.log").find(" NAME = A CALLER\r\n"), std::string::npos);

  const ProcessResult users = vcid({"users", "-C", "case.cfg"});
  EXPECT_EQ(users.code, 0) << users.err;
  EXPECT_NE(users.out.find("Old Timer"), std::string::npos);
  EXPECT_EQ(users.out.find("OLDPW"), std::string::npos);

  const ProcessResult settings = vcid({"config", "-C", "case.cfg"});
  EXPECT_EQ(settings.code, 0) << settings.out << settings.err;
  const std::string autoLogin = lineAfter(settings.out, "AUTOLOGIN ");
  EXPECT_EQ(autoLogin.find_first_not_of(' '), autoLogin.find("on ")) << settings.out;
  EXPECT_EQ(autoLogin.substr(autoLogin.size() - 15), "case.cfg line 8") << settings.out;

  // Without -C the configuration is Vantry.CFG in the current directory.
  const ProcessResult missing = vcid({"config"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "vcid config: cannot read configuration file \"Vantry.CFG\"\n");
  EXPECT_EQ(missing.out, "");

  const ProcessResult again = vcid({"mkusers", "users.csv", "User.Bbs"});
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.err,
            "vcid mkusers: cannot create \"User.Bbs\" (it exists already, or the "
            "directory cannot be written)\n");

  const ProcessResult unknown = vcid({"frobnicate"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_EQ(unknown.err, "vcid: unknown command \"frobnicate\" (try vcid --help)\n");
}

// `vcid users` streams the rows: its memory does not grow with the file,
// and a name that is no regular file (an endless device, a FIFO) ends it at
// once with one line and exit code 1.
TEST_F(VcidBoardTest, UsersInBoundedMemoryAndOnlyFromARegularFile) {
  config("");
  ASSERT_EQ(::mkfifo(dir_.file("users.pipe").c_str(), 0600), 0);
  for (const std::string& name : {std::string("/dev/zero"), std::string("users.pipe")}) {
    SCOPED_TRACE(name);
    testing::ChildOptions watchdog;
    watchdog.timeLimitMs = 20000;
    const ProcessResult result =
        runProcess(VCID_PATH, {"users", name, "-C", "case.cfg"}, dir_.path(), watchdog);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "vcid users: cannot read user file \"" + name + "\"\n");
  }

#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer holds on to freed blocks (256 MB of them by default)
  // to catch late uses; a small hold keeps that out of the measure.
  const char* heldOptions = std::getenv("ASAN_OPTIONS");
  const std::string savedOptions = heldOptions != nullptr ? heldOptions : "";
  ::setenv("ASAN_OPTIONS", (savedOptions + ":quarantine_size_mb=1").c_str(), 1);
#endif
  const ProcessResult small = vcid({"users", "-C", "case.cfg"});
  ASSERT_EQ(small.code, 0) << small.err;
  struct rusage before {};
  ::getrusage(RUSAGE_CHILDREN, &before);
  // 200000 records (92 MB): rows held in memory would take far more than
  // the limit below.
  const std::string one = dir_.read("User.Bbs").substr(0, 460);
  std::string block;
  for (int i = 0; i < 1000; ++i) block += one;
  {
    const int fd = ::open(dir_.file("Big.Bbs").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    }
    ::close(fd);
  }
  const ProcessResult big = vcid({"users", "Big.Bbs", "-C", "case.cfg"});
  ASSERT_EQ(big.code, 0) << big.err;
  EXPECT_NE(big.out.find(": 200000 records;"), std::string::npos);
  struct rusage after {};
  ::getrusage(RUSAGE_CHILDREN, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 24 * 1024) << "kilobytes more";
#if defined(__SANITIZE_ADDRESS__)
  if (heldOptions != nullptr) {
    ::setenv("ASAN_OPTIONS", savedOptions.c_str(), 1);
  } else {
    ::unsetenv("ASAN_OPTIONS");
  }
#endif
}

// Inputs that never end or wait: a terminal as the configuration file or
// the user file, and /dev/zero or a FIFO as mkusers' CSV, are refused at
// once; mkusers reads only a regular file.
TEST_F(VcidBoardTest, TerminalsAndEndlessDevicesAreNeverRead) {
  config("");
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    if (master >= 0) ::close(master);
    GTEST_SKIP() << "no pseudo-terminal";
  }
  const std::string terminal = ::ptsname(master);
  ASSERT_EQ(::mkfifo(dir_.file("users.pipe").c_str(), 0600), 0);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"config", "-C", terminal},
       "vcid config: cannot read configuration file \"" + terminal + "\"\n"},
      {{"users", terminal, "-C", "case.cfg"},
       "vcid users: cannot read user file \"" + terminal + "\"\n"},
      {{"mkusers", "/dev/zero", "Zero.Bbs"},
       "vcid mkusers: cannot read \"/dev/zero\": not a regular file\n"},
      {{"mkusers", terminal, "Tty.Bbs"},
       "vcid mkusers: cannot read \"" + terminal + "\"\n"},
      {{"mkusers", "users.pipe", "Pipe.Bbs"}, "vcid mkusers: cannot read \"users.pipe\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    testing::ChildOptions watchdog;
    watchdog.timeLimitMs = 20000;
    const ProcessResult result = runProcess(VCID_PATH, c.args, dir_.path(), watchdog);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, c.err);
  }
  ::close(master);
  EXPECT_FALSE(dir_.exists("Zero.Bbs"));
  EXPECT_FALSE(dir_.exists("Tty.Bbs"));
}

// mkusers reads each line bounded and writes each user as it goes: a CSV
// of 100000 users takes no more memory than a short one, and a line
// without end is refused by its number.
TEST_F(VcidBoardTest, MkusersInBoundedMemory) {
  std::string many = "name,phone,password\n";
  for (int i = 0; i < 100000; ++i) {
    many += "User " + std::to_string(i) + ",555-" + std::to_string(1000 + i % 9000) +
            ",PW" + std::to_string(i) + "\n";
  }
  dir_.write("many.csv", many);
  dir_.write("long.csv", "name\nAnn\n" + std::string(5000, 'B') + "\n");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer holds freed memory; the measure means nothing";
#endif
  const ProcessResult small = vcid({"mkusers", "users.csv", "Small.Bbs"});
  ASSERT_EQ(small.code, 0) << small.err;
  struct rusage before {};
  ::getrusage(RUSAGE_CHILDREN, &before);
  const ProcessResult big = vcid({"mkusers", "many.csv", "Many.Bbs"});
  ASSERT_EQ(big.code, 0) << big.err;
  EXPECT_EQ(big.out, "Wrote 100000 users to \"Many.Bbs\"\n");
  struct rusage after {};
  ::getrusage(RUSAGE_CHILDREN, &after);
  // The records alone are 46 MB.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "kilobytes more";

  const ProcessResult tooLong = vcid({"mkusers", "long.csv", "Long.Bbs"});
  EXPECT_EQ(tooLong.code, 1);
  EXPECT_EQ(tooLong.err,
            "vcid mkusers: long.csv line 3 is longer than 1024 characters\n");
  EXPECT_FALSE(dir_.exists("Long.Bbs"));
}

// Links and FIFOs at the files vcid writes: the HTML page of `report` and
// the mailer log `ring` appends to. The file a link leads to is never
// written; a FIFO is refused at once; every refusal gives the reason.
TEST_F(VcidBoardTest, WritesNeverGoThroughALinkNorWaitOnAFifo) {
  config("VANTRYCIDLOG vantry.log\r\n");
  dir_.write("vantry.log", "+ 02 Apr 12:31:31 VCID Begin, Vantry-CID/2 Ver. 1.01\r\n");
  enum class Planted { Symbolic, Hard, Fifo };
  const struct {
    const char* what;
    bool ring;  // else report --html
    Planted planted;
    int code;
    const char* reason;  // "" when the name is replaced
  } cases[] = {
      {"page at a symbolic link", false, Planted::Symbolic, 0, ""},
      {"page at a hard link", false, Planted::Hard, 1, "Has other hard links"},
      {"page at a FIFO", false, Planted::Fifo, 1, "Is a FIFO"},
      {"mailer log at a symbolic link", true, Planted::Symbolic, 1, "Is a symbolic link"},
      {"mailer log at a hard link", true, Planted::Hard, 1, "Has other hard links"},
      {"mailer log at a FIFO", true, Planted::Fifo, 1, "Is a FIFO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string secret = "root's own file\n";
    const std::string target = dir_.write("target", secret);
    const std::string name = c.ring ? "Mailer.log" : "page.html";
    ::unlink(dir_.file(name).c_str());
    switch (c.planted) {
      case Planted::Symbolic:
        ASSERT_EQ(::symlink(target.c_str(), dir_.file(name).c_str()), 0);
        break;
      case Planted::Hard:
        ASSERT_EQ(::link(target.c_str(), dir_.file(name).c_str()), 0);
        break;
      case Planted::Fifo:
        ASSERT_EQ(::mkfifo(dir_.file(name).c_str(), 0600), 0);
        break;
    }
    testing::ChildOptions watchdog;
    watchdog.timeLimitMs = 20000;
    const std::vector<std::string> args =
        c.ring ? std::vector<std::string>{"ring", "416-555-1234", "-C", "case.cfg"}
               : std::vector<std::string>{"report", "--html", name, "-C", "case.cfg"};
    const ProcessResult result = runProcess(VCID_PATH, args, dir_.path(), watchdog);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_EQ(dir_.read("target"), secret);
    if (*c.reason != '\0') {
      const std::string expected =
          c.ring ? "vcid ring: cannot append to mailer log \"" + name + "\": "
                 : "vcid report: cannot write HTML page \"" + name + "\": ";
      EXPECT_EQ(result.err, expected + c.reason + "\n");
    } else {
      struct stat info {};
      ASSERT_EQ(::lstat(dir_.file(name).c_str(), &info), 0);
      EXPECT_TRUE(S_ISREG(info.st_mode));
      EXPECT_NE(dir_.read(name).find("<html"), std::string::npos);
    }
    ::unlink(dir_.file(name).c_str());
  }
}

// A user file holds passwords: mkusers creates it 0600 whatever the umask,
// and one killed while writing leaves no file under the name, so the retry
// simply works.
TEST_F(VcidBoardTest, MkusersKilledMidWriteLeavesNothingToTrip) {
  testing::ChildOptions killed;
  killed.fileSizeLimit = 1000;  // two records fit, the third does not
  killed.fileSizeLimitKills = true;
  const ProcessResult cut =
      runProcess(VCID_PATH, {"mkusers", "users.csv", "New.Bbs"}, dir_.path(), killed);
  EXPECT_EQ(cut.signal, SIGXFSZ);
  EXPECT_FALSE(dir_.exists("New.Bbs"));

  testing::ChildOptions openUmask;
  openUmask.umask = 0;
  const ProcessResult retry =
      runProcess(VCID_PATH, {"mkusers", "users.csv", "New.Bbs"}, dir_.path(), openUmask);
  EXPECT_EQ(retry.code, 0) << retry.err;
  EXPECT_EQ(dir_.read("New.Bbs"), dir_.read("User.Bbs"));
  struct stat info {};
  ASSERT_EQ(::lstat(dir_.file("New.Bbs").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Settings that act otherwise than they read: vcid config shows the value
// that acts and why, and marks a FIFO at a name; a phone list line too long
// to read, which ends the list, is reported with its number by config and
// by explain.
TEST_F(VcidBoardTest, ConfigShowsWhatActs) {
  dir_.write("PhoneList.txt", "+ 416-555-1234\r\n; " + std::string(600, 'x') +
                                  "\r\n- 555-6666 ; pranks\r\n");
  ASSERT_EQ(::mkfifo(dir_.file("bbsnum.pipe").c_str(), 0600), 0);
  config("READFROM 65536\r\nMAX_BACK 65548\r\nBBSNUMBER bbsnum.pipe\r\n");

  const ProcessResult shown = vcid({"config", "-C", "case.cfg"});
  EXPECT_EQ(shown.code, 1) << shown.out;
  EXPECT_EQ(lineAfter(shown.out, "READFROM ").find_first_not_of(' '),
            lineAfter(shown.out, "READFROM ").find("0 ")) << shown.out;
  EXPECT_EQ(lineAfter(shown.out, "MAX_BACK ").find_first_not_of(' '),
            lineAfter(shown.out, "MAX_BACK ").find("12 ")) << shown.out;
  EXPECT_NE(shown.out.find("READFROM 65536 acts as 0: only the low 16 bits"),
            std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("MAX_BACK 65548 acts as 12: only the low 16 bits"),
            std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("line 2 is longer than 510 characters and ends the list"),
            std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("! BBSNUMBER"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("is a FIFO"), std::string::npos) << shown.out;

  const ProcessResult barred = vcid({"explain", "555-6666", "-C", "case.cfg"});
  EXPECT_EQ(barred.code, 0) << barred.err;
  EXPECT_NE(barred.out.find("line 2 is longer than 510 characters and ends the list"),
            std::string::npos) << barred.out;
}

}  // namespace
}  // namespace vantry
