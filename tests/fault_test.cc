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
#include <iterator>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_board.h"
#include "support/user_record.h"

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

bool isFifo(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// A character device at a name of the board's own: as root a private node
// like /dev/null is made in `dir`, so the machine's own device is never at
// stake; otherwise /dev/null itself, which a non-root run cannot remove
// anyway.
std::string deviceNode(const TempDir& dir) {
  std::string node = dir.file("device");
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    int fd = ::open(node.c_str(), O_WRONLY);
    if (fd >= 0) {
      ::close(fd);
      return node;
    }
    ::unlink(node.c_str());  // a file system mounted without devices
  }
  return "/dev/null";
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
// under a regular file, a directory, a device or a FIFO in the file's place.
// None of them is ever written to, renamed over or removed.

enum class Blocker { UnderRegularFile, Directory, Device, Fifo };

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
    case Blocker::Device:
      target = deviceNode(board.dir());
      break;
    case Blocker::Fifo:
      target = board.path("outpipe");
      ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
      break;
  }
  board.set(c.key, target);

  ChildOptions watchdog;
  watchdog.timeLimitMs = 20000;
  ProcessResult result = board.run(kProgram, {}, watchdog);

  EXPECT_FALSE(result.timedOut) << "the run waited on " << target;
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
    case Blocker::Device:
      EXPECT_TRUE(isCharDevice(target)) << "the device was removed";
      break;
    case Blocker::Fifo:
      EXPECT_TRUE(isFifo(target)) << "the FIFO was removed";
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachOutput, UnwritableOutputTest,
    ::testing::Values(
        UnwritableOutput{"BatchUnderRegularFile", "BATCH", Blocker::UnderRegularFile},
        UnwritableOutput{"BatchIsDirectory", "BATCH", Blocker::Directory},
        UnwritableOutput{"BatchIsDevice", "BATCH", Blocker::Device},
        UnwritableOutput{"BatchIsFifo", "BATCH", Blocker::Fifo},
        UnwritableOutput{"DataUnderRegularFile", "OUTPUT", Blocker::UnderRegularFile},
        UnwritableOutput{"DataIsDirectory", "OUTPUT", Blocker::Directory},
        UnwritableOutput{"DataIsDevice", "OUTPUT", Blocker::Device},
        UnwritableOutput{"DataIsFifo", "OUTPUT", Blocker::Fifo}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up while the outputs are written (a file-size limit
// on the run): a half-written file must not stay for the mailer to run or
// verification to read, nor may the earlier caller's, nor a new file
// beside the name.
struct FullDisk {
  const char* name;
  long long limit;
  bool dataFits;  // the data file is shorter than the batch file
};

class FullDiskTest : public FaultTest,
                     public ::testing::WithParamInterface<FullDisk> {};

TEST_P(FullDiskTest, OutputsCutShortAreNotLeftBehind) {
  const FullDisk& c = GetParam();
  board.dir().write("LoadBBS.CMD", "@ECHO off\r\n      max.exe \"-jEarlier Caller;Y;old;\"\r\n");
  board.dir().write("CID.DAT", "905-555-0000\r\n");
  board.unset("VANTRYCIDLOG");
  ChildOptions smallDisk;
  smallDisk.fileSizeLimit = c.limit;

  ProcessResult result = board.run(kProgram, {}, smallDisk);

  EXPECT_EQ(result.code, 1);
  EXPECT_THAT(result.err,
              HasSubstr(alert("!ERROR: BBS batch file " +
                              inQuotes(board.path("LoadBBS.CMD")) +
                              " could not be modified")));
  EXPECT_FALSE(board.dir().exists("LoadBBS.CMD"));
  const std::string dataError = alert(
      "!ERROR: Could not modify CID datafile " + inQuotes(board.path("CID.DAT")));
  if (c.dataFits) {
    EXPECT_THAT(result.err, Not(HasSubstr(dataError)));
    EXPECT_EQ(board.dir().read("CID.DAT"), "416-555-1234\r\n");
  } else {
    EXPECT_THAT(result.err, HasSubstr(dataError));
    EXPECT_FALSE(board.dir().exists("CID.DAT"));
  }
  for (const auto& entry : std::filesystem::directory_iterator(board.dir().path())) {
    EXPECT_NE(entry.path().filename().string().front(), '.')
        << "left beside the outputs: " << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachSize, FullDiskTest,
    ::testing::Values(FullDisk{"BatchFileOnly", 40, true},
                      FullDisk{"BothFiles", 8, false}),
    [](const auto& info) { return std::string(info.param.name); });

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
  // A batch file that can be neither replaced nor rewritten still holds
  // the earlier caller's login: the run ends with 0, so the event script
  // starts the BBS plainly and never runs it.
  EXPECT_EQ(result.code, immutable ? 0 : 1);
  if (immutable) {
    EXPECT_THAT(result.err, HasSubstr(alert("!ERROR: BBS batch file " +
                                            inQuotes(name) +
                                            " could not be modified")));
    EXPECT_THAT(result.err,
                HasSubstr(alert("!ERROR: BBS batch file " + inQuotes(name) +
                                " of an earlier call cannot be replaced: ending "
                                "with exit code 0, start the BBS plainly")));
  }
  EXPECT_EQ(board.dir().read("CID.DAT"), "416-555-1234\r\n");
  if (immutable) {
    // Nothing can remove it either; it keeps the earlier call's content.
    EXPECT_EQ(board.dir().read("LoadBBS.CMD"), earlier);
  } else {
    // The directory is writable: the earlier caller's file is removed and
    // this call's takes its name.
    EXPECT_EQ(batch(), batchWith(TestBoard::commandWithPassword()));
  }
}

// The outputs' directory takes no new file and lets nothing be removed:
// another account's directory (the run as nobody in root's 0755 directory)
// or a read-only mount. A file of the run's own account is rewritten in
// place; where that fails too, the earlier call's file stands and the run
// ends with exit code 0. After a run ending with 1 to 5 each name holds
// this run's file or nothing.
struct StuckOutputs {
  const char* name;
  bool readOnlyMount;     // else the run is nobody in root's directory
  bool earlierFiles;      // the earlier call's files stand at both names
  bool ownedByRun;        // they belong to the run's account
  int code;
  bool rewritten;         // this run's content at both names
};

class StuckOutputTest : public FaultTest,
                        public ::testing::WithParamInterface<StuckOutputs> {};

// True when an account without rights of its own can reach `path`: every
// directory above it lets others pass.
bool othersCanReach(const std::string& path) {
  std::string dir = path;
  for (std::size_t slash = dir.rfind('/'); slash != std::string::npos && slash > 0;
       slash = dir.rfind('/')) {
    dir.resize(slash);
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

TEST_P(StuckOutputTest, EachNameHoldsThisRunsFileOrTheRunEndsWithZero) {
  const StuckOutputs& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to change owners and mounts";
  if (!c.readOnlyMount && (!othersCanReach(kProgram) || !othersCanReach(VCID_PATH))) {
    GTEST_SKIP() << "nobody cannot reach the programs in " << kProgram;
  }
  constexpr uid_t kNobody = 65534;
  const std::string earlierBatch = "@ECHO off\r\n      max.exe \"-jMary Major;Y;MARYM55;\"\r\n";
  const std::string earlierData = "905-555-0000\r\n";
  // The outputs in a directory of their own; everything else stays put.
  const std::string outDir = board.path("out");
  ASSERT_EQ(::mkdir(outDir.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(board.dir().path().c_str(), 0755), 0);
  board.set("BATCH", outDir + "/LoadBBS.CMD");
  board.set("OUTPUT", outDir + "/CID.DAT");
  ChildOptions options;
  if (c.readOnlyMount) {
    options.readOnlyDirectory = outDir;
  } else {
    options.runAsUid = static_cast<int>(kNobody);
    // The log stays writable for nobody.
    board.dir().write("vantry.log", "");
    ASSERT_EQ(::chown(board.path("vantry.log").c_str(), kNobody, kNobody), 0);
  }
  if (c.earlierFiles) {
    for (const auto& [file, text] : {std::pair{"LoadBBS.CMD", earlierBatch},
                                     std::pair{"CID.DAT", earlierData}}) {
      const std::string path = board.dir().write(std::string("out/") + file, text);
      ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
      if (c.ownedByRun && !c.readOnlyMount) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
      }
    }
  }

  // vcid config, run the same way, tells beforehand what the run meets.
  board.dir().write("Vantry.CFG", board.configText());
  ProcessResult checked = runProcess(VCID_PATH, {"config", "-C", board.configPath()},
                                     board.dir().path(), options);
  ProcessResult result = board.run(kProgram, {}, options);
  if (result.code == kNoPrivateMount) GTEST_SKIP() << "no private mount namespace";
  if (c.earlierFiles) {
    EXPECT_THAT(checked.out,
                HasSubstr(c.rewritten ? "its directory cannot be written: rewritten "
                                        "in place by every run"
                                      : "cannot be replaced: its directory cannot be "
                                        "written nor the file itself"));
  } else {
    EXPECT_THAT(checked.out, HasSubstr("missing, and its directory cannot be written"));
  }

  EXPECT_EQ(result.code, c.code) << result.out << result.err;
  const std::string batchName = outDir + "/LoadBBS.CMD";
  const std::string dataName = outDir + "/CID.DAT";
  if (!c.earlierFiles) {
    EXPECT_FALSE(exists(batchName));
    EXPECT_FALSE(exists(dataName));
    EXPECT_THAT(result.err, HasSubstr(alert("!ERROR: BBS batch file " +
                                            inQuotes(batchName) +
                                            " could not be modified")));
  } else if (c.rewritten) {
    EXPECT_EQ(batchWithoutStamp(board.dir().read("out/LoadBBS.CMD")),
              batchWith(TestBoard::commandWithPassword()));
    EXPECT_EQ(board.dir().read("out/CID.DAT"), "416-555-1234\r\n");
    // Rewritten, not replaced: the same owner, and the batch file narrowed
    // to its owner, since it now holds a password.
    struct stat info {};
    ASSERT_EQ(::lstat(batchName.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::lstat(dataName.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_THAT(result.err, Not(HasSubstr("ERROR")));
  } else {
    EXPECT_EQ(board.dir().read("out/LoadBBS.CMD"), earlierBatch);
    EXPECT_EQ(board.dir().read("out/CID.DAT"), earlierData);
    for (const auto& [what, name] : {std::pair{"BBS batch file", batchName},
                                     std::pair{"CID datafile", dataName}}) {
      EXPECT_THAT(result.err,
                  HasSubstr(alert(std::string("!ERROR: ") + what + " " +
                                  inQuotes(name) +
                                  " of an earlier call cannot be replaced: ending "
                                  "with exit code 0, start the BBS plainly")));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, StuckOutputTest,
    ::testing::Values(
        StuckOutputs{"OtherOwnersDirectoryOwnFiles", false, true, true, 1, true},
        StuckOutputs{"OtherOwnersDirectoryOtherOwnersFiles", false, true, false, 0,
                     false},
        StuckOutputs{"OtherOwnersDirectoryNoFiles", false, false, false, 1, false},
        StuckOutputs{"ReadOnlyMount", true, true, true, 0, false},
        StuckOutputs{"ReadOnlyMountNoFiles", true, false, false, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The activity log misbehaving.

// A log that takes no line (a full disk, as a file-size limit below the
// log's size makes it), or a device that keeps none (/dev/null, a sysop's
// way to keep no log): no warning, and echoes and outputs as usual.
struct LogSink {
  const char* name;
  bool fullDisk;  // else /dev/null
};

class LogSinkTest : public FaultTest,
                    public ::testing::WithParamInterface<LogSink> {};

TEST_P(LogSinkTest, KeepsEchoesAndOutputs) {
  const std::string earlier(300, 'x');
  std::string device;
  ChildOptions options;
  if (GetParam().fullDisk) {
    board.dir().write("vantry.log", earlier);
    options.fileSizeLimit = 200;  // the outputs fit, no log line does
  } else {
    device = "/dev/null";
    board.set("VANTRYCIDLOG", device);
  }
  board.set("PHONELIST", board.path("gone.lst"));  // one alert echo as well

  ProcessResult result = board.run(kProgram, {"-D"}, options);

  EXPECT_EQ(result.code, 1);
  EXPECT_THAT(result.err, Not(HasSubstr("Could not access VANTRYP logfile")));
  EXPECT_THAT(result.out,
              HasSubstr(" +John Smith - AUTO-LOGIN/AUTO-PASSWORD\n"));
  EXPECT_THAT(result.out, HasSubstr(" #Writing BBS batch file "));
  EXPECT_THAT(result.err,
              HasSubstr(alert("*WARNING: Could not access phonelist " +
                              inQuotes(board.path("gone.lst")))));
  EXPECT_EQ(batch(), batchWith(TestBoard::commandWithPassword()));
  EXPECT_EQ(board.dir().read("CID.DAT"), "416-555-1234\r\n");
  if (GetParam().fullDisk) {
    EXPECT_EQ(log(), earlier);
  } else {
    EXPECT_TRUE(isCharDevice(device));
  }
}

INSTANTIATE_TEST_SUITE_P(EachSink, LogSinkTest,
                         ::testing::Values(LogSink{"FullDisk", true},
                                           LogSink{"NullDevice", false}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// A FIFO at any name a run opens, with no writer or with a writer that
// never writes: the run never waits on it. An input there counts as a file
// that cannot be opened, an output is refused, and the FIFO stays.
struct FifoAt {
  const char* name;
  const char* key;  // "CONFIG" for the configuration file itself
  bool verify;
  int code;
  const char* message;  // <name> follows, quoted where `quoted`
  bool quoted;
  const char* after = "";  // the message's text after the name
};

class FifoTest : public FaultTest, public ::testing::WithParamInterface<FifoAt> {};

TEST_P(FifoTest, RunNeverWaits) {
  const FifoAt& c = GetParam();
  board.dir().write("bbsnum.dat", "416-555-1234\r\n");
  board.dir().write("CID.DAT", "416-555-1234\r\n");
  const std::string fifo = board.path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const bool config = std::string(c.key) == "CONFIG";
  if (!config) board.set(c.key, fifo);

  for (bool writer : {false, true}) {
    SCOPED_TRACE(writer ? "a writer that never writes" : "no writer");
    // Holding both ends makes the test a writer that never writes, without
    // waiting itself.
    const int held = writer ? ::open(fifo.c_str(), O_RDWR) : -1;
    ChildOptions watchdog;
    watchdog.timeLimitMs = 20000;
    std::vector<std::string> args;
    if (c.verify) args.push_back("-V");
    ProcessResult result =
        config ? runProcess(kProgram, {"-C" + fifo}, board.dir().path(), watchdog)
               : board.run(kProgram, args, watchdog);
    if (held >= 0) ::close(held);

    EXPECT_FALSE(result.timedOut) << "the run waited on the FIFO";
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.code, c.code);
    const std::string shown = c.quoted ? inQuotes(fifo) : fifo;
    EXPECT_THAT(result.err, HasSubstr(c.message + shown + c.after + "\n"));
    EXPECT_TRUE(isFifo(fifo));
  }
}

// The files the program reads: a FIFO or a terminal at any of them.
const FifoAt INPUTS[] = {
    {"Configuration", "CONFIG", false, 0, "\a !ERROR: Could not access configfile ", true},
    {"MailerLog", "MAILERLOGFILE", false, 4, " !ERROR: Could not access mailer logfile ", true},
    {"PhoneList", "PHONELIST", false, 1, " *WARNING: Could not access phonelist ", true},
    {"UserFile", "USER_BBS", false, 4, " !ERROR: Could not access BBS userfile ", true},
    {"BbsNumberFile", "BBSNUMBER", true, 0, " !ERROR: Could not access BBSNumberfile ", true},
    {"VerifiedDataFile", "OUTPUT", true, 0, " !ERROR: Could not access CID DataFile ", true}};

// The files the program writes.
const FifoAt OUTPUTS[] = {
    {"ActivityLog", "VANTRYCIDLOG", false, 1, " *WARNING: Could not access VANTRYP logfile ",
     false},
    {"BatchFile", "BATCH", false, 1, " !ERROR: BBS batch file ", true, " could not be modified"},
    {"DataFile", "OUTPUT", false, 1, " !ERROR: Could not modify CID datafile ", true},
    {"FlagFile", "OK_VALIDATION", true, 1, " !ERROR: Could not create flagfile ", false}};

std::vector<FifoAt> inputsAndOutputs() {
  std::vector<FifoAt> all(std::begin(INPUTS), std::end(INPUTS));
  all.insert(all.end(), std::begin(OUTPUTS), std::end(OUTPUTS));
  return all;
}

INSTANTIATE_TEST_SUITE_P(EachName, FifoTest, ::testing::ValuesIn(inputsAndOutputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal at an input name: nobody types on it, so it counts as a file
// that cannot be opened, as a FIFO does, and the run never waits on it.
class TerminalTest : public FaultTest, public ::testing::WithParamInterface<FifoAt> {};

TEST_P(TerminalTest, RunNeverWaits) {
  const FifoAt& c = GetParam();
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    if (master >= 0) ::close(master);
    GTEST_SKIP() << "no pseudo-terminal";
  }
  const std::string terminal = ::ptsname(master);
  board.dir().write("bbsnum.dat", "416-555-1234\r\n");
  board.dir().write("CID.DAT", "416-555-1234\r\n");
  const bool config = std::string(c.key) == "CONFIG";
  if (!config) board.set(c.key, terminal);
  ChildOptions watchdog;
  watchdog.timeLimitMs = 20000;
  std::vector<std::string> args;
  if (c.verify) args.push_back("-V");
  ProcessResult result =
      config ? runProcess(kProgram, {"-C", terminal}, board.dir().path(), watchdog)
             : board.run(kProgram, args, watchdog);
  ::close(master);

  EXPECT_FALSE(result.timedOut) << "the run waited on the terminal";
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.code, c.code);
  EXPECT_THAT(result.err, HasSubstr(c.message + inQuotes(terminal) + "\n"));
}

INSTANTIATE_TEST_SUITE_P(EachInput, TerminalTest, ::testing::ValuesIn(INPUTS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Links planted at the output names by another account. The file a link
// leads to (a root-only file here) is never created, truncated or written:
// the batch file, the data file and the flag file take the name themselves
// (the link is removed first); the log is refused.

enum class Link { Symbolic, Hard };

struct LinkAt {
  const char* name;
  const char* key;
  Link link;
  bool verify;
  const char* refusal;  // "" when the run replaces the name; else the
                        // message, the name following unquoted
};

class LinkAtOutputTest : public FaultTest,
                         public ::testing::WithParamInterface<LinkAt> {};

TEST_P(LinkAtOutputTest, TargetNeverWrittenThrough) {
  const LinkAt& c = GetParam();
  board.dir().write("bbsnum.dat", "416-555-1234\r\n");
  if (c.verify) board.dir().write("CID.DAT", "416-555-1234\r\n");
  const std::string secret = "root's own file\n";
  const std::string target = board.dir().write("target", secret);
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const std::string name = board.path("planted");
  if (c.link == Link::Symbolic) {
    ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
  } else {
    ASSERT_EQ(::link(target.c_str(), name.c_str()), 0);
  }
  board.set(c.key, name);

  ProcessResult result =
      board.run(kProgram, c.verify ? std::vector<std::string>{"-V"}
                                   : std::vector<std::string>{});

  EXPECT_EQ(result.code, 1) << result.err;
  EXPECT_EQ(board.dir().read("target"), secret);
  struct stat info {};
  ASSERT_EQ(::lstat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  if (*c.refusal != '\0') {
    EXPECT_THAT(result.err, HasSubstr(alert(c.refusal + name)));
    return;
  }
  // This run's own file now stands at the name.
  ASSERT_EQ(::lstat(name.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_nlink, 1u);
  if (std::string(c.key) == "BATCH") {
    EXPECT_EQ(batchWithoutStamp(board.dir().read("planted")),
              batchWith(TestBoard::commandWithPassword()));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  } else if (c.verify) {
    // The earlier flag goes first, link and all; the agreeing numbers make
    // a new, empty one.
    EXPECT_EQ(board.dir().read("planted"), "");
  } else {
    EXPECT_EQ(board.dir().read("planted"), "416-555-1234\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachOutput, LinkAtOutputTest,
    ::testing::Values(
        LinkAt{"BatchSymbolic", "BATCH", Link::Symbolic, false, ""},
        LinkAt{"BatchHard", "BATCH", Link::Hard, false, ""},
        LinkAt{"DataSymbolic", "OUTPUT", Link::Symbolic, false, ""},
        LinkAt{"DataHard", "OUTPUT", Link::Hard, false, ""},
        LinkAt{"LogSymbolic", "VANTRYCIDLOG", Link::Symbolic, false,
               "*WARNING: Could not access VANTRYP logfile "},
        LinkAt{"LogHard", "VANTRYCIDLOG", Link::Hard, false,
               "*WARNING: Could not access VANTRYP logfile "},
        LinkAt{"FlagSymbolic", "OK_VALIDATION", Link::Symbolic, true, ""},
        LinkAt{"FlagHard", "OK_VALIDATION", Link::Hard, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A run that does not finish leaves no earlier answer: the earlier caller's
// batch file and data file, or the earlier confirmation of a verification,
// are gone before the run can be stopped. The run is killed at its first
// log line, as a full file system's size limit kills it (SIGXFSZ).

TEST_F(FaultTest, RunKilledMidScanLeavesNoBatchFile) {
  for (const bool verify : {false, true}) {
    SCOPED_TRACE(verify ? "verification" : "normal run");
    board.dir().write("LoadBBS.CMD",
                      "@ECHO off\r\n      max.exe \"-jJohn Doe;Y;secret;\"\r\n");
    board.dir().write("CID.DAT", "416-555-1234\r\n");
    board.dir().write("bbsnum.dat", "416-555-1234\r\n");
    board.dir().write("cidok.flg", "");
    board.set("OK_VALIDATION", board.path("cidok.flg"));
    board.dir().write("vantry.log", std::string(300, 'x') + "\r\n");
    ChildOptions killed;
    killed.fileSizeLimit = 100;  // the log is past it already
    killed.fileSizeLimitKills = true;

    ProcessResult result =
        board.run(kProgram, verify ? std::vector<std::string>{"-V"}
                                   : std::vector<std::string>{},
                  killed);

    EXPECT_EQ(result.signal, SIGXFSZ) << result.out << result.err;
    if (verify) {
      EXPECT_FALSE(board.dir().exists("cidok.flg"));
      EXPECT_TRUE(board.dir().exists("LoadBBS.CMD"));
      EXPECT_TRUE(board.dir().exists("CID.DAT"));  // it reads it
    } else {
      EXPECT_FALSE(board.dir().exists("LoadBBS.CMD"));
      EXPECT_FALSE(board.dir().exists("CID.DAT"));
      EXPECT_TRUE(board.dir().exists("cidok.flg"));
    }
  }
}

// The earlier call's outputs go whatever this run's outcome, links among
// them (never what they lead to); a verification run keeps the data file
// it reads.
TEST_F(FaultTest, EarlierOutputsGoOnlyInANormalRun) {
  const std::string target = board.dir().write("target", "kept\n");
  board.dir().write("LoadBBS.CMD", "@ECHO off\r\n      max.exe \"-jJohn Doe;Y;secret;\"\r\n");
  ASSERT_EQ(::symlink(target.c_str(), board.path("CID.DAT").c_str()), 0);
  board.set("MAILERLOGFILE", board.path("gone.log"));
  board.set("BATCH", board.path("gone/LoadBBS.CMD"));
  board.set("OUTPUT", board.path("gone/CID.DAT"));

  ProcessResult verification = board.run(kProgram, {"-V"});
  EXPECT_TRUE(std::filesystem::is_symlink(board.path("CID.DAT")));

  board.set("BATCH", board.path("LoadBBS.CMD"));
  board.set("OUTPUT", board.path("CID.DAT"));
  board.set("VANTRYCIDLOG", board.path("gone/vantry.log"));
  board.dir().write("bbsnum.dat", "416-555-1234\r\n");
  verification = board.run(kProgram, {"-V"});
  EXPECT_EQ(verification.code, 2) << verification.err;
  EXPECT_TRUE(board.dir().exists("LoadBBS.CMD"));
  EXPECT_TRUE(std::filesystem::is_symlink(board.path("CID.DAT")));

  ProcessResult normal = board.run(kProgram);
  EXPECT_EQ(normal.code, 4);
  EXPECT_EQ(batch(), batchWith(TestBoard::commandPlain()));
  EXPECT_FALSE(std::filesystem::is_symlink(board.path("CID.DAT")));
  EXPECT_EQ(board.dir().read("CID.DAT"), "Error\r\n");
  EXPECT_EQ(board.dir().read("target"), "kept\n");
}

// A mailer that appends as fast as it can all through the run: the scan
// stops at the size the log had when it was opened, so the run ends while
// the mailer is still writing. The block has left the tail by then.
TEST_F(FaultTest, MailerLogGrowingFasterThanReadStillEnds) {
  const std::string mailerLog = board.path("mailer.log");
  std::string noise;
  while (noise.size() < 1 << 20) {
    noise += ": 02 Apr 12:31:01 BINK " + std::string(200, 'x') + "\r\n";
  }
  constexpr std::size_t kMostBytes = std::size_t{256} << 20;
  std::atomic<bool> done = false;
  std::thread mailer([&] {
    int fd = ::open(mailerLog.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return;
    std::size_t written = 0;
    while (!done && written < kMostBytes) {
      const ssize_t n = ::write(fd, noise.data(), noise.size());
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  ChildOptions watchdog;
  watchdog.timeLimitMs = 60000;
  ProcessResult result = board.run(kProgram, {}, watchdog);
  done = true;
  mailer.join();

  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.code, 4) << "the block lies before the noise";
  EXPECT_THAT(result.err, HasSubstr(" *ERROR: No CID data found within "));
}

// ---------------------------------------------------------------------------
// Modes that do not depend on the umask: under umask 000 no file a run
// creates is writable by others, and the batch file, which may hold a
// password, is its owner's alone.

TEST_F(FaultTest, ModesUnderAnOpenUmask) {
  ChildOptions openUmask;
  openUmask.umask = 0;
  board.dir().write("bbsnum.dat", "416-555-1234\r\n");

  ProcessResult normal = board.run(kProgram, {}, openUmask);
  ASSERT_EQ(normal.code, 1) << normal.err;
  ProcessResult verification = board.run(kProgram, {"-V"}, openUmask);
  ASSERT_EQ(verification.code, 1) << verification.err;

  struct Expected {
    const char* file;
    mode_t mode;
  };
  for (const Expected& e : {Expected{"LoadBBS.CMD", 0600}, Expected{"CID.DAT", 0644},
                            Expected{"vantry.log", 0644}, Expected{"cidok.flg", 0644}}) {
    SCOPED_TRACE(e.file);
    struct stat info {};
    ASSERT_EQ(::lstat(board.path(e.file).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, e.mode);
  }
}

// ---------------------------------------------------------------------------
// Text that talks to the terminal: a user name and city holding escape
// sequences and CR LF, shown on the console and written to the log with
// every control character spelt out, so neither the sysop's terminal nor
// the log takes them as commands or as a line of their own.

class ControlTextTest : public FaultTest,
                        public ::testing::WithParamInterface<bool> {};

TEST_P(ControlTextTest, ShownInCaretNotation) {
  const std::string forged = "+ 01 Jan 00:00:00 VCID x";
  const std::string name = "Evil\x1B[2J\r\n" + forged;
  board.dir().write("user.bbs",
                    userFileBytes({{.name = name,
                                    .city = "\x1B]0;owned\x07Town\x82",
                                    .phone = "416-555-1234",
                                    .password = "pw",
                                    .lastCallDate = dosDate(2026, 3, 20),
                                    .privilege = 20}}));
  std::vector<std::string> args;
  if (GetParam()) args.push_back("-D");

  const ProcessResult result = board.run(kProgram, args);

  const std::string shownName = "Evil^[[2J^M^J" + forged;
  EXPECT_THAT(result.out, HasSubstr(" +" + shownName + " - "));
  if (!GetParam()) {
    EXPECT_THAT(result.out, HasSubstr(" :Match with " + shownName +
                                      " #1 (^[]0;owned^GTown\x82)\n"));
  }
  const std::string logText = log();
  EXPECT_THAT(logText, HasSubstr("VCID " + shownName + " - "));
  for (const std::string* text : {&result.out, &result.err, &logText}) {
    EXPECT_EQ(text->find('\x1B'), std::string::npos) << *text;
    EXPECT_EQ(text->find("\n" + forged), std::string::npos) << "a forged line";
    EXPECT_EQ(text->find("\r\n" + forged), std::string::npos) << "a forged line";
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDebug, ControlTextTest, ::testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "Debug" : "Plain");
                         });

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

// The command line and the configuration as a sysop may write them: "-C"
// with the file name as the next argument is read like "-CFILE"; a line
// too long to read makes the whole configuration an error, exit code 0
// with nothing touched, as for one that cannot be opened, since the keys
// after it would silently keep their defaults (BATCH among them).
TEST_F(FaultTest, ConfigurationNamedWithASpaceOrNotReadWhole) {
  const std::string earlier = "@ECHO off\r\n      max.exe \"-jJohn Doe;Y;secret;\"\r\n";
  board.set("BATCH", board.path("LoadBBS.sh"));
  board.dir().write("LoadBBS.sh", earlier);
  board.dir().write("LoadBBS.CMD", earlier);
  const std::string config = board.dir().write("Vantry.CFG", board.configText());

  ProcessResult spaced = runProcess(kProgram, {"-C", config}, board.dir().path());
  EXPECT_EQ(spaced.code, 1) << spaced.out << spaced.err;
  EXPECT_THAT(spaced.out, Not(HasSubstr("What?!?")));
  EXPECT_EQ(batchWithoutStamp(board.dir().read("LoadBBS.sh")),
            batchWith(TestBoard::commandWithPassword()));

  board.dir().write("LoadBBS.sh", earlier);
  const std::string logBefore = log();
  const std::string text = board.dir().read("Vantry.CFG");
  board.dir().write("Vantry.CFG", "; " + std::string(600, '=') + "\r\n" + text);
  ProcessResult cut = runProcess(kProgram, {"-C", config}, board.dir().path());
  EXPECT_EQ(cut.code, 0);
  EXPECT_EQ(cut.err, "\nVantry-CID/2 - BBS-CID Interface Version 1.01\n\n\a !ERROR: "
                     "Could not read configfile " + inQuotes(config) +
                     ": line 1 is longer than 509 characters\n");
  EXPECT_EQ(board.dir().read("LoadBBS.sh"), earlier);
  EXPECT_EQ(board.dir().read("LoadBBS.CMD"), earlier);
  EXPECT_EQ(log(), logBefore);
}

// A log torn inside a line by a full disk: the next run starts its first
// line on a new line instead of gluing it onto the torn one.
TEST_F(FaultTest, TornLogLineIsEndedByTheNextRun) {
  board.dir().write("vantry.log", "");
  ChildOptions full;
  full.fileSizeLimit = 20;  // part of the first line fits
  ProcessResult torn = board.run(kProgram, {}, full);
  EXPECT_EQ(torn.code, 1) << torn.err;
  const std::string cut = log();
  ASSERT_EQ(cut.size(), 20u);
  ASSERT_EQ(cut.find('\n'), std::string::npos);

  ProcessResult next = board.run(kProgram);
  EXPECT_EQ(next.code, 1) << next.err;
  const std::string after = log();
  EXPECT_EQ(after.substr(0, 22), cut + "\r\n");
  EXPECT_EQ(after.substr(22, 1), "#");  // a whole line of its own
}

}  // namespace
}  // namespace vantry::testing
