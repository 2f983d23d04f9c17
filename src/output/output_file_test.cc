/*
 * Runs OutputFile and removeStaleOutput against real files in a temporary directory, since modes,
 * links, pipes and devices are what they must get right. Each write case goes through open, write
 * and close before it looks at the name, because the content is put in place by the close. The
 * removal case goes through a FakePlatform and checks what is left on the disk.
 */
#include "output/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::TempDir;

mode_t currentUmask() {
  // The mask can only be read by setting another one, so it is zeroed for a moment and put back at
  // once.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

mode_t permissions(const std::string& path) {
  struct stat info {};
  // A path that cannot be examined gives 0, which fails the comparison with 0600 below.
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

TEST(OutputFileTest, WritesLinesWithCrLfAndTruncatesAnOldFile) {
  TempDir dir;
  // The old content is 34 bytes and the new one 10, so a file rewritten without truncation would
  // show a leftover tail.
  const std::string path = dir.write("out.txt", "an older and much longer content\r\n");
  OutputFile file;
  ASSERT_TRUE(file.open(path, FileAccess::Default));
  file.writeLine("one");
  file.write("two");
  file.write("\r\n");
  EXPECT_TRUE(file.close());
  EXPECT_EQ(dir.read("out.txt"), "one\r\ntwo\r\n");
}

TEST(OutputFileTest, EachAccessGivesItsModeToTheNewFile) {
  TempDir dir;
  OutputFile created;
  ASSERT_TRUE(created.open(dir.file("new.cmd"), FileAccess::OwnerOnly));
  EXPECT_TRUE(created.close());
  EXPECT_EQ(permissions(dir.file("new.cmd")), 0600u);

  // The file is new every run: an old file's wider mode does not carry
  // over to a batch file that may hold a password.
  const std::string existing = dir.write("old.cmd", "x");
  ASSERT_EQ(chmod(existing.c_str(), 0666), 0);
  OutputFile reused;
  ASSERT_TRUE(reused.open(existing, FileAccess::OwnerOnly));
  EXPECT_TRUE(reused.close());
  EXPECT_EQ(permissions(existing), 0600u);
  // Nothing was written between open and close, yet the old "x" is gone: an empty output still
  // replaces the file.
  EXPECT_EQ(dir.read("old.cmd"), "");

  OutputFile shared;
  ASSERT_TRUE(shared.open(dir.file("CID.DAT"), FileAccess::Default));
  EXPECT_TRUE(shared.close());
  // The umask may take bits away from 0644: under 022 the file keeps 0644, under 077 it ends as
  // 0600.
  EXPECT_EQ(permissions(dir.file("CID.DAT")) & 0644u, 0644u & ~currentUmask());
}

TEST(OutputFileTest, FailuresShowInOpenAndClose) {
  TempDir dir;
  OutputFile onDirectory;
  EXPECT_FALSE(onDirectory.open(dir.path(), FileAccess::OwnerOnly));
  onDirectory.writeLine("goes nowhere");
  EXPECT_FALSE(onDirectory.close());

  OutputFile unnamed;
  EXPECT_FALSE(unnamed.open("", FileAccess::OwnerOnly));

  // A device is never an output: it is refused at the open and kept.
  OutputFile device;
  EXPECT_FALSE(device.open("/dev/full", FileAccess::OwnerOnly));
  device.writeLine("no room");
  EXPECT_FALSE(device.close());
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(OutputFileTest, StaleOutputRemovalTouchesRegularFilesAndLinksOnly) {
  TempDir dir;
  FakePlatform platform;
  const std::string regular = dir.write("LoadBBS.CMD", "old call\r\n");
  const std::string target = dir.write("target", "another file\n");
  const std::string link = dir.file("CID.DAT");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  removeStaleOutput(platform, link);
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(dir.read("target"), "another file\n") << "the link was followed";

  const std::string directory = dir.file("subdir");
  const std::string pipe = dir.file("pipe");
  std::filesystem::create_directory(directory);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

  removeStaleOutput(platform, regular);
  removeStaleOutput(platform, directory);
  removeStaleOutput(platform, pipe);
  removeStaleOutput(platform, "/dev/full");
  removeStaleOutput(platform, dir.file("missing"));  // nothing there: silent

  EXPECT_FALSE(dir.exists("LoadBBS.CMD"));
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace vantry
