// The file layer on Windows. Files open through CreateFileW and are handed
// on as C run-time descriptors in binary mode (the program writes its own
// CR LF). A name opened for writing never goes through a reparse point
// (a symbolic link or a junction) nor writes into a file with other hard
// links; the activity log is appended to through a handle that holds only
// FILE_APPEND_DATA, so the system puts every write at the end of the file
// and lines from two nodes never overlap; an output is renamed over its name
// with MoveFileExW, retried for a moment while another process holds the
// old file open. Sizes and positions are 64-bit.
#include "platform/files.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/file_descriptor.h"
#include "platform/windows_text.h"

namespace vantry {
namespace {

// Tries for a name for the new file of a ReplacementFile before giving up.
constexpr int NEW_NAME_TRIES = 16;

// How long a replacement waits, at most, for another process to let go of
// the file it replaces: a BBS node or a virus scanner reading it.
constexpr int REPLACE_TRIES = 20;
constexpr DWORD REPLACE_PAUSE_MS = 50;

// Every process may read, write and remove a file the program holds open,
// as on POSIX systems: a mailer reading its own log, a second node appending.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The C library's errno for the thread's last Windows error, for callers
// that report strerror(errno).
void setErrnoFromLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD: errno = EACCES; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    default: errno = EIO; break;
  }
}

// The system's reason for the thread's last Windows error, in the C
// library's words ("Permission denied"), errno set to match.
std::string lastErrorReason() {
  setErrnoFromLastError();
  return std::strerror(errno);
}

// What stands at an open handle.
struct HandleKind {
  bool disk = false;       // a file or directory on a disk
  bool directory = false;
  bool reparse = false;    // a symbolic link or a junction itself
  bool device = false;     // a character device: NUL, a serial port
  bool console = false;    // the console: it waits for someone to type
  bool pipe = false;
  DWORD links = 0;
  std::int64_t size = 0;
};

bool describe(HANDLE h, HandleKind* kind) {
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_CHAR) {
    kind->device = true;
    DWORD consoleMode = 0;
    kind->console = GetConsoleMode(h, &consoleMode) != 0;
    return true;
  }
  // A pipe would make a reader or writer wait; anything unknown is refused.
  kind->pipe = type == FILE_TYPE_PIPE;
  if (type != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  kind->disk = true;
  kind->directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  kind->reparse = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  kind->links = info.nNumberOfLinks;
  kind->size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) |
               static_cast<std::int64_t>(info.nFileSizeLow);
  return true;
}

// A regular file of its own: no directory, no reparse point, one link.
bool ownRegularFile(const HandleKind& kind) {
  return kind.disk && !kind.directory && !kind.reparse && kind.links <= 1;
}

// Why a file of this kind is never written, in the same words as on POSIX
// systems.
std::string refusalOf(const HandleKind& kind) {
  if (kind.pipe) return "Is a FIFO";
  if (kind.reparse) return "Is a symbolic link";
  if (kind.directory) return std::strerror(EISDIR);
  if (kind.device) return "Is a device";
  if (kind.disk) return "Has other hard links";
  return "Is not a file";
}

// A serial or parallel port would wait for its line: its reads return what
// has come at once and its writes give up after a moment. Other devices
// (NUL) never wait. False when the port refuses to be set so.
bool neverWaits(HANDLE h) {
  COMMTIMEOUTS timeouts{};
  if (!GetCommTimeouts(h, &timeouts)) return true;  // not a port
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = 1;
  return SetCommTimeouts(h, &timeouts) != 0;
}

void closeKeepingErrno(HANDLE h) {
  const int saved = errno;
  CloseHandle(h);
  errno = saved;
}

// Hands an open handle to the C run-time as a binary descriptor; the
// descriptor owns the handle from then on. -1 (handle closed) on failure.
int toDescriptor(HANDLE h, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (fd < 0) {
    closeKeepingErrno(h);
    errno = EMFILE;
  }
  return fd;
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Opens the thing at `name` itself, never what a reparse point names.
HANDLE openWithoutFollowing(const std::wstring& name, DWORD access, DWORD creation) {
  return CreateFileW(name.c_str(), access, SHARE_ALL, nullptr, creation,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT |
                         FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

// Writes all of `text` to `h`; false when the file takes less.
bool writeAll(HANDLE h, std::string_view text) {
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(h, at, chunk, &written, nullptr) || written == 0) return false;
    at += written;
    left -= written;
  }
  return true;
}

std::string replacementName(const std::string& name) {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  const std::uint64_t entropy = static_cast<std::uint64_t>(counter.QuadPart) ^
                                (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40);
  return newNameBeside(name, "/\\", entropy);
}

}  // namespace

