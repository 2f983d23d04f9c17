// Opening the program's files so that a run never waits and never writes
// through a name that another account planted. Inputs open without waiting
// on a pipe; an output is written whole to a new file beside its name and
// renamed over it; the activity log and the flag file open without following
// a symbolic link. A FIFO, a socket, a directory or a terminal at an
// input's name counts as a file that cannot be opened; other character
// devices (/dev/null) stay usable where a file is read or appended to, but
// never block: a read or write that would wait fails instead.
#ifndef VANTRY_PLATFORM_FILES_H_
#define VANTRY_PLATFORM_FILES_H_

#include <sys/types.h>

#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace vantry {

// Modes of the files a run creates; the umask may only narrow them.
inline constexpr mode_t SHARED_FILE_MODE = 0644;   // data file, log, flag file
inline constexpr mode_t PRIVATE_FILE_MODE = 0600;  // batch file, user file

// Opens `name` for reading without waiting. Returns the descriptor, or -1
// when the name is empty, cannot be opened, or names a FIFO, a socket, a
// directory or a terminal. When `regularSize` is given it receives the size of a regular
// file and -1 for anything else (a character device).
int openInputFile(const std::string& name, std::int64_t* regularSize = nullptr);

// A stream buffer that reads a descriptor opened by openInputFile. A
// regular file is read by position and ends at the size it had when it was
// opened, so a file that keeps growing is still read to an end; anything
// else is read as it comes and cannot be positioned.
class FileReadBuffer : public std::streambuf {
 public:
  FileReadBuffer() = default;
  ~FileReadBuffer() override;
  FileReadBuffer(const FileReadBuffer&) = delete;
  FileReadBuffer& operator=(const FileReadBuffer&) = delete;

  bool open(const std::string& name);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  // True for a regular file (read by position, with an end).
  bool isRegularFile() const { return positioned_; }
  // Tells the system the file will be read once from start to end, so it
  // reads ahead further; nothing changes for a device.
  void adviseSequential();
  // True when a read failed (not the end of the file).
  bool readFailed() const { return readFailed_; }
  // The bytes read ahead and not yet taken, read first when none are left;
  // with `fresh`, read anew from the current position of a regular file,
  // so that they fill a whole buffer. Empty at the end of the file or
  // after a failed read.
  std::string_view unread(bool fresh = false);
  // Takes `count` of the bytes unread() showed, as a read would.
  void take(std::size_t count);

 protected:
  int_type underflow() override;
  std::streamsize showmanyc() override;
  int_type pbackfail(int_type c) override;
  std::streamsize xsgetn(char* s, std::streamsize count) override;
  pos_type seekoff(off_type offset, std::ios::seekdir dir,
                   std::ios::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios::openmode which) override;

 private:
  // Reads up to `count` bytes at the current file position into `to`;
  // 0 at the end, -1 on an error.
  long readAt(char* to, std::size_t count);
  std::uint64_t position() const;
  // The buffer a read at file position `at` needs.
  std::size_t bufferSizeAt(std::uint64_t at) const;
  void restartAt(std::uint64_t position);

  int fd_ = -1;
  bool positioned_ = false;    // a regular file: read by position
  std::uint64_t end_ = 0;      // its size when opened
  std::uint64_t bufferAt_ = 0; // the file position of the buffer's first byte
  bool readFailed_ = false;
  std::vector<char> buffer_;
};

// An input stream over openInputFile. A name that cannot be opened leaves
// the stream failed.
class InputFile : public std::istream {
 public:
  InputFile();
  explicit InputFile(const std::string& name);

  // Opens `name`; false (and the stream failed) when it cannot be opened.
  bool open(const std::string& name);
  bool isOpen() const { return buffer_.isOpen(); }
  bool isRegularFile() const { return buffer_.isRegularFile(); }
  bool readFailed() const { return buffer_.readFailed(); }
  void adviseSequential() { buffer_.adviseSequential(); }
  void close() { buffer_.close(); }
  // The stream's read-ahead, for a reader that sweeps it in place (see
  // FileReadBuffer::unread and take).
  std::string_view unread(bool fresh = false) { return buffer_.unread(fresh); }
  void take(std::size_t count) { buffer_.take(count); }

 private:
  FileReadBuffer buffer_;
};

// Opens `name` for appending without following a final symbolic link and
// without waiting, creating it with `mode`. Returns the descriptor, or -1
// for an empty name, a link, a FIFO, a socket, a directory, a regular file
// with other hard links, or any failure to open; `reason`, when given,
// then receives why ("Permission denied", "Is a FIFO"). With `create`
// false a missing file is not created (-1). `lineOpen`, when given,
// receives what endsInsideLine would answer for the descriptor.
int openAppendFile(const std::string& name, mode_t mode, bool create = true,
                   std::string* reason = nullptr, bool* lineOpen = nullptr);

