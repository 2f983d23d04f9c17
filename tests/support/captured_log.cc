/*
 * Collects messages in a log file that takes them at EVERY_LEVEL, then reads that file back on
 * demand, stripping stamp and tag so that tests compare the bare text.
 */
#include "support/captured_log.h"

#include "support/temp_dir.h"

namespace vantry::testing {
namespace {

inline constexpr std::int16_t EVERY_LEVEL = 5;
inline constexpr char TAG[] = "VCID";
// A file line: level character, " dd Mon hh:mm:ss " (17), the tag, a blank.
inline constexpr std::size_t TEXT_START = 1 + 17 + 4 + 1;

}  // namespace

CapturedLog::CapturedLog(const std::string& logFile, Platform& platform)
    : console_(out_, err_),
      file_(logFile),
      log_(logFile, EVERY_LEVEL, TAG, console_, platform) {
  console_.alertPrefix.clear();
}

std::vector<std::string> CapturedLog::messages() const {
  std::vector<std::string> result;
  std::istringstream in(readFile(file_));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < TEXT_START) continue;  // separator lines
    // Keeps the level character and drops the 22 characters of stamp, tag and blanks after it, so
    // the message starts at index 23.
    result.push_back(line.substr(0, 1) + line.substr(TEXT_START));
  }
  return result;
}

}  // namespace vantry::testing
