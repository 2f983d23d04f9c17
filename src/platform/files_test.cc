#include "platform/files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::TempDir;

// What can stand at a file's name.
enum class Kind { Missing, Regular, Empty, Directory, Fifo, Socket, NullDevice,
                  LinkToRegular, DanglingLink, HardLinked };

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Missing: return "Missing";
    case Kind::Regular: return "Regular";
    case Kind::Empty: return "Empty";
    case Kind::Directory: return "Directory";
    case Kind::Fifo: return "Fifo";
    case Kind::Socket: return "Socket";
    case Kind::NullDevice: return "NullDevice";
    case Kind::LinkToRegular: return "LinkToRegular";
    case Kind::DanglingLink: return "DanglingLink";
    case Kind::HardLinked: return "HardLinked";
  }
  return "";
}

constexpr char kVictimText[] = "another account's file\n";

// Puts `kind` at "name" in `dir`; a link or hard link leads to "victim",
// which holds kVictimText. Returns the path of "name".
std::string make(const TempDir& dir, Kind kind) {
  const std::string name = dir.file("name");
  const std::string victim = dir.write("victim", kVictimText);
  switch (kind) {
    case Kind::Missing: break;
    case Kind::Regular: dir.write("name", "old text\n"); break;
    case Kind::Empty: dir.write("name", ""); break;
    case Kind::Directory: std::filesystem::create_directory(name); break;
    case Kind::Fifo: EXPECT_EQ(::mkfifo(name.c_str(), 0600), 0); break;
    case Kind::Socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      struct sockaddr_un address {};
      address.sun_family = AF_UNIX;
      EXPECT_LT(name.size(), sizeof address.sun_path);
      std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
      EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ::close(fd);
      break;
    }
    case Kind::NullDevice: EXPECT_EQ(::symlink("/dev/null", name.c_str()), 0); break;
    case Kind::LinkToRegular: EXPECT_EQ(::symlink(victim.c_str(), name.c_str()), 0); break;
    case Kind::DanglingLink:
      EXPECT_EQ(::symlink(dir.file("nowhere").c_str(), name.c_str()), 0);
      break;
    case Kind::HardLinked: EXPECT_EQ(::link(victim.c_str(), name.c_str()), 0); break;
  }
  return name;
}

mode_t fileType(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

mode_t permissions(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Every entry of the directory but the victim and the name itself: a new
// file left over would show here.
std::vector<std::string> leftovers(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "victim" && name != "name") names.push_back(name);
  }
  return names;
}

// The umask for one test; the old one comes back at the end.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Opening a FIFO would wait for a writer: each open must come back at once.
class FastTimer {
 public:
  bool fast() const {
    return std::chrono::steady_clock::now() - start_ < std::chrono::seconds(2);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// ---------------------------------------------------------------------------
// Inputs.

struct InputCase {
  Kind kind;
  bool opens;
  std::int64_t size;  // the regular size reported; -1 for a device
  const char* text;   // what reading it gives
};

// Named for the test's report: printing the case's raw bytes would read its
// padding, which memory checkers rightly flag.
void PrintTo(const InputCase& c, std::ostream* out) { *out << kindName(c.kind); }

class InputKindTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputKindTest, OpensWithoutWaitingOrRefuses) {
  const InputCase& c = GetParam();
  TempDir dir;
  const std::string name = make(dir, c.kind);
  FastTimer timer;

  std::int64_t size = 12345;
  const int fd = openInputFile(name, &size);
  EXPECT_EQ(fd >= 0, c.opens);
  if (fd >= 0) {
    EXPECT_EQ(size, c.size);
    // A device stays non-blocking: a read that would wait fails instead.
    if (size < 0) {
      EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "made blocking";
    }
    ::close(fd);
  }
  InputFile in(name);
  EXPECT_EQ(in.isOpen(), c.opens);
  EXPECT_EQ(in.fail(), !c.opens);
  std::string text;
  char ch;
  while (in.get(ch)) text.push_back(ch);
  EXPECT_EQ(text, c.text);
  EXPECT_TRUE(timer.fast());
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, InputKindTest,
    ::testing::Values(InputCase{Kind::Regular, true, 9, "old text\n"},
                      InputCase{Kind::Empty, true, 0, ""},
                      InputCase{Kind::LinkToRegular, true, 23, kVictimText},
                      InputCase{Kind::NullDevice, true, -1, ""},
                      InputCase{Kind::Missing, false, -1, ""},
                      InputCase{Kind::DanglingLink, false, -1, ""},
                      InputCase{Kind::Directory, false, -1, ""},
                      InputCase{Kind::Fifo, false, -1, ""},
                      InputCase{Kind::Socket, false, -1, ""}),
    [](const auto& info) { return std::string(kindName(info.param.kind)); });

TEST(InputFileTest, EmptyNameNeverOpens) {
  EXPECT_EQ(openInputFile(""), -1);
  InputFile in("");
  EXPECT_FALSE(in.isOpen());
  EXPECT_TRUE(in.fail());
}

// A writer that keeps appending cannot keep the reader going: the file
// ends where it ended at the open.
TEST(InputFileTest, EndsAtTheSizeItHadWhenOpened) {
  TempDir dir;
  const std::string path = dir.write("grows", "first line\n");
  InputFile in(path);
  ASSERT_TRUE(in.isOpen());
  const int writer = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  const std::string more(200000, 'x');
  ASSERT_EQ(::write(writer, more.data(), more.size()),
            static_cast<ssize_t>(more.size()));
  ::close(writer);

  in.seekg(0, std::ios::end);
  EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 11);
  in.seekg(0, std::ios::beg);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "first line\n");
}