// ---------------------------------------------------------------------------

long readDescriptor(int fd, char* to, std::size_t count) {
  const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  DWORD got = 0;
  if (ReadFile(handleOf(fd), to, chunk, &got, nullptr)) return static_cast<long>(got);
  const DWORD error = GetLastError();
  // The writing end of a pipe or a device that has nothing more.
  if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
  setErrnoFromLastError();
  return -1;
}

long readDescriptorAt(int fd, char* to, std::size_t count, std::uint64_t at) {
  const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD got = 0;
  if (ReadFile(handleOf(fd), to, chunk, &got, &where)) return static_cast<long>(got);
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  setErrnoFromLastError();
  return -1;
}

// The system reads ahead on its own once reads run in order.
void adviseSequentialRead(int) {}

void closeFile(int fd) { _close(fd); }

bool writeWhole(int fd, std::string_view text, std::string* reason) {
  if (writeAll(handleOf(fd), text)) return true;
  if (reason) *reason = lastErrorReason();
  return false;
}

// Writers of this program take turns at a file's end by a lock on one byte
// far past any text. Windows itself appends each write whole through an
// append-only handle; Wine finds the end and then writes there, so two
// nodes under Wine could otherwise write over each other's line. The wait
// is bounded: past it the line is written all the same.
constexpr int APPEND_LOCK_TRIES = 200;
constexpr DWORD APPEND_LOCK_PAUSE_MS = 5;
constexpr DWORD APPEND_LOCK_AT_HIGH = 0x7FFFFFFF;

bool lockAppends(HANDLE h, OVERLAPPED* where) {
  where->Offset = 0;
  where->OffsetHigh = APPEND_LOCK_AT_HIGH;
  for (int attempt = 0; attempt < APPEND_LOCK_TRIES; ++attempt) {
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   where)) {
      return true;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
    Sleep(APPEND_LOCK_PAUSE_MS);
  }
  return false;
}

bool appendToFile(int fd, std::string_view text) {
  if (text.size() > 0x40000000) return false;
  const HANDLE h = handleOf(fd);
  OVERLAPPED lock{};
  const bool locked = GetFileType(h) == FILE_TYPE_DISK && lockAppends(h, &lock);
  // One call for the whole text: a line reaches the file whole.
  DWORD written = 0;
  const bool whole =
      WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
      written == text.size();
  const DWORD error = GetLastError();
  if (locked) UnlockFileEx(h, 0, 1, 0, &lock);
  SetLastError(error);
  return whole;
}

// ---------------------------------------------------------------------------

int openInputFile(const std::string& name, std::int64_t* regularSize) {
  if (regularSize) *regularSize = -1;
  if (name.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Inputs follow links, as on POSIX systems; a directory is opened only to
  // be refused with its own reason.
  const HANDLE h = CreateFileW(widePath(name).c_str(), GENERIC_READ, SHARE_ALL, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    setErrnoFromLastError();
    return -1;
  }
  // The console waits for someone to type, as a pipe waits for a writer;
  // any other device is set never to wait.
  HandleKind kind;
  if (!describe(h, &kind) || kind.directory || kind.console ||
      (kind.device && !neverWaits(h))) {
    CloseHandle(h);
    errno = kind.directory ? EISDIR : ENXIO;
    return -1;
  }
  if (regularSize && kind.disk) *regularSize = kind.size;
  return toDescriptor(h, _O_RDONLY);
}

int openAppendFile(const std::string& name, mode_t, bool create, std::string* reason,
                   bool* lineOpen) {
  if (lineOpen) *lineOpen = false;
  if (name.empty()) {
    errno = ENOENT;
    if (reason) *reason = std::strerror(errno);
    return -1;
  }
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end
  // of the file, whatever another node wrote meanwhile. Read access too, so
  // that a last line left open can be seen (endsInsideLine); a file that
  // may only be appended to is opened all the same.
  const std::wstring wide = widePath(name);
  const DWORD creation = create ? OPEN_ALWAYS : OPEN_EXISTING;
  const DWORD access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  HANDLE h = openWithoutFollowing(wide, access | FILE_READ_DATA, creation);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    h = openWithoutFollowing(wide, access, creation);
  }
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A directory refuses the access itself: said as what it is.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    const bool folder = error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    SetLastError(error);
    std::string why = lastErrorReason();
    if (folder) {
      why = std::strerror(EISDIR);
      errno = EISDIR;
    }
    if (reason) *reason = why;
    return -1;
  }
  HandleKind kind;
  const bool known = describe(h, &kind);
  if (!known || !(kind.device || ownRegularFile(kind)) ||
      (kind.device && !neverWaits(h))) {
    if (reason) *reason = refusalOf(kind);
    CloseHandle(h);
    errno = EPERM;
    return -1;
  }
  const int fd = toDescriptor(h, 0);
  if (lineOpen && fd >= 0) *lineOpen = endsInsideLine(fd);
  return fd;
}

