// The clock, local time and file status on POSIX systems.
#include "platform/platform.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "text/cp437.h"

namespace vantry {

namespace {

// The zone the C library takes when TZ is not set.
constexpr char SYSTEM_ZONE[] = ":/etc/localtime";

// What the heap grows by beyond a request: room for all a run allocates.
constexpr int HEAP_RESERVE = 1 << 20;

}  // namespace

RealPlatform::RealPlatform() {
#if defined(__GLIBC__)
  // The heap grows once by enough for a whole run (the user file's read
  // block among it) rather than by a system call at each step, and is not
  // given back piece by piece either: it all goes at the process's end.
  ::mallopt(M_TOP_PAD, HEAP_RESERVE);
  ::mallopt(M_TRIM_THRESHOLD, HEAP_RESERVE * 4);
#endif
  // Without TZ the C library looks at the system's zone file again on every
  // conversion of a local time (one file status each); naming that same
  // file in TZ reads it once and leaves every time as it was.
  if (std::getenv("TZ") == nullptr) ::setenv("TZ", SYSTEM_ZONE, 0);
  ::tzset();
}

bool RealPlatform::consoleTakesUtf8() {
  // The character set the locale's name gives ("C.UTF-8"): a statically
  // linked program, or a locale that is not installed, cannot load it.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (name == nullptr || *name == '\0') continue;
    if (namesUtf8(name)) return true;
    break;
  }
  // A name without one ("en_US"): the locale itself, looked at without
  // making it the program's own; everything else keeps the C locale.
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  const bool utf8 = namesUtf8(::nl_langinfo_l(CODESET, locale));
  ::freelocale(locale);
  return utf8;
}

bool RealPlatform::setSystemTime(const std::tm& local, std::string* error) {
  struct timespec current {};
  if (clock_gettime(CLOCK_REALTIME, &current) != 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  std::tm wanted = local;
  wanted.tm_isdst = -1;
  std::time_t seconds = makeLocalTime(wanted);
  if (seconds == static_cast<std::time_t>(-1)) {
    if (error) *error = std::strerror(EINVAL);
    return false;
  }
  struct timespec target {};
  target.tv_sec = seconds;
  target.tv_nsec = current.tv_nsec;  // the sub-second part stays as it was
  if (clock_settime(CLOCK_REALTIME, &target) != 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  return true;
}

bool RealPlatform::isRegularFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && lstat(path.c_str(), &info) == 0 &&
         S_ISREG(info.st_mode);
}

std::tm localTime(std::time_t t) {
  std::tm result{};
  localtime_r(&t, &result);
  return result;
}

std::time_t makeLocalTime(std::tm& tm) { return std::mktime(&tm); }

}  // namespace vantry