// Positions beyond one buffer, steps back across a buffer's first byte,
// and large reads straight into the caller's memory.
TEST(InputFileTest, PositionsAndReadsAcrossBuffers) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 300000; ++i) content.push_back(static_cast<char>('a' + i % 26));
  const std::string path = dir.write("big", content);
  InputFile in(path);
  ASSERT_TRUE(in.isOpen());

  in.seekg(0, std::ios::end);
  EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 300000);

  for (std::streamoff at : {std::streamoff(0), std::streamoff(65535),
                            std::streamoff(65536), std::streamoff(299999),
                            std::streamoff(100)}) {
    SCOPED_TRACE(at);
    in.clear();
    in.seekg(at, std::ios::beg);
    EXPECT_EQ(in.get(), content[static_cast<std::size_t>(at)]);
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), at + 1);
  }

  // Read up to a buffer's end, then step back over its last byte and past
  // the first byte of the next buffer.
  in.clear();
  in.seekg(0, std::ios::beg);
  std::string first(65536, '\0');
  in.read(first.data(), 65536);
  EXPECT_EQ(first, content.substr(0, 65536));
  EXPECT_EQ(in.get(), content[65536]);
  EXPECT_TRUE(in.unget());
  EXPECT_TRUE(in.unget());
  EXPECT_EQ(in.get(), content[65535]);

  // One read larger than a buffer.
  in.seekg(1000, std::ios::beg);
  std::string large(200000, '\0');
  in.read(large.data(), 200000);
  EXPECT_EQ(in.gcount(), 200000);
  EXPECT_EQ(large, content.substr(1000, 200000));
  std::string rest(500000, '\0');
  in.read(rest.data(), 500000);
  EXPECT_EQ(in.gcount(), 300000 - 201000);
  EXPECT_TRUE(in.eof());
}

// A regular file tells how much is left to read, up to its size at the
// open; at its end the last buffer stays, so stepping back into what was
// read takes no second read (a file cut short meanwhile still gives it).
TEST(InputFileTest, TellsWhatIsLeftAndKeepsTheLastBufferAtTheEnd) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 100; ++i) content.push_back(static_cast<char>('0' + i % 10));
  const std::string path = dir.write("small", content);
  InputFile in(path);
  ASSERT_TRUE(in.isOpen());
  const int writer = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "more", 4), 4);
  EXPECT_EQ(in.rdbuf()->in_avail(), 100);

  std::string part(30, '\0');
  in.read(part.data(), 30);
  EXPECT_EQ(part, content.substr(0, 30));
  EXPECT_EQ(in.rdbuf()->in_avail(), 70);
  std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rest, content.substr(30));
  EXPECT_EQ(in.rdbuf()->in_avail(), -1);

  ASSERT_EQ(::ftruncate(writer, 0), 0);
  ::close(writer);
  in.clear();
  in.seekg(50, std::ios::beg);
  EXPECT_EQ(in.get(), content[50]);

  in.seekg(0, std::ios::beg);
  std::string whole(200, '\0');
  in.read(whole.data(), 200);
  EXPECT_EQ(in.gcount(), 100);
  EXPECT_EQ(whole.substr(0, 100), content);

  InputFile empty(dir.write("empty", ""));
  ASSERT_TRUE(empty.isOpen());
  EXPECT_EQ(empty.rdbuf()->in_avail(), -1);
}

TEST(InputFileTest, DeviceReadsButCannotBePositioned) {
  InputFile in("/dev/null");
  ASSERT_TRUE(in.isOpen());
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
  in.clear();
  in.seekg(0, std::ios::end);
  EXPECT_TRUE(in.fail());
}

