/*
 * Keeps environment lookups, system log lines and process replacement in memory, while directory
 * changes and file identities act on the real system. The constructor notes the working directory
 * and the destructor returns to it, so a change made in one test does not carry over into the
 * next.
 */
#include "support/fake_process.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace vantry::testing {

FakeProcessServices::FakeProcessServices() {
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here) != nullptr) startDirectory_ = here;
}

FakeProcessServices::~FakeProcessServices() {
  if (!startDirectory_.empty() && ::chdir(startDirectory_.c_str()) != 0) {
    // Nothing more can be done in a destructor.
  }
}

std::optional<std::string> FakeProcessServices::environment(const std::string& name) {
  // Answers only from what the test set, so the machine's own variables never show through.
  auto it = environment_.find(name);
  if (it == environment_.end()) return std::nullopt;
  return it->second;
}

bool FakeProcessServices::changeDirectory(const std::string& directory,
                                          std::string* error) {
  // Recorded even when the change fails. An empty name is refused with ENOENT without calling
  // chdir().
  directory_ = directory;
  if (!directory.empty() && ::chdir(directory.c_str()) == 0) return true;
  if (error) *error = std::strerror(directory.empty() ? ENOENT : errno);
  return false;
}

void FakeProcessServices::systemLog(SystemLogLevel, std::string_view ident,
                                    std::string_view message) {
  systemLog_.push_back(std::string(ident) + ": " + std::string(message));
}

std::string FakeProcessServices::systemLogText() const {
  std::string text;
  for (const std::string& line : systemLog_) text += line + "\n";
  return text;
}

FileIdentity FakeProcessServices::fileIdentity(const std::string& name) {
  return systemProcessServices().fileIdentity(name);
}

bool FakeProcessServices::replaceProcess(const std::vector<std::string>& argv,
                                         std::string*) {
  replacedWith_ = argv;
  return true;
}

}  // namespace vantry::testing
