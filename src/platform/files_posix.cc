// The file layer on POSIX systems: descriptors opened with O_NOFOLLOW and
// O_NONBLOCK, checked with fstat, and renamed into place.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/file_descriptor.h"

namespace vantry {
namespace {

// Tries for a name for the new file of a ReplacementFile before giving up.
constexpr int NEW_NAME_TRIES = 16;

// A FIFO or a socket would make a reader or writer wait, and a directory
// holds no text: none of them counts as a file of the program.
bool refusedKind(mode_t mode) {
  return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISDIR(mode);
}

// Why a file of this kind is never written, in the words of the system's
// own reasons.
std::string refusalOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(info.st_mode)) return "Is a FIFO";
  if (S_ISSOCK(info.st_mode)) return "Is a socket";
  if (S_ISLNK(info.st_mode)) return "Is a symbolic link";
  if (S_ISREG(info.st_mode)) return "Has other hard links";
  return "Is a device";
}

void closeKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// Writes all of `text`; false when the file takes less.
bool writeAll(int fd, std::string_view text) {
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Random bits the system hands every process at its start (no system
// call to fetch them); 0 where it hands none.
std::uint64_t processRandom() {
  std::uint64_t bits = 0;
  const auto* random = reinterpret_cast<const unsigned char*>(::getauxval(AT_RANDOM));
  if (random != nullptr) std::memcpy(&bits, random, sizeof bits);
  return bits;
}

// "dir/.name.XXXXXX" beside "dir/name", the suffix mixed from the clock's
// nanoseconds and the process's own random bits.
std::string replacementName(const std::string& name) {
  static const std::uint64_t random = processRandom();
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t entropy = static_cast<std::uint64_t>(now.tv_nsec) ^
                                (static_cast<std::uint64_t>(now.tv_sec) << 30) ^ random;
  return newNameBeside(name, "/", entropy);
}

}  // namespace

int openInputFile(const std::string& name, std::int64_t* regularSize) {
  if (regularSize) *regularSize = -1;
  if (name.empty()) {
    errno = ENOENT;
    return -1;
  }
  const int fd =
      ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  // A terminal waits for someone to type, as a FIFO waits for a writer.
  // Any other device stays without blocking, so a read that would wait
  // fails instead.
  if (::fstat(fd, &info) != 0 || refusedKind(info.st_mode) ||
      (S_ISCHR(info.st_mode) && ::isatty(fd))) {
    if (refusedKind(info.st_mode)) errno = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    if (S_ISCHR(info.st_mode)) errno = ENXIO;
    closeKeepingErrno(fd);
    return -1;
  }
  if (regularSize && S_ISREG(info.st_mode)) *regularSize = info.st_size;
  return fd;
}

// ---------------------------------------------------------------------------

long readDescriptor(int fd, char* to, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd, to, count);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

long readDescriptorAt(int fd, char* to, std::size_t count, std::uint64_t at) {
  for (;;) {
    const ssize_t n = ::pread(fd, to, count, static_cast<off_t>(at));
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

void adviseSequentialRead(int fd) {
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void closeFile(int fd) { ::close(fd); }

bool writeWhole(int fd, std::string_view text, std::string* reason) {
  if (writeAll(fd, text)) return true;
  if (reason) *reason = std::strerror(errno);
  return false;
}

bool appendToFile(int fd, std::string_view text) {
  ssize_t written = 0;
  do {
    written = ::write(fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  return written >= 0 && static_cast<std::size_t>(written) == text.size();
}

// ---------------------------------------------------------------------------

namespace {

// True when the regular file `info` describes ends with a byte other than a
// line feed.
bool lastLineOpen(int fd, const struct stat& info) {
  if (!S_ISREG(info.st_mode) || info.st_size == 0) return false;
  char last = '\n';
  return ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
}

}  // namespace

int openAppendFile(const std::string& name, mode_t mode, bool create,
                   std::string* reason, bool* lineOpen) {
  if (lineOpen) *lineOpen = false;
  if (name.empty()) {
    errno = ENOENT;
    if (reason) *reason = std::strerror(errno);
    return -1;
  }
  // Opened for reading too, so that a last line left open can be seen
  // (endsInsideLine); a file that may only be written is appended to all
  // the same.
  const int flags = O_APPEND | (create ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK |
                    O_NOCTTY | O_CLOEXEC;
  int fd = ::open(name.c_str(), O_RDWR | flags, mode);
  if (fd < 0 && errno == EACCES) fd = ::open(name.c_str(), O_WRONLY | flags, mode);
  if (fd < 0) {
    if (reason) {
      // A link (ELOOP) or a FIFO without a reader (ENXIO): say what stands
      // there rather than the code the refusal came with.
      struct stat own {};
      const bool kind = (errno == ELOOP || errno == ENXIO) &&
                        ::lstat(name.c_str(), &own) == 0;
      *reason = kind ? refusalOf(own) : std::strerror(errno);
    }
    return -1;
  }
  struct stat info {};
  const bool usable = ::fstat(fd, &info) == 0 && !refusedKind(info.st_mode) &&
                      (!S_ISREG(info.st_mode) || info.st_nlink <= 1);
  if (!usable) {
    if (reason) *reason = refusalOf(info);
    closeKeepingErrno(fd);
    errno = EPERM;
    return -1;
  }
  if (lineOpen) *lineOpen = lastLineOpen(fd, info);
  return fd;
}

bool appendToFile(const std::string& name, std::string_view text, mode_t mode,
                  bool create, std::string* reason) {
  std::string why;
  bool lineOpen = false;
  const int fd = openAppendFile(name, mode, create, &why, &lineOpen);
  bool written = fd >= 0;
  if (written) {
    std::string whole;
    if (lineOpen) {
      whole = "\r\n";
      whole += text;
      text = whole;
    }
    const ssize_t n = ::write(fd, text.data(), text.size());
    written = n >= 0 && static_cast<std::size_t>(n) == text.size();
    if (!written) why = std::strerror(n < 0 ? errno : ENOSPC);
    if (::close(fd) != 0 && written) {
      written = false;
      why = std::strerror(errno);
    }
  }
  if (!written && reason) *reason = why;
  return written;
}

bool endsInsideLine(int fd) {
  struct stat info {};
  return fd >= 0 && ::fstat(fd, &info) == 0 && lastLineOpen(fd, info);
}

bool createEmptyFile(const std::string& name, mode_t mode) {
  if (name.empty()) return false;
  // Opened without truncation: a file that turns out to be shared through a
  // hard link is left as it is.
  const int fd = ::open(name.c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                            O_CLOEXEC,
                        mode);
  if (fd < 0) return false;
  struct stat info {};
  bool made = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              info.st_nlink <= 1 &&
              (info.st_size == 0 || ::ftruncate(fd, 0) == 0);
  if (::close(fd) != 0) made = false;
  return made;
}

bool fileOrLinkAt(const std::string& name) {
  struct stat info {};
  return !name.empty() && ::lstat(name.c_str(), &info) == 0 &&
         (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode));
}

bool removeFileOrLink(const std::string& name) {
  struct stat info {};
  if (name.empty() || ::lstat(name.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
  return ::unlink(name.c_str()) == 0;
}

namespace {

FileKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

}  // namespace

NameStatus nameStatus(const std::string& name) {
  NameStatus status;
  struct stat own {};
  if (name.empty() || ::lstat(name.c_str(), &own) != 0) {
    status.exists = !name.empty() && errno != ENOENT;
    return status;
  }
  status.exists = true;
  status.known = true;
  status.link = S_ISLNK(own.st_mode);
  status.hardLinks = static_cast<std::uint64_t>(own.st_nlink);
  struct stat target = own;
  if (status.link && ::stat(name.c_str(), &target) != 0) return status;
  status.kind = kindOf(target.st_mode);
  return status;
}

bool hasAccess(const std::string& name, Access access) {
  const int mode = access == Access::Read    ? R_OK
                   : access == Access::Write ? W_OK
                                             : W_OK | X_OK;
  return !name.empty() && ::access(name.c_str(), mode) == 0;
}

// ---------------------------------------------------------------------------

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::replaceableName(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) == 0) {
    const bool replaceable =
        S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink <= 1);
    if (!replaceable) reason_ = refusalOf(info);
    return replaceable;
  }
  if (errno == ENOENT) return true;
  reason_ = std::strerror(errno);
  return false;
}

bool ReplacementFile::createNewFile() {
  for (int attempt = 0; attempt < NEW_NAME_TRIES && fd_ < 0; ++attempt) {
    newName_ = replacementName(name_);
    fd_ = ::open(newName_.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                 mode_);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ >= 0) return true;
  reason_ = std::strerror(errno);
  newName_.clear();
  return false;
}

bool ReplacementFile::commit() {
  if (inPlaceFd_ >= 0) return commitInPlace();
  if (fd_ < 0) return false;
  bool written = !writeFailed_ && writeAll(fd_, text_);
  if (!written && !writeFailed_) reason_ = std::strerror(errno);
  if (::close(fd_) != 0 && written) {
    written = false;
    reason_ = std::strerror(errno);
  }
  fd_ = -1;
  if (written && ::rename(newName_.c_str(), name_.c_str()) == 0) {
    newName_.clear();
    return true;
  }
  if (written) reason_ = std::strerror(errno);
  // A directory that took the new file but refuses the rename (another
  // account's file under the sticky bit): the old file is rewritten.
  const bool renameRefused = written;
  ::unlink(newName_.c_str());
  newName_.clear();
  if (renameRefused && inPlace_ && !wroteThrough_ && openInPlace()) {
    return commitInPlace();
  }
  discard();
  return false;
}

bool ReplacementFile::openInPlace() {
  const int fd = ::open(name_.c_str(),
                        O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular =
      ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
  // Never wider than a new file would be: a file others may read cannot
  // take a password unless its mode can be narrowed.
  const mode_t narrowed = info.st_mode & mode_ & 07777;
  if (!regular || (::fchmod(fd, narrowed) != 0 && (info.st_mode & 07777) != narrowed)) {
    closeKeepingErrno(fd);
    return false;
  }
  inPlaceFd_ = fd;
  return true;
}

bool ReplacementFile::commitInPlace() {
  bool written = ::ftruncate(inPlaceFd_, 0) == 0 && writeAll(inPlaceFd_, text_);
  // Nothing half-written stays: a failed rewrite leaves the file empty.
  if (!written) {
    reason_ = std::strerror(errno);
    (void)::ftruncate(inPlaceFd_, 0);
  }
  if (::close(inPlaceFd_) != 0) written = false;
  inPlaceFd_ = -1;
  text_.clear();
  return written;
}

void ReplacementFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (inPlaceFd_ >= 0) ::close(inPlaceFd_);
  inPlaceFd_ = -1;
  if (!newName_.empty()) ::unlink(newName_.c_str());
  newName_.clear();
  text_.clear();
}

}  // namespace vantry