// ---------------------------------------------------------------------------
// The activity log and the flag file.

struct OwnedFileCase {
  Kind kind;
  bool appendOpens;    // openAppendFile
  bool flagMade;       // createEmptyFile
};

void PrintTo(const OwnedFileCase& c, std::ostream* out) { *out << kindName(c.kind); }

class OwnedFileTest : public ::testing::TestWithParam<OwnedFileCase> {};

TEST_P(OwnedFileTest, NeverWritesThroughALinkOrIntoASharedFile) {
  const OwnedFileCase& c = GetParam();
  {
    TempDir dir;
    const std::string name = make(dir, c.kind);
    const mode_t before = fileType(name);
    FastTimer timer;
    const int fd = openAppendFile(name, SHARED_FILE_MODE);
    EXPECT_EQ(fd >= 0, c.appendOpens);
    if (fd >= 0) {
      EXPECT_EQ(::write(fd, "added\n", 6), 6);
      ::close(fd);
    }
    EXPECT_TRUE(timer.fast());
    EXPECT_EQ(dir.read("victim"), kVictimText);
    if (c.appendOpens) {
      const std::string text = dir.read("name");
      ASSERT_GE(text.size(), 6u);
      EXPECT_EQ(text.substr(text.size() - 6), "added\n");
    } else {
      EXPECT_EQ(fileType(name), before) << "the name was changed";
    }
  }
  {
    TempDir dir;
    const std::string name = make(dir, c.kind);
    const mode_t before = fileType(name);
    FastTimer timer;
    EXPECT_EQ(createEmptyFile(name, SHARED_FILE_MODE), c.flagMade);
    EXPECT_TRUE(timer.fast());
    EXPECT_EQ(dir.read("victim"), kVictimText);
    if (c.flagMade) {
      EXPECT_EQ(fileType(name), S_IFREG);
      EXPECT_EQ(dir.read("name"), "");
    } else {
      EXPECT_EQ(fileType(name), before) << "the name was changed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, OwnedFileTest,
    ::testing::Values(OwnedFileCase{Kind::Missing, true, true},
                      OwnedFileCase{Kind::Regular, true, true},
                      OwnedFileCase{Kind::Empty, true, true},
                      OwnedFileCase{Kind::NullDevice, false, false},
                      OwnedFileCase{Kind::LinkToRegular, false, false},
                      OwnedFileCase{Kind::DanglingLink, false, false},
                      OwnedFileCase{Kind::HardLinked, false, false},
                      OwnedFileCase{Kind::Directory, false, false},
                      OwnedFileCase{Kind::Fifo, false, false},
                      OwnedFileCase{Kind::Socket, false, false}),
    [](const auto& info) { return std::string(kindName(info.param.kind)); });

// A device named directly (not through a link) is a sysop's way to keep no
// log: it takes the lines; it is never a flag file.
TEST(OwnedFileTest, DeviceNamedDirectlyTakesLogLinesButNoFlag) {
  const int fd = openAppendFile("/dev/null", SHARED_FILE_MODE);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // a write never waits
  EXPECT_EQ(::write(fd, "x\n", 2), 2);
  ::close(fd);
  EXPECT_FALSE(createEmptyFile("/dev/null", SHARED_FILE_MODE));
  EXPECT_EQ(fileType("/dev/null"), S_IFCHR);
  EXPECT_EQ(openAppendFile("", SHARED_FILE_MODE), -1);
  EXPECT_FALSE(createEmptyFile("", SHARED_FILE_MODE));
}

TEST(OwnedFileTest, CreatedWithTheirModeWhateverTheUmask) {
  TempDir dir;
  {
    ScopedUmask open(0);
    const int fd = openAppendFile(dir.file("log"), SHARED_FILE_MODE);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(createEmptyFile(dir.file("flag"), SHARED_FILE_MODE));
  }
  EXPECT_EQ(permissions(dir.file("log")), 0644u);
  EXPECT_EQ(permissions(dir.file("flag")), 0644u);
  {
    ScopedUmask narrow(077);
    ASSERT_TRUE(createEmptyFile(dir.file("narrow"), SHARED_FILE_MODE));
  }
  EXPECT_EQ(permissions(dir.file("narrow")), 0600u) << "the umask may narrow";
}

// ---------------------------------------------------------------------------
// Outputs written whole and renamed over the name.

struct ReplaceCase {
  Kind kind;
  bool replaced;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << kindName(c.kind); }

class ReplacementKindTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplacementKindTest, ReplacesOnlyAFileALinkOrNothing) {
  const ReplaceCase& c = GetParam();
  TempDir dir;
  const std::string name = make(dir, c.kind);
  const mode_t before = fileType(name);
  FastTimer timer;
  ReplacementFile file;
  EXPECT_EQ(file.open(name, SHARED_FILE_MODE), c.replaced);
  file.write("new ");
  file.write("text\r\n");
  EXPECT_EQ(file.commit(), c.replaced);
  EXPECT_TRUE(timer.fast());

  EXPECT_EQ(dir.read("victim"), kVictimText) << "written through the name";
  if (c.replaced) {
    EXPECT_EQ(fileType(name), S_IFREG);
    EXPECT_EQ(dir.read("name"), "new text\r\n");
  } else {
    EXPECT_EQ(fileType(name), before) << "the name was changed";
  }
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{}) << "a new file stayed";
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, ReplacementKindTest,
    ::testing::Values(ReplaceCase{Kind::Missing, true},
                      ReplaceCase{Kind::Regular, true},
                      ReplaceCase{Kind::Empty, true},
                      ReplaceCase{Kind::LinkToRegular, true},
                      ReplaceCase{Kind::DanglingLink, true},
                      ReplaceCase{Kind::NullDevice, true},  // a link to it
                      ReplaceCase{Kind::HardLinked, false},
                      ReplaceCase{Kind::Directory, false},
                      ReplaceCase{Kind::Fifo, false},
                      ReplaceCase{Kind::Socket, false}),
    [](const auto& info) { return std::string(kindName(info.param.kind)); });

