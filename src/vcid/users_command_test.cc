/*
 * Runs usersCommand on small user files built with encodeUserRecord and compares its output,
 * mostly as whole text, so that a change in spacing or column order shows. The fixture supplies
 * two users, a configuration with home codes 1 and 416, and a clock fixed at noon on 1 March 2026,
 * on which the expected ages rest. Further tests write files of their own for deleted accounts,
 * digests and the two record layouts, or check the messages and exit codes of failures.
 */
#include "vcid/users_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "users/user_record.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::ScopedTimeZone;
using testing::TempDir;

// Ann has every listed field filled while Bob has no city, call or keys, so one file covers both
// full and empty cells.
class UsersCommandTest : public ::testing::Test {
 protected:
  // tz_ is declared before platform_ and so is set first; localCalendarTime then works in that
  // zone. The checks in the body are EXPECT, as gtest's ASSERT macros return and cannot be used in
  // a constructor.
  UsersCommandTest()
      : tz_("EST5EDT"), platform_(testing::localCalendarTime(2026, 3, 1, 12)) {
    UserFields ann;
    ann.name = "Ann, the Sysop";
    ann.city = "Toronto";
    ann.phone = "1(416)555-1234";
    ann.password = "NEVERSHOWN";
    // Bits 31, 8 and 0. The listing shows them from the highest bit down, as XA1.
    ann.keys = 0x80000101;  // X, A, 1
    ann.privilege = 100;
    EXPECT_TRUE(parseDosDate("2026-02-27", ann.lastCallDate));
    UserFields bob;
    bob.name = "Bob";
    bob.phone = "905-555-0000";
    bob.password = "HIDDENTOO";
    users_ = dir_.write("User.Bbs", encodeUserRecord(ann) + encodeUserRecord(bob));
    config_ = dir_.write("vantry.cfg", "USER_BBS " + users_ +
                                           "\nCOUNTRY_CODE 1\nAREA_CODE 416\n");
  }

  // Empties both streams first, so that a test can call it repeatedly and see only the latest
  // output.
  int run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return usersCommand(args, out_, err_, platform_);
  }

  ScopedTimeZone tz_;
  FakePlatform platform_;
  TempDir dir_;
  std::string users_;
  std::string config_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(UsersCommandTest, TableOfEveryRecordWithoutPasswords) {
  ASSERT_EQ(run({"-C", config_}), 0) << err_.str();
  // Ann's digits 14165551234 lose 1 and 416 and leave the key 5551234; Bob's 905 is no home code,
  // so all ten digits stay. From 27 February to 1 March 2026 is 2 days. City is 7 wide because of
  // "Toronto", and neither record has a status, so that column is missing.
  EXPECT_EQ(out_.str(),
            "User file \"" + users_ +
                "\": 2 records; home codes \"1\" and \"416\"; SysOp level from 90\n"
                "\n"
                "#  Name            City     Phone           Key         "
                "Last call   Age  Keys  Privilege\n"
                "1  Ann, the Sysop  Toronto  1(416)555-1234  5551234     "
                "2026-02-27    2  XA1         100\n"
                "2  Bob                      905-555-0000    9055550000  "
                "never                          0\n");
  EXPECT_EQ(out_.str().find("NEVERSHOWN"), std::string::npos);
  EXPECT_EQ(err_.str(), "");
}

