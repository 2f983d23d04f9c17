#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vantry {
namespace {

// Large enough that a typical tail of the mailer log or a whole phone list
// comes in one read.
constexpr std::size_t READ_BUFFER_SIZE = 64 * 1024;

// Tries for a name for the new file of a ReplacementFile before giving up.
constexpr int NEW_NAME_TRIES = 16;

// A FIFO or a socket would make a reader or writer wait, and a directory
// holds no text: none of them counts as a file of the program.
bool refusedKind(mode_t mode) {
  return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISDIR(mode);
}

// Clears O_NONBLOCK again on a device, so that its reads and writes behave
// as usual once the open could not wait. A regular file ignores the flag.
bool makeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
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
    if (n <= 0) return false;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Six letters and digits that another run or another account cannot guess
// ahead: the clock's nanoseconds, the process id and a counter, mixed.
std::string uniqueSuffix() {
  static std::uint64_t counter = 0;
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^
                    (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                    (static_cast<std::uint64_t>(::getpid()) << 40) ^
                    (++counter * 0x9E3779B97F4A7C15ULL);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, 'x');
  for (char& c : suffix) {
    c = kLetters[x % 36];
    x /= 36;
  }
  return suffix;
}

// "dir/.name.XXXXXX" beside "dir/name": the same directory, so the rename
// stays within one file system.
std::string newNameBeside(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t baseAt = slash == std::string::npos ? 0 : slash + 1;
  return name.substr(0, baseAt) + "." + name.substr(baseAt) + "." +
         uniqueSuffix();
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
  if (::fstat(fd, &info) != 0 || refusedKind(info.st_mode) ||
      (!S_ISREG(info.st_mode) && !makeBlocking(fd))) {
    if (refusedKind(info.st_mode)) errno = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    closeKeepingErrno(fd);
    return -1;
  }
  if (regularSize && S_ISREG(info.st_mode)) *regularSize = info.st_size;
  return fd;
}

// ---------------------------------------------------------------------------

FileReadBuffer::~FileReadBuffer() { close(); }

bool FileReadBuffer::open(const std::string& name) {
  close();
  std::int64_t size = -1;
  fd_ = openInputFile(name, &size);
  if (fd_ < 0) return false;
  positioned_ = size >= 0;
  end_ = positioned_ ? static_cast<std::uint64_t>(size) : 0;
  return true;
}

void FileReadBuffer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  positioned_ = false;
  end_ = 0;
  bufferAt_ = 0;
  readFailed_ = false;
  setg(nullptr, nullptr, nullptr);
}

void FileReadBuffer::adviseSequential() {
  if (positioned_) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::uint64_t FileReadBuffer::position() const {
  return bufferAt_ + static_cast<std::uint64_t>(gptr() - eback());
}

void FileReadBuffer::restartAt(std::uint64_t at) {
  bufferAt_ = at;
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

long FileReadBuffer::readAt(char* to, std::size_t count) {
  if (fd_ < 0) return 0;
  if (positioned_) {
    // Never past the size at the open: lines a writer appends meanwhile
    // belong to a later reading.
    if (bufferAt_ >= end_) return 0;
    if (count > end_ - bufferAt_) count = static_cast<std::size_t>(end_ - bufferAt_);
  }
  for (;;) {
    const ssize_t n =
        positioned_ ? ::pread(fd_, to, count, static_cast<off_t>(bufferAt_))
                    : ::read(fd_, to, count);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) {
      readFailed_ = true;
      return -1;
    }
  }
}

std::size_t FileReadBuffer::bufferSizeAt(std::uint64_t at) const {
  // A regular file needs no more buffer than it has left to read.
  if (!positioned_ || at >= end_ || end_ - at >= READ_BUFFER_SIZE) return READ_BUFFER_SIZE;
  return static_cast<std::size_t>(end_ - at);
}

FileReadBuffer::int_type FileReadBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fd_ < 0) return traits_type::eof();
  const std::uint64_t at = position();
  // At the end of a regular file the buffer stays as it is, so that a seek
  // back into what was read needs no second read.
  if (positioned_ && at >= end_) return traits_type::eof();
  const std::size_t size = bufferSizeAt(at);
  if (buffer_.size() < size) buffer_.resize(size);
  restartAt(at);
  const long n = readAt(buffer_.data(), buffer_.size());
  if (n <= 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
  return traits_type::to_int_type(*gptr());
}

FileReadBuffer::int_type FileReadBuffer::pbackfail(int_type c) {
  // Only reached at the buffer's first byte: step back by re-reading from
  // one byte earlier, which a regular file allows.
  const std::uint64_t at = position();
  if (!positioned_ || at == 0) return traits_type::eof();
  restartAt(at - 1);
  if (underflow() == traits_type::eof()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof()) &&
      !traits_type::eq_int_type(c, traits_type::to_int_type(*gptr()))) {
    return traits_type::eof();
  }
  return traits_type::to_int_type(*gptr());
}