bool appendToFile(const std::string& name, std::string_view text, mode_t mode,
                  bool create, std::string* reason) {
  std::string why;
  const int fd = openAppendFile(name, mode, create, &why);
  bool written = fd >= 0;
  if (written) {
    // One buffer, one write: the end of a torn line goes with the text.
    std::string whole;
    if (endsInsideLine(fd)) {
      whole = "\r\n";
      whole += text;
      text = whole;
    }
    written = appendToFile(fd, text);
    if (!written) why = lastErrorReason();
    if (_close(fd) != 0 && written) {
      written = false;
      why = std::strerror(errno);
    }
  }
  if (!written && reason) *reason = why;
  return written;
}

bool endsInsideLine(int fd) {
  if (fd < 0) return false;
  const HANDLE h = handleOf(fd);
  HandleKind kind;
  if (!describe(h, &kind) || !kind.disk || kind.directory || kind.size == 0) return false;
  char last = '\n';
  OVERLAPPED where{};
  const std::uint64_t at = static_cast<std::uint64_t>(kind.size - 1);
  where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD got = 0;
  // A handle without read access fails here: taken to end with a line end.
  return ReadFile(h, &last, 1, &got, &where) && got == 1 && last != '\n';
}

bool createEmptyFile(const std::string& name, mode_t) {
  if (name.empty()) return false;
  // Opened without truncation: a file that turns out to be shared through a
  // hard link or to be a link is left as it is.
  const HANDLE h = openWithoutFollowing(
      widePath(name), GENERIC_WRITE | FILE_READ_ATTRIBUTES, OPEN_ALWAYS);
  if (h == INVALID_HANDLE_VALUE) return false;
  HandleKind kind;
  bool made = describe(h, &kind) && ownRegularFile(kind) &&
              (kind.size == 0 || SetEndOfFile(h));
  if (!CloseHandle(h)) made = false;
  return made;
}

