// Process services for tests: an environment the test fills, a system log
// kept as lines, and a replacement of the process that is only recorded.
// The working directory and file identities are the real ones (tests work
// in a temporary directory); the directory is put back when the fake goes.
#ifndef VANTRY_TESTS_SUPPORT_FAKE_PROCESS_H_
#define VANTRY_TESTS_SUPPORT_FAKE_PROCESS_H_

#include <map>
#include <string>
#include <vector>

#include "platform/process.h"

namespace vantry::testing {

class FakeProcessServices : public ProcessServices {
 public:
  FakeProcessServices();
  ~FakeProcessServices() override;

  std::optional<std::string> environment(const std::string& name) override;
  bool changeDirectory(const std::string& directory, std::string* error) override;
  void systemLog(SystemLogLevel level, std::string_view ident,
                 std::string_view message) override;
  FileIdentity fileIdentity(const std::string& name) override;
  bool replaceProcess(const std::vector<std::string>& argv, std::string* error) override;

  void setEnvironment(const std::string& name, const std::string& value) {
    environment_[name] = value;
  }
  // The system log, one "ident: message" line each.
  const std::vector<std::string>& systemLogLines() const { return systemLog_; }
  std::string systemLogText() const;
  // The command the process would have been replaced with; empty when none.
  const std::vector<std::string>& replacedWith() const { return replacedWith_; }
  // The working directory the command asked for.
  const std::string& directory() const { return directory_; }

 private:
  std::map<std::string, std::string> environment_;
  std::vector<std::string> systemLog_;
  std::vector<std::string> replacedWith_;
  std::string directory_;
  std::string startDirectory_;
};

}  // namespace vantry::testing

#endif  // VANTRY_TESTS_SUPPORT_FAKE_PROCESS_H_
