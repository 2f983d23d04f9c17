/*
 * Checks how Settings turns defaults, switches and configuration lines into values. Tables pair an
 * input with a Reader, a function pointer that calls one accessor and renders its result as text,
 * so settings of unlike types share one loop. The plain tests feed applyConfigLine() or
 * parseCommandLine() directly and build a fresh Settings for each table row. The fixture tests go
 * through a real file instead: the name is given with "-C", the file is read, and the warnings are
 * compared along with the line numbers that keyLine(), unknownKeys() and longLine() report.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::TempDir;

// Every setting shown as text, so one table can hold values of any type.
std::string show(const std::string& value) { return value; }
// Overload resolution picks the rendering from the accessor's return type, so an accessor that
// changes its type may change the text the tables must expect.
std::string show(bool value) { return value ? "on" : "off"; }
std::string show(std::int16_t value) { return std::to_string(value); }
std::string show(std::int32_t value) { return std::to_string(value); }
std::string show(BatchShell value) { return std::string(batchShellName(value)); }
// A stream prints up to six significant digits and drops trailing zeros, so 2.0f shows as "2" and
// an infinite value as "inf"; std::to_string would give "2.000000" for the first.
std::string show(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

using Reader = std::string (*)(const Settings&);

// The unary plus turns the captureless lambda into a plain function pointer, which is what Reader
// is. The accessor's name is pasted in as a member call, so only accessors without arguments fit.
#define READER(accessor) \
  +[](const Settings& s) { return show(s.accessor()); }

const Reader kLogFile = READER(logFile);
const Reader kPhoneList = READER(phoneList);
const Reader kMailerLog = READER(mailerLogFile);
const Reader kUserBbs = READER(userBbs);
const Reader kUserBbsRecord = READER(userBbsRecord);
const Reader kLoadBbs = READER(loadBbs);
const Reader kBatch = READER(batchFile);
const Reader kBatchShell = READER(batchShell);
const Reader kOutput = READER(outputFile);
const Reader kBbsNumber = READER(bbsNumberFile);
const Reader kOkValidation = READER(okValidation);
const Reader kReadFrom = READER(readFrom);
const Reader kMaxBack = READER(maxBack);
const Reader kCountry = READER(countryCode);
const Reader kArea = READER(areaCode);
const Reader kAllowPrivate = READER(allowPrivate);
const Reader kAutoLogin = READER(autoLogin);
const Reader kAutoPassword = READER(autoPassword);
const Reader kAutoSetTime = READER(autoSetTime);
const Reader kKeyToggle = READER(apwKeyToggle);
const Reader kForceList = READER(forceList);
const Reader kForceUserBbs = READER(forceUserBbs);
const Reader kNoSysop = READER(noSysopLogin);
// NOSOUND has no accessor of its own; its effect is visible only as the alert prefix becoming
// empty.
const Reader kAlertPrefix = READER(alertPrefix);
const Reader kLastCallAge = READER(lastCallAge);
const Reader kLogLevel = READER(logLevel);
const Reader kMailerDif = READER(mailerDif);
const Reader kCidLow = READER(cidDifLow);
const Reader kCidHigh = READER(cidDifHigh);
const Reader kIgnore = READER(ignoreRestrictions);
const Reader kDebug = READER(debugMode);
const Reader kVerify = READER(verifyMode);
const Reader kConfigName = READER(configFileName);

#undef READER

struct Expect {
  Reader read;
  std::string value;
};

// The constructor passes the non-empty defaults of the key table through the same conversion as
// file values, so this also checks that the default texts convert as meant: "65" becomes a float
// and shows as "65" again.
TEST(SettingsTest, DefaultsBeforeAnyInput) {
  const std::vector<Expect> defaults = {
      {kLogFile, ""},        {kPhoneList, ""},      {kMailerLog, ""},
      {kUserBbs, ""},        {kLoadBbs, ""},        {kBatch, "LoadBBS.CMD"},
      {kOutput, "CID.DAT"},  {kBbsNumber, ""},      {kOkValidation, ""},
      {kReadFrom, "1500"},   {kMaxBack, "12"},      {kCountry, ""},
      {kArea, ""},           {kAllowPrivate, "off"}, {kAutoLogin, "off"},
      {kAutoPassword, "off"}, {kAutoSetTime, "off"}, {kKeyToggle, ""},
      {kForceList, "off"},   {kForceUserBbs, "off"}, {kNoSysop, "off"},
      {kAlertPrefix, "\a"},  {kLastCallAge, "0"},   {kLogLevel, "2"},
      {kMailerDif, "2"},     {kCidLow, "0"},        {kCidHigh, "65"},
      {kIgnore, "off"},      {kDebug, "off"},       {kVerify, "off"},
      {kConfigName, "Vantry.CFG"}, {kBatchShell, "CMD"},
      {kUserBbsRecord, "460"}};
  Settings settings;
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    // The row number is the only hint to the failing setting, since a Reader carries no name.
    EXPECT_EQ(defaults[i].read(settings), defaults[i].value) << "row " << i;
  }
  // The constructor sets defaults without going through applyConfigLine(), the one place that
  // records a line number, so each key still reports 0.
  for (std::string_view key : Settings::configKeys()) {
    EXPECT_EQ(settings.keyLine(key), 0) << key;
  }
  // -1 sets a name outside the table apart from a key that merely kept its default.
  EXPECT_EQ(settings.keyLine("NOT_A_KEY"), -1);
  EXPECT_TRUE(settings.unknownKeys().empty());
}

struct LineCase {
  std::string line;
  Reader read;
  std::string value;
};

// One line applied to fresh settings: the setting it names and its value.
TEST(SettingsTest, ConvertsEachKeysValue) {
  // Longer than FILE_NAME_MAX (259), so the OUTPUT row below must come back cut.
  const std::string longName(300, 'n');
  // Integers are clamped to 32 bits before the per-key rule applies. LOGLEVEL 99999999999 becomes
  // 2147483647, whose low 16 bits are all ones, hence -1; the negative twin becomes -2147483648,
  // whose low 16 bits are 0; 40000 reads as 40000 - 65536 = -25536. For reals, 1e39 fits a double
  // but not a float, while 1e400 and 1e-400 fit neither, and the decimal order of the number
  // decides between infinity and 0. An exponent mark without digits is left out, so "4e" is 4.
  const std::vector<LineCase> cases = {
      // Texts keep their case and inner blanks; comments and trailing
      // white space go.
      {"VANTRYCIDLOG C:\\Log\\Vantry.Log", kLogFile, "C:\\Log\\Vantry.Log"},
      {"PHONELIST  Calls.Lst\t ", kPhoneList, "Calls.Lst"},
      {"MAILERLOGFILE bink.log", kMailerLog, "bink.log"},
      {"USER_BBS user.bbs", kUserBbs, "user.bbs"},
      {"USER_BBS_RECORD 468", kUserBbsRecord, "468"},
      {"user_bbs_record 460 ; OS/2 board", kUserBbsRecord, "460"},
      {"LOAD_BBS  max.exe -p1 -n1   ; start the board", kLoadBbs,
       "max.exe -p1 -n1"},
      {"BATCH", kBatch, ""},
      // Only the value SH, in any case, selects the shell script.
      {"BATCH_SHELL SH", kBatchShell, "SH"},
      {"batch_shell sh   ; dash runs it", kBatchShell, "SH"},
      {"BATCH_SHELL CMD", kBatchShell, "CMD"},
      {"BATCH_SHELL", kBatchShell, "CMD"},
      {"BATCH_SHELL bash", kBatchShell, "CMD"},
      {"BATCH_SHELL SH -e", kBatchShell, "CMD"},
      {"OUTPUT cid.out", kOutput, "cid.out"},
      {"BBSNUMBER number.txt", kBbsNumber, "number.txt"},
      {"OK_VALIDATION ok.flg", kOkValidation, "ok.flg"},
      {"OUTPUT " + longName, kOutput, std::string(FILE_NAME_MAX, 'n')},
      {"COUNTRY_CODE 12345", kCountry, "1234"},
      {"AREA_CODE 416", kArea, "416"},
      {"AREA_CODE", kArea, ""},
      {"APW_KEYTOGGLE abcXyz12", kKeyToggle, "ABCXYZ12"},
      {"APW_KEYTOGGLE " + std::string(40, 'k'), kKeyToggle,
       std::string(KEY_TOGGLE_MAX, 'K')},
      // Keys match in any case; flags ignore whatever follows.
      {"phonelist calls.lst", kPhoneList, "calls.lst"},
      {"autologin yes", kAutoLogin, "on"},
      {"AUTOLOGIN OFF", kAutoLogin, "on"},
      {"AUTOPASSWORD", kAutoPassword, "on"},
      {"AutoSetTime 0", kAutoSetTime, "on"},
      {"ALLOW_PRIVATE", kAllowPrivate, "on"},
      {"FORCELIST", kForceList, "on"},
      {"FORCEUSERBBS", kForceUserBbs, "on"},
      {"NOSYSOPLOGIN", kNoSysop, "on"},
      {"IGNORE_RESTRICTIONS", kIgnore, "on"},
      {"NOSOUND", kAlertPrefix, ""},
      // Integers: the leading decimal part; beyond 32 bits the nearest limit.
      {"READFROM 2000", kReadFrom, "2000"},
      {"READFROM -12", kReadFrom, "-12"},
      {"READFROM abc", kReadFrom, "0"},
      {"READFROM", kReadFrom, "0"},
      {"READFROM 99999999999999999999999", kReadFrom, "2147483647"},
      {"READFROM -99999999999999999999999", kReadFrom, "-2147483648"},
      {"MAX_BACK +7lines", kMaxBack, "7"},
      {"MAX_BACK - 7", kMaxBack, "0"},
      // LOGLEVEL keeps the low 16 bits.
      {"LOGLEVEL", kLogLevel, "0"},
      {"LOGLEVEL 5", kLogLevel, "5"},
      {"LOGLEVEL -1", kLogLevel, "-1"},
      {"LOGLEVEL 65537", kLogLevel, "1"},
      {"LOGLEVEL 40000", kLogLevel, "-25536"},
      {"LOGLEVEL 99999999999", kLogLevel, "-1"},
      {"LOGLEVEL -99999999999", kLogLevel, "0"},
      // LASTCALL_AGE: the magnitude, capped at the 16-bit limit.
      {"LASTCALL_AGE -30", kLastCallAge, "30"},
      {"LASTCALL_AGE 32767", kLastCallAge, "32767"},
      {"LASTCALL_AGE 40000", kLastCallAge, "32767"},
      {"LASTCALL_AGE -99999999999", kLastCallAge, "32767"},
      // Reals: the magnitude of the leading decimal number, as a float.
      {"CID_DIF_LOW -5", kCidLow, "5"},
      {"MAILER_DIF 2.5min", kMailerDif, "2.5"},
      {"MAILER_DIF .25", kMailerDif, "0.25"},
      {"MAILER_DIF 3.", kMailerDif, "3"},
      {"MAILER_DIF 1.5e1", kMailerDif, "15"},
      {"MAILER_DIF 4e", kMailerDif, "4"},
      {"MAILER_DIF 4e+", kMailerDif, "4"},
      {"MAILER_DIF -", kMailerDif, "0"},
      {"MAILER_DIF", kMailerDif, "0"},
      {"MAILER_DIF soon", kMailerDif, "0"},
      {"MAILER_DIF inf", kMailerDif, "0"},
      {"MAILER_DIF nan", kMailerDif, "0"},
      {"MAILER_DIF 0x10", kMailerDif, "0"},
      {"CID_DIF_HIGH 1e39", kCidHigh, "inf"},
      {"CID_DIF_HIGH -1e400", kCidHigh, "inf"},
      {"CID_DIF_HIGH " + std::string(400, '9'), kCidHigh, "inf"},
      {"CID_DIF_HIGH 1e-400", kCidHigh, "0"},
      {"CID_DIF_HIGH 0." + std::string(400, '0') + "1", kCidHigh, "0"},
  };
  for (const LineCase& c : cases) {
    // Fresh settings for each row keep a value set by an earlier line from passing for the result
    // of this one.
    Settings settings;
    // A known key gives 1 whatever its value: "READFROM abc" is accepted and stores 0, and a bare
    // "LOGLEVEL" replaces the default 2 with 0.
    EXPECT_EQ(settings.applyConfigLine(c.line), 1) << c.line;
    EXPECT_EQ(c.read(settings), c.value) << c.line;
  }
}

TEST(SettingsTest, LineResultAndKeySplitting) {
  struct Case {
    std::string line;
    int result;
    std::string unknownKey;  // empty when the line is accepted
  };
  // A semicolon starts a comment even directly after the key, and a key must match as a whole
  // word, so "AUTOLOGIN_" is unknown. The unknown key is stored with its control byte as it
  // stands; only the printed warning passes it through caretControls().
  const std::vector<Case> cases = {
      {"", 1, ""},
      {"   \t ", 1, ""},
      {"; AUTOLOGIN", 1, ""},
      {"   ; only a remark", 1, ""},
      {"bogus value", 0, "BOGUS"},
      {"AUTOLOGIN;", 1, ""},
      {"AUTO LOGIN", 0, "AUTO"},
      {"AUTOLOGIN_", 0, "AUTOLOGIN_"},
      {"  416-555-1234", 0, "416-555-1234"},  // a value with no key
      {"M\xFC\x01ller x", 0, "M\xFC\x01LLER"},
      // The key keeps 31 characters; the rest of the word starts the value.
      {std::string(40, 'q') + " x", 0, std::string(31, 'Q')},
      {std::string(100000, 'z'), 0, std::string(31, 'Z')},
  };
  for (const Case& c : cases) {
    Settings settings;
    // The label is shortened because one of the lines is 100000 characters long.
    EXPECT_EQ(settings.applyConfigLine(c.line), c.result) << c.line.substr(0, 40);
    if (c.unknownKey.empty()) {
      EXPECT_TRUE(settings.unknownKeys().empty());
    } else {
      // An ASSERT, so that a failure leaves the test before element 0 of an empty vector is read.
      ASSERT_EQ(settings.unknownKeys().size(), 1u);
      EXPECT_EQ(settings.unknownKeys()[0].key, c.unknownKey);
    }
  }
}

// applyConfigLine() has no line limit of its own; CONFIG_LINE_MAX is enforced by readConfigFile().
// What bounds these lines is the cut made when the word is split off, followed by the limit of the
// key.
TEST(SettingsTest, OverlongValuesAreCut) {
  Settings settings;
  const std::string huge(100000, 'v');
  EXPECT_EQ(settings.applyConfigLine("LOAD_BBS " + huge), 1);
  EXPECT_EQ(settings.loadBbs(), std::string(FILE_NAME_MAX, 'v'));
  // The magnitude is capped at 2^31 after each digit, so hundreds of digits cannot overflow the
  // 64-bit sum; the positive result is then lowered to 2147483647.
  EXPECT_EQ(settings.applyConfigLine("READFROM " + std::string(100000, '7')), 1);
  EXPECT_EQ(settings.readFrom(), 2147483647);
  // The exponent is held at 100000 while it is scanned, which is still far outside a double's
  // range, so the result is infinity.
  EXPECT_EQ(settings.applyConfigLine("MAILER_DIF 1e" + std::string(1000, '9')),
            1);
  EXPECT_EQ(show(settings.mailerDif()), "inf");
}

struct ArgsCase {
  std::vector<const char*> args;  // after the program name
  int result;
  std::string out;
  std::string configName;
  bool verify;
  bool debug;
};

TEST(SettingsTest, CommandLine) {
  // Two cuts apply: the argument is first held to ARGUMENT_MAX (512) characters, leaving 510 after
  // "-C", and the name is then cut to 259.
  const std::string longName(600, 'f');
  // Held in a named string because the table stores only its c_str() pointer, which must stay
  // valid until the loop ends.
  const std::string longArg = "-C" + longName;
  // Switches take effect from left to right, and a help or unknown switch stops the scan: "-V
  // -help -D" leaves verify on and debug off. For V and D the characters after the letter are
  // ignored, so "/verify" equals "-V". A "-C" with nothing after it sets an empty name, and in "-C
  // -V" the second argument is used up as the file name, so verify stays off.
  const std::vector<ArgsCase> cases = {
      {{}, 1, "", "Vantry.CFG", false, false},
      {{"-?"}, 0, "", "Vantry.CFG", false, false},
      {{"/?"}, 0, "", "Vantry.CFG", false, false},
      {{"-h"}, 0, "", "Vantry.CFG", false, false},
      {{"/H", "-x"}, 0, "", "Vantry.CFG", false, false},
      {{"-V", "-help", "-D"}, 0, "", "Vantry.CFG", true, false},
      {{"-x"}, 0, "What?!?\n\n", "Vantry.CFG", false, false},
      {{"-D", "/q", "-V"}, 0, "What?!?\n\n", "Vantry.CFG", false, true},
      {{"-"}, 1, "", "Vantry.CFG", false, false},
      {{"/"}, 1, "", "Vantry.CFG", false, false},
      {{""}, 1, "", "Vantry.CFG", false, false},
      {{"D", "xV", "+C"}, 1, "", "Vantry.CFG", false, false},
      {{"-Dfoo", "/verify"}, 1, "", "Vantry.CFG", true, true},
      {{"/d", "-v"}, 1, "", "Vantry.CFG", true, true},
      // The file name keeps its case; the letter is case-insensitive.
      {{"-cMy.Cfg"}, 1, "", "My.Cfg", false, false},
      {{"/C/etc/vantry/vantry.cfg"}, 1, "", "/etc/vantry/vantry.cfg", false,
       false},
      {{"-C"}, 1, "", "", false, false},
      // "-C" alone takes the next argument whole, whatever it holds.
      {{"-C", "/etc/vantry/node1.cfg"}, 1, "", "/etc/vantry/node1.cfg", false,
       false},
      {{"/c", "My Board.cfg", "-D"}, 1, "", "My Board.cfg", false, true},
      {{"-C", "-V"}, 1, "", "-V", false, false},
      {{"-V", "-C", "node1.cfg", "-x"}, 0, "What?!?\n\n", "node1.cfg", true, false},
      {{"-Cfirst.cfg", "-csecond.cfg"}, 1, "", "second.cfg", false, false},
      {{longArg.c_str()}, 1, "", std::string(FILE_NAME_MAX, 'f'), false,
       false},
  };
  for (const ArgsCase& c : cases) {
    // Were the scan to start at index 0, this would print "What?!?" and return 0 in rows that
    // expect 1.
    std::vector<const char*> argv = {"-x"};  // the program name is no switch
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Settings settings;
    std::ostringstream out;
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(settings.parseCommandLine(static_cast<int>(argv.size()),
                                        argv.data(), out),
              c.result)
        << label;
    EXPECT_EQ(out.str(), c.out) << label;
    EXPECT_EQ(settings.configFileName(), c.configName) << label;
    EXPECT_EQ(settings.verifyMode(), c.verify) << label;
    EXPECT_EQ(settings.debugMode(), c.debug) << label;
  }
}

// Settings reading a configuration file written into a fresh directory.
class SettingsFileTest : public ::testing::Test {
 protected:
  // Writes `content` as the configuration file, reads it and returns what
  // the reading wrote on standard output.
  std::string readConfig(const std::string& content) {
    // The path must fit in FILE_NAME_MAX characters, or the name would be cut and the file not
    // found.
    std::string path = dir_.write("vantry.cfg", content);
    std::string arg = "-C" + path;
    const char* argv[] = {"vantryp", arg.c_str()};
    std::ostringstream ignored;
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions work only in functions that
    // return void. A second call in one test keeps the values, key lines and unknown keys of the
    // first; only the line counter and longLine() start again.
    EXPECT_EQ(settings_.parseCommandLine(2, argv, ignored), 1);
    EXPECT_TRUE(settings_.configFileReadable());
    std::ostringstream out;
    EXPECT_EQ(settings_.readConfigFile(out), 1);
    return out.str();
  }

  TempDir dir_;
  Settings settings_;
};

TEST_F(SettingsFileTest, EmptyFileKeepsDefaultsSilently) {
  EXPECT_EQ(readConfig(""), "");
  EXPECT_EQ(settings_.logLevel(), 2);
  EXPECT_EQ(settings_.batchFile(), "LoadBBS.CMD");
}

TEST_F(SettingsFileTest, UnreadableFileWritesNothing) {
  const char* missing[] = {"vantryp", nullptr};
  std::string arg = "-C" + dir_.file("missing.cfg");
  // The string must outlive the parse, as argv holds only a pointer into it.
  missing[1] = arg.c_str();
  std::ostringstream out;
  ASSERT_EQ(settings_.parseCommandLine(2, missing, out), 1);
  EXPECT_FALSE(settings_.configFileReadable());
  // A file that cannot be opened is reported by the return value alone, which leaves the message
  // to the caller.
  EXPECT_EQ(settings_.readConfigFile(out), 0);
  EXPECT_EQ(out.str(), "");

  // On POSIX systems a directory can be opened for reading, so refusing one is a case of its own.
  std::string dirArg = "-C" + dir_.path();
  const char* directory[] = {"vantryp", dirArg.c_str()};
  ASSERT_EQ(settings_.parseCommandLine(2, directory, out), 1);
  EXPECT_FALSE(settings_.configFileReadable());

  // As the last argument, "-C" has no name to take and leaves the name empty.
  const char* empty[] = {"vantryp", "-C"};
  ASSERT_EQ(settings_.parseCommandLine(2, empty, out), 1);
  EXPECT_FALSE(settings_.configFileReadable());
  EXPECT_EQ(settings_.readConfigFile(out), 0);
  EXPECT_EQ(out.str(), "");
}

TEST_F(SettingsFileTest, WarningsCarryLineNumberAndSoundUntilNoSound) {
  const std::string out = readConfig(
      "; Vantry-CID/2 setup\n"
      "\n"
      "autologin\n"
      "Bogus thing\n"
      "   ; remark\n"
      "NOSOUND\n"
      "other ; remark\n"
      "LOGLEVEL 4\n"
      "loglevel 5\n");
  EXPECT_EQ(out,
            "\a  *WARNING: Unknown token in config file (line 4): \"BOGUS\"\n"
            "  *WARNING: Unknown token in config file (line 7): \"OTHER\"\n");
  EXPECT_EQ(settings_.alertPrefix(), "");
  EXPECT_TRUE(settings_.autoLogin());
  // When a key is repeated the last line wins, for the value and for keyLine() alike.
  EXPECT_EQ(settings_.logLevel(), 5);

  // Where each value came from.
  EXPECT_EQ(settings_.keyLine("AUTOLOGIN"), 3);
  EXPECT_EQ(settings_.keyLine("nosound"), 6);
  EXPECT_EQ(settings_.keyLine("LOGLEVEL"), 9);
  EXPECT_EQ(settings_.keyLine("BATCH"), 0);
  // An unknown word in the file does not become a key: it is found in unknownKeys(), while
  // keyLine() still answers -1.
  EXPECT_EQ(settings_.keyLine("BOGUS"), -1);
  ASSERT_EQ(settings_.unknownKeys().size(), 2u);
  EXPECT_EQ(settings_.unknownKeys()[0].key, "BOGUS");
  EXPECT_EQ(settings_.unknownKeys()[0].line, 4);
  EXPECT_EQ(settings_.unknownKeys()[1].key, "OTHER");
  EXPECT_EQ(settings_.unknownKeys()[1].line, 7);
}

TEST_F(SettingsFileTest, LineEndsAndLastLineWithoutEnd) {
  EXPECT_EQ(readConfig("PHONELIST calls.lst\r\n"
                       "LOAD_BBS max.exe\r\r\n"
                       "AREA_CODE 416"),
            "");
  EXPECT_EQ(settings_.phoneList(), "calls.lst");
  EXPECT_EQ(settings_.loadBbs(), "max.exe");  // the lone CR is white space
  EXPECT_EQ(settings_.areaCode(), "416");
}

TEST_F(SettingsFileTest, LineOf510CharactersEndsTheReading) {
  // "LOAD_BBS " and a command fill a line to the given length.
  auto lineOf = [](std::size_t length) {
    std::string line = "LOAD_BBS ";
    // The length must be at least the 9 characters of "LOAD_BBS ", or the unsigned subtraction
    // would wrap round.
    line.append(length - line.size(), 'x');
    return line;
  };
  // The first line has exactly 509 characters, its line end not counted, and is accepted. The
  // third has 6 + 504 = 510 and ends the reading.
  EXPECT_EQ(readConfig(lineOf(CONFIG_LINE_MAX) + "\r\n" + "LOGLEVEL 3\n" +
                       "BATCH " + std::string(CONFIG_LINE_MAX + 1 - 6, 'b') +
                       "\nLOGLEVEL 4\nbogus\n"),
            "");
  EXPECT_EQ(settings_.loadBbs(), std::string(FILE_NAME_MAX, 'x'));
  EXPECT_EQ(settings_.logLevel(), 3);
  // The overlong line is dropped whole, not applied in part, so BATCH keeps its default.
  EXPECT_EQ(settings_.batchFile(), "LoadBBS.CMD");
  EXPECT_EQ(settings_.keyLine("LOGLEVEL"), 2);
  EXPECT_EQ(settings_.longLine(), 3);
  // A file read whole reports no long line, a line of the limit included.
  EXPECT_EQ(readConfig(lineOf(CONFIG_LINE_MAX) + "\nLOGLEVEL 3"), "");
  // Each reading clears the number first; otherwise the 3 from the reading above would remain.
  EXPECT_EQ(settings_.longLine(), 0);
}

TEST_F(SettingsFileTest, HugeLineStopsSilently) {
  EXPECT_EQ(readConfig("LOGLEVEL 3\n" + std::string(100000, 'k') +
                       "\nLOGLEVEL 4\n"),
            "");
  EXPECT_EQ(settings_.logLevel(), 3);
  // No warning is printed because the reading stops before the line is interpreted; this number is
  // the only sign of it.
  EXPECT_EQ(settings_.longLine(), 2);
}

TEST_F(SettingsFileTest, NulBytesCutTheLineAndEightBitTextPassesThrough) {
  std::string content = "PHONELIST ab";
  // NUL bytes are appended as single characters, since appending a string literal would stop at
  // the first one.
  content += '\0';
  content += "cd\nLOGLEVEL 3";
  content += '\0';
  content += "9\n";
  content += '\0';
  content += "\nM\xFC\xE4ller x\nOUTPUT \xC4rger.dat\n";
  EXPECT_EQ(readConfig(content),
            "\a  *WARNING: Unknown token in config file (line 4): "
            "\"M\xFC\xE4LLER\"\n");
  EXPECT_EQ(settings_.phoneList(), "ab");
  EXPECT_EQ(settings_.logLevel(), 3);
  EXPECT_EQ(settings_.outputFile(), "\xC4rger.dat");
}

TEST_F(SettingsFileTest, EveryByteValueIsHarmless) {
  std::string content;
  for (int round = 0; round < 4; ++round) {
    for (int byte = 0; byte < 256; ++byte) {
      char c = static_cast<char>((byte * (round + 1) * 37) & 0xFF);
      content += c == '\n' ? 'x' : c;
      // The multiples of 61 below 256 are 0, 61, 122, 183 and 244, so a line has 256 + 5 * 10 =
      // 306 characters. That stays under CONFIG_LINE_MAX; a longer line would end the reading
      // before the last one.
      if (byte % 61 == 0) content += " LOGLEVEL ";
    }
    content += '\n';
  }
  content += "LOGLEVEL 7\n";
  readConfig(content);
  EXPECT_EQ(settings_.logLevel(), 7);
  EXPECT_EQ(settings_.keyLine("LOGLEVEL"), 5);
}

}  // namespace
}  // namespace vantry