// Appends `text` to `name` in one write through openAppendFile, so that
// writers appending at the same moment never split each other's text; a
// last line the file left open is ended first. False, with the reason in
// `reason` when given, when the file could not be opened or the text not
// written whole.
[[nodiscard]] bool appendToFile(const std::string& name, std::string_view text,
                                mode_t mode, bool create = true,
                                std::string* reason = nullptr);

// True when `fd`, opened by openAppendFile, is a regular file whose last
// byte is no line feed: a line torn by a full disk or a killed writer. A
// file opened for writing only is taken to end with a line end.
bool endsInsideLine(int fd);

// Writes `text` to a descriptor from openAppendFile in one write, so that a
// line reaches the file whole beside another process's lines. False when
// the file took less than all of it.
bool appendToFile(int fd, std::string_view text);

// Closes a descriptor from openInputFile or openAppendFile.
void closeFile(int fd);

// Makes `name` an empty regular file of its own, created with `mode`,
// without following a final symbolic link and without waiting. False for an
// empty name or when anything but a regular file with no other hard links
// stands at the name.
bool createEmptyFile(const std::string& name, mode_t mode);

// True when a regular file or a symbolic link stands at `name` (the link
// itself counts, whatever it leads to).
bool fileOrLinkAt(const std::string& name);

// Removes the regular file, or the symbolic link itself (never what it
// points to), at `name`; anything else is left alone. False when nothing was
// removed.
bool removeFileOrLink(const std::string& name);

// What the sysop's checks see at a name, looked at without following a
// final symbolic link first.
enum class FileKind { Regular, Directory, Device, Fifo, Socket, Other };

struct NameStatus {
  bool exists = false;  // something stands at the name, a link included
  bool known = false;   // it could be looked at (exists, and no error)
  bool link = false;    // a symbolic link (on Windows any reparse point:
                        // a symbolic link or a junction)
  FileKind kind = FileKind::Other;  // what the name leads to; a link that
                                    // leads nowhere counts as Other
  std::uint64_t hardLinks = 0;      // of the file at the name itself
};

// `exists` is also true when the name cannot be looked at for any reason
// but its absence (a directory on the way that cannot be searched).
NameStatus nameStatus(const std::string& name);

enum class Access {
  Read,            // the file can be opened for reading
  Write,           // the file can be opened for writing
  CreateInFolder,  // a file can be created in the directory
};

// True when this account has `access` to `name`, by the system's own check.
bool hasAccess(const std::string& name, Access access);

// An output file written whole: open() creates a new file in the same
// directory, never following a link; commit() writes the text, closes the
// file and renames it over the name. A link at the name is thus replaced,
// never followed, and a reader never sees a half-written file. A file that
// is not committed is removed when the object goes.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the new file with `mode`. False, with nothing created, for an
  // empty name, when something other than nothing, a symbolic link or a
  // regular file without other hard links stands at `name`, or when the
  // new file cannot be created.
  // With `inPlace`, a regular file without other hard links at `name` whose
  // directory takes no new file (a read-only mount, another account's
  // directory) is rewritten in place instead: opened without following a
  // link or waiting, truncated and written at commit(), its permissions
  // narrowed to `mode`. The same happens when the rename fails.
  bool open(const std::string& name, mode_t mode, bool inPlace = false);
  bool isOpen() const { return fd_ >= 0 || inPlaceFd_ >= 0; }

  // Adds `text` to what commit() writes; ignored when not open. Past
  // WRITE_THROUGH_SIZE the text so far goes to the new file at once, so a
  // long file is never held whole in memory.
  void write(std::string_view text);

  // Writes, closes and renames. False when the file was not open or any
  // step failed; the new file is then removed and the name left as it was
  // (a file rewritten in place is left empty).
  bool commit();

  // Why the last open() or commit() failed ("Permission denied", "Is a
  // FIFO", "Has other hard links").
  const std::string& reason() const { return reason_; }

 private:
  void discard();
  // True when nothing, a symbolic link or a regular file without other hard
  // links stands at `name`; otherwise false with the reason in reason_.
  bool replaceableName(const std::string& name);
  // Creates the new file beside name_ (newName_, fd_); false with the
  // reason in reason_ when it cannot be created.
  bool createNewFile();
  // Opens the regular file at name_ for rewriting in place; false when
  // anything else stands there or it cannot be opened for writing.
  bool openInPlace();
  bool commitInPlace();

  std::string name_;
  std::string newName_;
  std::string text_;
  int fd_ = -1;
  int inPlaceFd_ = -1;
  bool inPlace_ = false;
  bool writeFailed_ = false;
  bool wroteThrough_ = false;  // part of the text is in the new file already
  std::string reason_;
  mode_t mode_ = 0;
};

}  // namespace vantry

#endif  // VANTRY_PLATFORM_FILES_H_
