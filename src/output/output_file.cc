#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_file.h"

namespace vantry {

bool OutputFile::open(const std::string& name, FileAccess access) {
  if (access == FileAccess::OwnerOnly && !name.empty()) {
    // Create the file first with the narrow mode when nothing stands at the
    // path; an existing file keeps its mode and is truncated below.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    S_IRUSR | S_IWUSR);
    if (fd >= 0) ::close(fd);
  }
  stream_.open(name, std::ios::out | std::ios::binary | std::ios::trunc);
  return stream_.is_open();
}

void OutputFile::write(std::string_view text) {
  if (stream_.is_open()) {
    stream_.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
}

void OutputFile::writeLine(std::string_view text) {
  write(text);
  write(LINE_END);
}

bool OutputFile::close() {
  if (!stream_.is_open()) return false;
  stream_.flush();
  stream_.close();
  return !stream_.fail();
}

void removeStaleOutput(Platform& platform, const std::string& name) {
  if (platform.isRegularFile(name)) platform.removeFile(name);
}

}  // namespace vantry
