// The operating-system services a run needs: the clock, local time, setting
// the system date and time, and removing files. The driver receives one
// Platform by reference; tests pass a fake with a clock they control.
#ifndef VANTRY_PLATFORM_PLATFORM_H_
#define VANTRY_PLATFORM_PLATFORM_H_

#include <ctime>
#include <string>

namespace vantry {

class Platform {
 public:
  virtual ~Platform() = default;

  // The current calendar time in whole seconds.
  virtual std::time_t now() = 0;

  // Sets the system clock to the local date and time in `local` (year, month,
  // day, hour, minute, second), keeping the sub-second part of the clock as
  // it stood. Returns false and the system's reason in `error` on refusal.
  [[nodiscard]] virtual bool setSystemTime(const std::tm& local, std::string* error) = 0;

  // Removes the file at `path`. Returns false when nothing was removed.
  [[nodiscard]] virtual bool removeFile(const std::string& path) = 0;

  // True when a regular file (not a directory, device or pipe) is at `path`.
  [[nodiscard]] virtual bool isRegularFile(const std::string& path) = 0;

  // Removes the regular file or the symbolic link itself (never what it
  // points to) at `path`; anything else stays. False when nothing was removed.
  virtual bool removeFileOrLink(const std::string& path) = 0;

  // True when the console shows UTF-8, so that text in code page 437 must
  // be converted for it: the character set of the locale the environment
  // names (LC_ALL, LC_CTYPE, LANG). A console that shows code page 437 as
  // it is, or the C locale, gives false.
  [[nodiscard]] virtual bool consoleTakesUtf8() { return false; }
};

// The platform of a real run: the system clock and the file system.
class RealPlatform : public Platform {
 public:
  // Holds the local time zone for the run: read once, not looked up again
  // at every conversion.
  RealPlatform();

  std::time_t now() override;
  bool setSystemTime(const std::tm& local, std::string* error) override;
  bool removeFile(const std::string& path) override;
  bool isRegularFile(const std::string& path) override;
  bool removeFileOrLink(const std::string& path) override;
  bool consoleTakesUtf8() override;
};

// Broken-down local time of `t` in the process's time zone (TZ).
std::tm localTime(std::time_t t);

// The calendar time of the local broken-down time `tm`; normalises the
// fields of `tm` in place, as the standard conversion does.
std::time_t makeLocalTime(std::tm& tm);

}  // namespace vantry

#endif  // VANTRY_PLATFORM_PLATFORM_H_
