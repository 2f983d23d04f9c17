#include "log/activity_log.h"

#include "platform/files.h"
#include "text/caret_text.h"
#include "platform/text_file.h"
#include "platform/time_format.h"

namespace vantry {
namespace {

// The lowest LOGLEVEL at which a message with this level character reaches
// the file; 0 for characters that never do.
int levelNeeded(char levelChar) {
  switch (levelChar) {
    case '!':
    case '*': return 1;
    case '+': return 2;
    case ':': return 3;
    case '#': return 4;
    case ' ': return 5;
    default: return 0;
  }
}

}  // namespace

ActivityLog::ActivityLog(const std::string& fileName, std::int16_t level,
                         std::string_view tag, Console& console,
                         Platform& platform, bool createFile)
    : level_(level),
      tag_(tag.substr(0, LOG_TAG_MAX)),
      console_(console),
      platform_(platform) {
  // Append mode: every line lands at the end of the file, even when runs on
  // two nodes write to the same log at once.
  if (!fileName.empty()) {
    fd_ = openAppendFile(fileName, SHARED_FILE_MODE, createFile, nullptr, &lineOpen_);
  }
}

ActivityLog::~ActivityLog() {
  if (fd_ >= 0) closeFile(fd_);
}

bool ActivityLog::isOpen() const { return fd_ >= 0 && !failed_; }

void ActivityLog::write(std::string_view message, EchoMode echo) {
  // Names, cities and numbers in a message come from files and the phone
  // line: a control character among them is spelt out, so it can neither
  // drive the sysop's terminal nor forge a line of the log.
  std::string shown;
  std::string_view text = message;
  if (hasControls(message)) {
    shown = caretControls(message);
    text = shown;
  }
  if (echo > 0) {
    console_.out << ' ' << text << '\n' << std::flush;
  } else if (echo < 0) {
    console_.err << console_.alertPrefix << ' ' << text << '\n';
  }

  if (!isOpen()) return;
  const char levelChar = text.empty() ? '\0' : text.front();
  const int needed = levelNeeded(levelChar);
  std::string line;
  if (needed > 0 && level_ >= needed) {
    line.reserve(text.size() + 32);
    line.push_back(levelChar);
    line += formatTime(localTime(platform_.now()), " %d %b %H:%M:%S ");
    line += tag_;
    line.push_back(' ');
    line += text.substr(1);
    line += LINE_END;
  } else if (levelChar == '_') {
    line = LINE_END;
  } else {
    return;
  }
  // A torn last line is ended before this run's first line, which would
  // otherwise be glued onto it.
  if (lineOpen_) line.insert(0, LINE_END);
  // One write per line, so a line reaches the file whole; a line the file
  // did not take whole ends the file's part of the run.
  if (!appendToFile(fd_, line)) failed_ = true;
  lineOpen_ = false;
}

}  // namespace vantry
