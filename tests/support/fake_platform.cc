/*
 * Implements a hand-moved clock and real file operations for tests, with helpers that fix the time
 * zone and build times in it. Local times are converted under the TZ in force at the call, so a
 * ScopedTimeZone must be in place first.
 */
#include "support/fake_platform.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/files.h"
#include "support/system.h"

namespace vantry::testing {

bool FakePlatform::setSystemTime(const std::tm& local, std::string* error) {
  requests_.push_back(local);
  if (!refusal_.empty()) {
    if (error) *error = refusal_;
    return false;
  }
  std::tm copy = local;
  // A negative flag leaves it to the conversion whether daylight saving applies, whatever the
  // caller's tm held.
  copy.tm_isdst = -1;
  now_ = makeLocalTime(copy);
  return true;
}

// The file system is the real one, reached without a RealPlatform, whose
// hold on the time zone would set TZ under the tests' own zones.

bool FakePlatform::removeFile(const std::string& path) {
  return !path.empty() && std::remove(path.c_str()) == 0;
}

bool FakePlatform::removeFileOrLink(const std::string& path) {
  return vantry::removeFileOrLink(path);
}

bool FakePlatform::isRegularFile(const std::string& path) {
  const NameStatus at = nameStatus(path);
  return at.known && !at.link && at.kind == FileKind::Regular;
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
  if (const char* old = std::getenv("TZ")) {
    hadOld_ = true;
    // Copied at once, because changing TZ may overwrite the string getenv() returned.
    old_ = old;
  }
  setEnvironment("TZ", tz);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (hadOld_) {
    setEnvironment("TZ", old_.c_str());
  } else {
    unsetEnvironment("TZ");
  }
  tzset();
}

std::time_t localCalendarTime(int year, int month, int day, int hour,
                              int minute, int second) {
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0: December 2026 becomes 126 and 11.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return makeLocalTime(tm);
}

}  // namespace vantry::testing
