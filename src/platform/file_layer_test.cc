// What the file layer promises on every system it is built for: these run
// in the Linux build and under Windows (Wine) alike.
#include <string>

#include <gtest/gtest.h>

#include "platform/file_descriptor.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::TempDir;

// Writes `text` as the whole content of `name`. write() returns nothing, so only open() and
// commit() can report a failure here.
bool replaceWith(const std::string& name, const std::string& text) {
  ReplacementFile file;
  if (!file.open(name, SHARED_FILE_MODE)) return false;
  file.write(text);
  return file.commit();
}

TEST(FileLayerTest, ReplacesAnExistingFileRunAfterRun) {
  TempDir dir;
  const std::string name = dir.file("LoadBBS.CMD");
  // The lengths go 7, 16, 3 bytes: a replacement that failed to shorten the file would leave the
  // tail of the second text behind the third.
  for (const std::string text : {"first\r\n", "second, longer\r\n", "3\r\n"}) {
    ASSERT_TRUE(replaceWith(name, text)) << text;
    EXPECT_EQ(dir.read("LoadBBS.CMD"), text);
  }
}

TEST(FileLayerTest, WritesEveryByteAsGiven) {
  // CR LF, a lone LF, a lone CR, Ctrl-Z and a code page 437 box corner
  // reach the file unchanged: the program writes its own line ends.
  const std::string bytes = std::string("a\r\nb\nc\rd\x1a") + "\xC9\r\n";
  TempDir dir;
  ASSERT_TRUE(replaceWith(dir.file("out"), bytes));
  EXPECT_EQ(dir.read("out"), bytes);

  // No "log" exists yet, so this open also has to create it.
  const int fd = openAppendFile(dir.file("log"), SHARED_FILE_MODE);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(appendToFile(fd, bytes));
  // A second append through the same descriptor must land behind the first, not over it.
  EXPECT_TRUE(appendToFile(fd, bytes));
  closeFile(fd);
  EXPECT_EQ(dir.read("log"), bytes + bytes);

  InputFile in(dir.file("log"));
  ASSERT_TRUE(in.isOpen());
  // `bytes` is 12 long, so this asks for exactly the 24 bytes in the file. Such a read takes all
  // that is left and goes straight into `back`, past the stream's own buffer.
  std::string back(bytes.size() * 2, '\0');
  in.read(back.data(), static_cast<std::streamsize>(back.size()));
  EXPECT_EQ(back, bytes + bytes);
  // The position now equals the size found at the open, so the next character is end of file.
  EXPECT_EQ(in.get(), std::char_traits<char>::eof());
}

TEST(FileLayerTest, AppendsAfterWhatIsThere) {
  TempDir dir;
  dir.write("log", "old line\r\n");
  // The file has content before it is opened, so the descriptor must write at its end rather than
  // at position 0.
  const int fd = openAppendFile(dir.file("log"), SHARED_FILE_MODE);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(appendToFile(fd, "new line\r\n"));
  closeFile(fd);
  EXPECT_EQ(dir.read("log"), "old line\r\nnew line\r\n");
}

TEST(FileLayerTest, TornLastLineIsEndedBeforeTheText) {
  TempDir dir;
  dir.write("log", "whole\r\ntorn");
  const int fd = openAppendFile(dir.file("log"), SHARED_FILE_MODE);
  ASSERT_GE(fd, 0);
  // The file ends in "torn" with no line end after it, which is the state this call reports.
  EXPECT_TRUE(endsInsideLine(fd));
  closeFile(fd);
  std::string reason;
  // Here the file is given by name. The CR LF that ends "torn" comes from the call, as the text
  // passed in holds only its own line end.
  ASSERT_TRUE(appendToFile(dir.file("log"), "next\r\n", SHARED_FILE_MODE, true, &reason))
      << reason;
  EXPECT_EQ(dir.read("log"), "whole\r\ntorn\r\nnext\r\n");
  // The file now ends with a complete line, so nothing may be put in front of the text: an extra
  // CR LF would show as an empty line.
  ASSERT_TRUE(appendToFile(dir.file("log"), "last\r\n", SHARED_FILE_MODE));
  EXPECT_EQ(dir.read("log"), "whole\r\ntorn\r\nnext\r\nlast\r\n");

  // A missing file is created or, when asked not to, left missing.
  EXPECT_FALSE(appendToFile(dir.file("new"), "x\r\n", SHARED_FILE_MODE, false, &reason));
  EXPECT_FALSE(dir.exists("new"));
  EXPECT_TRUE(appendToFile(dir.file("new"), "x\r\n", SHARED_FILE_MODE));
  EXPECT_EQ(dir.read("new"), "x\r\n");
}

