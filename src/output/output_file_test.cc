#include "output/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace vantry {
namespace {

using testing::FakePlatform;
using testing::TempDir;

mode_t permissions(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

TEST(OutputFileTest, WritesLinesWithCrLfAndTruncatesAnOldFile) {
  TempDir dir;
  const std::string path = dir.write("out.txt", "an older and much longer content\r\n");
  OutputFile file;
  ASSERT_TRUE(file.open(path, FileAccess::Default));
  file.writeLine("one");
  file.write("two");
  file.write("\r\n");
  EXPECT_TRUE(file.close());
  EXPECT_EQ(dir.read("out.txt"), "one\r\ntwo\r\n");
}

TEST(OutputFileTest, OwnerOnlyAppliesToAFileItCreates) {
  TempDir dir;
  OutputFile created;
  ASSERT_TRUE(created.open(dir.file("new.cmd"), FileAccess::OwnerOnly));
  EXPECT_TRUE(created.close());
  EXPECT_EQ(permissions(dir.file("new.cmd")), 0600u);

  // A file the sysop made keeps the mode they gave it.
  const std::string existing = dir.write("old.cmd", "x");
  ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
  OutputFile reused;
  ASSERT_TRUE(reused.open(existing, FileAccess::OwnerOnly));
  EXPECT_TRUE(reused.close());
  EXPECT_EQ(permissions(existing), 0640u);
  EXPECT_EQ(dir.read("old.cmd"), "");
}

TEST(OutputFileTest, FailuresShowInOpenAndClose) {
  TempDir dir;
  OutputFile onDirectory;
  EXPECT_FALSE(onDirectory.open(dir.path(), FileAccess::OwnerOnly));
  onDirectory.writeLine("goes nowhere");
  EXPECT_FALSE(onDirectory.close());

  OutputFile unnamed;
  EXPECT_FALSE(unnamed.open("", FileAccess::OwnerOnly));

  // A full device takes the open but not the data.
  OutputFile full;
  ASSERT_TRUE(full.open("/dev/full", FileAccess::OwnerOnly));
  full.writeLine("no room");
  EXPECT_FALSE(full.close());
}

TEST(OutputFileTest, StaleOutputRemovalTouchesRegularFilesOnly) {
  TempDir dir;
  FakePlatform platform;
  const std::string regular = dir.write("LoadBBS.CMD", "old call\r\n");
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
