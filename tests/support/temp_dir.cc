/*
 * Ties a uniquely named directory to an object's lifetime and reads and writes files in it as raw
 * bytes.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/system.h"

namespace vantry::testing {

TempDir::TempDir() {
  std::error_code ignored;
  path_ = makeUniqueDirectory(std::filesystem::temp_directory_path(ignored).string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The path is empty when creation failed, which leaves nothing to remove. The error-code
  // overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempDir::write(std::string_view name,
                           std::string_view content) const {
  std::string full = file(name);
  // Binary mode keeps CR LF and LF as given on every system. The stream closes on return, so the
  // caller finds the content already flushed.
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return full;
}

std::string TempDir::read(std::string_view name) const {
  return readFile(file(name));
}

bool TempDir::exists(std::string_view name) const {
  std::error_code ignored;
  return std::filesystem::exists(file(name), ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

}  // namespace vantry::testing
