/*
 * Tests the config report in two ways: by calling settingRows, fileChecks, settingNotes and
 * configsSharingMailerLog directly, and by running configCommand and comparing its exit code and
 * streams. Each test writes its configuration into a TempDir and reads it through
 * loadConfiguration, so the parsing of Settings is exercised as well. Most expectations compare
 * exact texts, so a change of wording in the report has to be made here too.
 */
#include "vcid/config_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/temp_dir.h"
#include "users/user_file.h"
#include "vcid/command_line.h"

namespace vantry {
namespace {

using testing::TempDir;

// A failed load is recorded with its reason but does not stop the test, since EXPECT_TRUE lets the
// function return.
Settings load(const std::string& configFile) {
  Settings settings;
  std::ostringstream warnings;
  std::string error;
  EXPECT_TRUE(loadConfiguration(configFile, settings, warnings, error)) << error;
  return settings;
}

// The reference points into `rows`, so the vector has to outlive its use. `key` must be one that
// the table holds; a miss is reported with its name.
const SettingRow& row(const std::vector<SettingRow>& rows, std::string_view key) {
  auto it = std::find_if(rows.begin(), rows.end(),
                         [&](const SettingRow& r) { return r.key == key; });
  EXPECT_NE(it, rows.end()) << key;
  return *it;
}

// Works like row(), for file checks: the result refers to an element of `checks`.
const FileCheck& check(const std::vector<FileCheck>& checks, std::string_view key) {
  auto it = std::find_if(checks.begin(), checks.end(),
                         [&](const FileCheck& c) { return c.key == key; });
  EXPECT_NE(it, checks.end()) << key;
  return *it;
}

TEST(SettingRows, EveryKeyWithItsValueAndTheLineThatSetItLast) {
  TempDir dir;
  const std::string config = dir.write(
      "vantry.cfg",
      "; a comment counts as a line\r\n"
      "\r\n"
      "loglevel 4\r\n"
      "AUTOLOGIN off\r\n"
      "CID_DIF_LOW -0.5\r\n"
      "APW_KEYTOGGLE xa\r\n"
      "BATCH first.cmd\r\n"
      "BATCH Load BBS.cmd ; the last one wins\r\n"
      "NOSOUND\r\n"
      "Batch_Shell sh\r\n");
  const std::vector<SettingRow> rows = settingRows(load(config), config);
  ASSERT_EQ(rows.size(), CONFIG_KEY_COUNT);
  for (const SettingRow& r : rows) EXPECT_NE(r.value, "?") << r.key;
  struct Case {
    const char* key;
    const char* value;
    const char* source;
  };
  // The expected values differ from the text written: "-0.5" loses its sign, "xa" and "sh" are put
  // in upper case, "off" after a flag still gives "on", and the comment after the second BATCH is
  // cut. Sources start with a space because the path of the file is put before them below.
  const Case cases[] = {
      {"LOGLEVEL", "4", " line 3"},
      {"AUTOLOGIN", "on", " line 4"},
      {"CID_DIF_LOW", "0.5", " line 5"},
      {"APW_KEYTOGGLE", "\"XA\"", " line 6"},
      {"BATCH", "\"Load BBS.cmd\"", " line 8"},
      {"NOSOUND", "on", " line 9"},
      {"BATCH_SHELL", "\"SH\"", " line 10"},
      {"OUTPUT", "\"CID.DAT\"", "default"},
      {"CID_DIF_HIGH", "65", "default"},
      {"AUTOPASSWORD", "off", "default"},
      {"READFROM", "1500", "default"},
  };
  for (const Case& c : cases) {
    const SettingRow& r = row(rows, c.key);
    EXPECT_EQ(r.value, c.value) << c.key;
    const std::string source =
        std::string(c.source) == "default" ? "default" : config + c.source;
    EXPECT_EQ(r.source, source) << c.key;
  }
}

TEST(FileChecks, TellWhatTheProgramCanReadAndWrite) {
  TempDir dir;
  dir.write("Mailer.log", "");
  // Two whole records and 7 bytes more, to get both the count and the remark on the ignored rest.
  dir.write("User.Bbs", std::string(2 * USER_RECORD_SIZE + 7, '\0'));
  dir.write("CID.DAT", "416-555-1234\r\n");
  // The names are written as absolute paths because fileChecks takes relative ones from the
  // current directory, which is not the temporary one.
  const std::string config = dir.write(
      "vantry.cfg",
      "MAILERLOGFILE " + dir.file("Mailer.log") + "\n" +
      "PHONELIST " + dir.file("Phones.txt") + "\n" +
      "USER_BBS " + dir.file("User.Bbs") + "\n" +
      "BATCH " + dir.path() + "\n" +
      "OUTPUT " + dir.file("CID.DAT") + "\n" +
      "VANTRYCIDLOG " + dir.file("no/such/dir/Vantry.log") + "\n" +
      "OK_VALIDATION " + dir.file("OK.FLG") + "\n");
  const std::vector<FileCheck> checks = fileChecks(load(config));
  struct Case {
    const char* key;
    const char* state;
    bool problem;
  };
  // The cases cover different branches of checkFile: BATCH is given the directory itself, the log
  // lies below a directory that does not exist, and OK.FLG is missing where it can be created.
  // BBSNUMBER is not in the file, so its text comes from the key table.
  const Case cases[] = {
      {"MAILERLOGFILE", "exists, readable", false},
      {"PHONELIST", "missing", true},
      {"USER_BBS", "exists, readable, 2 records and 7 bytes at its end that are ignored", false},
      {"BATCH", "is a directory", true},
      {"OUTPUT", "exists, writable", false},
      {"VANTRYCIDLOG", "missing, and its directory cannot be written", true},
      {"OK_VALIDATION", "missing, can be created and removed", false},
      {"BBSNUMBER", "not named: verification always ends with 0", false},
  };
  for (const Case& c : cases) {
    const FileCheck& f = check(checks, c.key);
    EXPECT_EQ(f.state, c.state) << c.key;
    EXPECT_EQ(f.problem, c.problem) << c.key;
  }
  EXPECT_EQ(check(checks, "PHONELIST").name, dir.file("Phones.txt"));
  EXPECT_EQ(check(checks, "PHONELIST").use, "read by every call");
}

TEST(FileChecks, UnnamedFilesTheProgramCannotDoWithoutAreProblems) {
  TempDir dir;
  const std::vector<FileCheck> checks =
      fileChecks(load(dir.write("vantry.cfg", "BATCH\nOUTPUT\n")));
  for (const char* key : {"MAILERLOGFILE", "BATCH", "OUTPUT"}) {
    EXPECT_TRUE(check(checks, key).problem) << key;
  }
  // The program can do without these files, so leaving them unnamed must not count as a problem.
  for (const char* key : {"VANTRYCIDLOG", "PHONELIST", "USER_BBS", "BBSNUMBER",
                          "OK_VALIDATION"}) {
    EXPECT_FALSE(check(checks, key).problem) << key;
  }
  EXPECT_EQ(check(checks, "MAILERLOGFILE").state, "not named: every call is unknown");
}

TEST(SettingNotes, WarnAboutSurprisingCombinations) {
  TempDir dir;
  // Each call writes the same file name again, so a case sees only its own text.
  const auto notes = [&](const std::string& text) {
    return settingNotes(load(dir.write("vantry.cfg", text)));
  };
  const auto has = [](const std::vector<std::string>& all, std::string_view part) {
    return std::any_of(all.begin(), all.end(), [&](const std::string& note) {
      return note.find(part) != std::string::npos;
    });
  };
  // A configuration that gives no notes at all, as the first check shows. The cases below leave
  // out or add a line, so the note they look for comes from that change.
  const std::string quiet = "AUTOLOGIN\nAUTOPASSWORD\nAPW_KEYTOGGLE X\nLOAD_BBS max\n";
  EXPECT_EQ(notes(quiet), std::vector<std::string>{});
  // Without APW_KEYTOGGLE the set of keys is empty. AUTOPASSWORD is on here, so reversing it gives
  // "off".
  EXPECT_TRUE(has(notes("AUTOLOGIN\nAUTOPASSWORD\nLOAD_BBS max\n"),
                  "AUTOPASSWORD is reversed (to off) for every caller"));
  // The later line wins, so Z replaces the X of the quiet text; Z lies outside the key letters
  // A-X.
  EXPECT_TRUE(has(notes(quiet + "APW_KEYTOGGLE Z\n"), "no key letter"));
  EXPECT_TRUE(has(notes(quiet + "FORCELIST\n"), "every caller is hung up on"));
  EXPECT_TRUE(has(notes("AUTOPASSWORD\nAPW_KEYTOGGLE X\nLOAD_BBS max\n"), "AUTOLOGIN is off"));
  // CID_DIF_HIGH keeps its default of 65, so a low limit of 70 is above it.
  EXPECT_TRUE(has(notes(quiet + "CID_DIF_LOW 70\n"), "no Caller ID time passes"));
}

// A flag is on whenever its key is present, whatever follows it: a value
// after a flag is noted, so "AUTOLOGIN OFF" never passes for off.
TEST(SettingNotes, EveryFlagGivenAValue) {
  TempDir dir;
  // AUTOLOGIN is left out because some cases supply it themselves. The others therefore also get
  // the note that it is off.
  const std::string quiet = "AUTOPASSWORD\nAPW_KEYTOGGLE X\nLOAD_BBS max\n";
  const struct {
    const char* line;
    const char* note;  // "" for none
  } cases[] = {
      {"AUTOLOGIN OFF",
       "AUTOLOGIN is followed by \"OFF\", which is ignored: a flag is on whenever "
       "its key is present. Remove the line to turn it off."},
      {"autologin no ; comment",
       "AUTOLOGIN is followed by \"no\", which is ignored: a flag is on whenever "
       "its key is present. Remove the line to turn it off."},
      {"NOSOUND 0", "NOSOUND is followed by \"0\""},
      {"FORCELIST false", "FORCELIST is followed by \"false\""},
      {"AUTOLOGIN", ""},
      {"AUTOLOGIN   ; on", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> notes =
        settingNotes(load(dir.write("vantry.cfg", quiet + c.line + "\n")));
    // Only notes of this one kind are looked for, so that other remarks on the same settings do
    // not disturb the result.
    const auto noted = std::find_if(notes.begin(), notes.end(), [](const std::string& n) {
      return n.find(" is followed by ") != std::string::npos;
    });
    // An empty expected text means that no such note may appear: a bare flag, or one followed by
    // nothing but a comment.
    if (*c.note == '\0') {
      EXPECT_EQ(noted, notes.end());
    } else {
      // ASSERT and not EXPECT, because the next line dereferences the iterator.
      ASSERT_NE(noted, notes.end());
      // rfind with position 0 can match at the start alone, which makes this a prefix test. The
      // shorter cases can then give just the beginning of the note.
      EXPECT_EQ(noted->rfind(c.note, 0), 0u) << *noted;
    }
  }
}

// Holds one temporary directory and the two streams that configCommand writes to. run() empties
// both streams first, so expectations after it see the output of the last call and nothing older.
class ConfigCommandTest : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return configCommand(args, out_, err_);
  }

  TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(ConfigCommandTest, ReportsUnknownKeys) {
  // The log must exist, or the missing file would turn the exit code into 1.
  dir_.write("Mailer.log", "");
  const std::string config = dir_.write(
      "vantry.cfg", "MAILERLOGFILE " + dir_.file("Mailer.log") +
                        "\nBOGUS 1\n\nAUTOLOGON\nAUTOLOGIN\n");
  EXPECT_EQ(run({"-C", config}), 0) << err_.str();
  const std::string text = out_.str();
  EXPECT_NE(text.find("Unknown keys:\n  line 2: \"BOGUS\"\n  line 4: \"AUTOLOGON\"\n\n"),
            std::string::npos)
      << text;
  // The run of spaces follows from the longest key in the table, so adding a longer key changes
  // it.
  EXPECT_NE(text.find("AUTOLOGIN           on"), std::string::npos) << text;
  EXPECT_EQ(err_.str(), "");
}

// A line too long to read ends the reading; the keys after it would keep
// their defaults, so the configuration is refused as vantryp refuses it.
TEST_F(ConfigCommandTest, ALineTooLongIsAConfigurationError) {
  dir_.write("Mailer.log", "");
  const std::string config = dir_.write(
      "vantry.cfg", "MAILERLOGFILE " + dir_.file("Mailer.log") +
                        "\nBOGUS 1\n\nAUTOLOGON\n" + std::string(600, 'x') +
                        "\nAUTOLOGIN\n");
  EXPECT_EQ(run({"-C", config}), 1);
  // The load fails before the report is built, so nothing reaches the output stream.
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "vcid config: cannot read configuration file \"" + config +
                            "\" whole: line 5 is longer than 509 characters\n");
}

TEST_F(ConfigCommandTest, FailsWhenAFileTheProgramNeedsIsUnusable) {
  const std::string config =
      dir_.write("vantry.cfg", "MAILERLOGFILE " + dir_.file("none.log") + "\n");
  EXPECT_EQ(run({"-C", config}), 1);
  // Unlike a configuration error, an unusable file still gives the full report, with the mark in
  // front of its key.
  EXPECT_NE(out_.str().find("! MAILERLOGFILE"), std::string::npos) << out_.str();
  EXPECT_EQ(err_.str(), "vcid config: 1 file the program needs is not usable\n");
}

TEST_F(ConfigCommandTest, Errors) {
  // A file that cannot be read gives 1, while the two mistakes on the command line below give 2.
  EXPECT_EQ(run({"-C", dir_.file("none.cfg")}), 1);
  EXPECT_EQ(err_.str(), "vcid config: cannot read configuration file \"" +
                            dir_.file("none.cfg") + "\"\n");
  EXPECT_EQ(run({"extra"}), 2);
  EXPECT_EQ(err_.str(), "vcid config: takes no arguments (see vcid config --help)\n");
  EXPECT_EQ(run({"-C"}), 2);
  EXPECT_EQ(err_.str(), "vcid config: -C needs a file name\n");
  // Covers the last run alone, since run() clears the stream each time.
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace vantry

namespace vantry {
namespace {

// Ports that share a mailer log read each other's callers: vcid config
// names every other *.cfg beside the configuration that logs to the same
// file, however the name is written.
TEST(SharedMailerLog, OtherConfigurationsInTheDirectoryWithTheSameLog) {
  TempDir dir;
  // The directory is created but no log is written into it: the comparison goes by resolved names
  // and does not need the log to exist.
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("logs")));
  const std::string own = dir.write("ttyS0.cfg", "MAILERLOGFILE logs/mailer.log\r\n");
  struct Other {
    const char* file;
    std::string text;
    // The first three name the same log in different spellings: plain, with detours and an
    // upper-case extension, and absolute. The others each miss for one reason: another log, no
    // MAILERLOGFILE, or a name that does not end in .cfg.
    bool shares;
  } others[] = {
      {"ttyS1.cfg", "MAILERLOGFILE logs/mailer.log\r\n", true},
      {"ttyS2.CFG", "MAILERLOGFILE ./logs/../logs/mailer.log\r\n", true},
      {"ttyS3.cfg", "MAILERLOGFILE " + dir.file("logs/mailer.log") + "\r\n", true},
      {"ttyS4.cfg", "MAILERLOGFILE logs/ttyS4.log\r\n", false},
      {"ttyS5.cfg", "PHONELIST PhoneList.txt\r\n", false},
      {"notes.txt", "MAILERLOGFILE logs/mailer.log\r\n", false},
  };
  for (const Other& other : others) dir.write(other.file, other.text);
  const std::vector<std::string> sharing = configsSharingMailerLog(load(own), own);
  std::vector<std::string> expected;
  for (const Other& other : others) {
    if (other.shares) expected.push_back(other.file);
  }
  // The function returns its names sorted, so the expected list is put in the same order before
  // comparing.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sharing, expected);

  // A port with a log of its own is warned about nothing.
  EXPECT_TRUE(configsSharingMailerLog(load(dir.file("ttyS4.cfg")), dir.file("ttyS4.cfg")).empty());

  std::ostringstream out, err;
  // The exit code is left unchecked: the log does not exist, and this part is about the warning in
  // the report.
  configCommand({"-C", own}, out, err);
  EXPECT_NE(out.str().find("WARNING: ttyS1.cfg in the same directory names the same "
                           "MAILERLOGFILE"),
            std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace vantry
