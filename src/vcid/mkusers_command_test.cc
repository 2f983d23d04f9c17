/*
 * Runs mkusersCommand in-process on small CSV files and checks the exit code, the exact messages
 * and the bytes of the user file. The written file is also read back through UserFile, so writer
 * and reader are held to the same record layout. The failure cases check as well that no file is
 * left behind and that an existing one keeps its content.
 */
#include "vcid/mkusers_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_dir.h"
#include "users/user_file.h"
#include "users/user_record.h"

namespace vantry {
namespace {

using testing::TempDir;

// Gives each test its own directory and streams. mkusers() empties both streams first, so a test
// that runs the command several times sees the output of the last run only. The tests compare the
// exit code with plain numbers, which pins the values a shell script would see.
class MkusersCommandTest : public ::testing::Test {
 protected:
  int mkusers(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return mkusersCommand(args, out_, err_);
  }

  TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(MkusersCommandTest, WritesOneRecordPerUserInCsvOrder) {
  const std::string csv = dir_.write(
      "users.csv",
      "name,city,phone,password,last_call,keys,privilege\n"
      "Ann Example,Toronto,416-555-1234,annpw,2026-07-01,A1,30\n"
      "Bob Example,Hamilton,905-555-2222,bobpw,,,10\n");
  ASSERT_EQ(mkusers({csv, dir_.file("user.bbs")}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "Wrote 2 users to \"" + dir_.file("user.bbs") + "\"\n");
  const std::string bytes = dir_.read("user.bbs");
  ASSERT_EQ(bytes.size(), 2 * USER_RECORD_SIZE);
  // The second record starts one record size in. The length 12 is the 11 characters of the name
  // and its closing NUL; without it the string would be built only up to the NUL and the
  // terminator would go unchecked.
  EXPECT_EQ(bytes.substr(USER_RECORD_SIZE, 12), std::string("Bob Example\0", 12));

  // With home codes 1 and 416, the stored 416-555-1234 is found under the local key 5551234.
  UserFile users(dir_.file("user.bbs"), "1", "416");
  ASSERT_EQ(users.readNextRecord("5551234"), 1);
  EXPECT_TRUE(users.recordMatched());
  EXPECT_EQ(users.userPassword(), "annpw");
}

// The 468-byte layout of Maximus built for 64-bit Linux: the same users,
// with the flag, date, keys and privilege where that build keeps them.
TEST_F(MkusersCommandTest, RecordOf468WritesTheLinuxLayout) {
  const std::string csv = dir_.write(
      "users.csv",
      "name,phone,password,last_call,keys,privilege,digest\n"
      "Ann Example,416-555-1234,annpw,2026-07-01,A1,100,yes\n"
      "Bob Example,905-555-2222,bobpw,,,10,\n");
  ASSERT_EQ(mkusers({"--record", "468", csv, dir_.file("user.bbs")}), 0)
      << err_.str();
  const std::string bytes = dir_.read("user.bbs");
  ASSERT_EQ(bytes.size(), 2 * USER_LAYOUT_468.recordSize);
  EXPECT_EQ(bytes.substr(USER_LAYOUT_468.recordSize, 12),
            std::string("Bob Example\0", 12));
  // Maximus checks the record size in twenties at byte 163 of this layout.
  EXPECT_EQ(static_cast<unsigned char>(bytes[163]), 468 / 20);
  // Ann has called before, Bob never has: Maximus asks only him its
  // first-logon questions.
  EXPECT_EQ(static_cast<unsigned char>(bytes[140]), 0x40);
  // Bob's flag lies at the same offset in the second record, byte 468 + 140 = 608.
  EXPECT_EQ(static_cast<unsigned char>(bytes[468 + 140]), 0);

  UserFile users(dir_.file("user.bbs"), "1", "416", USER_LAYOUT_468);
  ASSERT_EQ(users.readNextRecord("5551234"), 1);
  EXPECT_TRUE(users.recordMatched());
  EXPECT_EQ(users.userPrivilege(), 100);
  EXPECT_TRUE(users.passwordIsDigest());
  // The key letters A1 set two bits, 0x100 and 0x001.
  EXPECT_EQ(users.userKeys(), 0x101U);
  EXPECT_EQ(formatDosDate(static_cast<std::uint16_t>(users.userLastCallDate())),
            "2026-07-01");
  // Area code 905 is not the home one, so Bob's key keeps all ten digits. The call after this
  // returns 0, as both records have been read.
  ASSERT_EQ(users.readNextRecord("9055552222"), 1);
  EXPECT_EQ(users.currentName(), "Bob Example");
  EXPECT_EQ(users.readNextRecord("9055552222"), 0);

  EXPECT_EQ(mkusers({"--record=460", csv, dir_.file("user460.bbs")}), 0);
  EXPECT_EQ(dir_.read("user460.bbs").size(), 2 * USER_LAYOUT_460.recordSize);
  // A size that is not offered is a usage error, found before the output is opened, so other.bbs
  // does not appear.
  EXPECT_EQ(mkusers({"--record", "464", csv, dir_.file("other.bbs")}), 2);
  EXPECT_EQ(err_.str(), "vcid mkusers: --record takes 460 or 468, not \"464\"\n");
  EXPECT_FALSE(dir_.exists("other.bbs"));
}

TEST_F(MkusersCommandTest, NeverOverwritesAFile) {
  const std::string csv = dir_.write("users.csv", "name\nAnn\n");
  dir_.write("user.bbs", "keep me");
  EXPECT_EQ(mkusers({csv, dir_.file("user.bbs")}), 1);
  EXPECT_EQ(err_.str(), "vcid mkusers: cannot create \"" + dir_.file("user.bbs") +
                            "\" (it exists already, or the directory cannot be written)\n");
  EXPECT_EQ(dir_.read("user.bbs"), "keep me");
}

TEST_F(MkusersCommandTest, ABadCsvCreatesNothing) {
  const std::string csv = dir_.write("users.csv", "name,keys\nAnn,1\nBob,Z\n");
  EXPECT_EQ(mkusers({csv, dir_.file("user.bbs")}), 1);
  EXPECT_EQ(err_.str(), "vcid mkusers: " + csv +
                            " line 3: keys \"Z\" holds a letter other than 1-8 and A-X\n");
  EXPECT_FALSE(dir_.exists("user.bbs"));

  EXPECT_EQ(mkusers({dir_.file("none.csv"), dir_.file("user.bbs")}), 1);
  EXPECT_EQ(err_.str(), "vcid mkusers: cannot read \"" + dir_.file("none.csv") + "\"\n");
  EXPECT_FALSE(dir_.exists("user.bbs"));
}

TEST_F(MkusersCommandTest, UsageAndHelp) {
  EXPECT_EQ(mkusers({"only.csv"}), 2);
  EXPECT_EQ(err_.str(), "vcid mkusers: expects CSV and OUT (see vcid mkusers --help)\n");
  // The option is rejected while the command line is parsed, ahead of the count of names.
  EXPECT_EQ(mkusers({"a", "b", "--force"}), 2);
  EXPECT_EQ(err_.str(), "vcid mkusers: unknown option --force\n");
  EXPECT_EQ(mkusers({"--help"}), 0);
  EXPECT_NE(out_.str().find("last_call"), std::string::npos);
  EXPECT_EQ(err_.str(), "");
}

}  // namespace
}  // namespace vantry
