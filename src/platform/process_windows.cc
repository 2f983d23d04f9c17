/*
 * Answers the process requests on Windows, where only the environment is looked up. Changing
 * directory and replacing the process fail with one fixed reason, and log lines are dropped.
 */
#include "platform/process.h"

#include <cstdlib>

namespace vantry {
namespace {

constexpr char NOT_SUPPORTED[] = "not supported on this system";

// mgetty's front end needs a POSIX system: here every service but the
// environment says so.
class WindowsProcessServices : public ProcessServices {
 public:
  std::optional<std::string> environment(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
  bool changeDirectory(const std::string&, std::string* error) override {
    if (error) *error = NOT_SUPPORTED;
    return false;
  }
  void systemLog(SystemLogLevel, std::string_view, std::string_view) override {}
  // The default identity has `exists` false, so every name reads as holding no regular file, and
  // any two identities compare equal.
  FileIdentity fileIdentity(const std::string&) override { return {}; }
  bool replaceProcess(const std::vector<std::string>&, std::string* error) override {
    if (error) *error = NOT_SUPPORTED;
    return false;
  }
};

}  // namespace

ProcessServices& systemProcessServices() {
  static WindowsProcessServices services;
  return services;
}

}  // namespace vantry
