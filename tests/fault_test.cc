// Runs of the built program when its files are missing, empty, unwritable
// or misbehaving: each run must still end with the right exit code and the
// right console messages, and leave no wrong file behind.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_board.h"

namespace vantry::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kProgram = VANTRYP_PATH;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// The alert line as the error stream shows it with NOSOUND.
std::string alert(const std::string& text) { return " " + text + "\n"; }

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isCharDevice(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The expected batch file, stamp line left out.
std::string batchWith(const std::string& command) {
  return "@ECHO off\r\n" + command;
}

// A device that takes no write (ENOSPC on every one), like /dev/full. As
// root a private node is made in `dir`, so the machine's own /dev/full is
// never at stake; otherwise /dev/full itself, which a non-root run cannot
// remove anyway.
std::string fullDevice(const TempDir& dir) {
  std::string node = dir.file("full");
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    int fd = ::open(node.c_str(), O_WRONLY);
    if (fd >= 0) {
      ::close(fd);
      return node;
    }
    ::unlink(node.c_str());  // a file system mounted without devices
  }
  return "/dev/full";
}

class FaultTest : public ::testing::Test {
 protected:
  TestBoard board;

  std::string batch() const { return batchWithoutStamp(board.dir().read("LoadBBS.CMD")); }
  std::string log() const { return board.dir().read("vantry.log"); }
};

// ---------------------------------------------------------------------------
// Every input missing in turn.

struct MissingInput {
  const char* name;
  const char* key;  // the setting that names the missing file
  int code;
  const char* message;  // level character first; <file> follows, quoted
  bool quotedName;
  bool keystrokes;   // the batch file types name and password
  const char* data;  // the Caller ID data file's line
};

class MissingInputTest : public FaultTest,
                         public ::testing::WithParamInterface<MissingInput> {};

TEST_P(MissingInputTest, RunGoesOnWithTheRightOutcome) {
  const MissingInput& c = GetParam();
  std::string missing = board.path(std::string("gone/") + c.name);
  board.set(c.key, missing);

  ProcessResult result = board.run(kProgram);

  EXPECT_EQ(result.code, c.code);
  std::string shown = c.quotedName ? inQuotes(missing) : missing;
  EXPECT_THAT(result.err, HasSubstr(alert(c.message + shown)));
  EXPECT_EQ(batch(), batchWith(c.keystrokes ? TestBoard::commandWithPassword()
                                            : TestBoard::commandPlain()));
  EXPECT_EQ(board.dir().read("CID.DAT"), std::string(c.data) + "\r\n");
  EXPECT_FALSE(exists(missing)) << "a missing input was created";
  EXPECT_FALSE(exists(board.path("gone")));
}

INSTANTIATE_TEST_SUITE_P(
    EachInput, MissingInputTest,
    ::testing::Values(
        MissingInput{"mailer.log", "MAILERLOGFILE", 4,
                     "!ERROR: Could not access mailer logfile ", true, false,
                     "Error"},
        MissingInput{"phone.lst", "PHONELIST", 1,
                     "*WARNING: Could not access phonelist ", true, true,
                     "416-555-1234"},
        MissingInput{"user.bbs", "USER_BBS", 4,
                     "!ERROR: Could not access BBS userfile ", true, false,
                     "416-555-1234"},
        MissingInput{"vantry.log", "VANTRYCIDLOG", 1,
                     "*WARNING: Could not access VANTRYP logfile ", false, true,
                     "416-555-1234"}),
    [](const auto& info) {
      std::string name = info.param.key;
      std::erase(name, '_');
      return name;
    });

