#include "output/batch_file.h"

#include "platform/time_format.h"

namespace vantry {

namespace {

constexpr unsigned char FIRST_PRINTABLE = 32;
constexpr unsigned char DELETE_CHAR = 127;

}  // namespace

std::string batchStampLine(const std::tm& local) {
  return BATCH_STAMP_PREFIX + formatTime(local, BATCH_STAMP_FORMAT);
}

std::string_view modeText(Verdict verdict) {
  switch (verdict) {
    case AutoLoginAutoPassword:
      return " - AUTO-LOGIN/AUTO-PASSWORD";
    case AutoLoginNoPassword:
      return " - AUTO-LOGIN/NO AUTO-PASSWORD";
    case HangUp:
      return " - HANGING-UP ON CALLER";
    default:
      return " - NO AUTO-LOGIN/NO AUTO-PASSWORD";
  }
}

std::string keystrokeArgument(Verdict verdict, std::string_view name,
                              std::string_view password) {
  std::string argument;
  if (verdict == AutoLoginAutoPassword) {
    argument = "\"-j";
    argument += name;
    argument += ";Y;";
    argument += password;
    argument += ";\"";
  } else if (verdict == AutoLoginNoPassword) {
    argument = "\"-j";
    argument += name;
    argument += ";\"";
  }
  return argument;
}

bool typableInBatch(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < FIRST_PRINTABLE || byte == DELETE_CHAR || c == '"' || c == '%') {
      return false;
    }
  }
  return true;
}

}  // namespace vantry
