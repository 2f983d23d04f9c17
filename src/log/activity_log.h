// The activity log: one object per run that appends timestamped lines to the
// log file, filtered by LOGLEVEL, and echoes each message to the console as
// the caller asks. A failed open only makes the file writes no-ops.
#ifndef VANTRY_LOG_ACTIVITY_LOG_H_
#define VANTRY_LOG_ACTIVITY_LOG_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/platform.h"

namespace vantry {

// Echo modes of a write.
enum EchoMode : std::int16_t {
  EchoAlert = -1,  // error stream, after AlertPrefix
  EchoNone = 0,    // no console output
  EchoOut = 1,     // standard output
};

inline constexpr std::size_t LOG_TAG_MAX = 4;

class ActivityLog {
 public:
  // Opens `fileName` for appending (creating it 0644), never through a
  // symbolic link, a pipe or a file with other hard links. An empty name,
  // or any failure, leaves the log without a file; echoes still work. With
  // `createFile` false a log that does not exist stays so.
  ActivityLog(const std::string& fileName, std::int16_t level,
              std::string_view tag, Console& console, Platform& platform,
              bool createFile = true);

  ~ActivityLog();
  ActivityLog(const ActivityLog&) = delete;
  ActivityLog& operator=(const ActivityLog&) = delete;

  // True while the file is open and in a good state.
  [[nodiscard]] bool isOpen() const;

  // Echoes `text` as `echo` says, then writes its file line when its level
  // character passes the log level; control characters in `text` are shown
  // in caret notation in both. A write failure leaves the file failed.
  void write(std::string_view text, EchoMode echo);

 private:
  int fd_ = -1;
  bool failed_ = false;  // a write failed: later file lines are skipped
  // The file ended inside a line (torn by a full disk): the first line
  // written starts on a new line.
  bool lineOpen_ = false;
  std::int16_t level_;
  std::string tag_;
  Console& console_;
  Platform& platform_;
};

}  // namespace vantry

#endif  // VANTRY_LOG_ACTIVITY_LOG_H_
