/*
 * Compares the batch file text with literal expected strings in both forms, down to the quotes and
 * line ends. Most tests are tables of verdicts or texts run through one or two functions. The
 * length test goes further: it writes a user file and reads it back through UserFile, so that the
 * limits of the record fields, not of a made-up string, decide how long the keystrokes get.
 */
#include "output/batch_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/user_record.h"
#include "users/user_file.h"

namespace vantry {
namespace {

using testing::ScopedTimeZone;
using testing::TempDir;
using testing::UserRecordFields;
using testing::localCalendarTime;
using testing::userFileBytes;

TEST(BatchFileTextTest, StampLineUsesEnglishMonthsAndTwoDigitYear) {
  ScopedTimeZone tz("UTC0");
  // A machine locale with other month names must not reach the stamp.
  const char* old = std::setlocale(LC_TIME, nullptr);
  // Copied because the next call to `setlocale` may overwrite the string that the returned pointer
  // refers to.
  const std::string oldLocale = old ? old : "C";
  // If this locale is not installed, the call fails and changes nothing; the expectations still
  // hold, but the test then proves less.
  std::setlocale(LC_TIME, "de_DE.UTF-8");
  EXPECT_EQ(batchStampLine(localTime(localCalendarTime(1996, 4, 2, 12, 31, 31))),
            " ECHO --- Vantry-CID/2 Ver 1.01, 02 Apr 96 at 12:31:31");
  // December is the telling month: German shortens it to "Dez", while April is "Apr" in both
  // languages. The single digits also show that day, hour and minute are padded to two places.
  EXPECT_EQ(batchStampLine(localTime(localCalendarTime(2031, 12, 9, 7, 5, 0))),
            " ECHO --- Vantry-CID/2 Ver 1.01, 09 Dec 31 at 07:05:00");
  // The locale belongs to the whole process, so later tests would inherit it.
  std::setlocale(LC_TIME, oldLocale.c_str());
}

TEST(BatchFileTextTest, ModeTextAndKeystrokesFollowTheVerdict) {
  struct Case {
    Verdict verdict;
    std::string mode;
    std::string argument;
    std::string shellArgument;
  };
  const std::vector<Case> cases = {
      {AutoLoginAutoPassword, " - AUTO-LOGIN/AUTO-PASSWORD",
       "\"-jJane Q Doe;Y;se cret;\"", "'-jJane Q Doe;Y;se cret;'"},
      {AutoLoginNoPassword, " - AUTO-LOGIN/NO AUTO-PASSWORD", "\"-jJane Q Doe;\"",
       "'-jJane Q Doe;'"},
      {NoAutoLogin, " - NO AUTO-LOGIN/NO AUTO-PASSWORD", "", ""},
      {UnknownCaller, " - NO AUTO-LOGIN/NO AUTO-PASSWORD", "", ""},
      {HangUp, " - HANGING-UP ON CALLER", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.verdict));
    EXPECT_EQ(modeText(c.verdict), c.mode);
    // Called without a form, then with Cmd, to pin the command form as the default.
    EXPECT_EQ(keystrokeArgument(c.verdict, "Jane Q Doe", "se cret"), c.argument);
    EXPECT_EQ(keystrokeArgument(c.verdict, "Jane Q Doe", "se cret", BatchShell::Cmd),
              c.argument);
    EXPECT_EQ(keystrokeArgument(c.verdict, "Jane Q Doe", "se cret", BatchShell::Sh),
              c.shellArgument);
  }
}

// In the shell form each single quote of the name or password is written
// '\'' (end the quotes, an escaped quote, open them again); the command
// form types it as it is.
TEST(BatchFileTextTest, TheShellFormWritesASingleQuoteAsQuoteEscapedQuoteQuote) {
  // The third case is quotes only: a name of one quote gives one four-character escape, a password
  // of two gives two in a row. Raw strings keep the backslashes readable as they stand in the
  // script.
  struct Case {
    Verdict verdict;
    std::string name;
    std::string password;
    std::string shellArgument;
    std::string commandArgument;
  };
  const std::vector<Case> cases = {
      {AutoLoginAutoPassword, "Pat O'Brien", "it's", R"('-jPat O'\''Brien;Y;it'\''s;')",
       R"("-jPat O'Brien;Y;it's;")"},
      {AutoLoginNoPassword, "Pat O'Brien", "it's", R"('-jPat O'\''Brien;')",
       R"("-jPat O'Brien;")"},
      {AutoLoginAutoPassword, "'", "''", R"('-j'\'';Y;'\'''\'';')", R"("-j';Y;'';")"},
      {AutoLoginAutoPassword, "Pat Smith", "secret", "'-jPat Smith;Y;secret;'",
       "\"-jPat Smith;Y;secret;\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.password);
    EXPECT_EQ(keystrokeArgument(c.verdict, c.name, c.password, BatchShell::Sh),
              c.shellArgument);
    EXPECT_EQ(keystrokeArgument(c.verdict, c.name, c.password, BatchShell::Cmd),
              c.commandArgument);
  }
}

// Maximus copies the argument it is given (without the quotes) into an
// 81-byte buffer and checks no length: no record of the user file can make
// the keystrokes longer than 80 characters.
TEST(BatchFileTextTest, LongestKeystrokesFitMaximusTypeAheadBuffer) {
  // One less than the buffer, to leave room for the closing NUL.
  constexpr std::size_t TYPE_AHEAD_MAX = 80;
  UserRecordFields fields;
  fields.name = std::string(2 * USER_NAME_SIZE, 'N');  // no NUL in the field
  fields.password = std::string(2 * USER_PASSWORD_SIZE, 'p');
  fields.phone = "5551234";
  TempDir dir;
  const std::string path = dir.write("User.Bbs", userFileBytes({fields}));
  UserFile users(path, "", "");
  ASSERT_EQ(users.readNextRecord("5551234"), 1);
  // The fields must come back at full width. If the reader cut them shorter, the length check
  // below would pass without testing the longest case.
  ASSERT_EQ(users.userName().size(), USER_NAME_SIZE);
  ASSERT_EQ(users.userPassword().size(), USER_PASSWORD_SIZE);

  const std::string argument = keystrokeArgument(
      AutoLoginAutoPassword, users.userName(), users.userPassword());
  // Stops the test before `front` and `back` are called on an empty string, and before the
  // unsigned subtraction below could wrap around.
  ASSERT_GE(argument.size(), 2U);
  EXPECT_EQ(argument.front(), '"');
  EXPECT_EQ(argument.back(), '"');
  const std::size_t typed = argument.size() - 2;
  // The parts in order: "-j" is 2, then the name, ";Y;" is 3, then the password, and the last ";"
  // is 1. The exact sum shows that nothing was cut to make the text fit.
  EXPECT_EQ(typed, 2 + USER_NAME_SIZE + 3 + USER_PASSWORD_SIZE + 1);
  EXPECT_LE(typed, TYPE_AHEAD_MAX);
}

TEST(BatchFileTextTest, EachFormHasItsOwnHeadHangUpAndLineEnds) {
  ScopedTimeZone tz("UTC0");
  const std::tm local = localTime(localCalendarTime(1996, 4, 2, 12, 31, 31));
  EXPECT_EQ(batchHead(BatchShell::Cmd, local),
            "@ECHO off\r\n ECHO --- Vantry-CID/2 Ver 1.01, 02 Apr 96 at 12:31:31\r\n");
  EXPECT_EQ(batchHead(BatchShell::Sh, local),
            "#!/bin/sh\n# --- Vantry-CID/2 Ver 1.01, 02 Apr 96 at 12:31:31\n");
  EXPECT_EQ(batchHangUp(BatchShell::Cmd),
            " ECHO.\r\n ECHO Hanging-up on private/rejected caller!\r\n");
  EXPECT_EQ(batchHangUp(BatchShell::Sh),
            "echo\necho 'Hanging-up on private/rejected caller!'\n");
  // The password is passed but must not appear, since level 2 types the name only.
  EXPECT_EQ(batchCommandEnd(BatchShell::Sh, AutoLoginNoPassword, "Al", "pw"),
            " '-jAl;'\n");
  // Without keystrokes only the line end is left, with no blank before it.
  EXPECT_EQ(batchCommandEnd(BatchShell::Sh, UnknownCaller, "Al", "pw"), "\n");
  EXPECT_EQ(batchCommandEnd(BatchShell::Cmd, AutoLoginAutoPassword, "Al", "pw"),
            " \"-jAl;Y;pw;\"\r\n");
  // An empty LOAD_BBS leaves the six blanks and the argument.
  EXPECT_EQ(batchFileText(BatchShell::Sh, AutoLoginAutoPassword, "", "Al", "pw", local),
            batchHead(BatchShell::Sh, local) + "       '-jAl;Y;pw;'\n");
}

// The cases sit on both sides of each limit: 0x1f is refused and the blank after it accepted, "~"
// is accepted and 0x7f after it refused. Bytes above 127 pass, and so does empty text, which has
// no character to refuse.
TEST(BatchFileTextTest, TypableTextKeepsQuotesPercentAndControlsOut) {
  struct Case {
    std::string text;
    bool typable;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"Jane Q. Doe", true},
      {"O'Brien & Sons <x> | ^!", true},  // literal inside double quotes
      {"Fran\x87ois \xE1", true},        // code page 437 letters
      {"x\"y", false},
      {"\"", false},
      {"100%", false},
      {"tab\there", false},
      {std::string("cr\rlf"), false},
      {"esc\x1b", false},
      {"\x1f", false},
      {"del\x7f", false},
      {" ~", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(typableInBatch(c.text), c.typable);
  }
}

}  // namespace
}  // namespace vantry