TEST(FileLayerTest, DirectoryIsNoFileOfTheProgram) {
  TempDir dir;
  const std::string folder = dir.path();
  EXPECT_LT(openInputFile(folder), 0);
  std::string reason;
  EXPECT_LT(openAppendFile(folder, SHARED_FILE_MODE, true, &reason), 0);
  // The wording is compared, not just the failure, so each system's layer has to give this same
  // text for a folder.
  EXPECT_EQ(reason, "Is a directory");
  EXPECT_FALSE(createEmptyFile(folder, SHARED_FILE_MODE));
  ReplacementFile file;
  EXPECT_FALSE(file.open(folder, SHARED_FILE_MODE));
  EXPECT_EQ(file.reason(), "Is a directory");
  EXPECT_FALSE(removeFileOrLink(folder));
  // The folder does exist: false here means that it is neither a file nor a link.
  EXPECT_FALSE(fileOrLinkAt(folder));
}

TEST(FileLayerTest, RegularFileIsAFileOrLink) {
  TempDir dir;
  // The file is left empty because its presence alone must count, whatever its size.
  dir.write("flag", "");
  EXPECT_TRUE(fileOrLinkAt(dir.file("flag")));
  EXPECT_FALSE(fileOrLinkAt(dir.file("none")));
  EXPECT_FALSE(fileOrLinkAt(""));
}

TEST(FileLayerTest, MissingDirectoryOpensNothing) {
  TempDir dir;
  // The parent folder is missing, so even the calls that can create a file must fail rather than
  // make the folder on the way.
  const std::string name = dir.file("no-such-dir/file");
  EXPECT_LT(openInputFile(name), 0);
  EXPECT_LT(openAppendFile(name, SHARED_FILE_MODE), 0);
  EXPECT_FALSE(createEmptyFile(name, SHARED_FILE_MODE));
  EXPECT_FALSE(removeFileOrLink(name));
}

TEST(FileLayerTest, FlagFileIsMadeEmptyAndRemoved) {
  TempDir dir;
  // Starts with content, so the check below shows that an existing file is emptied and not merely
  // accepted.
  dir.write("flag", "left over");
  EXPECT_TRUE(createEmptyFile(dir.file("flag"), SHARED_FILE_MODE));
  EXPECT_TRUE(dir.exists("flag"));
  EXPECT_EQ(dir.read("flag"), "");
  EXPECT_TRUE(removeFileOrLink(dir.file("flag")));
  EXPECT_FALSE(dir.exists("flag"));
  // Removing a name that is already gone reports false, so a caller can tell the two outcomes
  // apart.
  EXPECT_FALSE(removeFileOrLink(dir.file("flag")));
}

TEST(FileLayerTest, NameStatusTellsWhatStandsThere) {
  TempDir dir;
  dir.write("file", "x");
  const NameStatus file = nameStatus(dir.file("file"));
  EXPECT_TRUE(file.exists && file.known && !file.link);
  EXPECT_EQ(file.kind, FileKind::Regular);
  // A newly written file has just the one name, hence a count of 1.
  EXPECT_EQ(file.hardLinks, 1u);
  const NameStatus folder = nameStatus(dir.path());
  EXPECT_TRUE(folder.known);
  EXPECT_EQ(folder.kind, FileKind::Directory);
  EXPECT_FALSE(nameStatus(dir.file("missing")).exists);
  EXPECT_FALSE(nameStatus("").exists);

  EXPECT_TRUE(hasAccess(dir.file("file"), Access::Read));
  EXPECT_TRUE(hasAccess(dir.file("file"), Access::Write));
  EXPECT_TRUE(hasAccess(dir.path(), Access::CreateInFolder));
  EXPECT_FALSE(hasAccess(dir.file("missing"), Access::Read));
  // The file can be written, yet the answer is no: this kind of access is about making entries in
  // a folder, and a regular file cannot hold any.
  EXPECT_FALSE(hasAccess(dir.file("file"), Access::CreateInFolder));
}

// One name to derive from, the characters that count as separators, and everything expected in
// front of the random suffix.
struct BesideCase {
  const char* name;
  const char* separators;
  const char* startsWith;
};

TEST(FileLayerTest, NewFileStandsInTheSameDirectory) {
  const BesideCase cases[] = {
      {"CID.DAT", "/", ".CID.DAT."},
      {"dir/CID.DAT", "/", "dir/.CID.DAT."},
      {"C:\\BBS\\LoadBBS.CMD", "/\\", "C:\\BBS\\.LoadBBS.CMD."},
      {"C:\\BBS/node1\\x", "/\\", "C:\\BBS/node1\\.x."},
      {"a\\b", "/", ".a\\b."},  // a POSIX name may hold a backslash
  };
  for (const BesideCase& c : cases) {
    // Both calls get the same name and the same entropy, so only the counter kept by the process
    // can make the results differ.
    const std::string first = newNameBeside(c.name, c.separators, 1);
    const std::string second = newNameBeside(c.name, c.separators, 1);
    const std::string prefix = c.startsWith;
    EXPECT_EQ(first.substr(0, prefix.size()), prefix) << c.name;
    // For "CID.DAT" the prefix ".CID.DAT." has 9 characters, so the whole name must have 15.
    EXPECT_EQ(first.size(), prefix.size() + 6) << c.name;
    EXPECT_NE(first, second) << c.name << ": the counter changes the suffix";
  }
}

}  // namespace
}  // namespace vantry
