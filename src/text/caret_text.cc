/*
 * Both spellings pass each byte through one helper that handles codes 0 to 31 and 127. The
 * report's spelling first marks bytes 128 to 159 with "M-" and takes 128 off them; the console's
 * leaves them alone. The predicate tests the same two conditions as the helper, so the two must
 * change together.
 */
#include "text/caret_text.h"

namespace vantry {
namespace {

constexpr unsigned char FIRST_PRINTABLE = 32;
constexpr unsigned char DELETE_CHAR = 127;
constexpr unsigned char FIRST_8BIT = 128;
constexpr unsigned char LAST_8BIT_CONTROL = 159;
constexpr unsigned char CARET_OFFSET = 64;  // 0 is "^@", 27 is "^["

// Appends `byte` in caret notation when it is a control character below
// 128 (codes 0 to 31, and 127), as it is otherwise.
void appendShown(std::string& shown, unsigned char byte) {
  if (byte < FIRST_PRINTABLE) {
    shown += '^';
    shown += static_cast<char>(byte + CARET_OFFSET);
  } else if (byte == DELETE_CHAR) {
    shown += "^?";
  } else {
    shown += static_cast<char>(byte);
  }
}

}  // namespace

std::string caretText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Where char is signed, byte 0x9B would be negative and fail the range test below.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= FIRST_8BIT && byte <= LAST_8BIT_CONTROL) {
      shown += "M-";
      // 0x9B becomes 0x1B, for which the helper adds "^[": "M-^[" in all.
      byte = static_cast<unsigned char>(byte - FIRST_8BIT);
    }
    appendShown(shown, byte);
  }
  return shown;
}

bool hasControls(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < FIRST_PRINTABLE || byte == DELETE_CHAR) return true;
  }
  return false;
}

std::string caretControls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) appendShown(shown, static_cast<unsigned char>(c));
  return shown;
}

}  // namespace vantry