std::streamsize FileReadBuffer::xsgetn(char* s, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    std::streamsize ready = egptr() - gptr();
    if (ready == 0) {
      const std::size_t wanted = static_cast<std::size_t>(count - done);
      const std::uint64_t at = position();
      if (wanted >= READ_BUFFER_SIZE ||
          (positioned_ && at < end_ && wanted >= end_ - at)) {
        // A large read, or one that takes the rest of a regular file, goes
        // straight into the caller's memory.
        restartAt(position());
        const long n = readAt(s + done, wanted);
        if (n <= 0) break;
        bufferAt_ += static_cast<std::uint64_t>(n);
        done += n;
        continue;
      }
      if (underflow() == traits_type::eof()) break;
      ready = egptr() - gptr();
    }
    const std::streamsize take = std::min(ready, count - done);
    std::memcpy(s + done, gptr(), static_cast<std::size_t>(take));
    gbump(static_cast<int>(take));
    done += take;
  }
  return done;
}

std::streamsize FileReadBuffer::showmanyc() {
  // What a regular file holds past the buffer, up to its size at the open;
  // -1 at its end. Nothing is known of anything else.
  if (fd_ < 0 || !positioned_) return 0;
  const std::uint64_t at = position();
  if (at >= end_) return -1;
  return static_cast<std::streamsize>(end_ - at);
}

FileReadBuffer::pos_type FileReadBuffer::seekoff(off_type offset,
                                                 std::ios::seekdir dir,
                                                 std::ios::openmode which) {
  const pos_type refused = pos_type(off_type(-1));
  if (fd_ < 0 || (which & std::ios::in) == 0) return refused;
  const std::uint64_t here = position();
  if (dir == std::ios::cur && offset == 0) return pos_type(off_type(here));
  if (!positioned_) return refused;
  std::int64_t target = offset;
  if (dir == std::ios::cur) target += static_cast<std::int64_t>(here);
  if (dir == std::ios::end) target += static_cast<std::int64_t>(end_);
  if (target < 0) return refused;
  const auto to = static_cast<std::uint64_t>(target);
  if (to >= bufferAt_ && to <= bufferAt_ + static_cast<std::uint64_t>(egptr() - eback())) {
    // Within what has been read: no new read.
    setg(eback(), eback() + (to - bufferAt_), egptr());
  } else {
    restartAt(to);
  }
  return pos_type(off_type(target));
}

FileReadBuffer::pos_type FileReadBuffer::seekpos(pos_type pos,
                                                 std::ios::openmode which) {
  return seekoff(off_type(pos), std::ios::beg, which);
}

// ---------------------------------------------------------------------------

InputFile::InputFile() : std::istream(nullptr) { rdbuf(&buffer_); }

InputFile::InputFile(const std::string& name) : InputFile() { open(name); }

bool InputFile::open(const std::string& name) {
  if (buffer_.open(name)) {
    clear();
    return true;
  }
  setstate(std::ios::failbit);
  return false;
}

// ---------------------------------------------------------------------------

int openAppendFile(const std::string& name, mode_t mode) {
  if (name.empty()) {
    errno = ENOENT;
    return -1;
  }
  const int fd = ::open(name.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK |
                            O_NOCTTY | O_CLOEXEC,
                        mode);
  if (fd < 0) return -1;
  struct stat info {};
  const bool usable =
      ::fstat(fd, &info) == 0 && !refusedKind(info.st_mode) &&
      (S_ISREG(info.st_mode) ? info.st_nlink <= 1 : makeBlocking(fd));
  if (!usable) {
    closeKeepingErrno(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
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

bool removeFileOrLink(const std::string& name) {
  struct stat info {};
  if (name.empty() || ::lstat(name.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
  return ::unlink(name.c_str()) == 0;
}

// ---------------------------------------------------------------------------

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::open(const std::string& name, mode_t mode) {
  discard();
  if (name.empty()) return false;
  struct stat info {};
  if (::lstat(name.c_str(), &info) == 0) {
    const bool replaceable =
        S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink <= 1);
    if (!replaceable) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  for (int attempt = 0; attempt < NEW_NAME_TRIES && fd_ < 0; ++attempt) {
    newName_ = newNameBeside(name);
    fd_ = ::open(newName_.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                 mode);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    newName_.clear();
    return false;
  }
  name_ = name;
  text_.clear();
  return true;
}

void ReplacementFile::write(std::string_view text) {
  if (fd_ >= 0) text_ += text;
}

bool ReplacementFile::commit() {
  if (fd_ < 0) return false;
  bool written = writeAll(fd_, text_);
  if (::close(fd_) != 0) written = false;
  fd_ = -1;
  if (written && ::rename(newName_.c_str(), name_.c_str()) == 0) {
    newName_.clear();
    return true;
  }
  discard();
  return false;
}

void ReplacementFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!newName_.empty()) ::unlink(newName_.c_str());
  newName_.clear();
  text_.clear();
}

}  // namespace vantry
