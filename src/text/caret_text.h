// Log text shown on a terminal: control characters spelt out in caret
// notation, so a line of the log can never move the cursor, change colours
// or retitle the window of the sysop reading it.
#ifndef VANTRY_TEXT_CARET_TEXT_H_
#define VANTRY_TEXT_CARET_TEXT_H_

#include <string>
#include <string_view>

namespace vantry {

// `text` with every control byte in caret notation: bytes 0-31 as "^@" to
// "^_", DEL as "^?", and the 8-bit control bytes 128-159 as "M-^@" to
// "M-^_" (which also breaks up any UTF-8 coded control character). Every
// other byte is kept. Example: "A\x1B[2J" gives "A^[[2J".
std::string caretText(std::string_view text);

}  // namespace vantry

#endif  // VANTRY_TEXT_CARET_TEXT_H_
