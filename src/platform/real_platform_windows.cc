// The clock, local time, file status and the console on Windows.
#include "platform/platform.h"

#include <windows.h>

#include <cstdlib>
#include <ctime>

#include "platform/windows_text.h"

namespace vantry {

namespace {

// The start-up screen's box is drawn in code page 437; the console's own
// page comes back when the program ends.
constexpr UINT BOX_CODE_PAGE = 437;
UINT savedOutputPage = 0;

void restoreOutputPage() {
  if (savedOutputPage != 0) SetConsoleOutputCP(savedOutputPage);
}

// Enables the privilege to set the clock in the process's token. False,
// with the system's error code, when the account does not hold it.
bool enableClockPrivilege(DWORD* error) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                        &token)) {
    *error = GetLastError();
    return false;
  }
  TOKEN_PRIVILEGES wanted{};
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool enabled = LookupPrivilegeValueW(nullptr, L"SeSystemtimePrivilege",
                                       &wanted.Privileges[0].Luid) &&
                 AdjustTokenPrivileges(token, FALSE, &wanted, 0, nullptr, nullptr);
  // AdjustTokenPrivileges succeeds without the privilege, and says so here.
  *error = GetLastError();
  if (enabled && *error == ERROR_NOT_ALL_ASSIGNED) enabled = false;
  CloseHandle(token);
  return enabled;
}

}  // namespace

RealPlatform::RealPlatform() {
  // The zone is the system's, or TZ in the C run-time's own "EST5EDT" form.
  _tzset();
  const UINT page = GetConsoleOutputCP();
  if (page != 0 && page != BOX_CODE_PAGE && SetConsoleOutputCP(BOX_CODE_PAGE)) {
    savedOutputPage = page;
    std::atexit(restoreOutputPage);
  }
}

// The console is switched to code page 437 above: the box goes out as it is.
bool RealPlatform::consoleTakesUtf8() { return false; }

bool RealPlatform::setSystemTime(const std::tm& local, std::string* error) {
  std::tm wanted = local;
  wanted.tm_isdst = -1;
  const std::time_t seconds = makeLocalTime(wanted);
  if (seconds == static_cast<std::time_t>(-1)) {
    if (error) *error = systemMessage(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Calendar seconds to the system's 100-nanosecond ticks since 1601, in UTC;
  // the milliseconds stay as the clock had them.
  SYSTEMTIME current{};
  GetSystemTime(&current);
  constexpr long long TICKS_PER_SECOND = 10000000LL;
  constexpr long long SECONDS_1601_TO_1970 = 11644473600LL;
  const long long ticks = (static_cast<long long>(seconds) + SECONDS_1601_TO_1970) *
                              TICKS_PER_SECOND +
                          static_cast<long long>(current.wMilliseconds) * 10000LL;
  FILETIME target{};
  target.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFLL);
  target.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  SYSTEMTIME utc{};
  DWORD code = 0;
  if (!FileTimeToSystemTime(&target, &utc)) {
    code = GetLastError();
  } else if (enableClockPrivilege(&code) && SetSystemTime(&utc)) {
    return true;
  } else if (code == 0 || code == ERROR_SUCCESS) {
    code = GetLastError();
  }
  if (error) *error = systemMessage(code);
  return false;
}

bool RealPlatform::isRegularFile(const std::string& path) {
  if (path.empty()) return false;
  const HANDLE h = CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                               nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular =
      GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  CloseHandle(h);
  return regular;
}

std::tm localTime(std::time_t t) {
  std::tm result{};
  localtime_s(&result, &t);
  return result;
}

std::time_t makeLocalTime(std::tm& tm) { return std::mktime(&tm); }

}  // namespace vantry