TEST_F(FaultTest, MissingConfigurationEndsAtOnceAndTouchesNothing) {
  board.dir().write("Vantry.CFG", board.configText());
  std::string missing = board.path("NoSuch.CFG");

  ProcessResult result =
      runProcess(kProgram, {"-C" + missing}, board.dir().path());

  EXPECT_EQ(result.code, 0);
  EXPECT_THAT(result.err,
              HasSubstr("\a !ERROR: Could not access configfile " +
                        inQuotes(missing) + "\n"));
  EXPECT_FALSE(board.dir().exists("LoadBBS.CMD"));
  EXPECT_FALSE(board.dir().exists("CID.DAT"));
  EXPECT_FALSE(board.dir().exists("vantry.log"));
  EXPECT_FALSE(exists(missing));
}

struct MissingVerifyInput {
  const char* key;
  const char* message;
};

class MissingVerifyInputTest
    : public FaultTest,
      public ::testing::WithParamInterface<MissingVerifyInput> {};

TEST_P(MissingVerifyInputTest, CodeZeroAndTheFlagGoes) {
  board.dir().write("bbsnum.dat", "416-555-1234\r\n");
  board.dir().write("CID.DAT", "416-555-1234\r\n");
  board.dir().write("cidok.flg", "");
  std::string missing = board.path("gone/file");
  board.set(GetParam().key, missing);

  ProcessResult result = board.run(kProgram, {"-V"});

  EXPECT_EQ(result.code, 0);
  EXPECT_THAT(result.err,
              HasSubstr(alert(GetParam().message + inQuotes(missing))));
  EXPECT_FALSE(board.dir().exists("cidok.flg"));
  EXPECT_FALSE(exists(missing));
  EXPECT_THAT(log(), Not(HasSubstr("Validation SUCCESSFUL")));
}

INSTANTIATE_TEST_SUITE_P(
    EachInput, MissingVerifyInputTest,
    ::testing::Values(
        MissingVerifyInput{"BBSNUMBER", "!ERROR: Could not access BBSNumberfile "},
        MissingVerifyInput{"OUTPUT", "!ERROR: Could not access CID DataFile "}),
    [](const auto& info) { return std::string(info.param.key); });

// ---------------------------------------------------------------------------
// Outputs that cannot be written. Every case fails for root as well: a path
// under a regular file, a directory in the file's place, a device that takes
// no write.

enum class Blocker { UnderRegularFile, Directory, FullDevice };

struct UnwritableOutput {
  const char* name;
  const char* key;
  Blocker blocker;
};

class UnwritableOutputTest
    : public FaultTest,
      public ::testing::WithParamInterface<UnwritableOutput> {};

