// A platform for tests: a clock that stands still until the test moves it,
// and that records every attempt to set the system time instead of touching
// the machine's clock. File removal goes to the real file system (tests work
// in a temporary directory).
#ifndef VANTRY_TESTS_SUPPORT_FAKE_PLATFORM_H_
#define VANTRY_TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vantry::testing {

class FakePlatform : public Platform {
 public:
  explicit FakePlatform(std::time_t now = 0) : now_(now) {}

  std::time_t now() override { return now_; }
  bool setSystemTime(const std::tm& local, std::string* error) override;
  bool removeFile(const std::string& path) override;
  bool isRegularFile(const std::string& path) override;
  bool removeFileOrLink(const std::string& path) override;
  bool consoleTakesUtf8() override { return consoleUtf8_; }

  // What consoleTakesUtf8 answers (false, as under the C locale, unless set).
  void setConsoleUtf8(bool utf8) { consoleUtf8_ = utf8; }

  void setNow(std::time_t now) { now_ = now; }
  void advance(std::time_t seconds) { now_ += seconds; }

  // When set, setSystemTime refuses with this reason.
  void refuseSetTime(std::string reason) { refusal_ = std::move(reason); }

  // Every time a run asked the clock to be set to, accepted or not.
  const std::vector<std::tm>& setTimeRequests() const { return requests_; }

 private:
  std::time_t now_;
  std::string refusal_;
  std::vector<std::tm> requests_;
  bool consoleUtf8_ = false;
};

// Sets TZ for the process and re-reads it; restores the old value when the
// guard goes out of scope.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool hadOld_ = false;
  std::string old_;
};

// The calendar time of a local date and time in the current TZ.
std::time_t localCalendarTime(int year, int month, int day, int hour = 0,
                              int minute = 0, int second = 0);

}  // namespace vantry::testing

#endif  // VANTRY_TESTS_SUPPORT_FAKE_PLATFORM_H_