TEST(ReplacementFileTest, DeviceNamedDirectlyIsLeftAlone) {
  ReplacementFile file;
  EXPECT_FALSE(file.open("/dev/null", SHARED_FILE_MODE));
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(fileType("/dev/null"), S_IFCHR);
  EXPECT_FALSE(file.open("", SHARED_FILE_MODE));
}

// Until the commit the name keeps its old text; a file never committed
// leaves nothing behind.
TEST(ReplacementFileTest, NameUnchangedUntilCommitAndNothingLeftWithout) {
  TempDir dir;
  const std::string name = dir.write("name", "old text\n");
  {
    ReplacementFile file;
    ASSERT_TRUE(file.open(name, PRIVATE_FILE_MODE));
    file.write("new text\n");
    EXPECT_EQ(dir.read("name"), "old text\n");
    EXPECT_EQ(leftovers(dir).size(), 1u) << "the new file stands beside";
  }
  EXPECT_EQ(dir.read("name"), "old text\n");
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

TEST(ReplacementFileTest, ModeWhateverTheUmaskAndTheOldFile) {
  TempDir dir;
  const std::string shared = dir.write("shared", "old\n");
  ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
  ScopedUmask open(0);
  for (const auto& [file, mode] :
       {std::pair{shared, SHARED_FILE_MODE}, std::pair{dir.file("private"), PRIVATE_FILE_MODE}}) {
    ReplacementFile out;
    ASSERT_TRUE(out.open(file, mode));
    out.write("x");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(permissions(file), mode) << file;
  }
}

TEST(ReplacementFileTest, MissingDirectoryFails) {
  TempDir dir;
  ReplacementFile file;
  EXPECT_FALSE(file.open(dir.file("gone/name"), SHARED_FILE_MODE));
  EXPECT_FALSE(file.commit());
  EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
}

// ---------------------------------------------------------------------------

TEST(RemoveFileOrLinkTest, RemovesAFileOrTheLinkItselfAndNothingElse) {
  struct Case {
    Kind kind;
    bool removed;
  };
  for (const Case& c : {Case{Kind::Regular, true}, Case{Kind::LinkToRegular, true},
                        Case{Kind::DanglingLink, true}, Case{Kind::HardLinked, true},
                        Case{Kind::Missing, false}, Case{Kind::Directory, false},
                        Case{Kind::Fifo, false}, Case{Kind::Socket, false}}) {
    SCOPED_TRACE(kindName(c.kind));
    TempDir dir;
    const std::string name = make(dir, c.kind);
    const mode_t before = fileType(name);
    EXPECT_EQ(removeFileOrLink(name), c.removed);
    EXPECT_EQ(fileType(name), c.removed ? 0 : before);
    EXPECT_EQ(dir.read("victim"), kVictimText);
  }
  EXPECT_FALSE(removeFileOrLink(""));
  EXPECT_FALSE(removeFileOrLink("/dev/null"));
  EXPECT_EQ(fileType("/dev/null"), S_IFCHR);
}

}  // namespace
}  // namespace vantry
