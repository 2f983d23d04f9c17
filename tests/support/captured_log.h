// An ActivityLog for phase tests: both console streams are captured, the
// alert prefix is empty, and every message is also kept in a log file at
// the highest level, so a test can read back all messages in the order they
// were written, whatever their echo.
#ifndef VANTRY_TESTS_SUPPORT_CAPTURED_LOG_H_
#define VANTRY_TESTS_SUPPORT_CAPTURED_LOG_H_

#include <sstream>
#include <string>
#include <vector>

#include "log/activity_log.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace vantry::testing {

class CapturedLog {
 public:
  // Writes its file lines to `logFile`, which must stay writable.
  CapturedLog(const std::string& logFile, Platform& platform);

  ActivityLog& log() { return log_; }
  Console& console() { return console_; }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }

  // Every message written so far, level character first, as the text that
  // was handed to the log.
  std::vector<std::string> messages() const;

 private:
  std::ostringstream out_;
  std::ostringstream err_;
  Console console_;
  std::string file_;
  ActivityLog log_;
};

}  // namespace vantry::testing

#endif  // VANTRY_TESTS_SUPPORT_CAPTURED_LOG_H_