TEST_P(UnwritableOutputTest, ErrorReportedOtherFileWrittenNothingRemoved) {
  const UnwritableOutput& c = GetParam();
  const bool batchBlocked = std::string(c.key) == "BATCH";
  std::string target;
  switch (c.blocker) {
    case Blocker::UnderRegularFile:
      board.dir().write("plain", "not a directory\n");
      target = board.path("plain/file");
      break;
    case Blocker::Directory:
      target = board.path("outdir");
      std::filesystem::create_directory(target);
      board.dir().write("outdir/keep", "kept");
      break;
    case Blocker::FullDevice:
      target = fullDevice(board.dir());
      break;
  }
  board.set(c.key, target);

  ProcessResult result = board.run(kProgram);

  EXPECT_EQ(result.code, 1) << "the Verdict stands whatever the outputs did";
  std::string error =
      batchBlocked
          ? "!ERROR: BBS batch file " + inQuotes(target) + " could not be modified"
          : "!ERROR: Could not modify CID datafile " + inQuotes(target);
  EXPECT_THAT(result.err, HasSubstr(alert(error)));
  EXPECT_THAT(result.out,
              HasSubstr(" +John Smith - AUTO-LOGIN/AUTO-PASSWORD\n"));
  EXPECT_THAT(log(), HasSubstr(error.substr(1) + "\r\n"));
  if (batchBlocked) {
    EXPECT_EQ(board.dir().read("CID.DAT"), "416-555-1234\r\n");
  } else {
    EXPECT_EQ(batch(), batchWith(TestBoard::commandWithPassword()));
  }
  switch (c.blocker) {
    case Blocker::UnderRegularFile:
      EXPECT_EQ(board.dir().read("plain"), "not a directory\n");
      break;
    case Blocker::Directory:
      EXPECT_TRUE(isDirectory(target));
      EXPECT_EQ(board.dir().read("outdir/keep"), "kept");
      break;
    case Blocker::FullDevice:
      EXPECT_TRUE(isCharDevice(target)) << "the device was removed";
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachOutput, UnwritableOutputTest,
    ::testing::Values(
        UnwritableOutput{"BatchUnderRegularFile", "BATCH", Blocker::UnderRegularFile},
        UnwritableOutput{"BatchIsDirectory", "BATCH", Blocker::Directory},
        UnwritableOutput{"BatchIsFullDevice", "BATCH", Blocker::FullDevice},
        UnwritableOutput{"DataUnderRegularFile", "OUTPUT", Blocker::UnderRegularFile},
        UnwritableOutput{"DataIsDirectory", "OUTPUT", Blocker::Directory},
        UnwritableOutput{"DataIsFullDevice", "OUTPUT", Blocker::FullDevice}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up while the batch file is written: the half-written
// file must not stay for the mailer to run, nor may the earlier caller's.
TEST_F(FaultTest, BatchFileCutShortByAFullDiskIsRemoved) {
  board.dir().write("LoadBBS.CMD", "@ECHO off\r\n      max.exe \"-jEarlier Caller;Y;old;\"\r\n");
  board.unset("VANTRYCIDLOG");
  ChildOptions smallDisk;
  smallDisk.fileSizeLimit = 40;  // the data file fits, the batch file does not

  ProcessResult result = board.run(kProgram, {}, smallDisk);

  EXPECT_EQ(result.code, 1);
  EXPECT_THAT(result.err,
              HasSubstr(alert("!ERROR: BBS batch file " +
                              inQuotes(board.path("LoadBBS.CMD")) +
                              " could not be modified")));
  EXPECT_FALSE(board.dir().exists("LoadBBS.CMD"));
  EXPECT_EQ(board.dir().read("CID.DAT"), "416-555-1234\r\n");
}

// An existing batch file that may not be written. Root ignores the mode
// bits, so for root the file is made immutable instead where the file
// system allows it.
TEST_F(FaultTest, ReadOnlyBatchFileIsReportedAndNotRun) {
  const std::string earlier =
      "@ECHO off\r\n      max.exe \"-jEarlier Caller;Y;old;\"\r\n";
  std::string name = board.dir().write("LoadBBS.CMD", earlier);
  bool immutable = false;
  if (::geteuid() == 0) {
    int fd = ::open(name.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
    if (!immutable) {
      GTEST_SKIP() << "running as root and the file system refuses the "
                      "immutable flag: no way to make a file root cannot write";
    }
  } else {
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
  }

  ProcessResult result = board.run(kProgram);

  if (immutable) {
    int fd = ::open(name.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) ::close(fd);
  }
  EXPECT_EQ(result.code, 1);
  EXPECT_THAT(result.err, HasSubstr(alert("!ERROR: BBS batch file " +
                                          inQuotes(name) +
                                          " could not be modified")));
  EXPECT_EQ(board.dir().read("CID.DAT"), "416-555-1234\r\n");
  if (immutable) {
    // Nothing can remove it either; it keeps the earlier call's content.
    EXPECT_EQ(board.dir().read("LoadBBS.CMD"), earlier);
  } else {
    // The directory is writable: the earlier caller's file is removed.
    EXPECT_FALSE(board.dir().exists("LoadBBS.CMD"));
  }
}

// ---------------------------------------------------------------------------
// The activity log misbehaving.

TEST_F(FaultTest, LogOnFullDeviceKeepsEchoesAndOutputs) {
  std::string device = fullDevice(board.dir());
  board.set("VANTRYCIDLOG", device);
  board.set("PHONELIST", board.path("gone.lst"));  // one alert echo as well

  ProcessResult result = board.run(kProgram, {"-D"});

  EXPECT_EQ(result.code, 1);
  EXPECT_THAT(result.out,
              HasSubstr(" +John Smith - AUTO-LOGIN/AUTO-PASSWORD\n"));
  EXPECT_THAT(result.out, HasSubstr(" #Writing BBS batch file "));
  EXPECT_THAT(result.err,
              HasSubstr(alert("*WARNING: Could not access phonelist " +
                              inQuotes(board.path("gone.lst")))));
  EXPECT_EQ(batch(), batchWith(TestBoard::commandWithPassword()));
  EXPECT_EQ(board.dir().read("CID.DAT"), "416-555-1234\r\n");
  EXPECT_TRUE(isCharDevice(device));
}

TEST_F(FaultTest, LogPathThatIsADirectoryIsWarnedAbout) {
  std::string logDir = board.path("logs");
  std::filesystem::create_directory(logDir);
  board.set("VANTRYCIDLOG", logDir);

  ProcessResult result = board.run(kProgram);

  EXPECT_EQ(result.code, 1);
  EXPECT_THAT(result.err,
              HasSubstr(alert("*WARNING: Could not access VANTRYP logfile " +
                              logDir)));
  EXPECT_THAT(result.out,
              HasSubstr(" +John Smith - AUTO-LOGIN/AUTO-PASSWORD\n"));
  EXPECT_EQ(batch(), batchWith(TestBoard::commandWithPassword()));
  EXPECT_TRUE(isDirectory(logDir));
  EXPECT_TRUE(std::filesystem::is_empty(logDir));
}

// ---------------------------------------------------------------------------
// A mailer log that changes under the scan.

// The mailer keeps logging while the program reads: lines are appended to
// the log behind the Caller ID block all through each run, never so many
// that the block leaves the tail that is read (READFROM 32767).
TEST_F(FaultTest, MailerLogGrowingWhileReadIsHandled) {
  const std::string mailerLog = board.path("mailer.log");
  const std::string noise =
      ": 02 Apr 12:31:01 BINK " + std::string(200, 'x') + "\r\n";
  constexpr int kLinesPerRun = 120;  // about 27000 bytes at most
  board.set("READFROM", "32767");

  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    board.dir().write("mailer.log", TestBoard::mailerLog("4165551234"));
    std::atomic<bool> done = false;
    std::thread mailer([&] {
      int fd = ::open(mailerLog.c_str(), O_WRONLY | O_APPEND);
      if (fd < 0) return;
      for (int i = 0; i < kLinesPerRun && !done; ++i) {
        (void)::write(fd, noise.data(), noise.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ::close(fd);
    });
    ProcessResult result = board.run(kProgram);
    done = true;
    mailer.join();

    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.code, 1) << result.err;
    EXPECT_THAT(result.out,
                HasSubstr(" +John Smith - AUTO-LOGIN/AUTO-PASSWORD\n"));
    EXPECT_EQ(board.dir().read("CID.DAT"), "416-555-1234\r\n");
    EXPECT_EQ(batch(), batchWith(TestBoard::commandWithPassword()));
  }
}

// A pipe in the mailer log's place: it opens once a writer comes, cannot be
// positioned, and ends when the writer closes. No block is found and the
// run goes on as for a log without Caller ID data.
TEST_F(FaultTest, MailerLogThatIsAPipeEndsWithoutABlock) {
  std::string fifo = board.path("mailer.pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  board.set("MAILERLOGFILE", fifo);
  std::atomic<bool> done = false;
  std::thread mailer([&] {
    // Open without blocking, so the thread ends even if the run never
    // opens the pipe.
    int fd = -1;
    while (!done && fd < 0) {
      fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd < 0) return;
    std::string block = TestBoard::mailerLog("4165551234");
    (void)::write(fd, block.data(), block.size());
    ::close(fd);
  });

  ProcessResult result = board.run(kProgram);
  done = true;
  mailer.join();

  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.code, 4);
  EXPECT_THAT(result.err, HasSubstr(" *ERROR: No CID data found within "));
  EXPECT_EQ(board.dir().read("CID.DAT"), "Error\r\n");
  EXPECT_EQ(batch(), batchWith(TestBoard::commandPlain()));
}

// ---------------------------------------------------------------------------
// Empty files of every kind.

struct EmptyFile {
  const char* name;
  const char* file;  // the file made empty, in the board's directory
  bool verify;
  int code;
  const char* err;  // expected on the error stream ("" for no alert at all)
};

class EmptyFileTest : public FaultTest,
                      public ::testing::WithParamInterface<EmptyFile> {};

TEST_P(EmptyFileTest, EndsWithTheRightCode) {
  const EmptyFile& c = GetParam();
  board.dir().write("bbsnum.dat", "416-555-1234\r\n");
  board.dir().write("CID.DAT", "416-555-1234\r\n");
  board.dir().write("cidok.flg", "");
  board.dir().write("vantry.log", "");
  board.dir().write("LoadBBS.CMD", "");
  board.dir().write(c.file, "");

  ProcessResult result =
      board.run(kProgram, c.verify ? std::vector<std::string>{"-V"}
                                   : std::vector<std::string>{});

  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.code, c.code);
  if (*c.err == '\0') {
    EXPECT_EQ(result.err.find(" !"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(" *"), std::string::npos) << result.err;
  } else {
    EXPECT_THAT(result.err, HasSubstr(c.err));
  }
  if (c.verify) {
    EXPECT_EQ(board.dir().exists("cidok.flg"), c.code == 1);
    EXPECT_EQ(board.dir().read("LoadBBS.CMD"), "") << "verification wrote it";
  } else {
    std::string expected = c.code == 1 ? TestBoard::commandWithPassword()
                                       : TestBoard::commandPlain();
    EXPECT_EQ(batch(), batchWith(expected));
  }
  EXPECT_THAT(log(), HasSubstr("VCID Begin, Vantry-CID/2 Ver. 1.01\r\n"));
  EXPECT_THAT(log(), HasSubstr("VCID End, Vantry-CID/2 Ver. 1.01\r\n\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, EmptyFileTest,
    ::testing::Values(
        EmptyFile{"MailerLog", "mailer.log", false, 4,
                  " *ERROR: No CID data found within 0 lines from end of log\n"},
        EmptyFile{"PhoneList", "phone.lst", false, 1, ""},
        EmptyFile{"UserFile", "user.bbs", false, 4, ""},
        EmptyFile{"ActivityLog", "vantry.log", false, 1, ""},
        EmptyFile{"BatchFile", "LoadBBS.CMD", false, 1, ""},
        EmptyFile{"DataFile", "CID.DAT", false, 1, ""},
        EmptyFile{"BbsNumberFile", "bbsnum.dat", true, 2, ""},
        EmptyFile{"CidDataFile", "CID.DAT", true, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultTest, EmptyConfigurationRunsOnDefaultsInTheWorkingDirectory) {
  board.dir().write("Vantry.CFG", "");

  ProcessResult result =
      runProcess(kProgram, {"-C" + board.configPath()}, board.dir().path());

  EXPECT_EQ(result.code, 4);
  EXPECT_THAT(result.err, HasSubstr("\a !ERROR: Could not access mailer logfile \"\"\n"));
  EXPECT_THAT(result.out, HasSubstr(" +Unknown User - NO AUTO-LOGIN/NO AUTO-PASSWORD\n"));
  // The default outputs, relative to the working directory.
  EXPECT_EQ(batchWithoutStamp(board.dir().read("LoadBBS.CMD")),
            "@ECHO off\r\n      \r\n");
  EXPECT_EQ(board.dir().read("CID.DAT"), "Error\r\n");
  EXPECT_FALSE(board.dir().exists("vantry.log"));
}

}  // namespace
}  // namespace vantry::testing
