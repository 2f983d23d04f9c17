/*
 * Answers the process requests through POSIX calls and reports a failure as false with the
 * system's text for the error number. The reason is written only where the caller gave a place for
 * it, so `error` may be null. One object serves the whole process, and the log identity is the
 * only state it keeps between calls.
 */
#include "platform/process.h"

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vantry {
namespace {

// Puts both parts in one count so that times compare as plain integers: 2 s and 5 ns give
// 2000000005. The cast comes first, so the product is formed in 64 bits.
std::int64_t nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int priorityOf(SystemLogLevel level) {
  switch (level) {
    case SystemLogLevel::Info: return LOG_INFO;
    case SystemLogLevel::Warning: return LOG_WARNING;
    default: return LOG_ERR;
  }
}

class PosixProcessServices : public ProcessServices {
 public:
  std::optional<std::string> environment(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  bool changeDirectory(const std::string& directory, std::string* error) override {
    // An empty name never reaches chdir, so errno would hold nothing about it; ENOENT is reported
    // in its place.
    if (!directory.empty() && ::chdir(directory.c_str()) == 0) return true;
    if (error) *error = directory.empty() ? std::strerror(ENOENT) : std::strerror(errno);
    return false;
  }

  void systemLog(SystemLogLevel level, std::string_view ident,
                 std::string_view message) override {
    // The identity must outlive openlog; each message is one record.
    ident_ = ident;
    ::openlog(ident_.c_str(), LOG_PID, LOG_DAEMON);
    // A string_view need not end in a NUL, which %s relies on.
    const std::string text(message);
    ::syslog(priorityOf(level), "%s", text.c_str());
    ::closelog();
  }

  FileIdentity fileIdentity(const std::string& name) override {
    FileIdentity identity;
    struct stat info {};
    // lstat looks at a link itself, so a link fails the S_ISREG test. Every early return gives the
    // default identity, and two absent files therefore compare equal.
    if (name.empty() || ::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      return identity;
    }
    identity.exists = true;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.modifiedNs = nanoseconds(info.st_mtim);
    identity.changedNs = nanoseconds(info.st_ctim);
    identity.size = static_cast<std::int64_t>(info.st_size);
    return identity;
  }

  bool replaceProcess(const std::vector<std::string>& argv, std::string* error) override {
    if (argv.empty()) {
      if (error) *error = std::strerror(EINVAL);
      return false;
    }
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    // execv wants pointers to non-const text. They borrow the strings of `argv`, which outlive the
    // call.
    for (const std::string& word : argv) pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    ::execv(pointers[0], pointers.data());
    // A successful execv does not return, so this point means failure.
    if (error) *error = std::strerror(errno);
    return false;
  }

 private:
  std::string ident_;
};

}  // namespace

ProcessServices& systemProcessServices() {
  static PosixProcessServices services;
  return services;
}

}  // namespace vantry