// A deleted account and a password stored as a digest are shown in the
// status column, which the table adds only when some record has a status.
TEST_F(UsersCommandTest, DeletedAccountsAndDigestsAreShown) {
  UserFields gone;
  gone.name = "Gone";
  gone.phone = "555-2222";
  gone.deleted = true;
  UserFields hashed;
  hashed.name = "Hashed";
  hashed.phone = "555-3333";
  hashed.password = "0123456789ABCDEF";
  hashed.passwordIsDigest = true;
  // A copy of `gone`, so it keeps the phone 555-2222 and the deleted mark and adds the digest
  // flag.
  UserFields both = gone;
  both.name = "Both";
  both.passwordIsDigest = true;
  const std::string file = dir_.write(
      "Status.Bbs", encodeUserRecord(gone) + encodeUserRecord(hashed) +
                        encodeUserRecord(both));
  // The file named on the command line takes the place of USER_BBS, while config_ still supplies
  // the home codes.
  ASSERT_EQ(run({file, "-C", config_}), 0) << err_.str();
  // The line break straight after the text shows that padding at the end of a line is removed,
  // although "deleted digest" makes the column 14 wide.
  EXPECT_NE(out_.str().find("Privilege  Status\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("0  deleted\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("0  digest\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("0  deleted digest\n"), std::string::npos) << out_.str();
  EXPECT_EQ(out_.str().find("0123456789ABCDEF"), std::string::npos);
  ASSERT_EQ(run({file, "--csv", "-C", config_}), 0) << err_.str();
  // Digest comes before deleted here, the reverse of the order in the status text. The empty cells
  // before the privilege are last_call, age and keys.
  EXPECT_EQ(out_.str(),
            "record,name,city,phone,key,last_call,age,keys,privilege,digest,deleted\n"
            "1,Gone,,555-2222,5552222,,,,0,,yes\n"
            "2,Hashed,,555-3333,5553333,,,,0,yes,\n"
            "3,Both,,555-2222,5552222,,,,0,yes,yes\n");
}

TEST_F(UsersCommandTest, CsvForScriptsQuotesWhatNeedsIt) {
  ASSERT_EQ(run({users_, "--csv", "-C", config_}), 0) << err_.str();
  // Only the name with a comma is quoted. The two commas at the end of each line are the empty
  // digest and deleted columns.
  EXPECT_EQ(out_.str(),
            "record,name,city,phone,key,last_call,age,keys,privilege,digest,deleted\n"
            "1,\"Ann, the Sysop\",Toronto,1(416)555-1234,5551234,2026-02-27,2,XA1,100,,\n"
            "2,Bob,,905-555-0000,9055550000,,,,0,,\n");
}

TEST_F(UsersCommandTest, AConfigurationNamedWithCMustBeReadable) {
  testing::TempDir elsewhere;
  const std::string bare = elsewhere.write("User.Bbs", dir_.read("User.Bbs"));
  std::ostringstream out;
  std::ostringstream err;
  // The user file is readable, so the failure can come only from the configuration; it shows that
  // naming FILE does not excuse a missing file given with -C.
  ASSERT_EQ(usersCommand({bare, "--csv", "-C", elsewhere.file("none.cfg")}, out, err,
                         platform_),
            1);
  EXPECT_EQ(err.str(), "vcid users: cannot read configuration file \"" +
                           elsewhere.file("none.cfg") + "\"\n");
}

// A user file in the other layout is read field by field all the same, but
// wrongly; users names the setting that reads it.
TEST_F(UsersCommandTest, NamesTheRecordSettingThatFitsTheFile) {
  UserFields user;
  user.name = "Linux Lee";
  user.phone = "416-555-7777";
  user.privilege = 100;
  EXPECT_TRUE(parseDosDate("2026-02-28", user.lastCallDate));
  std::string file468;
  std::string file460;
  // The same user in both layouts, so any difference in the results comes from the record size
  // alone.
  for (int i = 0; i < 3; ++i) {
    file468 += encodeUserRecord(user, USER_LAYOUT_468);
    file460 += encodeUserRecord(user, USER_LAYOUT_460);
  }
  // 117 records of 460 bytes are as long as 115 of 468: only the records
  // themselves tell the layouts apart.
  std::string long460;
  for (int i = 0; i < 117; ++i) long460 += encodeUserRecord(user, USER_LAYOUT_460);
  // 117 * 460 = 53820 = 115 * 468. The assertion guards the premise of the long file: if the
  // length no longer divided evenly, size alone could settle the layout.
  ASSERT_EQ(long460.size() % USER_LAYOUT_468.recordSize, 0U);
  const std::string users468 = dir_.write("u468.bbs", file468);
  const std::string users460 = dir_.write("u460.bbs", file460);
  const std::string usersLong = dir_.write("long460.bbs", long460);
  const std::string cfg460 = dir_.write("460.cfg", "AREA_CODE 416\n");
  const std::string cfg468 = dir_.write("468.cfg", "AREA_CODE 416\nUSER_BBS_RECORD 468\n");

  const std::string to468 = "reads as 468-byte records (Maximus built for 64-bit "
                            "Linux), not as 460-byte ones: set USER_BBS_RECORD 468.";
  const std::string to460 = "reads as 460-byte records (Maximus 3 on OS/2, DOS or "
                            "Windows), not as 468-byte ones: set USER_BBS_RECORD 460.";
  // Each file is tried with both settings: the wrong one must name the other, the right one must
  // stay silent.
  EXPECT_EQ(recordLayoutHint(users468, 460), "\"" + users468 + "\" " + to468);
  EXPECT_EQ(recordLayoutHint(users468, 468), "");
  EXPECT_EQ(recordLayoutHint(users460, 468), "\"" + users460 + "\" " + to460);
  EXPECT_EQ(recordLayoutHint(users460, 460), "");
  EXPECT_EQ(recordLayoutHint(usersLong, 468), "\"" + usersLong + "\" " + to460);
  EXPECT_EQ(recordLayoutHint(usersLong, 460), "");
  // Neither layout fits bytes that hold no user names: no advice.
  EXPECT_EQ(recordLayoutHint(dir_.write("zeros.bbs", std::string(3 * 468, '\0')), 460), "");
  EXPECT_EQ(recordLayoutHint(dir_.file("missing.bbs"), 460), "");

  // Read with the right setting, the fields are where that build keeps them.
  ASSERT_EQ(run({users468, "--csv", "-C", cfg468}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  // The key loses 416 through AREA_CODE; from 28 February to 1 March is 1 day.
  EXPECT_NE(out_.str().find("1,Linux Lee,,416-555-7777,5557777,2026-02-28,1,,100,,\n"),
            std::string::npos)
      << out_.str();
  // With the other one, the table says which setting to use.
  ASSERT_EQ(run({users468, "-C", cfg460}), 0) << err_.str();
  // rfind from position 0 matches only at the very start, so the note has to come before the
  // table.
  EXPECT_EQ(out_.str().rfind("Note: \"" + users468 + "\" " + to468 + "\n\n", 0), 0U)
      << out_.str();
  ASSERT_EQ(run({users468, "--csv", "-C", cfg460}), 0);
  // In CSV mode the same advice moves to the error stream, and the run still returns 0.
  EXPECT_EQ(err_.str(), "vcid users: \"" + users468 + "\" " + to468 + "\n");
}

TEST_F(UsersCommandTest, Errors) {
  // message is the entire error output. Code 2 stands for wrong usage and 1 for a run that failed.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  // A configuration that loads but sets no user file, which gets a different message from one that
  // cannot be read.
  const std::string noUsers = dir_.write("bare.cfg", "AUTOLOGIN\n");
  const Case cases[] = {
      {{"a", "b"}, 2, "vcid users: expects at most one FILE (see vcid users --help)\n"},
      {{"--tsv"}, 2, "vcid users: unknown option --tsv\n"},
      {{"-C", noUsers}, 1, "vcid users: \"" + noUsers + "\" names no USER_BBS\n"},
      {{dir_.file("none.bbs"), "-C", config_}, 1,
       "vcid users: cannot read user file \"" + dir_.file("none.bbs") + "\"\n"},
      {{dir_.path(), "-C", config_}, 1,
       "vcid users: cannot read user file \"" + dir_.path() + "\"\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.code);
    EXPECT_EQ(err_.str(), c.message);
    // No heading or partial table may appear before a failure is reported.
    EXPECT_EQ(out_.str(), "");
  }
}

}  // namespace
}  // namespace vantry
