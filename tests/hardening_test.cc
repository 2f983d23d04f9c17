// What the program must never do, whatever its input: print a password
// anywhere but into the batch file, or run anything through a shell.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/test_board.h"
#include "support/user_record.h"

namespace vantry::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kProgram = VANTRYP_PATH;

// A password that no other text of a run could contain by chance.
constexpr char kSecret[] = "Zq8-Wobbegong-41";
static_assert(std::string_view(kSecret) == TestBoard::kPassword);

class PasswordTest : public ::testing::TestWithParam<int> {};

// A level-1 call: the batch file types the password, as it must; the log
// and both console streams never show it, at any LOGLEVEL, under -D.
TEST_P(PasswordTest, NeverInTheLogNorOnTheConsole) {
  TestBoard board;
  board.set("LOGLEVEL", std::to_string(GetParam()));

  ProcessResult result = board.run(kProgram, {"-D"});

  ASSERT_EQ(result.code, 1) << result.err;
  EXPECT_THAT(board.dir().read("LoadBBS.CMD"), HasSubstr(kSecret));
  EXPECT_THAT(result.out, HasSubstr("AUTO-LOGIN/AUTO-PASSWORD"));
  EXPECT_THAT(result.out, Not(HasSubstr(kSecret)));
  EXPECT_THAT(result.err, Not(HasSubstr(kSecret)));
  std::string log = board.dir().read("vantry.log");
  if (GetParam() >= 2) {
    EXPECT_THAT(log, HasSubstr("AUTO-LOGIN/AUTO-PASSWORD"));
  }
  EXPECT_THAT(log, Not(HasSubstr(kSecret)));
}

INSTANTIATE_TEST_SUITE_P(EachLogLevel, PasswordTest,
                         ::testing::Values(0, 1, 2, 3, 4, 5, 9));

// A password that cannot be typed safely is withheld, and the warning that
// says so does not show it either; neither does the batch file.
TEST(PasswordWithheldTest, UntypablePasswordShownNowhere) {
  TestBoard board;
  const std::string secret = "Qx\"7%Wombat";
  board.dir().write("user.bbs",
                     userFileBytes({{.name = TestBoard::kUserName,
                                     .city = "Toronto",
                                     .phone = "416-555-1234",
                                     .password = secret,
                                     .lastCallDate = dosDate(2026, 3, 20),
                                     .privilege = 20}}));

  ProcessResult result = board.run(kProgram, {"-D"});

  EXPECT_EQ(result.code, 2);
  EXPECT_THAT(result.err, HasSubstr(" *WARNING: Password cannot be typed "
                                    "safely; auto-password withheld\n"));
  for (const std::string& text :
       {result.out, result.err, board.dir().read("vantry.log"),
        board.dir().read("LoadBBS.CMD")}) {
    EXPECT_THAT(text, Not(HasSubstr(secret)));
    EXPECT_THAT(text, Not(HasSubstr("Wombat")));
  }
}

// No source of the programs starts another program or hands a text to a
// shell, but for the one replacement of the process that hands mgetty's
// caller to the BBS (vcid answer): a single execv in the platform layer.
TEST(SourceReviewTest, NothingRunsACommand) {
  const std::string replacer = "src/platform/process_posix.cc";
  const std::regex replacement(R"(\bexecv\s*\()");
  int replacements = 0;
  const std::regex forbidden(
      R"(\b(system|popen|execl|execlp|execle|execv|execvp|execvpe|fexecve|posix_spawnp?|fork|vfork|wordexp)\s*\()");
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::string(VANTRY_SOURCE_DIR) + "/src")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || path.ends_with("_test.cc")) continue;
    if (!path.ends_with(".cc") && !path.ends_with(".h")) continue;
    ++files;
    std::ifstream in(path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      line = line.substr(0, line.find("//"));  // comments may say anything
      if (path.ends_with(replacer) && std::regex_search(line, replacement)) {
        ++replacements;
        continue;
      }
      EXPECT_FALSE(std::regex_search(line, forbidden))
          << path << ":" << number << ": " << line;
    }
  }
  EXPECT_GT(files, 20);
  EXPECT_EQ(replacements, 1);
}

}  // namespace
}  // namespace vantry::testing