bool fileOrLinkAt(const std::string& name) {
  if (name.empty()) return false;
  const HANDLE h = openWithoutFollowing(widePath(name), FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  HandleKind kind;
  const bool known = describe(h, &kind);
  CloseHandle(h);
  return known && kind.disk && (kind.reparse || !kind.directory);
}

bool removeFileOrLink(const std::string& name) {
  if (name.empty()) return false;
  const std::wstring wide = widePath(name);
  const HANDLE h = openWithoutFollowing(wide, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  HandleKind kind;
  const bool known = describe(h, &kind);
  CloseHandle(h);
  if (!known || !kind.disk) return false;
  if (kind.reparse) {
    // The link itself: a link to a directory is removed as a directory.
    return kind.directory ? RemoveDirectoryW(wide.c_str()) != 0
                          : DeleteFileW(wide.c_str()) != 0;
  }
  return !kind.directory && DeleteFileW(wide.c_str()) != 0;
}

namespace {

FileKind kindOf(HANDLE h) {
  switch (GetFileType(h)) {
    case FILE_TYPE_CHAR: return FileKind::Device;
    case FILE_TYPE_PIPE: return FileKind::Fifo;
    case FILE_TYPE_DISK: break;
    default: return FileKind::Other;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return FileKind::Other;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory
                                                           : FileKind::Regular;
}

}  // namespace

NameStatus nameStatus(const std::string& name) {
  NameStatus status;
  if (name.empty()) return status;
  const std::wstring wide = widePath(name);
  const HANDLE own = openWithoutFollowing(wide, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (own == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    status.exists = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
                    error != ERROR_INVALID_NAME;
    return status;
  }
  HandleKind kind;
  const bool described = describe(own, &kind);
  status.exists = true;
  status.known = true;
  status.link = kind.reparse;
  status.hardLinks = kind.links;
  status.kind = described ? kindOf(own) : FileKind::Fifo;
  CloseHandle(own);
  if (status.link) {
    // What the link leads to; Other when it leads nowhere.
    const HANDLE target = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    status.kind = FileKind::Other;
    if (target != INVALID_HANDLE_VALUE) {
      status.kind = kindOf(target);
      CloseHandle(target);
    }
  }
  return status;
}

bool hasAccess(const std::string& name, Access access) {
  if (name.empty()) return false;
  // Opening with the access asked for lets the system check the file's
  // permissions and its read-only attribute; a directory opens for adding
  // a file to it.
  const DWORD wanted = access == Access::Read    ? GENERIC_READ
                       : access == Access::Write ? FILE_WRITE_DATA
                                                 : FILE_ADD_FILE;
  const HANDLE h = CreateFileW(widePath(name).c_str(), wanted, SHARE_ALL, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool folder = kindOf(h) == FileKind::Directory;
  CloseHandle(h);
  return access != Access::CreateInFolder || folder;
}

// ---------------------------------------------------------------------------

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::replaceableName(const std::string& name) {
  const HANDLE existing =
      openWithoutFollowing(widePath(name), FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (existing != INVALID_HANDLE_VALUE) {
    HandleKind kind;
    const bool known = describe(existing, &kind);
    CloseHandle(existing);
    const bool replaceable =
        known && kind.disk && (kind.reparse ? !kind.directory : ownRegularFile(kind));
    if (!replaceable) reason_ = refusalOf(kind);
    return replaceable;
  }
  if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
  reason_ = lastErrorReason();
  return false;
}

bool ReplacementFile::createNewFile() {
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < NEW_NAME_TRIES && fd_ < 0; ++attempt) {
    newName_ = replacementName(name_);
    const HANDLE h = CreateFileW(widePath(newName_).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      if (error != ERROR_FILE_EXISTS) break;
      continue;
    }
    fd_ = toDescriptor(h, 0);
    if (fd_ < 0) DeleteFileW(widePath(newName_).c_str());
  }
  if (fd_ >= 0) return true;
  SetLastError(error);
  reason_ = error == ERROR_SUCCESS ? std::strerror(EMFILE) : lastErrorReason();
  newName_.clear();
  return false;
}

bool ReplacementFile::commit() {
  if (inPlaceFd_ >= 0) return commitInPlace();
  if (fd_ < 0) return false;
  bool written = !writeFailed_ && writeAll(handleOf(fd_), text_);
  if (!written && !writeFailed_) reason_ = lastErrorReason();
  if (_close(fd_) != 0 && written) {
    written = false;
    reason_ = std::strerror(errno);
  }
  fd_ = -1;
  if (written) {
    const std::wstring from = widePath(newName_);
    const std::wstring to = widePath(name_);
    for (int attempt = 0; attempt < REPLACE_TRIES; ++attempt) {
      if (MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        newName_.clear();
        return true;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
      Sleep(REPLACE_PAUSE_MS);
    }
    reason_ = lastErrorReason();
  }
  // A directory that took the new file but refuses the rename over the old
  // one: the old file is rewritten.
  const bool renameRefused = written;
  DeleteFileW(widePath(newName_).c_str());
  newName_.clear();
  if (renameRefused && inPlace_ && !wroteThrough_ && openInPlace()) {
    return commitInPlace();
  }
  discard();
  return false;
}

bool ReplacementFile::openInPlace() {
  // Permissions stay as they are: a new file would take its directory's.
  const HANDLE h = openWithoutFollowing(
      widePath(name_), FILE_WRITE_DATA | FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  HandleKind kind;
  if (!describe(h, &kind) || !ownRegularFile(kind) || kind.links != 1) {
    CloseHandle(h);
    return false;
  }
  inPlaceFd_ = toDescriptor(h, 0);
  return inPlaceFd_ >= 0;
}

bool ReplacementFile::commitInPlace() {
  const HANDLE h = handleOf(inPlaceFd_);
  LARGE_INTEGER start{};
  const auto truncate = [&] {
    return SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && SetEndOfFile(h);
  };
  bool written = truncate() && writeAll(h, text_);
  // Nothing half-written stays: a failed rewrite leaves the file empty.
  if (!written) {
    reason_ = lastErrorReason();
    (void)truncate();
  }
  if (_close(inPlaceFd_) != 0) written = false;
  inPlaceFd_ = -1;
  text_.clear();
  return written;
}

void ReplacementFile::discard() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  if (inPlaceFd_ >= 0) _close(inPlaceFd_);
  inPlaceFd_ = -1;
  if (!newName_.empty()) DeleteFileW(widePath(newName_).c_str());
  newName_.clear();
  text_.clear();
}

}  // namespace vantry
