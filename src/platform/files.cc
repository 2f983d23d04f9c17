#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_descriptor.h"

namespace vantry {
namespace {

// What a ReplacementFile holds before it writes to its new file.
constexpr std::size_t WRITE_THROUGH_SIZE = 256 * 1024;

// Large enough that a typical tail of the mailer log or a whole phone list
// comes in one read.
constexpr std::size_t READ_BUFFER_SIZE = 64 * 1024;

// A read of at least this much, with nothing left in the buffer, goes
// straight into the caller's memory.
constexpr std::size_t DIRECT_READ_SIZE = 4 * 1024;

// Six letters and digits that another run or another account cannot guess
// ahead: `entropy` (the clock and the process) and a counter, mixed.
std::string uniqueSuffix(std::uint64_t entropy) {
  static std::uint64_t counter = 0;
  std::uint64_t x = entropy ^ (++counter * 0x9E3779B97F4A7C15ULL);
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

}  // namespace

std::string newNameBeside(const std::string& name, std::string_view separators,
                          std::uint64_t entropy) {
  // The same directory, so the rename stays within one file system.
  const std::size_t slash = name.find_last_of(separators);
  const std::size_t baseAt = slash == std::string::npos ? 0 : slash + 1;
  return name.substr(0, baseAt) + "." + name.substr(baseAt) + "." +
         uniqueSuffix(entropy);
}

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
  if (fd_ >= 0) closeFile(fd_);
  fd_ = -1;
  positioned_ = false;
  end_ = 0;
  bufferAt_ = 0;
  readFailed_ = false;
  setg(nullptr, nullptr, nullptr);
}

void FileReadBuffer::adviseSequential() {
  // A file of a few reads is read before the system's own read-ahead
  // would make a difference: the advice would only cost a system call.
  constexpr std::uint64_t ADVISED_FROM = 1 << 20;
  if (positioned_ && end_ >= ADVISED_FROM) adviseSequentialRead(fd_);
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
  const long n = positioned_ ? readDescriptorAt(fd_, to, count, bufferAt_)
                            : readDescriptor(fd_, to, count);
  if (n < 0) readFailed_ = true;
  return n;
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

std::string_view FileReadBuffer::unread(bool fresh) {
  if (fresh && positioned_ && fd_ >= 0) restartAt(position());
  if (gptr() == egptr() && underflow() == traits_type::eof()) return {};
  return {gptr(), static_cast<std::size_t>(egptr() - gptr())};
}

void FileReadBuffer::take(std::size_t count) {
  const auto left = static_cast<std::size_t>(egptr() - gptr());
  gbump(static_cast<int>(count < left ? count : left));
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
      if (wanted >= DIRECT_READ_SIZE ||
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

bool ReplacementFile::open(const std::string& name, mode_t mode, bool inPlace) {
  discard();
  reason_.clear();
  if (name.empty()) {
    reason_ = std::strerror(ENOENT);
    return false;
  }
  if (!replaceableName(name)) return false;
  name_ = name;
  mode_ = mode;
  inPlace_ = inPlace;
  writeFailed_ = false;
  wroteThrough_ = false;
  text_.clear();
  if (createNewFile()) return true;
  if (inPlace_ && openInPlace()) return true;
  name_.clear();
  return false;
}

void ReplacementFile::write(std::string_view text) {
  if (!isOpen()) return;
  text_ += text;
  // A file rewritten in place is truncated only at commit(): it keeps all.
  if (fd_ >= 0 && text_.size() >= WRITE_THROUGH_SIZE) {
    wroteThrough_ = true;
    if (!writeFailed_ && !writeWhole(fd_, text_, &reason_)) writeFailed_ = true;
    text_.clear();
  }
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

}  // namespace vantry
