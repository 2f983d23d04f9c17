// Shared pieces of the fuzz targets: inputs in parts, in-memory files the
// readers open by name, a clock that never moves, and settings taken from
// the input's own configuration lines.
#ifndef VANTRY_FUZZ_FUZZ_SUPPORT_H_
#define VANTRY_FUZZ_FUZZ_SUPPORT_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "log/activity_log.h"
#include "platform/console.h"
#include "support/fake_platform.h"

namespace vantry::fuzz {

// Parts of an input are separated by a line holding only "==".
inline constexpr std::string_view PART_SEPARATOR = "\n==\n";

// Splits `data` into at most `count` parts; the last part takes the rest and
// missing parts are empty.
inline std::vector<std::string_view> splitParts(const std::uint8_t* data,
                                                std::size_t size,
                                                std::size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    std::size_t at = rest.find(PART_SEPARATOR);
    if (at == std::string_view::npos) break;
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + PART_SEPARATOR.size());
  }
  parts.push_back(rest);
  while (parts.size() < count) parts.push_back({});
  return parts;
}

// Stops the run the way a sanitizer finding would, with a reason on stderr.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

#define VANTRY_FUZZ_CHECK(condition) \
  do {                               \
    if (!(condition)) ::vantry::fuzz::fail(#condition); \
  } while (false)

// A file that lives in memory only and is opened by its /proc name, so the
// readers open, seek and read it as they would a file on disk.
class MemFile {
 public:
  explicit MemFile(const char* name) : fd_(memfd_create(name, 0)) {
    if (fd_ < 0) fail("memfd_create");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;

  void fill(std::string_view content) const {
    if (ftruncate(fd_, 0) != 0) fail("ftruncate");
    std::size_t done = 0;
    while (done < content.size()) {
      ssize_t n = pwrite(fd_, content.data() + done, content.size() - done,
                         static_cast<off_t>(done));
      if (n <= 0) fail("pwrite");
      done += static_cast<std::size_t>(n);
    }
  }

  std::string content() const {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (;;) {
      ssize_t n = pread(fd_, buffer, sizeof buffer, at);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
    return text;
  }

  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// A directory of its own for the files that must be real (the flag file).
// fuzz/run names one in VANTRY_FUZZ_SCRATCH; otherwise a new one is made
// and removed when the run ends.
inline const std::string& scratchDirectory() {
  // Never destroyed, so the removal at exit still finds the name.
  static const std::string* const path = [] {
    if (const char* given = std::getenv("VANTRY_FUZZ_SCRATCH")) {
      if (*given != '\0') return new std::string(given);
    }
    // In memory when the machine has a tmpfs there; the readers open and
    // write it on every run.
    char inMemory[] = "/dev/shm/vantry-fuzz-XXXXXX";
    char onDisk[] = "/tmp/vantry-fuzz-XXXXXX";
    const char* made = mkdtemp(inMemory);
    if (made == nullptr) made = mkdtemp(onDisk);
    if (made == nullptr) fail("mkdtemp");
    std::string* name = new std::string(made);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchDirectory(), ignored);
    });
    return name;
  }();
  return *path;
}

// Every run sees the same local time: 2 April 2026, 12:31:31, in UTC.
inline void fixTimeZone() {
  setenv("TZ", "UTC0", 1);
  tzset();
}

inline std::time_t fixedNow() {
  return testing::localCalendarTime(2026, 4, 2, 12, 31, 31);
}

}  // namespace vantry::fuzz

// libFuzzer calls this once before the first input: every target runs in the
// fixed time zone. Each target is one source file, so this header defines it
// once per program.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vantry::fuzz::fixTimeZone();
  return 0;
}

namespace vantry::fuzz {

// Applies the lines of a settings part: a line starting with "-" or "/" is a
// command-line switch ("-D" turns debug mode on), every other line is a
// configuration line. File names are set by the target afterwards.
inline void applySettingsPart(Settings& settings, std::string_view part) {
  std::vector<std::string> switches;
  while (!part.empty()) {
    std::size_t end = part.find('\n');
    std::string_view line = part.substr(0, end);
    part.remove_prefix(end == std::string_view::npos ? part.size() : end + 1);
    if (!line.empty() && (line[0] == '-' || line[0] == '/')) {
      switches.emplace_back(line);
    } else {
      settings.applyConfigLine(line);
    }
  }
  if (!switches.empty()) {
    std::vector<const char*> argv{"vantryp"};
    for (const std::string& s : switches) argv.push_back(s.c_str());
    std::ostringstream sink;
    settings.parseCommandLine(static_cast<int>(argv.size()), argv.data(), sink);
  }
}

// Points a file-name key at `path` (values keep their case).
inline void setFile(Settings& settings, std::string_view key,
                    const std::string& path) {
  std::string line(key);
  line += ' ';
  line += path;
  if (settings.applyConfigLine(line) != 1) fail("file-name key refused");
}

// Console streams, the fixed clock and an activity log whose file lines go
// to /dev/null, so the line formatting runs too.
struct RunContext {
  explicit RunContext(const Settings& settings)
      : console(out, err),
        platform(fixedNow()),
        log("/dev/null", settings.logLevel(), "VCID", console, platform) {
    console.alertPrefix = settings.alertPrefix();
  }

  std::ostringstream out;
  std::ostringstream err;
  Console console;
  testing::FakePlatform platform;
  ActivityLog log;
};

}  // namespace vantry::fuzz

#endif  // VANTRY_FUZZ_FUZZ_SUPPORT_H_
