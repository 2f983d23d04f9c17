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

// `text` with the 7-bit control bytes in caret notation: bytes 0-31 as "^@"
// to "^_" and DEL as "^?"; bytes from 128 up stay as they are, as they are
// the letters of a caller's name in code page 437. For names, cities and
// numbers taken from the user file, the mailer log or the configuration
// before they reach the console or the activity log. Example: "Bob\r\n"
// gives "Bob^M^J".
std::string caretControls(std::string_view text);

// True when `text` holds a byte that caretControls would change.
bool hasControls(std::string_view text);

}  // namespace vantry

#endif  // VANTRY_TEXT_CARET_TEXT_H_
