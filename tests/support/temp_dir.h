// A fresh temporary directory per test, removed with everything in it when
// the test ends, and small helpers to write and read files in it.
#ifndef VANTRY_TESTS_SUPPORT_TEMP_DIR_H_
#define VANTRY_TESTS_SUPPORT_TEMP_DIR_H_

#include <string>
#include <string_view>

namespace vantry::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The full path of `name` inside the directory.
  std::string file(std::string_view name) const;
  // Writes `content` byte for byte; returns the full path.
  std::string write(std::string_view name, std::string_view content) const;
  // The whole content of `name`, or "" when it cannot be read.
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

// The whole content of a file by full path, or "" when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace vantry::testing

#endif  // VANTRY_TESTS_SUPPORT_TEMP_DIR_H_
